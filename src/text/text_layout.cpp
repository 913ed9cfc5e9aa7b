/*
 * Turns a text request into runs placed on lines. Layouter splits the styled pieces into words at
 * spaces, tabs and line breaks, measures them with MeasureAdvance, and wraps words and resolves
 * tabs, recording each decision in the request's word-wrap and tab tables; a later layout of the
 * same request follows those tables instead of deciding again. LayoutText then trims line ends,
 * aligns the runs within the widest line, gives each run its y, and derives the end position and
 * the picture box from each run's ink grown by edge and shadow. MeasureTextWidth and
 * MeasureTextExtent are built on the same measuring.
 */
#include "text/text_layout.h"

#include <algorithm>
#include <climits>

#include "text/glyph_walk.h"

namespace tembrovia::text {
namespace {

// Rounds toward negative infinity: 3 gives 1, -3 gives -2.
int32_t FloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

struct Rect {
  // Starts inverted, so it stays empty until the first Add; Add ignores empty rectangles.
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool Empty() const { return left >= right || top >= bottom; }
  void Add(int64_t l, int64_t t, int64_t r, int64_t b) {
    if (l >= r || t >= b) return;
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
  }
  void Add(const Rect& o) {
    if (!o.Empty()) Add(o.left, o.top, o.right, o.bottom);
  }
};

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kPenLimit, kPenLimit)); }

class Layouter {
 public:
  // For Print the wrap width spans both margins inclusively (0 and 639 give 640) and x starts at
  // the cursor's offset from the left margin; otherwise the word-wrap value is the width and 0
  // turns wrapping off. Tables not yet recorded are cleared so stale entries cannot mix in.
  Layouter(TextRequest& request, TextLayout& out)
      : req_(request), out_(out), font_(*request.style.font),
        antialias_((request.style.run.style & kStyleAntialias) != 0) {
    wrapWidth_ = request.print ? request.rightMargin - request.leftMargin + 1 : request.wordWrap;
    x_ = request.print ? int64_t{request.cursorX} - request.leftMargin : 0;
    if (!request.haveWordWrapTable) request.wordWrapTable.clear();
    if (!request.haveTabTable) request.tabTable.clear();
  }

