/*
 * Tests FormatError, which builds a message from an error code and the error state's text and
 * number, keeping it below kErrorMessageSize. The message text comes from English messages, texts
 * registered at run time, or a catalog lookup. The cases cover %s and %ld fills, unknown and
 * negative codes, registered texts, and file paths cut to their last component. They also cover
 * stored-file names taken after '*', texts printed literally, and overlong arguments. The
 * remaining tests cover the process-wide state, fixed buffers, FillMessage, NameFileInError and
 * the path helpers.
 */
#include "common/format_error.h"
#include "common/load_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/messages.h"

namespace tembrovia {
namespace {

// 2000 characters, well past the 1023 a message may hold.
const std::string kLong(2000, 'x');
// The tail that the picture-load message adds after the file name.
const std::string kPictureHint = "!\nMake sure that you have a datatype for this format!";

struct FormatCase {
  const char* what;
  ErrorCode code;
  std::string text;
  int64_t number;
  std::string expected;
};

// Registered before each case: codes 1509 and 1510.
const std::vector<std::string> kRegistered = {"Plugin %s failed with %d%% (%x)", "100%% sure %n"};

// Registered 1509 gets ham and 7 and turns %% into %, but keeps %x. 1510 has no placeholder it
// fills, so it is copied unchanged with %% intact. In the long case, "File " (5) plus " does not
// exist!" (16) is 21 characters, so 1002 characters of the argument make exactly 1023.
const FormatCase kCases[] = {
    {"plain message", ERR_MEM, "", 0, "Out of memory!"},
    {"no error", ERR_NONE, "", 0, "No error occurred!"},
    {"%ld takes the number", ERR_FINDBRUSH, "", 5, "Could not find brush 5!"},
    {"negative number", ERR_NUMEXPECTED, "", -3, "Number expected in argument -3!"},
    {"%s takes the text", ERR_TABLEDECLA, "enemies", 9, "Table enemies not found!"},
    {"never registered", 2000, "", 0, "Unknown error code!"},
    {"code that does not occur", 1249, "", 0, "Unknown error code!"},
    {"result count is no error", 5, "", 0, "Unknown error code!"},
    {"negative code", -1, "", 0, "Unknown error code!"},
    {"registered text", 1509, "ham", 7, "Plugin ham failed with 7% (%x)"},
    {"registered text without arguments", 1510, "ham", 7, "100%% sure %n"},
    {"next code not registered", 1511, "", 0, "Unknown error code!"},
    {"slash path shortened", ERR_LOADPICTURE, "C:/data/pics/a.png", 0,
     "Cannot load picture a.png" + kPictureHint},
    {"backslash path shortened", ERR_READFILE, "C:\\data\\b.iff", 0, "Cannot read file b.iff !"},
    {"volume name shortened", ERR_IMAGEERROR, "PROGDIR:c.png", 0, "Error in image data in file c.png!"},
    {"other codes keep the path", ERR_FILEEXIST, "C:/games/x.vxa", 0,
     "File C:/games/x.vxa does not exist!"},
    {"stored file shows its stored name", ERR_LOADPICTURE,
     ":::chunk2001000:500*title.png//opt/games/demo", 0, "Cannot load picture title.png" + kPictureHint},
    {"stored name for any code", ERR_FINDLAYER, ":::chunk1000:500*pic.png/data.bin", 0,
     "Cannot find layer \"pic.png\" in current BGPic!"},
    {"stored string file", ERR_OPENANIM2, ":::chunkS3:20*intro.gif/7f001234", 0,
     "Animation file \"intro.gif\" is in an unknown/unsupported format!"},
    {"stored name without '*' stays", ERR_TABLEDECLA, ":::chunk12", 0, "Table :::chunk12 not found!"},
    {"Error() text is literal", ERR_ERRORCALLED, "%s%s%n", 1, "%s%s%n"},
    {"font text is literal", ERR_OPENFONT, "Cannot open font 100%s.font with size 12!", 1,
     "Cannot open font 100%s.font with size 12!"},
    {"configuration text is literal", ERR_CONFIG2, "bad %d", 4, "bad %d"},
    {"no argument: copied unchanged", ERR_MALFORMPAT1, "x", 1, "Malformed pattern! (ends with \"%%\")"},
    {"long argument cut, message end kept", ERR_FILEEXIST, kLong, 0,
     "File " + kLong.substr(0, 1023 - 21) + " does not exist!"},
    {"long free text cut", ERR_ERRORCALLED, kLong, 0, kLong.substr(0, 1023)},
};

TEST(FormatError, EdgeCases) {
  for (const FormatCase& c : kCases) {
    // A fresh state for each case keeps one case's text and number from leaking into the next.
    // Registering in order gives codes 1509 and 1510.
    ErrorState state;
    for (const std::string& text : kRegistered) state.RegisterText(text);
    state.SetText(c.text);
    state.SetNumber(c.number);
    const std::string message = FormatError(c.code, state);
    EXPECT_EQ(message, c.expected) << c.what;
    // Holds for every case, the cut ones included.
    EXPECT_LT(message.size(), kErrorMessageSize) << c.what;
  }
}

TEST(FormatError, ProcessStateAndFixedBuffer) {
  // Without an ErrorState argument, FormatError reads the process-wide number set here.
  SetErrorNumber(42);
  EXPECT_EQ(FormatError(ERR_FINDSPRITE), "Could not find sprite 42!");
  char buffer[12];
  // A 12-byte buffer takes 11 characters plus the terminator.
  FormatError(ERR_FINDSPRITE, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Could not f");
  char big[4096];
  SetErrorText(kLong);
  FormatError(ERR_ERRORCALLED, big, sizeof big);
  // The larger buffer does not lift the cap: the message itself is cut at 1023.
  EXPECT_EQ(std::string(big), kLong.substr(0, 1023));
}

TEST(FormatError, CatalogTextsReplaceTheEnglishOnesAndStayHarmless) {
  // Ids the lookup does not know return nullptr and fall back to English, as ERR_STACK shows
  // below.
  SetMessageLookup([](int id) -> const char* {
    if (id == 13) return "Kein Speicher!";
    if (id == 208) return "Pinsel %ld nicht gefunden! %s%s%n";
    return nullptr;
  });
  ErrorState state;
  state.SetNumber(3);
  state.SetText("t");
  EXPECT_EQ(FormatError(ERR_MEM, state), "Kein Speicher!");
  // Both %s are filled with "t" and %ld with 3, while %n stays literal text.
  EXPECT_EQ(FormatError(ERR_FINDBRUSH, state), "Pinsel 3 nicht gefunden! tt%n");
  EXPECT_EQ(FormatError(ERR_STACK, state), "Stack overflow!");
  // Clearing the lookup brings the English texts back.
  SetMessageLookup(nullptr);
  EXPECT_EQ(FormatError(ERR_MEM, state), "Out of memory!");
}

TEST(FormatError, FillMessageNeverInterpretsTheArgument) {
  // The argument's own %s and %n are inserted as plain text, never interpreted.
  EXPECT_EQ(FillMessage(EnglishMessage(kMsgOpeningScript), "demo %s%n.vxs"),
            "Opening script demo %s%n.vxs");
  // %d takes 50 and %% collapses to one %.
  EXPECT_EQ(FillMessage("%d%%", "", 50), "50%");
  // No placeholder for the argument, so the text is copied as it is, %% included.
  EXPECT_EQ(FillMessage("50%%", "x", 1), "50%%");
  // A lone trailing % is kept after the number.
  EXPECT_EQ(FillMessage("%ld%", "", 5), "5%");
}

// A loader's failure names the file only where the message is about the file: an option's
// name in a table error stays, and success leaves the argument alone.
TEST(FormatError, LoadersNameTheFileOnlyInMessagesAboutIt) {
  const struct {
    ErrorCode code;
    const char* message;
  } cases[] = {
      {ERR_READFILE, "Cannot read file a.png !"},
      {ERR_LOADPICTURE2, "Image file \"a.png\" is in an unknown/unsupported format!"},
      {ERR_OPENANIM, "Cannot open anim pics/a.png!"},
      {ERR_OPENANIM2, "Animation file \"a.png\" is in an unknown/unsupported format!"},
      {ERR_NUMTABLEARG, "Number expected in table argument \"transparency\"!"},
      {ERR_NONE, "No error occurred!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The text is reset each round because NameFileInError replaces it with the file name only for
    // file messages. ERR_OPENANIM shows the whole path, ERR_READFILE only a.png, and the table
    // error and ERR_NONE keep "transparency".
    SetErrorText("transparency");
    EXPECT_EQ(NameFileInError(c.code, "pics/a.png"), c.code);
    EXPECT_EQ(FormatError(c.code), c.message);
  }
}

TEST(FormatError, PathHelpers) {
  EXPECT_EQ(LastPathComponent("a/b\\c"), "c");
  // The cut falls after the first colon only, dropping the volume name.
  EXPECT_EQ(LastPathComponent("dh0:x:y"), "x:y");
  EXPECT_EQ(LastPathComponent("plain"), "plain");
  // A trailing separator leaves an empty last component.
  EXPECT_EQ(LastPathComponent("dir/"), "");
  EXPECT_EQ(StoredFileName(":::chunk1:2*name"), "name");
  // Without the ":::" prefix the text is returned unchanged, '*' and all.
  EXPECT_EQ(StoredFileName("a*b/c"), "a*b/c");
}

}  // namespace
}  // namespace tembrovia
