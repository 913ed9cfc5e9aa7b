/*
 * Checks PNG snapshot writing. It covers SnapshotPath's naming per display and WritePngFile's
 * pixels as netpbm's pngtopnm reads them back. A failed write must keep the existing file and
 * leave no temporary file. WriteRunSnapshots writes one file per picture only when
 * TEMBROVIA_SNAPSHOT names a base path. The fixture gives each test a per-process directory and
 * clears the variable afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/snapshot.h"

namespace tembrovia {
namespace {

namespace fs = std::filesystem;

struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Reads a PNG back through netpbm's own reader.
Ppm ReadWithPngToPnm(const std::string& path) {
  Ppm ppm;
  // The path is single-quoted for the shell, and the tool's diagnostics are discarded.
  const std::string command = "pngtopnm '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return ppm;
  int maxValue = 0;
  // Only a binary P6 header with maximum 255 is accepted. fgetc consumes the one whitespace byte
  // between the header and the pixel data. Any mismatch or short read returns an empty Ppm, so the
  // callers' comparisons fail.
  if (std::fscanf(pipe.get(), "P6 %d %d %d", &ppm.width, &ppm.height, &maxValue) != 3 ||
      maxValue != 255 || std::fgetc(pipe.get()) == EOF) {
    return {};
  }
  for (int i = 0; i < ppm.width * ppm.height; ++i) {
    unsigned char rgb[3];
    if (std::fread(rgb, 1, 3, pipe.get()) != 3) return {};
    ppm.pixels.push_back(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
  }
  return ppm;
}

class SnapshotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tembrovia-snap-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    unsetenv("TEMBROVIA_SNAPSHOT");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST(SnapshotPath, PutsTheDisplayNumberBeforeTheExtension) {
  struct Case {
    const char* base;
    int display;
    const char* path;
  };
  // Display 1 keeps the base as is, and other displays insert "-N" before the last extension. Dots
  // in directory names are ignored, and a name that starts with its only dot gets the suffix at
  // the end.
  const Case cases[] = {
      {"shot.png", 1, "shot.png"},          {"shot.png", 2, "shot-2.png"},
      {"out/a.b/shot.png", 12, "out/a.b/shot-12.png"}, {"out/a.b/shot", 3, "out/a.b/shot-3"},
      {"shot", 2, "shot-2"},                {".hidden", 2, ".hidden-2"},
      {"dir/.png", 2, "dir/.png-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotPath(c.base, c.display), c.path) << c.base;
}

TEST_F(SnapshotFiles, WritesExactPixelsThatAnOutsideReaderAgreesWith) {
  // 5x3 with a row stride of 7; the top byte must not reach the file.
  std::vector<uint32_t> pixels(7 * 3, 0xff123456);
  for (int y = 0; y < 3; ++y) {
    // For example, x=2 and y=1 give 0xaa646428: red 100, green 100, blue 40.
    for (int x = 0; x < 5; ++x) pixels[y * 7 + x] = 0xaa000000u | uint32_t(x * 50) << 16 | uint32_t(y * 100) << 8 | uint32_t(x * y * 20);
  }
  const std::string path = (dir_ / "picture.png").string();
  ASSERT_EQ(WritePngFile(path, {pixels.data(), 5, 3, 7}), "");
  Ppm read = ReadWithPngToPnm(path);
  ASSERT_EQ(read.width, 5);
  ASSERT_EQ(read.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(read.pixels[y * 5 + x], pixels[y * 7 + x] & 0xffffff);
  }
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SnapshotFiles, AFailedWriteKeepsTheOldFile) {
  const std::string path = (dir_ / "keep.png").string();
  const uint32_t pixel = 0x00ff00;
  ASSERT_EQ(WritePngFile(path, {&pixel, 1, 1, 1}), "");
  const auto size = fs::file_size(path);
  // A null pixel pointer, a zero width and a missing directory must each fail.
  EXPECT_NE(WritePngFile(path, {nullptr, 1, 1, 1}), "");
  EXPECT_NE(WritePngFile(path, {&pixel, 0, 1, 1}), "");
  EXPECT_NE(WritePngFile((dir_ / "missing" / "x.png").string(), {&pixel, 1, 1, 1}), "");
  // A directory in the way of the rename: the write fails, the temporary file goes.
  fs::create_directories(dir_ / "blocked.png" / "inside");
  EXPECT_NE(WritePngFile((dir_ / "blocked.png").string(), {&pixel, 1, 1, 1}), "");
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(ReadWithPngToPnm(path).pixels, std::vector<uint32_t>{0x00ff00});
  // Only keep.png and the blocked.png directory remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(SnapshotFiles, TheRunsSnapshotsGoWhereTheVariableSays) {
  const uint32_t one = 0x112233, two[] = {0x445566, 0x778899};
  // Display 1 writes run.png and display 2 writes run-2.png; the second picture is two pixels
  // wide.
  const SnapshotPicture pictures[] = {{1, {&one, 1, 1, 1}}, {2, {two, 2, 1, 2}}};
  unsetenv("TEMBROVIA_SNAPSHOT");
  // Without the variable nothing is written and the count is zero.
  EXPECT_EQ(WriteRunSnapshots(pictures), 0);
  EXPECT_TRUE(fs::is_empty(dir_));
  setenv("TEMBROVIA_SNAPSHOT", (dir_ / "run.png").c_str(), 1);
  EXPECT_EQ(WriteRunSnapshots(pictures), 2);
  EXPECT_EQ(ReadWithPngToPnm((dir_ / "run.png").string()).pixels, std::vector<uint32_t>{0x112233});
  EXPECT_EQ(ReadWithPngToPnm((dir_ / "run-2.png").string()).pixels,
            (std::vector<uint32_t>{0x445566, 0x778899}));
}

}  // namespace
}  // namespace tembrovia
