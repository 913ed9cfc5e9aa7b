// Font selection: name aliases, the open-font cache, the engines in turn, the font path
// list and the font directory. One instance serves the player.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "text/font_directory.h"
#include "text/font_record.h"

namespace tembrovia::text {

constexpr size_t kMaxCachedFontName = 1023;
constexpr size_t kMaxFontPath = 1024;

class FontManager {
 public:
  // `systemFolders` are scanned after the font paths (the system font folders and "Fonts"
  // beside the program).
  explicit FontManager(std::vector<std::string> systemFolders = DefaultSystemFontFolders());

  // Selects a font. Records are shared: the cache keeps each one, and a font object or the
  // text style holding the pointer keeps it alive on its own. On ERR_OPENFONT `errorText`
  // holds "Cannot open font <name> with size <size>!" with the name as requested.
  ErrorCode Select(std::string_view name, int32_t size, int32_t engine, bool cache,
                   std::shared_ptr<FontRecord>& out, std::string& errorText);

  // ERR_LOCK2 when the folder does not exist; a known folder is not added twice. The font
  // directory is dropped either way.
  ErrorCode AddFontPath(std::string_view path);
  const std::vector<std::string>& fontPaths() const { return fontPaths_; }

  // The directory, built on first use (for listing: without the family-alone entries).
  const FontDirectory& Directory(bool listing);

  // Empties the glyph caches of every cached font.
  void FreeGlyphCaches();

  size_t cachedFonts() const { return cache_.size(); }

  static std::vector<std::string> DefaultSystemFontFolders();

 private:
  struct CacheEntry {
    std::string name;
    int32_t size;
    int32_t engine;
    bool cache;
    std::shared_ptr<FontRecord> font;
  };
  ErrorCode SelectNamed(std::string_view requested, int32_t size, int32_t engine, bool cache,
                        std::shared_ptr<FontRecord>& out);
  ErrorCode OpenNative(const std::string& name, int32_t size, std::unique_ptr<FontRecord>& out);
  ErrorCode OpenInbuilt(const std::string& name, int32_t size, std::unique_ptr<FontRecord>& out);

  std::vector<std::string> systemFolders_;
  std::vector<std::string> fontPaths_;
  std::vector<CacheEntry> cache_;
  FontDirectory directory_;
};

// Kerning in pixels between the first characters of two strings with a font's plain face;
// 0 when either is empty or the font has no kerning.
int32_t KerningPair(FontRecord& font, std::string_view a, std::string_view b, int32_t encoding);

}  // namespace tembrovia::text