  void Run(const std::vector<StyledPiece>& pieces) {
    for (const StyledPiece& piece : pieces) {
      for (char c : piece.text) {
        // A carriage return ends a word but adds nothing.
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
          FinishWord();
          if (c == ' ') Append(" ", piece.style);
          else if (c == '\t') Tab();
          else if (c == '\n') NewLine();
        } else {
          // A word is kept as chunks split where the style changes, so a word can span style tags
          // and still wrap as one.
          if (word_.empty() || !(word_.back().style == piece.style)) word_.push_back({"", piece.style});
          word_.back().text += c;
        }
      }
    }
    FinishWord();
    // From now on, layouts of this request replay the recorded wraps and tabs.
    req_.haveWordWrapTable = true;
    req_.haveTabTable = true;
    out_.lineCount = line_ + 1;
  }

 private:
  void FinishWord() {
    if (word_.empty()) return;
    int64_t width = 0;
    uint32_t previous = 0;
    for (const StyledPiece& chunk : word_) {
      // `previous` runs across the chunks, so kerning between chunks counts as it would in one
      // string.
      width = MeasureAdvance(font_, chunk.style.style, chunk.text, req_.encoding, antialias_, previous) + width;
    }
    // Wrapping needs something already on the line, so a word wider than the line goes alone on
    // its line instead of leaving an empty one.
    const bool holdsSomething = x_ > 0 || LineHasRuns();
    bool wrap = false;
    if (req_.haveWordWrapTable) {
      // Replays by word index, so wordIndex_ must count words exactly as the recording layout did.
      wrap = std::find(req_.wordWrapTable.begin(), req_.wordWrapTable.end(), wordIndex_) !=
             req_.wordWrapTable.end();
    } else if (wrapWidth_ > 0 && holdsSomething && x_ + width > wrapWidth_) {
      wrap = true;
      // Past the table's limit a wrap still happens now but is not recorded for replay.
      if (req_.wordWrapTable.size() < kMaxWordWrapTable) req_.wordWrapTable.push_back(wordIndex_);
    }
    if (wrap && holdsSomething) NewLine();
    for (const StyledPiece& chunk : word_) Append(chunk.text, chunk.style);
    word_.clear();
    ++wordIndex_;
  }

  bool LineHasRuns() const { return !out_.runs.empty() && out_.runs.back().line == line_; }

  void Append(std::string_view text, const RunStyle& style) {
    // A new run starts at the start of a line, after a tab, or on a style change; lastCode_ is
    // reset so kerning never crosses runs.
    if (!open_ || !(out_.runs.back().style == style)) {
      TextRun run;
      run.line = line_;
      run.x = Clamp32(x_);
      run.style = style;
      out_.runs.push_back(std::move(run));
      open_ = true;
      lastCode_ = 0;
    }
    TextRun& run = out_.runs.back();
    run.text += text;
    // Measures only the appended text, carrying lastCode_ from the run's earlier text.
    const int64_t width = run.width + MeasureAdvance(font_, style.style, text, req_.encoding, antialias_, lastCode_);
    run.width = Clamp32(width);
    // The pen continues from the run's start plus its clamped width.
    x_ = int64_t{run.x} + run.width;
  }

  void NewLine() {
    ++line_;
    x_ = 0;
    open_ = false;
  }

  // Closes the run so the text after the tab starts at the stop. The first stop right of the pen
  // is taken, unless it lies at or beyond the wrap width: stops 50 and 100, wrap width 80 and pen
  // 60 give 100, which is rejected, so the tab breaks the line. The choice is recorded as the
  // stop's index or -1.
  void Tab() {
    open_ = false;
    int32_t stop = -1;
    if (req_.haveTabTable && tabIndex_ < req_.tabTable.size()) {
      stop = req_.tabTable[tabIndex_];
    } else {
      for (size_t i = 0; i < req_.tabStops.size(); ++i) {
        if (req_.tabStops[i] > x_) {
          if (wrapWidth_ <= 0 || req_.tabStops[i] < wrapWidth_) stop = static_cast<int32_t>(i);
          break;
        }
      }
      if (!req_.haveTabTable) req_.tabTable.push_back(stop);
    }
    ++tabIndex_;
    // A recorded index that no longer names a stop also breaks the line.
    if (stop < 0 || static_cast<size_t>(stop) >= req_.tabStops.size()) {
      NewLine();
    } else {
      x_ = req_.tabStops[stop];
    }
  }

  TextRequest& req_;
  TextLayout& out_;
  FontRecord& font_;
  bool antialias_;
  int64_t wrapWidth_ = 0;
  int64_t x_ = 0;
  int32_t line_ = 0;
  int32_t wordIndex_ = 0;
  size_t tabIndex_ = 0;
  bool open_ = false;
  uint32_t lastCode_ = 0;
  std::vector<StyledPiece> word_;
};

// Removes trailing spaces of a line's last run where they would show or shift the line.
void TrimLineEnds(TextLayout& out, const TextRequest& req, FontRecord& font, bool antialias) {
  // Left-aligned lines keep trailing spaces unless the last run is underlined. Otherwise a run of
  // spaces only is removed and the line's new last run examined; else the spaces are cut and the
  // run measured again from the start.
  for (int32_t line = 0; line < out.lineCount; ++line) {
    for (;;) {
      auto last = std::find_if(out.runs.rbegin(), out.runs.rend(),
                               [&](const TextRun& r) { return r.line == line; });
      if (last == out.runs.rend()) break;
      if (req.align == kAlignLeft && !(last->style.style & kStyleUnderlined)) break;
      const size_t end = last->text.find_last_not_of(' ');
      if (end == std::string::npos) {
        // next(last).base() is the forward iterator to the same run.
        out.runs.erase(std::next(last).base());
        continue;
      }
      if (end + 1 != last->text.size()) {
        last->text.resize(end + 1);
        uint32_t previous = 0;
        last->width = Clamp32(MeasureAdvance(font, last->style.style, last->text, req.encoding, antialias, previous));
      }
      break;
    }
  }
}

