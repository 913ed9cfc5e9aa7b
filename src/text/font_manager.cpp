/*
 * Selects fonts for scripts, caching each opened font by name, size, engine and cache flag. Select
 * resolves built-in aliases, checks the name, looks in the cache, then opens through the inbuilt
 * engine (falling back to native) or the native engine. Native opening tries the built-in topaz,
 * linked files, Amiga contents files along the font paths, then system fonts. Inbuilt opening uses
 * embedded data, direct ".ttf"/".otf"/linked files, or the font directory. AddFontPath changes the
 * search folders and drops the directory, which Directory rebuilds lazily.
 */
#include "text/font_manager.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/format_error.h"
#include "common/latin1_case.h"
#include "files/file_namespace.h"
#include "text/amiga_font.h"
#include "text/embedded_fonts.h"
#include "text/inbuilt_engine.h"
#include "text/native_engine.h"
#include "text/text_decode.h"

namespace tembrovia::text {
namespace {

// Linked Amiga contents files are read whole only up to this 1 MiB cap.
constexpr int64_t kMaxContentsBytes = int64_t{1} << 20;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Latin1EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && Latin1EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The built-in names and the engine they force.
bool ResolveAlias(std::string& name, int32_t& engine) {
  static constexpr struct {
    std::string_view alias;
    std::string_view name;
    bool inbuilt;
  } kAliases[] = {
      {":::default_bitmap", "topaz", false},
      {":::default_truetype", "Bitstream Vera Sans", true},
      {":::default_sans", "Bitstream Vera Sans", true},
      {":::default_serif", "Bitstream Vera Serif", true},
      {":::default_mono", "Bitstream Vera Sans Mono", true},
  };
  // Alias matching is case-insensitive. Only the truetype-style aliases switch the engine;
  // ":::default_bitmap" just renames to topaz.
  for (const auto& a : kAliases) {
    if (Latin1EqualNoCase(name, a.alias)) {
      name = std::string(a.name);
      if (a.inbuilt) engine = kFontEngineInbuilt;
      return true;
    }
  }
  return false;
}

}  // namespace

// "PROGDIR:Fonts" is left in its logical form here; Directory converts it to a host path each time
// it builds.
std::vector<std::string> FontManager::DefaultSystemFontFolders() {
  std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME")) {
    folders.push_back(std::string(home) + "/.local/share/fonts");
    folders.push_back(std::string(home) + "/.fonts");
  }
  folders.push_back("PROGDIR:Fonts");
  return folders;
}

FontManager::FontManager(std::vector<std::string> systemFolders) : systemFolders_(std::move(systemFolders)) {}

ErrorCode FontManager::Select(std::string_view requested, int32_t size, int32_t engine, bool cache,
                              std::shared_ptr<FontRecord>& out, std::string& errorText) {
  errorText.clear();
  // The message uses the name as requested, not as resolved. ":::default_sans" is reported under
  // its stored name rather than as "Bitstream Vera Sans".
  const ErrorCode code = SelectNamed(requested, size, engine, cache, out);
  // The message names the font as the script did (a linked file by its stored name).
  if (code == ERR_OPENFONT) errorText = FillMessage("Cannot open font %s with size %ld!", StoredFileName(requested), size);
  return code;
}

ErrorCode FontManager::SelectNamed(std::string_view requested, int32_t size, int32_t engine, bool cache,
                                   std::shared_ptr<FontRecord>& out) {
  out.reset();
  // A zero or negative size is a usage error and never reaches the cache.
  if (size <= 0) return ERR_WRONGUSAGE;
  std::string name(requested);
  ResolveAlias(name, engine);
  if (!StartsWithNoCase(name, ":::chunk")) {
    // Except for linked files and the inbuilt engine, any path separator or colon is refused. An
    // inbuilt request such as "/x/y.ttf" that falls back to native therefore ends as ERR_FONTPATH.
    if (engine != kFontEngineInbuilt && name.find_first_of("/\\:") != std::string::npos) return ERR_FONTPATH;
    // "topaz.font" and "topaz" share one cache key and one lookup.
    if (EndsWithNoCase(name, ".font")) name.resize(name.size() - 5);
  }
  // Truncating before the cache lookup means names that differ only past 1023 bytes share an
  // entry.
  if (name.size() > kMaxCachedFontName) name.resize(kMaxCachedFontName);
  for (CacheEntry& e : cache_) {
    if (e.size == size && e.engine == engine && e.cache == cache && Latin1EqualNoCase(e.name, name)) {
      // A cached record may have been scaled by an earlier user. A fresh selection always hands it
      // back at its opened size.
      e.font->SetScale(1.0, 1.0);
      out = e.font;
      return ERR_NONE;
    }
  }
  std::unique_ptr<FontRecord> font;
  if (engine == kFontEngineInbuilt) {
    // The retry uses the already resolved name and caches the result under the native engine. A
    // later inbuilt request for the same name tries the inbuilt engine again before it can match
    // that entry.
    if (OpenInbuilt(name, size, font) != ERR_NONE) {
      // What the inbuilt engine cannot open is tried once more as a native font.
      return SelectNamed(name, size, kFontEngineNative, cache, out);
    }
  } else if (OpenNative(name, size, font) != ERR_NONE) {
    return ERR_OPENFONT;
  }
  // The cache keeps its own shared reference, so a record lives until the manager goes away even
  // when no caller still holds it.
  cache_.push_back({name, size, engine, cache, std::shared_ptr<FontRecord>(std::move(font))});
  out = cache_.back().font;
  return ERR_NONE;
}

