// DownloadFile and UploadFile as scripts call them: the options table and its errors, the
// progress callback's table, "silentfail", downloads into files that only replace the old
// file when they succeed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server_process.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

using test::ServerProcess;
using test::TempFolder;

// Global because the callback is a plain function; SetUp clears it before each test.
std::vector<std::string> g_callbackFields;

// A progress callback that notes its table and stops the transfer.
int StopAtFirstPiece(VMState* state) {
  // Records each field as "name=value", or "name=nil" when absent, in a fixed order the test
  // checks by index.
  for (const char* field : {"action", "count", "total", "userdata"}) {
    GetField(state, 1, field);
    g_callbackFields.push_back(std::string(field) + "=" + (IsNil(state, -1) ? "nil" : ToString(state, -1)));
    Pop(state, 1);
  }
  // One return value, 1, which the test below shows stops the transfer after this piece.
  PushNumber(state, 1);
  return 1;
}

class TransferCommandsTest : public CommandTest {
 protected:
  // Set up once for the suite: a 300000-byte file in a folder served by the Python script.
  // Teardown deletes the server before the folder, so the process ends before its files go.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    folder_->Write("page.txt", std::string(300000, 'p'));
    server_ = new ServerProcess({test::SystemPython(), test::ServerScript("http_cases.py"), folder_->path()});
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
  }
  void SetUp() override {
    // Port 0 means the server never reported one, so each test stops here instead of failing
    // further on.
    ASSERT_NE(server_->port(), 0);
    g_callbackFields.clear();
  }
  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server_->port()) + path;
  }

  static TempFolder* folder_;
  static ServerProcess* server_;
};

TempFolder* TransferCommandsTest::folder_ = nullptr;
ServerProcess* TransferCommandsTest::server_ = nullptr;

TEST_F(TransferCommandsTest, OptionsAndTheirErrors) {
  // "/chunked" serves "abcde"; the second result is its byte count.
  const CallResult page = fx.Call("DownloadFile", {Url("/chunked")});
  ASSERT_TRUE(page.ok()) << page.message;
  EXPECT_EQ(page.string(0), "abcde");
  EXPECT_EQ(page.number(1), 5);
  // An unknown scheme and a non-numeric port are rejected with their own messages.
  EXPECT_EQ(fx.Call("DownloadFile", {"gopher://127.0.0.1/"}).message, "Unknown protocol in URL!");
  EXPECT_EQ(fx.Call("DownloadFile", {"http://127.0.0.1:x/"}).message, "Invalid URL specified!");
  // Rejected as usage errors: an empty post, transfermode 5, an ftp proxy, an http proxy for an
  // ftp URL, and a user agent containing CR LF.
  EXPECT_EQ(fx.Call("DownloadFile", {Url("/"), Arg::Table({{"post", ""}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("DownloadFile", {Url("/"), Arg::Table({{"transfermode", 5}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("DownloadFile", {Url("/"), Arg::Table({{"proxy", "ftp://x"}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("DownloadFile", {"ftp://127.0.0.1/x", Arg::Table({{"proxy", "http://127.0.0.1:1"}})}).error,
            ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("DownloadFile", {Url("/"), Arg::Table({{"useragent", "a\r\nX-Evil: 1"}})}).error, ERR_WRONGUSAGE);
  // UploadFile rejects an http URL, and an ftp upload with both "data" and "file" or with neither.
  EXPECT_EQ(fx.Call("UploadFile", {Url("/x"), Arg::Table({{"data", "x"}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("UploadFile", {"ftp://127.0.0.1/x", Arg::Table({{"data", "x"}, {"file", "y"}})}).error,
            ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("UploadFile", {"ftp://127.0.0.1/x", Arg::Table({})}).error, ERR_WRONGUSAGE);
  // A file that cannot be read gives ERR_READFILE instead of a usage error.
  const CallResult unreadable =
      fx.Call("UploadFile", {"ftp://127.0.0.1/x", Arg::Table({{"file", folder_->path() + "/none"}})});
  EXPECT_EQ(unreadable.error, ERR_READFILE);
}

TEST_F(TransferCommandsTest, SilentFailReturnsTheMessage) {
  // With "silentfail" the 404 becomes a successful call returning the message and -1, where
  // without it the same call raises ERR_FILENOTFOUND.
  const CallResult silent =
      fx.Call("DownloadFile", {Url("/status/404"), Arg::Table({{"fail404", true}, {"silentfail", true}})});
  ASSERT_TRUE(silent.ok()) << silent.message;
  EXPECT_EQ(silent.string(0), "File /status/404 not found on this server!");
  EXPECT_EQ(silent.number(1), -1);
  const CallResult raised = fx.Call("DownloadFile", {Url("/status/404"), Arg::Table({{"fail404", true}})});
  EXPECT_EQ(raised.error, ERR_FILENOTFOUND);
}

TEST_F(TransferCommandsTest, TheCallbackSeesItsTableAndStops) {
  // Arguments: the URL, no options, the callback, and "mine", which reaches the callback as
  // "userdata".
  const CallResult stopped =
      fx.Call("DownloadFile", {Url("/file/page.txt"), kNil, Arg::Function(StopAtFirstPiece), "mine"});
  ASSERT_TRUE(stopped.ok()) << stopped.message;
  ASSERT_EQ(g_callbackFields.size(), 4u);
  EXPECT_EQ(g_callbackFields[0], "action=0");
  // The count the callback saw equals the bytes the call returned, so the returned data stops at
  // that first piece.
  EXPECT_EQ(g_callbackFields[1], "count=" + std::to_string(static_cast<int>(stopped.number(1))));
  EXPECT_EQ(g_callbackFields[2], "total=300000");
  EXPECT_EQ(g_callbackFields[3], "userdata=mine");
  EXPECT_EQ(stopped.string(0).size(), stopped.number(1));
  // Stopped early, so less than the whole 300000-byte file arrived.
  EXPECT_LT(stopped.number(1), 300000);
}

TEST_F(TransferCommandsTest, AFailedDownloadLeavesTheOldFile) {
  // A folder of the test's own, apart from the one the server serves.
  TempFolder local;
  const std::string target = local.Write("kept.txt", "old contents");
  // This path closes the connection in the middle of the body: ERR_RECVCLOSED, with the target
  // file left as it was.
  const CallResult failed = fx.Call("DownloadFile", {Url("/closes-mid-body"), Arg::Table({{"file", target}})});
  EXPECT_EQ(failed.error, ERR_RECVCLOSED);
  EXPECT_EQ(test::ReadFile(target), "old contents");
  const CallResult done = fx.Call("DownloadFile", {Url("/file/page.txt"), Arg::Table({{"file", target}})});
  ASSERT_TRUE(done.ok()) << done.message;
  // With "file" the data goes to disk, so the string result is empty and the count is the full
  // size.
  EXPECT_EQ(done.string(0), "");
  EXPECT_EQ(done.number(1), 300000);
  EXPECT_EQ(test::ReadFile(target), std::string(300000, 'p'));
  // Nothing is left beside it.
  size_t files = 0;
  // Exactly one entry proves that no temporary file was left beside the target.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(local.path())) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace tembrovia
