/*
 * Splits a string into styled pieces by walking it one character at a time: plain characters and
 * the doubled "[[" and "]]" escapes collect in a buffer. Each other "[" hands a TagReader,
 * positioned just after the bracket, to ApplyTag. ApplyTag reads the tag name, any "=" values and
 * the closing "]", and edits a copy of the current RunStyle. Only a tag that really changes the
 * style closes the pending piece. Colour tags save the previous colour on a stack that "[/color]"
 * pops. The first tag error clears the output and is returned.
 */
#include "text/text_tags.h"

#include <cmath>

#include "common/latin1_case.h"

namespace tembrovia::text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class TagReader {
 public:
  TagReader(std::string_view text, const ConstantLookup& lookup) : text_(text), lookup_(lookup) {}

  // A public cursor that ParseTextTags and ApplyTag share, so each continues from where the other
  // stopped.
  size_t pos = 0;

  bool AtEnd() const { return pos >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos])) ++pos;
  }
  std::string_view Word() {
    const size_t start = pos;
    while (!AtEnd() && IsLetter(text_[pos])) ++pos;
    return text_.substr(start, pos - start);
  }

  // A number (decimal, "$" hexadecimal) or "#NAME".
  ErrorCode Value(double& value) {
    SkipBlanks();
    if (AtEnd()) return ERR_TEXTARG;
    const char c = Peek();
    // A quoted string is never a value here; tags take only numbers and named constants.
    if (c == '"') return ERR_VALUEEXPECTED;
    if (c == '#') {
      ++pos;
      const size_t start = pos;
      while (!AtEnd() && (IsLetter(text_[pos]) || text_[pos] == '_' ||
                          (text_[pos] >= '0' && text_[pos] <= '9'))) {
        ++pos;
      }
      // The name may hold letters, digits and "_". An empty name, an absent lookup function or an
      // unknown name all give ERR_VALUEEXPECTED.
      if (pos == start || !lookup_ || !lookup_(text_.substr(start, pos - start), value)) {
        return ERR_VALUEEXPECTED;
      }
      return ERR_NONE;
    }
    bool negative = false;
    if (c == '-') {
      negative = true;
      ++pos;
    }
    // The sign comes before "$". For example, "-$1F" reads 1, then 1*16+15 = 31, and yields -31.
    const bool hex = Peek() == '$';
    if (hex) ++pos;
    const size_t start = pos;
    double v = 0;
    while (!AtEnd()) {
      const char d = text_[pos];
      int digit = -1;
      if (d >= '0' && d <= '9') digit = d - '0';
      else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
      if (digit < 0) break;
      v = v * (hex ? 16 : 10) + digit;
      ++pos;
    }
    // A sign or "$" with no digit after it, such as "-]", is not a number.
    if (pos == start) return ERR_VALUEEXPECTED;
    value = negative ? -v : v;
    return ERR_NONE;
  }

  // Up to `max` comma-separated values after "="; returns how many were given.
  ErrorCode Values(double* values, int max, int& count) {
    count = 0;
    SkipBlanks();
    // A tag with no "=" has zero values, which is not an error; each caller decides whether it
    // needs one.
    if (Peek() != '=') return ERR_NONE;
    ++pos;
    for (;;) {
      // Reached when a comma follows the last allowed value. For example, "[color=1,2]" with max 1
      // reads 1, sees ",", and fails here.
      if (count == max) return ERR_SQBRACKETCLOSE;
      if (ErrorCode err = Value(values[count])) return err;
      ++count;
      SkipBlanks();
      if (Peek() != ',') return ERR_NONE;
      ++pos;
    }
  }

  ErrorCode Close() {
    SkipBlanks();
    if (Peek() != ']') return ERR_SQBRACKETCLOSE;
    ++pos;
    return ERR_NONE;
  }

 private:
  std::string_view text_;
  const ConstantLookup& lookup_;
};

// Truncates toward zero and wraps modulo 2^32, keeping the sign through fmod, so -1 gives
// 0xFFFFFFFF. NaN and infinities give 0.
uint32_t ToColor(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0)));
}

// Fractions pass and are truncated by the caller: 2.5 becomes a size of 2.
bool SizeIn(double v, int32_t max) { return v >= 1 && v <= max; }

// Out-of-range directions fall back to 3, the RunStyle default. Fractions truncate, so 7.9 gives
// 7.
int32_t Direction(double v) { return v >= 0 && v <= 7 ? static_cast<int32_t>(v) : 3; }