ErrorCode FontManager::OpenNative(const std::string& name, int32_t size, std::unique_ptr<FontRecord>& out) {
  // Size 8 topaz is built in and needs no file. Other topaz sizes go through the usual search.
  if (size == 8 && Latin1EqualNoCase(name, "topaz")) {
    out = MakeTopazFont();
    return ERR_NONE;
  }
  if (StartsWithNoCase(name, ":::chunk")) {
    // A linked font: an Amiga contents file, else a TrueType file used as a system font.
    auto head = ReadFontFile(name, kMaxContentsBytes);
    if (head) {
      auto contents = ParseAmigaContents(*head);
      // Only non-outline contents files are opened as Amiga fonts. Outline contents, and anything
      // that is not a contents file, are opened as a native font file.
      if (contents && contents->id != kAmigaContentsIdOutline) return OpenAmigaFont(name, name, size, out);
    }
    InbuiltSource source;
    source.stream = FileStream::Open(name, OpenMode::Read);
    if (!source.stream) return ERR_OPENFONT;
    return OpenNativeFontFile(std::move(source), size, out);
  }
  // Amiga bitmap fonts: the contents file in each font path, here, then in "Fonts".
  std::vector<std::string> candidates;
  // Font paths come first in the order they were added, then the current folder, then "Fonts".
  for (const std::string& folder : fontPaths_) candidates.push_back(folder + "/" + name + ".font");
  candidates.push_back(name + ".font");
  candidates.push_back("Fonts/" + name + ".font");
  for (const std::string& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    // The first existing contents file decides the result, even if opening it fails. Later
    // candidates and system fonts are not tried.
    return OpenAmigaFont(path, name, size, out);
  }
  return OpenNativeFont(name, size, out);
}

ErrorCode FontManager::OpenInbuilt(const std::string& name, int32_t size, std::unique_ptr<FontRecord>& out) {
  InbuiltSource source;
  // Embedded font data takes precedence over any file or directory entry of the same name.
  source.memory = EmbeddedFontData(name);
  if (source.memory.empty()) {
    if (EndsWithNoCase(name, ".ttf") || EndsWithNoCase(name, ".otf") || StartsWithNoCase(name, ":::chunk")) {
      source.stream = FileStream::Open(name, OpenMode::Read);
    } else {
      // Looked up in the non-listing directory, so bare family names of plain styles resolve.
      const FontDirectoryEntry* entry = Directory(false).Find(name);
      if (!entry || entry->bitmap) return ERR_OPENFONT;
      source.faceIndex = entry->faceIndex;
      // A nonzero length marks a ".dfont" face, opened as a window on the host file. Other entries
      // open the whole file and pick the face by faceIndex.
      source.stream = entry->length ? FileStream::OpenHostWindow(entry->file, entry->offset, entry->length)
                                    : FileStream::Open(entry->file, OpenMode::Read);
    }
    if (!source.stream) return ERR_OPENFONT;
  }
  return OpenInbuiltFont(std::move(source), size, out);
}

ErrorCode FontManager::AddFontPath(std::string_view path) {
  std::error_code ec;
  // A relative path is made absolute against the current folder and normalized, so "a/../fonts"
  // and "fonts" compare equal.
  std::string full = std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal().string();
  if (ec || !std::filesystem::is_directory(full, ec)) return ERR_LOCK2;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  // The limit applies after trailing slashes are stripped; the root stays "/".
  if (full.size() > kMaxFontPath) return ERR_LOCK2;
  // Dropped before the duplicate check, so even re-adding a known folder forces the next Directory
  // call to rescan.
  directory_.Drop();
  for (const std::string& known : fontPaths_) {
    if (Latin1EqualNoCase(known, full)) return ERR_NONE;
  }
  fontPaths_.push_back(std::move(full));
  return ERR_NONE;
}

const FontDirectory& FontManager::Directory(bool listing) {
  // `listing` only matters when this call triggers the build. Once built, later calls return the
  // same directory whatever they pass, until AddFontPath drops it.
  if (!directory_.built()) {
    std::vector<std::string> folders = fontPaths_;
    // "PROGDIR:" folders go through the file layer's name rules.
    for (const std::string& folder : systemFolders_) folders.push_back(DefaultFileNamespace().ToHostPath(folder));
    directory_.Build(folders, listing);
  }
  return directory_;
}

void FontManager::FreeGlyphCaches() {
  // Only fonts in this cache are cleared. Each face also clears its style variants.
  for (CacheEntry& e : cache_) e.font->face->FreeGlyphCache();
}

int32_t KerningPair(FontRecord& font, std::string_view a, std::string_view b, int32_t encoding) {
  if (a.empty() || b.empty() || !font.face || !font.face->HasKerning()) return 0;
  size_t pa = 0, pb = 0;
  // Each string contributes only its first code point, decoded in the given encoding.
  const uint32_t left = NextCodepoint(a, pa, encoding);
  const uint32_t right = NextCodepoint(b, pb, encoding);
  return font.face->Kerning(left, right);
}

}  // namespace tembrovia::text
