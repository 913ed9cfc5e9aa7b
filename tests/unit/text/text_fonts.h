// The fonts the text tests lay out and draw with.
#pragma once

#include <memory>

#include "text/embedded_fonts.h"
#include "text/inbuilt_engine.h"

namespace tembrovia::text::testing {

inline std::shared_ptr<FontRecord> Vera(const char* family, int32_t size) {
  InbuiltSource source;
  source.memory = EmbeddedFontData(family);
  std::unique_ptr<FontRecord> font;
  if (OpenInbuiltFont(std::move(source), size, font) != ERR_NONE) return nullptr;
  return std::shared_ptr<FontRecord>(std::move(font));
}

}  // namespace tembrovia::text::testing