// Applies one tag whose "[" has been read; `style` and the colour stack change.
ErrorCode ApplyTag(TagReader& r, RunStyle& style, std::vector<uint32_t>& colors) {
  r.SkipBlanks();
  const bool closing = r.Peek() == '/';
  if (closing) {
    ++r.pos;
    r.SkipBlanks();
  }
  // Tag names match without regard to case, so "[B]" works like "[b]".
  const std::string name = Latin1Lower(r.Word());
  static constexpr struct {
    const char* name;
    uint32_t bit;
  } kSimple[] = {{"b", kStyleBold}, {"i", kStyleItalic}, {"u", kStyleUnderlined}};
  for (const auto& simple : kSimple) {
    if (name != simple.name) continue;
    const char next = r.Peek();
    // The name must end the tag word: "[b=1]" or "[b1]" gives ERR_UNKTEXTFMT. "[bold]" fails
    // later, because Word reads the whole "bold".
    if (!r.AtEnd() && !IsBlank(next) && next != ']') return ERR_UNKTEXTFMT;
    // Closing clears only the tag's own bit; kStyleNormal is not set back.
    if (closing) style.style &= ~simple.bit;
    else style.style = (style.style & ~kStyleNormal) | simple.bit;
    return r.Close();
  }
  if (name == "color") {
    if (closing) {
      // A "[/color]" with no open "[color]" in this string has no saved colour to restore.
      if (colors.empty()) return ERR_TEXTSYNTAX;
      style.color = colors.back();
      colors.pop_back();
      return r.Close();
    }
    double value = 0;
    int count = 0;
    if (ErrorCode err = r.Values(&value, 1, count)) return err;
    if (count == 0) return ERR_TEXTARG;
    colors.push_back(style.color);
    style.color = ToColor(value);
    return r.Close();
  }
  if (name == "shadow" || name == "edge") {
    const bool shadow = name == "shadow";
    const uint32_t bit = shadow ? kStyleShadow : kStyleEdge;
    if (closing) {
      style.style &= ~bit;
      return r.Close();
    }
    double values[3] = {};
    int count = 0;
    // Shadow takes colour, size and direction; edge takes colour and size only.
    if (ErrorCode err = r.Values(values, shadow ? 3 : 2, count)) return err;
    if (count >= 1) (shadow ? style.shadowColor : style.edgeColor) = ToColor(values[0]);
    if (count >= 2) {
      // The tag limit for edges (kMaxTagEdgeSize, 8) is lower than kMaxEdgeSize, so "[edge=0,9]"
      // gives ERR_WRONGUSAGE.
      if (!SizeIn(values[1], shadow ? kMaxShadowSize : kMaxTagEdgeSize)) return ERR_WRONGUSAGE;
      (shadow ? style.shadowSize : style.edgeSize) = static_cast<int32_t>(values[1]);
    }
    if (count >= 3) style.shadowDir = Direction(values[2]);
    // Even a bare "[shadow]" or "[edge]" turns the effect on with the current colour and size.
    style.style = (style.style & ~kStyleNormal) | bit;
    return r.Close();
  }
  return ERR_UNKTEXTFMT;
}

}  // namespace

ErrorCode ParseTextTags(std::string_view text, const RunStyle& start, const ConstantLookup& lookup,
                        std::vector<StyledPiece>& out) {
  out.clear();
  RunStyle style = start;
  std::vector<uint32_t> colors;
  std::string current;
  TagReader reader(text, lookup);
  // Clears after the move, so the next piece starts from a known empty string.
  const auto flush = [&] {
    if (!current.empty()) out.push_back({std::move(current), style});
    current.clear();
  };
  while (!reader.AtEnd()) {
    const char c = text[reader.pos];
    const char next = reader.pos + 1 < text.size() ? text[reader.pos + 1] : '\0';
    if (c == ']') {
      // A lone "]" is a syntax error; only "]]" stands for the bracket itself.
      if (next != ']') return ERR_TEXTSYNTAX;
      current += ']';
      reader.pos += 2;
    } else if (c == '[' && next == '[') {
      current += '[';
      reader.pos += 2;
    } else if (c == '[') {
      ++reader.pos;
      RunStyle before = style;
      RunStyle changed = style;
      if (ErrorCode err = ApplyTag(reader, changed, colors)) {
        out.clear();
        return err;
      }
      // A tag that leaves the style unchanged does not split the text. For example, "a[b]b[b]c"
      // gives "a" plain and "bc" bold.
      if (!(changed == before)) {
        flush();
        style = changed;
      }
    } else {
      current += c;
      ++reader.pos;
    }
  }
  flush();
  return ERR_NONE;
}

}  // namespace tembrovia::text
