// Every loader of the commands names the file it failed on: the file that cannot be read, the
// file in an unknown format, the file with damaged data, as the script wrote its name (the
// message shows its last part). Pictures (brushes, BGPics), samples, music and modules, fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/error_state.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

namespace fs = std::filesystem;

// Headless before anything picks the clock or the sound output.
const bool kHeadless = (setenv("TEMBROVIA_HEADLESS", "1", 1), true);

constexpr int kFontEngineInbuilt = 4;

class LoadErrorsTest : public ::testing::Test {
 protected:
  LoadErrorsTest() {
    EXPECT_TRUE(kHeadless);
    folder_ = fs::temp_directory_path() / ("tembrovia-load-errors-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "files");
    Write("files/notes.dat", "Some words and no picture, sound or font in them.\n");
    Write("notes.ttf", "Some words and no font in them.\n");
    // A module's marker with no song before it and no patterns after it.
    Write("files/broken.mod", std::string(1080, '\0') + "M.K.");
    // A RIFF WAVE file whose format chunk ends too soon.
    Write("files/broken.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22));
    // A PNG signature and the start of a header chunk that ends too soon.
    Write("files/broken.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18));
    // A GIF header whose picture data is missing.
    Write("files/broken.gif", std::string("GIF89a\x02\0\x02\0\x80\0\0", 13));
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  ~LoadErrorsTest() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  fs::path folder_, previous_;
};

TEST_F(LoadErrorsTest, EveryLoaderNamesTheFile) {
  const struct Case {
    const char* command;
    std::vector<Arg> args;
    ErrorCode error;
    const char* message;
  } cases[] = {
      {"LoadBrush", {1, "files/missing.png"}, ERR_READFILE, "Cannot read file missing.png !"},
      {"LoadBrush", {1, "files/notes.dat"}, ERR_LOADPICTURE2,
       "Image file \"notes.dat\" is in an unknown/unsupported format!"},
      {"LoadBrush", {1, "files/broken.png"}, ERR_IMAGEERROR, "Error in image data in file broken.png!"},
      {"LoadBrush", {1, "files/broken.gif", Arg::Table({{"loadalpha", true}})}, ERR_IMAGEERROR,
       "Error in image data in file broken.gif!"},
      {"LoadBGPic", {1, "files/missing.iff"}, ERR_READFILE, "Cannot read file missing.iff !"},
      {"LoadBGPic", {1, "files/notes.dat"}, ERR_LOADPICTURE2,
       "Image file \"notes.dat\" is in an unknown/unsupported format!"},
      {"LoadBGPic", {1, "files/broken.png"}, ERR_IMAGEERROR, "Error in image data in file broken.png!"},
      {"LoadSample", {1, "files/missing.wav"}, ERR_READFILE, "Cannot read file missing.wav !"},
      {"LoadSample", {1, "files/notes.dat"}, ERR_OPENSOUND, "Cannot open sound file notes.dat!"},
      {"LoadSample", {1, "files/broken.wav"}, ERR_OPENSOUND, "Cannot open sound file broken.wav!"},
      {"OpenMusic", {1, "files/missing.ogg"}, ERR_READFILE, "Cannot read file missing.ogg !"},
      {"OpenMusic", {1, "files/broken.wav"}, ERR_UNKNOWNMUSFMT, "Unknown music format!"},
      {"OpenMusic", {1, "files/notes.dat"}, ERR_UNKNOWNMUSFMT, "Unknown music format!"},
      {"LoadModule", {1, "files/missing.mod"}, ERR_READFILE, "Cannot read file missing.mod !"},
      {"LoadModule", {1, "files/broken.mod"}, ERR_NOTPROTRACKER, "This is not a Protracker module!"},
      {"SetFont", {"files/missing.font", 9}, ERR_FONTPATH, "Font specification must not be a file!"},
      {"SetFont", {"Tembrovia No Such Font.font", 9}, ERR_OPENFONT,
       "Cannot open font Tembrovia No Such Font.font with size 9!"},
      {"OpenFont", {1, "missing.ttf", 12, Arg::Table({{"engine", kFontEngineInbuilt}})}, ERR_OPENFONT,
       "Cannot open font missing.ttf with size 12!"},
      {"OpenFont", {1, "notes.ttf", 12, Arg::Table({{"engine", kFontEngineInbuilt}})}, ERR_OPENFONT,
       "Cannot open font notes.ttf with size 12!"},
      // A font linked into the applet is named as it was stored.
      {"SetFont", {":::chunk1000:500*linked.ttf/data.bin", 10}, ERR_OPENFONT,
       "Cannot open font linked.ttf with size 10!"},
      // What the inbuilt engine cannot open is tried as a native font, which takes no paths.
      {"OpenFont", {1, "files/missing.ttf", 12, Arg::Table({{"engine", kFontEngineInbuilt}})}, ERR_FONTPATH,
       "Font specification must not be a file!"},
  };
  CommandFixture fx;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << ": " << c.message);
    // A name left from an earlier error must not stand in for the one this error gives.
    SetErrorText("stale");
    const CallResult r = fx.Call(c.command, c.args);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.message, c.message);
  }
}

}  // namespace
}  // namespace tembrovia
