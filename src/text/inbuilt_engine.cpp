#include "text/inbuilt_engine.h"

#include <algorithm>

namespace tembrovia::text {
namespace {

// The pixel size for a requested size: at 100 pixels per em, the largest ascent and descent
// of the Latin-1 glyphs give the face's full extent, which is scaled to the size.
int32_t PixelSizeFor(FreeTypeFace& face, int32_t size) {
  FT_Face ft = face.face();
  int64_t ascent = 0;
  int64_t descent = 0;
  for (uint32_t c = 33; c <= 255; ++c) {
    FT_UInt index = FT_Get_Char_Index(ft, c);
    if (index == 0 || !face.LoadRendered(index, true)) continue;
    ascent = std::max<int64_t>(ascent, ft->glyph->bitmap_top);
    descent = std::max<int64_t>(descent, static_cast<int64_t>(ft->glyph->bitmap.rows) - ft->glyph->bitmap_top);
  }
  // A face without Latin-1 ink (symbol fonts) has no extent to divide by: it keeps the size.
  if (ascent + descent <= 0) return size;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{size} * 100 / (ascent + descent) - 1, 1, 65535));
}

int32_t BaselineFor(FreeTypeFace& face, int32_t size) {
  static constexpr uint32_t kProbe[] = {'A', 0xC0, 0xC4, 'q'};
  FT_Face ft = face.face();
  int32_t ascent = 0;
  int32_t descent = 0;
  bool any = false;
  for (uint32_t c : kProbe) {
    FT_UInt index = FT_Get_Char_Index(ft, c);
    if (index == 0 || !face.LoadRendered(index, true)) continue;
    any = true;
    ascent = std::max(ascent, ft->glyph->bitmap_top);
    descent = std::max(descent, static_cast<int32_t>(ft->glyph->bitmap.rows) - ft->glyph->bitmap_top);
  }
  if (!any) return static_cast<int32_t>(int64_t{size} * 3 / 4);
  return static_cast<int32_t>((int64_t{ascent} + size - descent + 1) / 2);
}

}  // namespace

int32_t InbuiltLoadFlags(bool antialias) { return FreeTypeFace::LoadFlags(antialias, false); }

ErrorCode OpenInbuiltFont(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out) {
  out.reset();
  if (size <= 0) return ERR_WRONGUSAGE;
  auto face = FreeTypeFace::Open(std::move(source), false);
  if (!face) return ERR_OPENFONT;
  if (FT_Set_Char_Size(face->face(), 0, 100 * 64, 72, 72) != 0) return ERR_OPENFONT;
  if (ErrorCode err = face->SetPixelSize(PixelSizeFor(*face, size))) return err;
  const int32_t baseline = BaselineFor(*face, size);
  face->SetBaseline(size, baseline);

  auto font = std::make_unique<FontRecord>();
  font->name = FreeTypeFaceName(face->face());
  font->kind = FontKind::Inbuilt;
  font->size = size;
  font->height = font->unscaledHeight = size;
  font->baseline = font->unscaledBaseline = baseline;
  font->antialias = true;
  font->scalable = true;
  font->face = std::move(face);
  out = std::move(font);
  return ERR_NONE;
}

FT_Face FreeTypeFaceOf(const FontRecord& font) {
  if ((font.kind != FontKind::Inbuilt && font.kind != FontKind::Native) || !font.face) return nullptr;
  return static_cast<const FreeTypeFace*>(font.face.get())->face();
}

}  // namespace tembrovia::text
