// The font commands: selection, font objects, the font directory, paths, the default
// encoding and kerning.
#include <string>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_data.h"
#include "text/font_manager.h"
#include "text/text_layout.h"

namespace tembrovia {
namespace {

// Name, size and the option table ("engine", "cache") starting at argument `first`.
ErrorCode SelectFont(VMState* state, int first, std::shared_ptr<text::FontRecord>& out) {
  // Argument `first` is the name, `first`+1 the size and `first`+2 an optional option table.
  // SetFont passes 1, and OpenFont passes 2 because its object id comes first.
  const std::string name(CheckString(state, first));
  const int32_t size = CheckInteger(state, first + 1);
  // These are the values used when no option table is given: the native engine, with caching on.
  int32_t engine = text::kFontEngineNative;
  int32_t cache = 1;
  if (!IsNone(state, first + 2)) {
    CheckTable(state, first + 2);
    OptFieldInteger(state, first + 2, "engine", &engine);
    // Any nonzero cache value turns caching on.
    OptFieldInteger(state, first + 2, "cache", &cache);
  }
  std::string error;
  const ErrorCode code = Text(state).fonts.Select(name, size, engine, cache != 0, out, error);
  // Only a failure to open the font records the manager's message as the error text. Other codes
  // return without it.
  if (code == ERR_OPENFONT) SetErrorText(error);
  return code;
}

// Selecting a font resets the style to #NORMAL.
void UseForText(VMState* state, std::shared_ptr<text::FontRecord> font) {
  TextData& data = Text(state);
  // The style takes over this reference to the shared font record, which stays alive while the
  // style or any font object holds it.
  data.style.font = std::move(font);
  // Every selection resets the style to normal, UseFont included.
  data.style.run.style = text::kStyleNormal;
}

ErrorCode CheckEncoding(VMState* state, int i, int32_t& encoding) {
  // A missing argument i falls back to the library's default encoding. Only ISO-8859-1 and UTF-8
  // pass; any other value gives ERR_WRONGUSAGE.
  encoding = IsNone(state, i) ? Text(state).encoding : CheckInteger(state, i);
  return encoding == text::kEncodingIso8859_1 || encoding == text::kEncodingUtf8 ? ERR_NONE : ERR_WRONGUSAGE;
}

// Sets field `name` of the table on top of the stack. SetField pops the pushed number, so the
// table is on top again afterwards.
void SetIntegerField(VMState* state, const char* name, double value) {
  PushNumber(state, value);
  SetField(state, -2, name);
}

}  // namespace

int CmdSetFont(VMState* state) {
  CheckArgCount(state, 2, 3);
  std::shared_ptr<text::FontRecord> font;
  // On failure the current style is left as it was.
  if (ErrorCode code = SelectFont(state, 1, font)) return code;
  UseForText(state, std::move(font));
  return 0;
}

int CmdOpenFont(VMState* state) {
  CheckArgCount(state, 3, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  std::shared_ptr<text::FontRecord> font;
  if (ErrorCode code = SelectFont(state, 2, font)) return code;
  TextData& data = Text(state);
  // The font is selected before the id is prepared, so a font that cannot be selected fails before
  // the object list is touched.
  if (ErrorCode code = data.fontObjects.PrepareNew(state, id)) return code;
  FontObject& object = data.fontObjects.Add(id, std::make_unique<FontObject>(std::move(font)));
  return PushCreated(state, object, id);
}

int CmdCloseFont(VMState* state) {
  CheckArgCount(state, 1, 1);
  return Text(state).fontObjects.Free(state, ReadObjectId(state, 1));
}

int CmdUseFont(VMState* state) {
  CheckArgCount(state, 1, 1);
  FontObject* object = nullptr;
  if (ErrorCode code = Text(state).fontObjects.Find(ReadObjectId(state, 1), Access::kRead, &object)) return code;
  // The style gets its own copy of the object's font pointer, so closing the object afterwards
  // does not take the font from the style.
  UseForText(state, object->font);
  return 0;
}

int CmdGetAvailableFonts(VMState* state) {
  CheckArgCount(state, 0, 0);
  const text::FontDirectory& directory = Text(state).fonts.Directory(true);
  NewTable(state);
  int n = 0;
  // The result is a 0-based list of entry tables, each with name, family, bitmap, weight, slant
  // and a 0-based sizes list.
  for (const text::FontDirectoryEntry& e : directory.entries()) {
    NewTable(state);
    PushStringView(state, e.name);
    SetField(state, -2, "name");
    PushStringView(state, e.family);
    SetField(state, -2, "family");
    PushBoolean(state, e.bitmap);
    SetField(state, -2, "bitmap");
    SetIntegerField(state, "weight", e.weight);
    SetIntegerField(state, "slant", e.slant);
    NewTable(state);
    for (size_t i = 0; i < e.sizes.size(); ++i) {
      PushNumber(state, e.sizes[i]);
      RawSetI(state, -2, static_cast<int>(i));
    }
    SetField(state, -2, "sizes");
    // n puts each entry table at the next key: 0, 1, 2, and so on.
    RawSetI(state, -2, n++);
  }
  return 1;
}

int CmdFreeGlyphCache(VMState* state) {
  CheckArgCount(state, 1, 2);
  TextData& data = Text(state);
  // An argument 1 of 0 frees every glyph cache, the manager's and each font object's. Any other
  // value frees only the cache of the font object named by argument 2.
  if (CheckInteger(state, 1) == 0) {
    data.fonts.FreeGlyphCaches();
    data.fontObjects.ForEach([](FontObject& o) { o.font->face->FreeGlyphCache(); });
    return 0;
  }
  FontObject* object = nullptr;
  if (ErrorCode code = data.fontObjects.Find(ReadObjectId(state, 2), Access::kRead, &object)) return code;
  object->font->face->FreeGlyphCache();
  return 0;
}

int CmdSetDefaultEncoding(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t encoding = CheckInteger(state, 1);
  // Only the two encodings that CheckEncoding accepts can become the default.
  if (encoding != text::kEncodingIso8859_1 && encoding != text::kEncodingUtf8) return ERR_WRONGUSAGE;
  Text(state).encoding = encoding;
  return 0;
}

int CmdAddFontPath(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string path(CheckString(state, 1));
  const ErrorCode code = Text(state).fonts.AddFontPath(path);
  // For ERR_LOCK2 the path becomes the error text.
  if (code == ERR_LOCK2) SetErrorText(path);
  return code;
}

int CmdGetKerningPair(VMState* state) {
  CheckArgCount(state, 2, 3);
  const std::string a(CheckString(state, 1));
  const std::string b(CheckString(state, 2));
  int32_t encoding = 0;
  if (ErrorCode code = CheckEncoding(state, 3, encoding)) return code;
  TextData& data = Text(state);
  // With no font selected the kerning is 0 rather than an error.
  PushNumber(state, data.style.font ? text::KerningPair(*data.style.font, a, b, encoding) : 0);
  return 1;
}

int CmdTextWidth(VMState* state) {
  CheckArgCount(state, 1, 2);
  const std::string value(CheckString(state, 1));
  int32_t encoding = 0;
  if (ErrorCode code = CheckEncoding(state, 2, encoding)) return code;
  int32_t width = 0;
  if (ErrorCode code = text::MeasureTextWidth(Text(state).style, value, encoding, width)) return code;
  PushNumber(state, width);
  return 1;
}

int CmdTextHeight(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The argument is still type-checked, but the height comes from the font alone, and is 0 when no
  // font is selected.
  CheckString(state, 1);  // the string itself is not measured
  const TextData& data = Text(state);
  PushNumber(state, data.style.font ? data.style.font->height : 0);
  return 1;
}

int CmdTextExtent(VMState* state) {
  CheckArgCount(state, 1, 2);
  const std::string value(CheckString(state, 1));
  int32_t encoding = 0;
  if (ErrorCode code = CheckEncoding(state, 2, encoding)) return code;
  text::TextExtent extent;
  if (ErrorCode code = text::MeasureTextExtent(Text(state).style, value, encoding, extent)) return code;
  NewTable(state);
  // The six extent fields go one after another into the new table on top of the stack.
  SetIntegerField(state, "minx", extent.minX);
  SetIntegerField(state, "maxx", extent.maxX);
  SetIntegerField(state, "miny", extent.minY);
  SetIntegerField(state, "maxy", extent.maxY);
  SetIntegerField(state, "width", extent.width);
  SetIntegerField(state, "height", extent.height);
  return 1;
}

}  // namespace tembrovia
