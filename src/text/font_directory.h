// The font directory: every installed face found in the font folders, by name, with its
// file, place in a collection, weight and slant, and the sizes of bitmap fonts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_stream.h"
#include "text/font_names.h"

namespace tembrovia::text {

struct FontDirectoryEntry {
  std::string name;
  std::string family;
  std::string file;
  int32_t faceIndex = 0;      // face of a ".ttc" collection
  uint64_t offset = 0;        // ".dfont" resources: the face's bytes in the file
  uint64_t length = 0;        // 0 = the whole file
  bool bitmap = false;
  int32_t weight = kFontWeightNormal;
  int32_t slant = kFontSlantRoman;
  std::vector<int32_t> sizes;  // bitmap fonts
};

// Random access to a font file: bytes in memory, or a file read piece by piece (a scan then
// reads only headers and name tables, not whole files).
class FontBytes {
 public:
  explicit FontBytes(std::span<const uint8_t> memory) : memory_(memory), size_(memory.size()) {}
  explicit FontBytes(FileStream& stream)
      : stream_(&stream), size_(static_cast<uint64_t>(std::max<int64_t>(stream.Size(), 0))) {}
  uint64_t size() const { return size_; }
  // The `length` bytes at `at`; false when they are not all inside.
  bool Read(uint64_t at, size_t length, std::vector<uint8_t>& out) const;
  // The same bytes, ending at `end` (at most the current end).
  FontBytes Until(uint64_t end) const {
    FontBytes limited = *this;
    limited.size_ = std::min(size_, end);
    return limited;
  }

 private:
  std::span<const uint8_t> memory_;
  FileStream* stream_ = nullptr;
  uint64_t size_ = 0;
};

// The family (name ID 1) and style (name ID 2) of the sfnt face at `offset` in `file`;
// false when the face is not an sfnt, has no usable names, or any offset or length points
// outside the bytes. Table offsets count from `base` (the file for collections, the
// resource for ".dfont" faces).
bool ReadSfntNames(const FontBytes& file, uint64_t base, uint64_t offset, std::string& family,
                   std::string& style);

// Adds the entries of one font file, judged by its name's extension, to `out` (names already
// present are not added again). With `listing` the family-alone entries of plain styles are
// left out.
void ScanFontFile(std::string_view path, const FontBytes& bytes, bool listing,
                  std::vector<FontDirectoryEntry>& out);
inline void ScanFontFile(std::string_view path, std::span<const uint8_t> bytes, bool listing,
                         std::vector<FontDirectoryEntry>& out) {
  ScanFontFile(path, FontBytes(bytes), listing, out);
}

class FontDirectory {
 public:
  // Scans the folders (and their subfolders) in order.
  void Build(const std::vector<std::string>& folders, bool listing);
  bool built() const { return built_; }
  void Drop() {
    entries_.clear();
    built_ = false;
  }
  const std::vector<FontDirectoryEntry>& entries() const { return entries_; }
  // The entry of that name (case-insensitive), or null.
  const FontDirectoryEntry* Find(std::string_view name) const;

 private:
  std::vector<FontDirectoryEntry> entries_;
  bool built_ = false;
};

}  // namespace tembrovia::text
