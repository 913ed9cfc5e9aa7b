/*
 * Finds system fonts through fontconfig, opens them with FreeType and sizes each so that ascent
 * plus descent fill the requested cell. OpenNativeFont first tries the whole name as a family,
 * then tries again with one or two trailing style words turned into weight and slant. TryFamily
 * does each attempt: it matches, opens and sizes the face, and for a plain regular request also
 * attaches the family's own bold, italic and bold-italic faces as variants. OpenNativeFontFile
 * sizes a given file without fontconfig or variants. Every fontconfig query goes through
 * MatchNativeFont, which starts fontconfig on first use.
 */
#include "text/native_engine.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/latin1_case.h"
#include "text/font_names.h"

namespace tembrovia::text {
namespace {

// Deleter for Pattern, so each pattern is destroyed on every early return of MatchNativeFont.
struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// fontconfig is set up on first use and released at program end.
struct Fontconfig {
  // FcFini runs only when FcInit succeeded.
  bool ready = FcInit() == FcTrue;
  ~Fontconfig() {
    if (ready) FcFini();
  }
};

bool FontconfigReady() {
  // A function-local static: FcInit runs on the first call only, so a failed start is not retried.
  static const Fontconfig fontconfig;
  return fontconfig.ready;
}

// Sizes a face so that ascent plus descent fill the cell.
ErrorCode SizeToCell(FreeTypeFace& face, int32_t size, int32_t& baseline) {
  // Worked example: ascender 1900, descender -500, 2048 units per em, size 24 gives extent 2400
  // and ppem 24*2048/2400 = 20 (truncated). The baseline is then (1900*20 + 1024)/2048 = 19,
  // rounded to nearest and kept within 0..size. With no usable extent the size itself is the ppem
  // and the baseline is three quarters of the size.
  FT_Face ft = face.face();
  const int64_t extent = int64_t{ft->ascender} - ft->descender;
  const int64_t ppem = extent > 0 && ft->units_per_EM > 0 ? int64_t{size} * ft->units_per_EM / extent : size;
  if (ErrorCode err = face.SetPixelSize(static_cast<int32_t>(std::clamp<int64_t>(ppem, 1, 65535)))) return err;
  // Uses the pixel size the face holds after SetPixelSize, which may differ from ppem where it was
  // clamped.
  baseline = extent > 0 ? static_cast<int32_t>(std::clamp<int64_t>(
                              (int64_t{ft->ascender} * face.pixelSize() + ft->units_per_EM / 2) /
                                  std::max<int64_t>(ft->units_per_EM, 1),
                              0, size))
                        : size * 3 / 4;
  face.SetBaseline(size, baseline);
  return ERR_NONE;
}

// Null when the host file cannot be opened, FreeType rejects it, or sizing fails; native faces are
// opened hinted.
std::unique_ptr<FreeTypeFace> OpenSized(const NativeMatch& match, int32_t size) {
  InbuiltSource source;
  source.stream = FileStream::OpenHost(match.file, OpenMode::Read);
  source.faceIndex = match.index;
  if (!source.stream) return nullptr;
  auto face = FreeTypeFace::Open(std::move(source), true);
  int32_t baseline = 0;
  if (!face || SizeToCell(*face, size, baseline) != ERR_NONE) return nullptr;
  return face;
}

// Expects a non-null face; native records are marked not scalable and take their baseline from the
// sized face.
std::unique_ptr<FontRecord> MakeRecord(std::unique_ptr<FreeTypeFace> face, std::string name, int32_t size) {
  auto font = std::make_unique<FontRecord>();
  font->name = std::move(name);
  font->kind = FontKind::Native;
  font->size = size;
  font->height = font->unscaledHeight = size;
  font->antialias = true;
  font->scalable = false;
  font->baseline = font->unscaledBaseline = face->baseline();
  font->face = std::move(face);
  return font;
}

// The bold, italic and bold-italic designs of a family, where the system has them.
void AddVariants(FreeTypeFace& regular, const NativeMatch& plain, int32_t weight, std::string_view family,
                 int32_t size) {
  // Entry order matches SetVariants: bold, italic, bold italic; the italic entry keeps the
  // caller's weight.
  std::unique_ptr<FreeTypeFace> faces[3];
  const struct {
    int32_t weight;
    int32_t slant;
  } kinds[3] = {{200, kFontSlantRoman}, {weight, kFontSlantItalic}, {200, kFontSlantItalic}};
  for (int i = 0; i < 3; ++i) {
    NativeMatch m;
    // A fallback to another family gives no variant, leaving that style to be synthesised.
    if (!MatchNativeFont(family, kinds[i].weight, kinds[i].slant, m) || !m.familyMatches) continue;
    if (m.file == plain.file && m.index == plain.index) continue;  // no own design: synthesised
    // OpenSized may return null, which also leaves the slot to synthesis.
    faces[i] = OpenSized(m, size);
  }
  regular.SetVariants(std::move(faces[0]), std::move(faces[1]), std::move(faces[2]));
}

// ERR_OPENFONT when fontconfig's best match belongs to another family. The record's name is
// fontconfig's spelling of the family followed by the style words as the caller wrote them.
ErrorCode TryFamily(std::string_view family, std::string_view styleWords, int32_t weight, int32_t slant,
                    int32_t size, std::unique_ptr<FontRecord>& out) {
  NativeMatch match;
  if (!MatchNativeFont(family, weight, slant, match) || !match.familyMatches) return ERR_OPENFONT;
  auto face = OpenSized(match, size);
  if (!face) return ERR_OPENFONT;
  // Variants only make sense for a regular roman face; a request for a styled face is used as it
  // is.
  if (weight == kFontWeightNormal && slant == kFontSlantRoman) AddVariants(*face, match, weight, family, size);
  std::string name = match.family;
  if (!styleWords.empty()) {
    name += ' ';
    name += styleWords;
  }
  out = MakeRecord(std::move(face), std::move(name), size);
  return ERR_NONE;
}

}  // namespace

// The pattern gets the requested family, weight, slant and scalability, then fontconfig's
// configuration and default substitutions before FcFontMatch, as fontconfig expects. False when
// there is no match or the match has no file.
bool MatchNativeFont(std::string_view family, int32_t weight, int32_t slant, NativeMatch& out) {
  // Cleared first, so a false result leaves an empty match.
  out = NativeMatch{};
  if (!FontconfigReady()) return false;
  // A copy, because FcPatternAddString needs a NUL-terminated string.
  const std::string familyText(family);
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
  FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(SystemWeight(weight)));
  FcPatternAddInteger(pattern.get(), FC_SLANT, slant == kFontSlantRoman ? FC_SLANT_ROMAN
                                               : slant == kFontSlantItalic ? FC_SLANT_ITALIC
                                                                           : FC_SLANT_OBLIQUE);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return false;
  FcChar8* value = nullptr;
  // A face may list several family names: the first is kept as the selected family, but any name
  // equal to the request (Latin-1, ignoring case) replaces it and sets familyMatches.
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    const std::string name(reinterpret_cast<const char*>(value));
    if (i == 0) out.family = name;
    if (Latin1EqualNoCase(name, family)) {
      out.familyMatches = true;
      out.family = name;
      break;
    }
  }
  if (FcPatternGetString(match.get(), FC_FILE, 0, &value) != FcResultMatch) return false;
  out.file = reinterpret_cast<const char*>(value);
  // A match without a face index is taken as the first face of the file.
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
  return true;
}

