/*
 * Encodes sample buffers as RIFF WAVE or IFF 8SVX/16SV byte images and writes a byte image to a
 * file. Both encoders read each value through CanonicalValue, which turns signed 8-bit and
 * big-endian 16-bit storage into unsigned 8-bit or signed 16-bit numbers, and then store it in the
 * byte order of the target format. WriteFileReplacing maps the script name to a host path, creates
 * a unique temporary file beside it with mkstemp, writes through FileStream and renames over the
 * target. Each failure after the temporary file is created removes it.
 */
#include "audio/sample/sample_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/file_namespace.h"
#include "files/file_stream.h"

namespace tembrovia::audio {

namespace {

// RIFF numbers are little-endian and IFF numbers big-endian; these append them byte by byte.
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutBe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
// Appends the first four characters of a chunk id, so id must have at least four.
void PutId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

// Channel c of frame i as stored in a canonical file: unsigned 8-bit or signed 16-bit.
int32_t CanonicalValue(const SampleBuffer& s, uint64_t i, int c) {
  const uint8_t* p = s.data.data() + i * uint64_t(s.BytesPerFrame());
  // Signed 8-bit storage is made unsigned by adding 128 modulo 256.
  if (s.bits == 8) return (s.flags & SampleBuffer::kSigned8) ? uint8_t(p[c] + 128) : p[c];
  const uint8_t* q = p + 2 * c;
  // The two bytes are read in their stored order and returned as a signed 16-bit number.
  return (s.flags & SampleBuffer::kBigEndian16) ? int16_t(q[0] << 8 | q[1]) : int16_t(q[1] << 8 | q[0]);
}

}  // namespace

std::vector<uint8_t> EncodeWave(const SampleBuffer& s) {
  const uint32_t dataSize = uint32_t(s.Frames() * uint64_t(s.BytesPerFrame()));
  // Rounds up to a multiple of 4: 10 data bytes give 12.
  const uint32_t padded = (dataSize + 3) & ~3u;
  std::vector<uint8_t> out;
  out.reserve(44 + padded);
  PutId(out, "RIFF");
  // The RIFF size is the file length minus its first 8 bytes: 44 + padded - 8.
  PutLe32(out, padded + 36);
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  PutLe32(out, 16);
  PutLe16(out, 1);
  PutLe16(out, uint32_t(s.channels));
  PutLe32(out, uint32_t(s.rate));
  // Byte rate is bytes per frame times rate: 16-bit stereo at 44100 Hz gives 176400.
  PutLe32(out, uint32_t(s.bits * s.channels / 8 * s.rate));
  PutLe16(out, uint32_t(s.bits * s.channels / 8));
  PutLe16(out, uint32_t(s.bits));
  PutId(out, "data");
  PutLe32(out, dataSize);
  // Frames are written interleaved, with the channel as the inner loop.
  for (uint64_t i = 0; i < s.Frames(); ++i) {
    for (int c = 0; c < s.channels; ++c) {
      const int32_t v = CanonicalValue(s, i, c);
      if (s.bits == 8) out.push_back(uint8_t(v));
      else PutLe16(out, uint32_t(v));
    }
  }
  // Appends the zero padding up to the header plus the padded data.
  out.resize(44 + padded, 0);
  return out;
}

std::vector<uint8_t> EncodeIff(const SampleBuffer& s) {
  const uint64_t frames = s.Frames();
  const uint32_t bodySize = uint32_t(frames * uint64_t(s.BytesPerFrame()));
  std::vector<uint8_t> out;
  PutId(out, "FORM");
  // This placeholder is overwritten with the FORM size once the whole image is built.
  PutBe32(out, 0);  // filled in below
  PutId(out, s.bits == 16 ? "16SV" : "8SVX");
  PutId(out, "VHDR");
  PutBe32(out, 20);
  PutBe32(out, uint32_t(frames));  // one-shot part: the whole sound
  // Repeat part and cycle length are 0, so no loop is described.
  PutBe32(out, 0);
  PutBe32(out, 0);
  // The rate field holds 16 bits, so higher rates are clamped to 65535.
  PutBe16(out, uint32_t(std::min(s.rate, 65535)));
  out.push_back(1);  // octaves
  out.push_back(0);  // not compressed
  PutBe32(out, 0x10000);  // full volume
  if (s.channels == 2) {
    PutId(out, "CHAN");
    PutBe32(out, 4);
    PutBe32(out, 6);
  }
  PutId(out, "BODY");
  PutBe32(out, bodySize);
  // Channel-major order: every value of the first channel, then every value of the second.
  for (int c = 0; c < s.channels; ++c) {
    for (uint64_t i = 0; i < frames; ++i) {
      const int32_t v = CanonicalValue(s, i, c);
      // Unsigned canonical 8-bit goes back to signed by subtracting 128.
      if (s.bits == 8) out.push_back(uint8_t(v - 128));
      else PutBe16(out, uint32_t(v));
    }
  }
  // An odd body gets one pad byte, which the BODY size leaves out and the FORM size counts.
  if (bodySize & 1) out.push_back(0);
  // The FORM size excludes the 8 bytes of the FORM id and size field, and it is stored big-endian
  // into the placeholder.
  const uint32_t formSize = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(formSize >> (8 * (3 - i)));
  return out;
}

ErrorCode WriteFileReplacing(std::string_view name, const std::vector<uint8_t>& bytes) {
  // Empty names and names starting with ":::" are refused before anything is created.
  if (name.empty() || name.substr(0, 3) == ":::") return ERR_WRITEFILE;
  const std::string target = DefaultFileNamespace().ToHostPath(name);
  // mkstemp replaces the trailing XXXXXX of temp in place with a unique suffix.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return ERR_WRITEFILE;
  // mkstemp makes the file private; give it the mode a plain new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  // The descriptor is closed, and the file is reopened by name through FileStream.
  close(fd);
  auto file = FileStream::OpenHost(temp, OpenMode::Write);
  if (!file) {
    std::remove(temp.c_str());
    return ERR_WRITEFILE;
  }
  const bool written = file->Write(bytes.data(), bytes.size()) == bytes.size();
  const bool closed = file->Close();
  // The rename runs only after every byte is written and the close succeeds. The temporary file
  // sits in the target's directory, so the rename replaces the target in one step.
  if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return ERR_WRITE;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::audio