// Ink of one run with its synthesised styles, relative to the text origin.
Rect RunInk(FontRecord& font, const TextRun& run, int32_t encoding, bool antialias) {
  // Glyph boxes are placed at the pens of the run's face from run.x, so run.y must be set first.
  // Synthesised bold widens the ink by one column; synthesised italic shifts rows above the
  // baseline right and rows below left by half their distance: baseline 20 with ink rows 0..25
  // gives 10 more on the right and 3 more on the left.
  Rect ink;
  uint32_t previous = 0;
  uint32_t synthesised = 0;
  FontFace& face = StyleFace(font, run.style.style, synthesised);
  WalkGlyphs(face, run.text, encoding, antialias, previous, run.x, [&](const GlyphImage& g, int64_t pen) {
    ink.Add(pen + g.offsetX, run.y + g.offsetY, pen + g.offsetX + g.width, run.y + g.offsetY + g.height);
  });
  if (synthesised & kStyleBold) ink.right += 1;
  if ((synthesised & kStyleItalic) && !ink.Empty()) {
    const int32_t top = static_cast<int32_t>(ink.top - run.y);
    const int32_t bottom = static_cast<int32_t>(ink.bottom - 1 - run.y);
    ink.right += std::max(0, FloorDiv2(font.baseline - top));
    ink.left += std::min(0, FloorDiv2(font.baseline - bottom));
  }
  if (run.style.style & kStyleUnderlined) {
    int32_t top = 0;
    int32_t thickness = 0;
    UnderlineRows(font, top, thickness);
    // The underline spans the run's advance width, not its ink.
    ink.Add(run.x, run.y + top, int64_t{run.x} + run.width, int64_t{run.y} + top + thickness);
  }
  return ink;
}

// The run's ink grown by its edge and shadow.
Rect RunBox(const Rect& ink, const RunStyle& style) {
  // Edge grows the ink on every side; shadow adds a copy of that shape at the shadow offset. Empty
  // ink stays empty, so runs of spaces add nothing.
  Rect shape = ink;
  if (shape.Empty()) return shape;
  if (style.style & kStyleEdge) {
    shape.left -= style.edgeSize;
    shape.top -= style.edgeSize;
    shape.right += style.edgeSize;
    shape.bottom += style.edgeSize;
  }
  Rect box = shape;
  if (style.style & kStyleShadow) {
    int32_t dx = 0;
    int32_t dy = 0;
    ShadowOffset(style, dx, dy);
    box.Add(shape.left + dx, shape.top + dy, shape.right + dx, shape.bottom + dy);
  }
  return box;
}

}  // namespace

// Example: height 24 and baseline 19 leave 5 rows below, giving thickness 1 at row 20; 9 rows
// below give thickness 3 at baseline plus 3. No rows below put a one-row line on the baseline.
void UnderlineRows(const FontRecord& font, int32_t& top, int32_t& thickness) {
  const int32_t below = font.height - font.baseline;
  thickness = std::max(1, below / 3);
  if (below <= 0) top = font.baseline;
  else if (below == 1) top = font.baseline + 1;
  else top = font.baseline + thickness;
}

// Pen advance from 0 with the face for the style; `previous` is read and updated, so consecutive
// calls kern across their boundary.
int64_t MeasureAdvance(FontRecord& font, uint32_t style, std::string_view text, int32_t encoding,
                       bool antialias, uint32_t& previous) {
  uint32_t synthesised = 0;
  FontFace& face = StyleFace(font, style, synthesised);
  return WalkGlyphs(face, text, encoding, antialias, previous, 0, [](const GlyphImage&, int64_t) {});
}