// Example: "Plain Face Bold Italic" first fails as a whole. With one word, "Italic" becomes the
// slant and "Plain Face Bold" is tried; with two, "Bold" and "Italic" set weight and slant and
// "Plain Face" is tried.
ErrorCode OpenNativeFont(std::string_view name, int32_t size, std::unique_ptr<FontRecord>& out) {
  out.reset();
  if (size <= 0) return ERR_WRONGUSAGE;
  if (name.empty()) return ERR_OPENFONT;
  if (TryFamily(name, "", kFontWeightNormal, kFontSlantRoman, size, out) == ERR_NONE) return ERR_NONE;
  // Trailing style words: first the last word, then the last two.
  std::vector<size_t> spaces;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ' ') spaces.push_back(i);
  }
  for (size_t words = 1; words <= 2 && words <= spaces.size(); ++words) {
    const size_t cut = spaces[spaces.size() - words];
    int32_t weight = kFontWeightNormal;
    int32_t slant = kFontSlantRoman;
    bool all = true;
    size_t start = cut + 1;
    // Walks every word after the cut; start passes name.size() only after the last word.
    while (start <= name.size()) {
      size_t end = name.find(' ', start);
      if (end == std::string_view::npos) end = name.size();
      StyleWord word;
      // Any word that is not a style word drops this split.
      if (!LookupStyleWord(name.substr(start, end - start), word)) {
        all = false;
        break;
      }
      (word.isWeight ? weight : slant) = word.value;
      start = end + 1;
    }
    if (!all) continue;
    if (TryFamily(name.substr(0, cut), name.substr(cut + 1), weight, slant, size, out) == ERR_NONE) {
      return ERR_NONE;
    }
  }
  return ERR_OPENFONT;
}

// Sizes the file's face to the cell like a system font, without fontconfig and without variants;
// the name comes from the face itself.
ErrorCode OpenNativeFontFile(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out) {
  out.reset();
  if (size <= 0) return ERR_WRONGUSAGE;
  auto face = FreeTypeFace::Open(std::move(source), true);
  int32_t baseline = 0;
  if (!face || SizeToCell(*face, size, baseline) != ERR_NONE) return ERR_OPENFONT;
  std::string name = FreeTypeFaceName(face->face());
  out = MakeRecord(std::move(face), std::move(name), size);
  return ERR_NONE;
}

}  // namespace tembrovia::text
