/*
 * Tests the text form of user messages (a command built with quoted arguments and parsed back),
 * the port-name framing of datagrams, and UserPorts, which open named ports in a shared directory
 * and send messages between them. PortsTest gives each test process its own temporary directory,
 * keyed by process id, and removes it afterwards, so ports from different runs never meet.
 * Reception is polled through TakeMessage, while the receiver's callback counts wakes.
 */
#include "events/user_message.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "events/user_ports.h"

namespace tembrovia::events {
namespace {

TEST(UserMessage, ArgumentsWithQuotesAndSpacesArriveIntact) {
  const std::string arguments[] = {"two words", "", "x"};
  std::string message;
  ASSERT_EQ(BuildUserMessage("Play", arguments, message), ERR_NONE);
  EXPECT_EQ(message, "Play \"two words\" \"\" \"x\"");
  const UserMessageFields fields = ParseUserMessage(message);
  EXPECT_EQ(fields.command, "Play");
  EXPECT_EQ(fields.rawargs, "\"two words\" \"\" \"x\"");
  // Arguments are joined by NUL with no trailing NUL: 9 + 1 + 0 + 1 + 1 = 12 bytes, so the empty
  // argument survives as an empty field.
  EXPECT_EQ(fields.args, std::string("two words\0\0x", 12));
  EXPECT_EQ(fields.argc, 3);
  const UserMessageFields bare = ParseUserMessage("Stop");
  EXPECT_EQ(bare.command, "Stop");
  EXPECT_EQ(bare.argc, 0);
  EXPECT_EQ(bare.args, "");
  // An empty command, or one holding a space, is refused.
  EXPECT_EQ(BuildUserMessage("", {}, message), ERR_WRONGUSAGE);
  EXPECT_EQ(BuildUserMessage("two words", {}, message), ERR_WRONGUSAGE);
}

TEST(UserMessage, OnlyTheExactPortNameMatches) {
  std::string message;
  const std::string datagram = PackUserMessage("Player", "Hello");
  EXPECT_TRUE(UnpackUserMessage(datagram, "Player", message));
  EXPECT_EQ(message, "Hello");
  // A port name that is only a prefix of the packed name does not match.
  EXPECT_FALSE(UnpackUserMessage(datagram, "Play", message));
  EXPECT_FALSE(UnpackUserMessage(PackUserMessage("Player2", "Hello"), "Player", message));
  // A datagram holding only the name, or nothing, yields no message.
  EXPECT_FALSE(UnpackUserMessage(std::string("Player"), "Player", message));
  EXPECT_FALSE(UnpackUserMessage(std::string(), "Player", message));
}

class PortsTest : public ::testing::Test {
 protected:
  PortsTest() {
    directory_ = std::filesystem::temp_directory_path() /
                 ("tembrovia-ports-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
  }
  ~PortsTest() override { std::filesystem::remove_all(directory_); }

  std::optional<std::string> Receive(UserPorts& ports) {
    // 400 polls at 5 ms give a receiver about two seconds before nullopt.
    for (int i = 0; i < 400; ++i) {
      if (std::optional<std::string> message = ports.TakeMessage()) return message;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  std::filesystem::path directory_;
};

TEST_F(PortsTest, MessagesReachTheNamedPlayerOnly) {
  std::atomic<int> wakes{0};
  UserPorts receiver([&] { ++wakes; });
  UserPorts prefixed;
  UserPorts sender;
  // All three ports share one directory, so each can find the others by name.
  for (UserPorts* ports : {&receiver, &prefixed, &sender}) ports->set_directory(directory_);
  ASSERT_EQ(receiver.Open("Viewer"), ERR_NONE);
  ASSERT_EQ(prefixed.Open("Viewer2"), ERR_NONE);
  ASSERT_EQ(sender.Open("Remote"), ERR_NONE);
  EXPECT_EQ(sender.Send("Viewer", "Show \"a b\""), ERR_NONE);
  EXPECT_EQ(Receive(receiver).value_or("-"), "Show \"a b\"");
  EXPECT_GE(wakes.load(), 1);
  // Viewer2 begins with Viewer yet gets nothing.
  EXPECT_EQ(prefixed.Pending(), 0u);
  EXPECT_EQ(sender.Send("Nobody", "Hi"), ERR_FINDPORT);
  // A port cannot send to its own name.
  EXPECT_EQ(sender.Send("Remote", "Hi"), ERR_WRONGUSAGE);
  // A second player cannot take a name that is in use.
  UserPorts twin;
  twin.set_directory(directory_);
  EXPECT_EQ(twin.Open("Viewer"), ERR_CREATEPORT);
  // 128 characters is one too many; 127 is the longest name.
  EXPECT_EQ(twin.Open(std::string(128, 'x')), ERR_WRONGUSAGE);
  // Once the port is closed its name is free and nothing answers.
  receiver.Close();
  EXPECT_EQ(sender.Send("Viewer", "Hi"), ERR_FINDPORT);
  EXPECT_EQ(twin.Open("Viewer"), ERR_NONE);
}

TEST(PortPaths, LongNamesStillFitASocketAddress) {
  // Even the longest name must yield a path under 108 bytes, the size of sockaddr_un's path field
  // on Linux, and different names must give different paths.
  const std::string path = PortSocketPath("/run/user/1000", std::string(127, 'n'));
  EXPECT_LT(path.size(), 108u);
  EXPECT_NE(PortSocketPath("/d", "a"), PortSocketPath("/d", "b"));
}

}  // namespace
}  // namespace tembrovia::events
