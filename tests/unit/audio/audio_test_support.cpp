/*
 * Shared helpers for the audio tests. They provide a temporary folder that is removed with
 * everything in it on destruction, shell commands run through std::system, and whole-file reads.
 * They also provide a RIFF WAVE reader that walks the chunks until it finds a data chunk that
 * follows a 16-bit PCM format chunk.
 */
#include "audio/audio_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace tembrovia::audio::testing {

TempFolder::TempFolder() {
  std::random_device rd;
  // The process id and a random number make a clash unlikely, whether between test processes or
  // between TempFolders in one process.
  path_ = std::filesystem::temp_directory_path() /
          ("tembrovia-audio-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

bool ToolAvailable(const std::string& name) {
  return Run("command -v " + name + " >/dev/null 2>&1");
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace {
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool ReadPcm16Wav(const std::filesystem::path& path, PcmFile& out) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  size_t pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= b.size()) {
    const uint32_t size = Le32(&b[pos + 4]);
    const size_t body = pos + 8;
    // A data chunk may claim more bytes than the file holds, and only the bytes present are read
    // below; any other chunk that runs past the end is refused.
    if (body + size > b.size() && std::memcmp(&b[pos], "data", 4) != 0) return false;
    if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
      const uint16_t tag = Le16(&b[body]);
      out.channels = Le16(&b[body + 2]);
      out.rate = int(Le32(&b[body + 4]));
      out.bits = Le16(&b[body + 14]);
      // A later fmt chunk overrides an earlier one.
      haveFormat = (tag == 1 || tag == 0xFFFE) && out.bits == 16;
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      if (!haveFormat) return false;
      // Only whole samples are read: a claimed size of 10 with 7 bytes left gives 3 samples.
      const size_t n = std::min<size_t>(size, b.size() - body) / 2;
      out.samples.resize(n);
      for (size_t i = 0; i < n; ++i) out.samples[i] = int16_t(Le16(&b[body + 2 * i]));
      return true;
    }
    // A chunk of odd size carries one pad byte, which is skipped here.
    pos = body + size + (size & 1);
  }
  return false;
}

}  // namespace tembrovia::audio::testing
