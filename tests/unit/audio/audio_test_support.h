// Helpers shared by the audio tests: temporary folders, running outside tools, reading the
// 16-bit PCM WAV files they write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tembrovia::audio::testing {

// A fresh folder under the system's temporary folder, removed on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool ToolAvailable(const std::string& name);
// Runs a shell command; true when it exits with status 0.
bool Run(const std::string& command);

struct PcmFile {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved, 16-bit files only
};
// Reads a RIFF WAVE file with 16-bit PCM data; false if it is anything else.
bool ReadPcm16Wav(const std::filesystem::path& path, PcmFile& out);

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace tembrovia::audio::testing
