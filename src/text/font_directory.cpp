/*
 * Builds the font directory by walking font folders, reading the header of each font file, and
 * turning each face into a named entry. Build collects regular files folder by folder, sorts each
 * folder's files, and passes each recognised file to ScanFontFile. ScanFontFile picks a parser by
 * extension: Amiga contents files, single sfnt files, ".ttc" collections, or ".dfont" resource
 * blocks. sfnt faces go through AddFace, which reads names with ReadSfntNames. AddEntry skips any
 * name already present, so folder order and the sorted file order decide which file wins a name.
 * FontBytes lets the same parsers read from memory or from a file stream.
 */
#include "text/font_directory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/latin1_case.h"
#include "files/byte_order.h"
#include "text/amiga_font.h"

namespace tembrovia::text {
namespace {

// An Amiga contents file is read whole into memory, so anything larger than this 1 MiB cap is
// skipped.
constexpr uint64_t kMaxContentsBytes = uint64_t{1} << 20;
// A name record this long or longer makes ReadSfntNames reject the whole face, not just that
// record.
constexpr size_t kMaxNameBytes = 512;
// Subfolders at this depth are still listed, but the iterator does not descend below them.
constexpr size_t kMaxFolderDepth = 8;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && Latin1EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Decides whether a name record's language counts: platform 1 only with language 0, platform 3
// only with the listed Windows language IDs, and every other platform with any language.
bool LanguageAccepted(uint16_t platform, uint16_t language) {
  static constexpr uint16_t kWindowsEnglish[] = {1033, 2057, 3081, 4105, 5129, 6153, 7177, 16393};
  if (platform == 1) return language == 0;
  if (platform == 3) return std::find(std::begin(kWindowsEnglish), std::end(kWindowsEnglish), language) !=
                            std::end(kWindowsEnglish);
  return true;
}

// A linear, case-insensitive check against every entry already collected, so the cost grows with
// the directory size.
void AddEntry(FontDirectoryEntry entry, std::vector<FontDirectoryEntry>& out) {
  for (const FontDirectoryEntry& e : out) {
    if (Latin1EqualNoCase(e.name, entry.name)) return;  // the first one found wins
  }
  out.push_back(std::move(entry));
}

// `base` is where table offsets count from and `offset` is where the face header starts. A nonzero
// `resourceLength` marks a ".dfont" block, which gives the entry both its offset and its length.
void AddFace(std::string_view path, const FontBytes& file, uint64_t base, uint64_t offset,
             int32_t index, uint64_t resourceLength, bool listing, std::vector<FontDirectoryEntry>& out) {
  std::string family, style;
  if (!ReadSfntNames(file, base, offset, family, style)) return;
  FontDirectoryEntry entry;
  entry.family = family;
  entry.name = style.empty() ? family : family + " " + style;
  entry.file = std::string(path);
  entry.faceIndex = index;
  // Only ".dfont" faces record an offset. Collections and single files open the whole file and use
  // faceIndex instead.
  entry.offset = resourceLength ? base : 0;
  entry.length = resourceLength;
  size_t start = 0;
  // Splits the style on spaces and applies each known word. For "Bold Italic", "Bold" sets weight
  // 200, then "Italic" sets slant 100, then start becomes 12, past size 11, and the loop ends. An
  // empty style runs once with an empty word that matches nothing.
  while (start <= style.size()) {
    size_t end = style.find(' ', start);
    if (end == std::string::npos) end = style.size();
    StyleWord word;
    if (LookupStyleWord(std::string_view(style).substr(start, end - start), word)) {
      (word.isWeight ? entry.weight : entry.slant) = word.value;
    }
    start = end + 1;
  }
  // For a plain style such as "Regular", the face is listed as "Family Regular" and, outside
  // listing mode, also as "Family", so a request by the bare family name finds it.
  const bool plain = !style.empty() && IsPlainStyleName(style);
  // The copy is taken before `entry` is moved into the list, which keeps it intact for the
  // family-alone entry.
  FontDirectoryEntry alone = entry;
  AddEntry(std::move(entry), out);
  if (plain && !listing) {
    alone.name = family;
    AddEntry(std::move(alone), out);
  }
}

// "/a/b/topaz.font" gives "topaz", and "/a/b/name" with no dot gives "name".
std::string FileStem(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

bool FontBytes::Read(uint64_t at, size_t length, std::vector<uint8_t>& out) const {
  // Testing `at > size_` first keeps `size_ - at` from wrapping around. A zero-length read exactly
  // at the end is allowed.
  if (at > size_ || length > size_ - at) return false;
  out.resize(length);
  if (length == 0) return true;
  if (!stream_) {
    std::copy_n(memory_.data() + at, length, out.data());
    return true;
  }
  // The position is checked after the seek, so a stream that cannot reach `at` fails the read
  // instead of returning bytes from somewhere else.
  return stream_->Seek(static_cast<int64_t>(at), SeekOrigin::Start) >= 0 &&
         stream_->Position() == static_cast<int64_t>(at) && stream_->Read(out.data(), length) == length;
}

// Walks the sfnt table directory to the first "name" table and reads its family (ID 1) and style
// (ID 2) records. A later accepted record with the same ID replaces an earlier one until both are
// set. Only the first "name" table is examined: it decides the result even when it yields no
// family.
bool ReadSfntNames(const FontBytes& file, uint64_t base, uint64_t offset, std::string& family,
                   std::string& style) {
  family.clear();
  style.clear();
  std::vector<uint8_t> head, directory, name, records, text;
  if (!file.Read(offset, 12, head)) return false;
  const uint32_t version = LoadBE32(head.data());
  // Accepts only the three sfnt version tags. A ".ttc" header reaches this check only through
  // ScanFontFile, which reads its per-face offsets first.
  if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */) return false;
  const uint16_t tables = LoadBE16(head.data() + 4);
  // Directory records are 16 bytes each: tag, checksum, offset, length. The whole directory must
  // lie inside the bytes.
  if (!file.Read(offset + 12, size_t{tables} * 16, directory)) return false;
  for (uint16_t t = 0; t < tables; ++t) {
    const uint8_t* record = directory.data() + t * 16;
    if (LoadBE32(record) != 0x6E616D65 /* name */) continue;
    // The table offset at record byte 8 counts from `base`, not from the face header.
    const uint64_t table = base + LoadBE32(record + 8);
    if (!file.Read(table, 6, name)) return false;
    // The header holds the format, the record count at byte 2 and the string-storage offset at
    // byte 4. Each record is 12 bytes.
    const uint16_t count = LoadBE16(name.data() + 2);
    const uint64_t strings = table + LoadBE16(name.data() + 4);
    if (!file.Read(table + 6, size_t{count} * 12, records)) return false;
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* r = records.data() + i * 12;
      const uint16_t platform = LoadBE16(r);
      const uint16_t language = LoadBE16(r + 4);
      const uint16_t id = LoadBE16(r + 6);
      const uint16_t length = LoadBE16(r + 8);
      if ((id != 1 && id != 2) || !LanguageAccepted(platform, language)) continue;
      // One oversized accepted name fails the face, so the face gets no entry at all.
      if (length >= kMaxNameBytes) return false;
      if (!file.Read(strings + LoadBE16(r + 10), length, text)) return false;
      std::string value;
      // Every zero byte is dropped, so two-byte strings whose high bytes are zero become one byte
      // per character.
      for (uint8_t byte : text) {
        if (byte != 0) value += static_cast<char>(byte);
      }
      (id == 1 ? family : style) = std::move(value);
      // Stops early once both names are set. Otherwise the last accepted record of each ID stands.
      if (!family.empty() && !style.empty()) break;
    }
    return !family.empty();
  }
  return false;
}

void ScanFontFile(std::string_view path, const FontBytes& bytes, bool listing,
                  std::vector<FontDirectoryEntry>& out) {
  std::vector<uint8_t> head;
  if (EndsWithNoCase(path, ".font")) {
    // The size cap applies before reading, so large files are never loaded into memory.
    if (bytes.size() > kMaxContentsBytes || !bytes.Read(0, bytes.size(), head)) return;
    auto contents = ParseAmigaContents(head);
    if (!contents) return;
    FontDirectoryEntry entry;
    entry.name = entry.family = FileStem(path);
    entry.file = std::string(path);
    // Any contents ID other than the outline one marks the entry as a bitmap font. The fonts
    // manager rejects bitmap entries for the inbuilt engine.
    entry.bitmap = contents->id != kAmigaContentsIdOutline;
    for (const AmigaContentsEntry& e : contents->entries) {
      // Lists each distinct ysize once, in the order first seen.
      if (std::find(entry.sizes.begin(), entry.sizes.end(), e.ysize) == entry.sizes.end()) {
        entry.sizes.push_back(e.ysize);
      }
    }
    AddEntry(std::move(entry), out);
  } else if (EndsWithNoCase(path, ".ttf") || EndsWithNoCase(path, ".otf")) {
    AddFace(path, bytes, 0, 0, 0, 0, listing, out);
  } else if (EndsWithNoCase(path, ".ttc")) {
    // The collection header holds the tag, a version, then the face count at byte 8 and one 4-byte
    // offset per face from byte 12.
    if (!bytes.Read(0, 12, head) || LoadBE32(head.data()) != 0x74746366 /* ttcf */) return;
    const uint32_t count = LoadBE32(head.data() + 8);
    std::vector<uint8_t> offsets;
    // Counts above 0xFFFF are refused, matching the face index range the FreeType opener accepts.
    if (count > 0xFFFF || !bytes.Read(12, size_t{count} * 4, offsets)) return;
    for (uint32_t i = 0; i < count; ++i) {
      AddFace(path, bytes, 0, LoadBE32(offsets.data() + i * 4), static_cast<int32_t>(i), 0, listing, out);
    }
  } else if (EndsWithNoCase(path, ".dfont")) {
    // Blocks start at byte 256. Each is a 4-byte big-endian length followed by that many face
    // bytes.
    uint64_t at = 256;
    while (bytes.Read(at, 4, head)) {
      const uint64_t length = LoadBE32(head.data());
      // A zero length or a block running past the end stops the scan. Faces already added stay.
      if (length == 0 || at + 4 + length > bytes.size()) break;
      // For at 256 and length 1000, the face occupies bytes 260 to 1259 and the next block starts
      // at 1260. Until keeps reads from going past the block.
      AddFace(path, bytes.Until(at + 4 + length), at + 4, at + 4, 0, length, listing, out);
      at += 4 + length;
    }
  }
}

void FontDirectory::Build(const std::vector<std::string>& folders, bool listing) {
  // Rebuilding discards everything, so entries always reflect one complete pass over `folders`.
  entries_.clear();
  namespace fs = std::filesystem;
  for (const std::string& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::string> files;
    // Folders that cannot be opened are skipped. Any iteration error ends that folder's listing,
    // but the files found so far are still scanned.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (it.depth() >= static_cast<int>(kMaxFolderDepth)) it.disable_recursion_pending();
      if (it->is_regular_file(ec)) files.push_back(it->path().string());
    }
    // Sorting makes the order of duplicate names, and so which entry wins, independent of the
    // listing order the file system gives.
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
      if (!(EndsWithNoCase(path, ".font") || EndsWithNoCase(path, ".ttf") || EndsWithNoCase(path, ".otf") ||
            EndsWithNoCase(path, ".ttc") || EndsWithNoCase(path, ".dfont"))) {
        continue;
      }
      auto stream = FileStream::OpenHost(path, OpenMode::Read);
      // Files that fail to open are skipped silently. The stream only lives through this one scan.
      if (stream) ScanFontFile(path, FontBytes(*stream), listing, entries_);
    }
  }
  // Marked built even when nothing was found, so a failed scan is not repeated until Drop.
  built_ = true;
}

const FontDirectoryEntry* FontDirectory::Find(std::string_view name) const {
  for (const FontDirectoryEntry& e : entries_) {
    if (Latin1EqualNoCase(e.name, name)) return &e;
  }
  return nullptr;
}

}  // namespace tembrovia::text
