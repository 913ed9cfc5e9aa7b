// FFmpeg is not part of a run until a stream is decoded: a program of its own, so that nothing
// else has decoded before the first look.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

extern "C" {
#include <libavformat/version_major.h>
}

#include "audio/decoder/ffmpeg_library.h"
#include "audio/decoder/platform_decoder.h"
#include "files/file_stream.h"

namespace tembrovia::audio {
namespace {

bool Loaded() {
  const std::string file = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST(FfmpegLoading, OnlyWhenTheFirstStreamIsOpened) {
  EXPECT_FALSE(Loaded()) << "linked, or loaded at start-up";
  // Bytes no demuxer takes: the libraries are loaded all the same, and the open fails cleanly.
  const std::string path = ::testing::TempDir() + "ffmpeg_loading.bin";
  std::ofstream(path, std::ios::binary) << std::string(64, 'Z');
  auto file = FileStream::OpenHost(path, OpenMode::Read);
  ASSERT_NE(file, nullptr);
  ErrorCode error = ERR_NONE;
  EXPECT_EQ(OpenPlatformDecoder(std::move(file), error), nullptr);
  EXPECT_EQ(error, ERR_OPENSOUND);
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(LoadFfmpeg(), LoadFfmpeg());
  EXPECT_NE(LoadFfmpeg(), nullptr);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tembrovia::audio
