// Drawing primitives as layers: with layers on, Box, Circle, Ellipse, Arc, Polygon and Line
// make a layer that holds the shape's parameters and its rendered picture.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "gfx/draw/render_shape.h"
#include "text/text_layout.h"
#include "layers/layer.h"
#include "vm/api.h"

namespace tembrovia {

// The parameters of a shape layer, rendered again when a style key changes them.
class ShapeContent : public layers::LayerContent {
 public:
  explicit ShapeContent(gfx::draw::ShapeRequest request) : request(std::move(request)) {}
  std::unique_ptr<layers::LayerContent> Clone() const override {
    return std::make_unique<ShapeContent>(request);
  }
  bool BorderHidesBody(uint32_t borderColor) const override;
  // The shape with its sizes, line widths, edge and shadow scaled (a textured fill is left to
  // the picture scaler: its texture is a picture).
  ErrorCode RenderScaled(const layers::Layer& layer, double fx, double fy,
                         gfx::Bitmap& out) const override;
  gfx::draw::ShapeRequest request;
};

// The request a text layer (#PRINT, #TEXTOUT, #TEXTOBJECT) was rendered from, rendered
// again when its text or options change.
class TextContent : public layers::LayerContent {
 public:
  TextContent(text::TextRequest request, text::ConstantLookup lookup, int32_t cursorY = 0)
      : request(std::move(request)), lookup(std::move(lookup)), cursorY(cursorY) {}
  std::unique_ptr<layers::LayerContent> Clone() const override {
    return std::make_unique<TextContent>(request, lookup, cursorY);
  }
  // The text laid out and rendered again at the scale (scalable fonts at the scaled size).
  // Text whose picture is not its plain request (turned or scaled by draw tags, a scaled
  // text object) is left to the picture scaler.
  ErrorCode RenderScaled(const layers::Layer& layer, double fx, double fy,
                         gfx::Bitmap& out) const override;
  text::TextRequest request;
  text::ConstantLookup lookup;  // the script's constants, for tags in the text
  int32_t cursorY = 0;  // the text cursor's line when the text was printed
};

// Renders a text request again at fx x fy, or ERR_WRONGUSAGE when `shown` (w x h) is not the
// request's picture at scale 1 and angle 0 times (scaleX, scaleY): a text object scaled or
// turned on its own, text transformed by draw tags.
ErrorCode RenderTextScaled(const text::TextRequest& request, const text::ConstantLookup& lookup,
                           int32_t shownWidth, int32_t shownHeight, double scaleX, double scaleY,
                           double angle, double fx, double fy, bool smooth, gfx::Bitmap& out);

// Reads the text keys ("text", the font and its style, "align", "wordwrap", "encoding",
// "color", the margins, "cursorx"/"cursory" and "tabs") into a text layer and renders it
// again when any was given (*changed). pictureWidth limits the right margin.
ErrorCode ReadTextKeys(VMState* state, int table, layers::Layer& layer, TextContent& content,
                       int32_t pictureWidth, bool* changed);
void WriteTextKeys(VMState* state, const TextContent& content);

// Whether the current output takes drawing as layers (layers on, output the display or the
// BGPic selected for layer work).
bool LayersTakeDrawing(VMState* state);

// The shape (rendered opaque at its place) becomes a layer; `tags`: the draw-tag table's
// index, 0 for none, -1 for the command's last argument when it is a table.
// colorTransparency: the transparency byte the shape's colour carried; when it is not 0 it is
// the layer's transparency (else the draw tags' "transparency" is).
ErrorCode AddShapeLayer(VMState* state, const gfx::draw::ShapeRequest& request,
                        gfx::draw::RenderedShape& rendered, int tags, int32_t colorTransparency);

// Cls while layers take drawing: every layer of the BGPic goes (ERR_REMADLAYER when one is
// used by an asynchronous draw object).
ErrorCode RemoveAllLayers(VMState* state);

// Renders a shape layer's picture again from its parameters (the layer keeps its corner).
ErrorCode RenderShapeLayer(layers::Layer& layer);

// Reads the shape keys of a style table into the content; *changed when any was given. A
// "color" with a transparency byte sets the layer's transparency to it (the content keeps
// the colour alone).
ErrorCode ReadShapeKeys(VMState* state, int table, layers::Layer& layer, ShapeContent& content,
                        bool* changed);
// Writes them into the table on top of the stack.
void WriteShapeKeys(VMState* state, const ShapeContent& content);

}  // namespace tembrovia