ErrorCode LayoutText(TextRequest& request, const ConstantLookup& lookup, TextLayout& out) {
  out = TextLayout{};
  if (!request.style.font || !request.style.font->face) return ERR_INTERNAL;
  if (request.encoding != kEncodingIso8859_1 && request.encoding != kEncodingUtf8) return ERR_WRONGUSAGE;
  if (request.wordWrap < 0) return ERR_WRONGUSAGE;
  std::vector<StyledPiece> pieces;
  if (request.tags) {
    if (ErrorCode err = ParseTextTags(request.text, request.style.run, lookup, pieces)) return err;
  } else if (!request.text.empty()) {
    pieces.push_back({request.text, request.style.run});
  }
  // Empty text lays out as one space, so the layout starts with one line.
  if (pieces.empty()) pieces.push_back({" ", request.style.run});

  FontRecord& font = *request.style.font;
  const bool antialias = (request.style.run.style & kStyleAntialias) != 0;
  // Layouter may fill and mark the request's wrap and tab tables.
  Layouter(request, out).Run(pieces);
  TrimLineEnds(out, request, font, antialias);

  out.lineHeight = font.height;
  out.baseline = font.baseline;
  // Example: a block 200 wide and a line ending at 150 shift that line's runs by 25 when centred
  // and by 50 when right-aligned.
  std::vector<int64_t> right(static_cast<size_t>(out.lineCount), 0);
  for (const TextRun& run : out.runs) {
    right[run.line] = std::max(right[run.line], int64_t{run.x} + run.width);
  }
  int64_t block = 0;
  for (int64_t r : right) block = std::max(block, r);
  out.blockWidth = Clamp32(block);
  for (TextRun& run : out.runs) {
    const int64_t spare = block - right[run.line];
    if (request.align == kAlignCenter) run.x = Clamp32(run.x + spare / 2);
    else if (request.align == kAlignRight) run.x = Clamp32(run.x + spare);
    run.y = Clamp32(int64_t{run.line} * font.height);
  }
  // endY is the top of the last line; endX is the right end of its runs, or 0 when the last line
  // has no runs.
  out.endY = Clamp32(int64_t{out.lineCount - 1} * font.height);
  out.endX = 0;
  for (const TextRun& run : out.runs) {
    if (run.line == out.lineCount - 1) out.endX = std::max(out.endX, Clamp32(int64_t{run.x} + run.width));
  }

  Rect box;
  // The box always covers the text block, at least one pixel each way, even without any ink.
  box.Add(0, 0, std::max<int64_t>(block, 1), std::max<int64_t>(int64_t{out.lineCount} * font.height, 1));
  for (const TextRun& run : out.runs) box.Add(RunBox(RunInk(font, run, request.encoding, antialias), run.style));
  out.boxLeft = Clamp32(box.left);
  out.boxTop = Clamp32(box.top);
  out.boxRight = Clamp32(box.right);
  out.boxBottom = Clamp32(box.bottom);
  return ERR_NONE;
}

ErrorCode MeasureTextWidth(const TextStyle& style, std::string_view text, int32_t encoding,
                           int32_t& width) {
  width = 0;
  if (encoding != kEncodingIso8859_1 && encoding != kEncodingUtf8) return ERR_WRONGUSAGE;
  if (!style.font || !style.font->face) return ERR_INTERNAL;
  if (text.empty()) return ERR_NONE;
  if (text.find_first_of("\t\n\r") == std::string_view::npos) {
    // One line, left-aligned: the layout's width is the pen advance of the whole string.
    uint32_t previous = 0;
    width = Clamp32(MeasureAdvance(*style.font, style.run.style, text, encoding,
                                   (style.run.style & kStyleAntialias) != 0, previous));
    return ERR_NONE;
  }
  TextRequest request;
  request.text = std::string(text);
  request.encoding = encoding;
  request.style = style;
  request.tags = false;
  TextLayout layout;
  // No lookup is needed because tags are off.
  if (ErrorCode err = LayoutText(request, nullptr, layout)) return err;
  width = layout.blockWidth;
  return ERR_NONE;
}

ErrorCode MeasureTextExtent(const TextStyle& style, std::string_view text, int32_t encoding,
                            TextExtent& out) {
  out = TextExtent{};
  if (encoding != kEncodingIso8859_1 && encoding != kEncodingUtf8) return ERR_WRONGUSAGE;
  if (!style.font || !style.font->face) return ERR_INTERNAL;
  TextRequest request;
  request.text = std::string(text);
  request.encoding = encoding;
  request.style = style;
  request.tags = false;
  TextLayout layout;
  if (ErrorCode err = LayoutText(request, nullptr, layout)) return err;
  Rect ink;
  const bool antialias = (style.run.style & kStyleAntialias) != 0;
  // Ink only, without edge and shadow; maxX and maxY are inclusive, hence the -1, and stay at
  // their defaults when nothing has ink.
  for (const TextRun& run : layout.runs) ink.Add(RunInk(*style.font, run, encoding, antialias));
  if (!ink.Empty()) {
    out.minX = Clamp32(ink.left);
    out.maxX = Clamp32(ink.right - 1);
    out.minY = Clamp32(ink.top);
    out.maxY = Clamp32(ink.bottom - 1);
  }
  out.width = layout.blockWidth;
  // The height counts whole lines, including empty ones.
  out.height = layout.lineCount * layout.lineHeight;
  return ERR_NONE;
}

}  // namespace tembrovia::text
