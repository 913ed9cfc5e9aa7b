// The layers library through its commands: objects shown by layers stay until their last
// layer goes, the style round trip, SwapLayers on neighbours with the refreshed area, and the
// z order after every reordering command.
#include <gtest/gtest.h>

#include <string>

#include "lib/brush/brush_data.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/runtime.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

class LayerCommandsTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows windows;
  CommandFixture fx;

  void SetUp() override {
    Ok("CreateDisplay", {1, Arg::Table({{"width", 32}, {"height", 16}})});
    Ok("OpenDisplay", {1});
    Ok("EnableLayers", {});
    // Brushes 1..4: red, green, blue, white, 4 x 4.
    const double colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) Ok("CreateBrush", {i + 1, 4, 4, colours[i]});
  }
  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  double Pixel(int x, int y) { return fx.Call("ReadPixel", {x, y}).number(0); }
  // The brush numbers of the layers, bottom first.
  std::string Order() {
    std::string s;
    const double count = fx.Call("GetAttribute", {21, 0, 4}).number(0);  // #ATTRLAYERS
    for (int i = 1; i <= count; ++i) {
      const CallResult style = fx.Call("GetLayerStyle", {i});
      s += std::to_string(static_cast<int>(style.value(0).Field("id")->number));
    }
    return s;
  }
  size_t BrushRecords() { return BrushData(fx.state()).list.records().size(); }
};

TEST_F(LayerCommandsTest, AFreedBrushStaysUntilItsLastLayerGoes) {
  Ok("DisplayBrush", {3, 0, 0});
  Ok("DisplayBrush", {3, 8, 0});
  Ok("FreeBrush", {3});
  EXPECT_EQ(fx.Call("DisplayBrush", {3, 0, 0}).error, ERR_FINDBRUSH);
  EXPECT_EQ(BrushRecords(), 4u);   // still shown: kept, release pending
  EXPECT_EQ(Pixel(9, 1), 0x0000FF);  // and still drawn
  Ok("RemoveLayer", {1});
  EXPECT_EQ(BrushRecords(), 4u);
  Ok("Undo", {3, 3});  // the other layer: its undo identity is brush 3 from when it was made
  EXPECT_EQ(fx.Call("GetAttribute", {21, 0, 4}).number(0), 0.0);
  EXPECT_EQ(BrushRecords(), 3u);  // released with its last layer
  EXPECT_EQ(Pixel(9, 1), 0);
}

TEST_F(LayerCommandsTest, ZOrderAfterEveryReorderingCommand) {
  for (int i = 1; i <= 4; ++i) Ok("DisplayBrush", {i, 0, 0});
  EXPECT_EQ(Order(), "1234");
  Ok("SetObjectData", {22, 3, "tag", "blue"});  // #LAYER: goes with the layer
  EXPECT_EQ(Pixel(1, 1), 0xFFFFFF);
  Ok("SwapLayers", {3, 4});  // neighbours
  EXPECT_EQ(Order(), "1243");
  EXPECT_EQ(Pixel(1, 1), 0x0000FF);  // the swapped area was shown again
  Ok("LayerToFront", {1});
  EXPECT_EQ(Order(), "3241");
  EXPECT_EQ(Pixel(1, 1), 0xFF0000);
  Ok("LayerToBack", {3});
  EXPECT_EQ(Order(), "4231");
  Ok("SetLayerZPos", {1, 3});
  EXPECT_EQ(Order(), "2341");
  Ok("SetLayerZPos", {4, 1});
  EXPECT_EQ(Order(), "1234");
  Ok("SetLayerZPos", {2, 0});
  EXPECT_EQ(Order(), "1342");
  EXPECT_EQ(Pixel(1, 1), 0x00FF00);
  Ok("SetLayerStyle", {1, Arg::Table({{"z", 4}})});
  EXPECT_EQ(Order(), "3421");
  Ok("InsertLayer", {2, 3, 4, 0, 0});
  EXPECT_EQ(Order(), "34421");
  EXPECT_EQ(fx.Call("GetObjectData", {22, 1, "tag"}).string(0), "blue");
  EXPECT_EQ(Pixel(1, 1), 0xFF0000);
}

TEST_F(LayerCommandsTest, GetLayerStyleReadsBackWhatSetLayerStyleTakes) {
  Ok("DisplayBrush", {1, 5, 5});
  Ok("DisplayBrush", {2, 10, 2});
  Ok("SetLayerStyle", {2, Arg::Table({{"rotate", 30}, {"anchorx", 0.5}, {"transparency", 40},
                                      {"shadow", 1}, {"shadowradius", 2},
                                      {"filters", Arg::List({Arg::Table({{"name", "invert"}, {"priority", 3}})})}})});
  const CallResult before = fx.Call("GetLayerStyle", {2});
  ASSERT_TRUE(before.ok());
  const double pixel = Pixel(12, 4);
  Ok("SetLayerStyle", {2, before.value(0)});
  const CallResult after = fx.Call("GetLayerStyle", {2});
  const ScriptValue& a = before.value(0);
  const ScriptValue& b = after.value(0);
  ASSERT_EQ(a.keys.size(), b.keys.size());
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const ScriptValue* other = b.Field(a.keys[i].text);
    ASSERT_NE(other, nullptr) << a.keys[i].text;
    if (a.values[i].type == TagNumber) {
      EXPECT_EQ(other->number, a.values[i].number) << a.keys[i].text;
    } else if (a.values[i].type == TagString) {
      EXPECT_EQ(other->text, a.values[i].text) << a.keys[i].text;
    }
  }
  EXPECT_EQ(b.Field("z")->number, 2);
  EXPECT_EQ(b.Field("filters")->ItemCount(), 1u);
  EXPECT_EQ(Pixel(12, 4), pixel);
}

TEST_F(LayerCommandsTest, RefusedStylesChangeNothing) {
  Ok("DisplayBrush", {1, 5, 5});
  const CallResult before = fx.Call("GetLayerStyle", {1});
  const struct {
    Arg table;
    ErrorCode error;
  } cases[] = {
      {Arg::Table({{"x", 9}, {"anchorx", 1.5}}), ERR_WRONGUSAGE},
      {Arg::Table({{"x", 9}, {"transform", Arg::List({1, 2, 2, 4})}}), ERR_WRONGUSAGE},
      {Arg::Table({{"x", 9}, {"transform", Arg::List({0, 1, 1, 1})}}), ERR_WRONGUSAGE},
      {Arg::Table({{"x", 9}, {"scalex", 0}}), ERR_BADDIMENSIONS},
      {Arg::Table({{"x", 9}, {"shadow", 1}, {"shadowradius", 0.5}}), ERR_WRONGUSAGE},
      {Arg::Table({{"x", 9}, {"border", 1}, {"bordersize", 0}}), ERR_WRONGUSAGE},
      {Arg::Table({{"x", 9}, {"filters", Arg::List({Arg::Table({{"name", "fog"}})})}}), ERR_UNKNOWNFILTER},
      {Arg::Table({{"x", 9}, {"filters", Arg::List({Arg::Table({{"priority", 1}})})}}), ERR_NOFILTERNAME},
      {Arg::Table({{"x", 9}, {"filters", 5}}), ERR_TABEXPECTED2},
      {Arg::Table({{"x", 9}, {"type", 3}, {"id", 99}}), ERR_FINDBRUSH},
      {Arg::Table({{"x", 9}, {"z", -1}}), ERR_WRONGUSAGE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fx.Call("SetLayerStyle", {1, c.table}).error, c.error);
    const CallResult now = fx.Call("GetLayerStyle", {1});
    EXPECT_EQ(now.value(0).Field("x")->number, before.value(0).Field("x")->number);
    EXPECT_EQ(now.value(0).Field("anchorx")->number, 0);
  }
  EXPECT_EQ(Pixel(5, 5), 0xFF0000);
}

TEST_F(LayerCommandsTest, ContentChangesAndShapeLayers) {
  Ok("DisplayBrush", {1, 0, 0});
  Ok("SetLayerStyle", {1, Arg::Table({{"id", 2}, {"partx", 1}, {"partwidth", 2}})});
  const CallResult style = fx.Call("GetLayerStyle", {1});
  EXPECT_EQ(style.value(0).Field("type")->number, 12);  // a part key makes a brush part
  EXPECT_EQ(style.value(0).Field("width")->number, 2);
  EXPECT_EQ(Pixel(1, 1), 0x00FF00);
  EXPECT_EQ(Pixel(2, 1), 0);
  Ok("SetFillStyle", {1});
  Ok("Box", {10, 2, 4, 3, 0xFFFF00});
  const CallResult box = fx.Call("GetLayerStyle", {2});
  EXPECT_EQ(box.value(0).Field("type")->number, 14);
  EXPECT_EQ(box.value(0).Field("sizex")->number, 4);
  Ok("SetLayerStyle", {2, Arg::Table({{"sizex", 6}, {"color", 0x00FFFF}})});
  EXPECT_EQ(Pixel(15, 2), 0x00FFFF);
  Ok("SetLayerStyle", {2, Arg::Table({{"border", 1}, {"bordercolor", 0xFF00FF}, {"bordersize", 1}})});
  EXPECT_EQ(Pixel(9, 2), 0xFF00FF);  // left of the box
  EXPECT_EQ(Pixel(12, 3), 0x00FFFF);
}

// A shape's colour with a transparency byte makes a layer of that transparency: the shape is
// drawn opaque and composition applies the opacity once, for every kind of shape.
TEST_F(LayerCommandsTest, AShapesTransparencyIsItsLayers) {
  Ok("SetFillStyle", {1});  // #FILLCOLOR: the shapes cover their middle
  const double kHalfRed = double{0x80FF0000u};
  const struct {
    const char* command;
    std::vector<Arg> args;
    int x, y;  // a pixel inside the shape
  } shapes[] = {
      {"Box", {0, 0, 6, 6, kHalfRed}, 3, 3},
      {"Circle", {0, 0, 4, kHalfRed}, 4, 4},
      {"Ellipse", {0, 0, 5, 3, kHalfRed}, 5, 3},
      {"Arc", {0, 0, 5, 5, 0, 270, kHalfRed}, 3, 3},
      {"Polygon", {0, 0, Arg::List({0, 0, 7, 0, 7, 7, 0, 7}), 4, kHalfRed}, 3, 3},
      {"Line", {0, 3, 8, 3, kHalfRed}, 4, 3},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.command);
    Ok(shape.command, shape.args);
    const CallResult style = fx.Call("GetLayerStyle", {1});
    ASSERT_TRUE(style.ok()) << style.message;
    EXPECT_EQ(style.value(0).Field("transparency")->number, 128);
    EXPECT_EQ(style.value(0).Field("color")->number, 0xFF0000);
    // Red at opacity 127 over black, once: 255 * 127 >> 8.
    EXPECT_EQ(Pixel(shape.x, shape.y), 0x7E0000);
    Ok("RemoveLayer", {1});
  }
  // SetLayerStyle: a colour with a transparency byte sets the layer's; one without keeps it;
  // the "transparency" key beside it has the last word.
  Ok("Box", {0, 0, 6, 6, kHalfRed});
  Ok("SetLayerStyle", {1, Arg::Table({{"color", double{0x4000FF00u}}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("transparency")->number, 64);
  EXPECT_EQ(Pixel(3, 3), 0x00BE00);  // 255 * 191 >> 8
  Ok("SetLayerStyle", {1, Arg::Table({{"color", 0x0000FF}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("transparency")->number, 64);
  EXPECT_EQ(Pixel(3, 3), 0x0000BE);
  Ok("SetLayerStyle", {1, Arg::Table({{"color", double{0x20FFFFFFu}}, {"transparency", 0}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("transparency")->number, 0);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFF);
  // An opaque colour takes the draw tags' transparency.
  Ok("Box", {10, 0, 4, 4, 0xFF0000, Arg::Table({{"transparency", 255}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {2}).value(0).Field("transparency")->number, 255);
  EXPECT_EQ(Pixel(11, 1), 0);
}

// A single pixel makes no layer: Plot is refused while drawing becomes layers (on the display
// and into a BGPic selected for layer work), and draws where the output is a picture.
TEST_F(LayerCommandsTest, PlotIsRefusedWhileLayersTakeDrawing) {
  EXPECT_EQ(fx.Call("Plot", {1, 1, 0xFF0000}).error, ERR_LAYERSUPPORT2);
  EXPECT_EQ(fx.Call("Plot", {1, 1, 0xFF0000}).message,
            "This function cannot be used with layers enabled!");
  EXPECT_EQ(fx.Call("GetAttribute", {21, 0, 4}).number(0), 0);  // #ATTRLAYERS: none made
  EXPECT_EQ(Pixel(1, 1), 0);
  Ok("CreateBGPic", {5, 8, 8});
  Ok("SelectBGPic", {5});  // #SELMODE_LAYERS
  EXPECT_EQ(fx.Call("Plot", {1, 1, 0xFF0000}).error, ERR_LAYERSUPPORT2);
  Ok("EndSelect", {});
  Ok("SelectBrush", {1});
  Ok("Plot", {1, 1, 0x00FF00});
  Ok("EndSelect", {});
  EXPECT_EQ(fx.Call("ReadBrushPixel", {1, 1, 1}).number(0), 0x00FF00);
}

// A layer as the source of brush and pointer commands: read as composition shows it (its
// transform, filters and part), named by position or name; drawn into, it first gets a brush
// of its own, so the brush it showed stays as it was.
TEST_F(LayerCommandsTest, LayersArePictureSources) {
  constexpr int kLayer = 22, kPointer = 36, kBrush = 3;
  auto brushAttr = [&](int id, int attribute) {
    return fx.Call("GetAttribute", {kBrush, id, attribute}).number(0);
  };
  auto brushPixel = [&](int id, int x, int y) {
    return fx.Call("ReadBrushPixel", {id, x, y}).number(0);
  };
  Ok("CreateBrush", {5, 4, 2, 0xFF0000});
  Ok("WriteBrushPixel", {5, 0, 0, 0x00FF00});
  Ok("DisplayBrush", {5, 0, 0, Arg::Table({{"rotate", 90}})});  // layer 1: 2 x 4
  Ok("DisplayBrushPart", {5, 0, 0, 1, 1, 10, 0});                 // layer 2: the green pixel
  Ok("DisplayBrush", {3, 20, 0});                                 // layer 3: blue, inverted
  Ok("SetLayerStyle", {3, Arg::Table({{"filters", Arg::List({Arg::Table({{"name", "invert"}})})}})});
  Ok("SetLayerName", {3, "inverted"});
  Ok("GetBrushLink", {10, kLayer, 1});
  EXPECT_EQ(brushAttr(10, kAttrWidth), 2);
  EXPECT_EQ(brushAttr(10, kAttrHeight), 4);
  Ok("ConvertToBrush", {11, kLayer, 2});
  EXPECT_EQ(brushAttr(11, kAttrWidth), 1);
  EXPECT_EQ(brushPixel(11, 0, 0), 0x00FF00);
  Ok("ConvertToBrush", {12, kLayer, "inverted"});
  EXPECT_EQ(brushPixel(12, 1, 1), 0xFFFF00);
  Ok("CreatePointer", {1, kLayer, "inverted", 0, 0});
  EXPECT_EQ(fx.Call("GetAttribute", {kPointer, 1, kAttrWidth}).number(0), 4);
  const struct {
    std::vector<Arg> args;
    ErrorCode error;
  } refused[] = {
      {{13, kLayer, 4}, ERR_LAYERRANGE},
      {{13, kLayer, "none"}, ERR_FINDLAYER},
      {{13, kLayer, Arg::Table({})}, ERR_STRORNUM},
  };
  for (const auto& r : refused) EXPECT_EQ(fx.Call("GetBrushLink", r.args).error, r.error);

  // Drawing into a layer's mask: brush 6 has a mask with one pixel clear; its layer gets a
  // brush of its own, whose mask the box changes; brush 6 keeps its mask.
  Ok("CreateBrush", {6, 4, 4, 0xFFFFFF, Arg::Table({{"mask", true}})});
  Ok("WriteBrushPixel", {6, 1, 1, 0xFFFFFF, 0});
  Ok("DisplayBrush", {6, 0, 8});  // layer 4
  EXPECT_EQ(Pixel(1, 9), 0);
  EXPECT_EQ(fx.Call("SelectAlphaChannel", {4, kLayer}).error, ERR_NOALPHA);
  EXPECT_EQ(fx.Call("SelectMask", {4, kLayer, 1}).error, ERR_NOANMLAYER);
  EXPECT_EQ(fx.Call("GetLayerStyle", {4}).value(0).Field("id")->number, 6);  // unchanged
  Ok("SelectMask", {4, kLayer});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 2, 2, 0});
  Ok("EndSelect", {});
  EXPECT_EQ(Pixel(1, 9), 0xFFFFFF);
  EXPECT_EQ(fx.Call("ReadBrushPixel", {6, 1, 1}).number(1), 0);
  // An alpha channel: a layer made with one takes the alpha intensity.
  Ok("CreateLayer", {8, 8, 2, 2, Arg::Table({{"color", 0xFFFFFF}, {"alphachannel", 1}})});
  Ok("SelectAlphaChannel", {5, kLayer});
  Ok("Cls", {});
  Ok("EndSelect", {});
  EXPECT_EQ(Pixel(8, 8), 0x7F7F7F);  // white at 128 over black: 255 * 128 >> 8
  Ok("DisableLayers", {});
  EXPECT_EQ(fx.Call("GetBrushLink", {13, kLayer, 1}).error, ERR_NOLAYERS);
  EXPECT_EQ(fx.Call("SelectMask", {1, kLayer}).error, ERR_NOLAYERS);
}

TEST_F(LayerCommandsTest, TextLayersRenderAgainWithNewText) {
  Ok("TextOut", {0, 0, "Hi"});
  const CallResult before = fx.Call("GetLayerStyle", {1});
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before.value(0).Field("type")->number, 9);  // #TEXTOUT
  EXPECT_EQ(before.value(0).Field("text")->text, "Hi");
  Ok("SetLayerStyle", {1, Arg::Table({{"text", "Hello"}, {"color", 0xFF0000}})});
  const CallResult after = fx.Call("GetLayerStyle", {1});
  EXPECT_EQ(after.value(0).Field("text")->text, "Hello");
  EXPECT_GT(after.value(0).Field("width")->number, before.value(0).Field("width")->number);
  bool red = false;
  for (int x = 0; x < 40 && !red; ++x)
    for (int y = 0; y < 8 && !red; ++y) red = Pixel(x, y) == 0xFF0000;
  EXPECT_TRUE(red);
  Ok("SetLayerStyle", {1, after.value(0)});  // its own table changes nothing
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("width")->number,
            after.value(0).Field("width")->number);
}

TEST_F(LayerCommandsTest, TextLayersTakeFontTabsAndMarginKeys) {
  constexpr double kLayer = 22, kFontName = kAttrFontName, kFontSize = kAttrFontSize;
  Ok("Print", {"a\tb"});  // topaz 8: 8 pixels a glyph
  ASSERT_EQ(fx.Call("GetAttribute", {kLayer, 1, kFontName}).string(0), "topaz");
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 1, double{kAttrText}}).string(0), "a\tb");
  auto width = [&] { return fx.Call("GetLayerStyle", {1}).value(0).Field("width")->number; };
  auto height = [&] { return fx.Call("GetLayerStyle", {1}).value(0).Field("height")->number; };
  Ok("SetLayerStyle", {1, Arg::Table({{"tabs", Arg::List({24, 16})}})});  // sorted: 16, 24
  EXPECT_EQ(width(), 24);  // "b" at the first stop past "a"
  const CallResult style = fx.Call("GetLayerStyle", {1});
  ASSERT_EQ(style.value(0).Field("tabs")->ItemCount(), 2u);
  Ok("SetLayerStyle", {1, Arg::Table({{"tabs", Arg::List({24})}})});
  EXPECT_EQ(width(), 32);
  // The margins make the wrap width: "a b" no longer fits into 16 pixels.
  Ok("SetLayerStyle", {1, Arg::Table({{"text", "a b"}})});
  EXPECT_EQ(height(), 8);
  Ok("SetLayerStyle", {1, Arg::Table({{"leftmargin", -5}, {"rightmargin", 15}})});
  EXPECT_EQ(height(), 16);
  const CallResult margins = fx.Call("GetLayerStyle", {1});
  EXPECT_EQ(margins.value(0).Field("leftmargin")->number, 0);  // clamped before the check
  EXPECT_EQ(margins.value(0).Field("rightmargin")->number, 15);
  // Another font: the layer is drawn with it and reports it.
  Ok("SetLayerStyle", {1, Arg::Table({{"font", ":::default_sans"}, {"fontsize", 12},
                                      {"fontengine", 4}, {"rightmargin", 31}})});
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 1, kFontName}).string(0), "Bitstream Vera Sans");
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 1, kFontSize}).number(0), 12);
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 1, double{kAttrFontScalable}}).number(0), 1);
  Ok("SetFont", {":::default_sans", 12, Arg::Table({{"engine", 4}})});
  EXPECT_EQ(width(), fx.Call("TextWidth", {"a b"}).number(0));
  EXPECT_EQ(height(), fx.Call("TextHeight", {"a b"}).number(0));
  // Its own table gives the same layer again, the font included.
  const CallResult before = fx.Call("GetLayerStyle", {1});
  Ok("SetLayerStyle", {1, before.value(0)});
  const CallResult after = fx.Call("GetLayerStyle", {1});
  for (const char* key : {"width", "height", "fontsize", "fontstyle", "leftmargin", "rightmargin",
                          "cursorx", "cursory", "x", "y"})
    EXPECT_EQ(after.value(0).Field(key)->number, before.value(0).Field(key)->number) << key;
  EXPECT_EQ(after.value(0).Field("font")->text, "Bitstream Vera Sans");
  // A layer without text has no font.
  Ok("DisplayBrush", {1, 0, 0});
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 2, kFontName}).error, ERR_NOTXTLAYER);
  EXPECT_EQ(fx.Call("GetAttribute", {kLayer, 2, double{kAttrText}}).string(0), "");
}

TEST_F(LayerCommandsTest, RefusedTextKeysChangeNothing) {
  Ok("TextOut", {2, 3, "Hi"});
  std::vector<Arg> many;
  for (int i = 0; i < 33; ++i) many.push_back(i);
  const struct {
    Arg table;
    ErrorCode error;
  } cases[] = {
      {Arg::Table({{"text", "x"}, {"leftmargin", 20}, {"rightmargin", 10}}), ERR_WRONGUSAGE},
      {Arg::Table({{"text", "x"}, {"leftmargin", 31}, {"rightmargin", 900}}), ERR_WRONGUSAGE},
      {Arg::Table({{"text", "x"}, {"tabs", Arg::List({8, -1})}}), ERR_NEGCOORDS},
      {Arg::Table({{"text", "x"}, {"tabs", Arg::List(many)}}), ERR_INTERNAL},
      {Arg::Table({{"text", "x"}, {"tabs", 5}}), ERR_TABEXPECTED2},
      {Arg::Table({{"text", "x"}, {"tabs", Arg::List({"a"})}}), ERR_NUMTABLEARG},
      {Arg::Table({{"text", "x"}, {"cursorx", -100000}}), ERR_NOCOORDCST},  // #CENTER
      {Arg::Table({{"text", "x"}, {"cursory", -100000}}), ERR_NOCOORDCST},
      {Arg::Table({{"text", "x"}, {"fontsize", 0}}), ERR_WRONGUSAGE},
      {Arg::Table({{"text", "x"}, {"font", "fonts/some.font"}}), ERR_FONTPATH},
      {Arg::Table({{"text", "x"}, {"fontstyle", 1}, {"fontstyle", 3}}), ERR_NONE},
  };
  for (const auto& c : cases) {
    if (c.error == ERR_NONE) continue;
    EXPECT_EQ(fx.Call("SetLayerStyle", {1, c.table}).error, c.error);
    const CallResult now = fx.Call("GetLayerStyle", {1});
    EXPECT_EQ(now.value(0).Field("text")->text, "Hi");
    EXPECT_EQ(now.value(0).Field("tabs")->ItemCount(), 0u);
    EXPECT_EQ(now.value(0).Field("font")->text, "topaz");
  }
  // Style bits: cleared and added, read back as set.
  Ok("SetLayerStyle", {1, Arg::Table({{"fontstyle", 2 | 8}})});  // #BOLD | #UNDERLINED
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("fontstyle")->number, 2 | 8);
  Ok("SetLayerStyle", {1, Arg::Table({{"fontstyleclear", 2}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("fontstyle")->number, 8);
  Ok("SetLayerStyle", {1, Arg::Table({{"fontstyleclear", 8}})});
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("fontstyle")->number, 1);  // #NORMAL
}

TEST_F(LayerCommandsTest, DrawingIntoAShownBrushOrALayerShowsAtTheEnd) {
  Ok("DisplayBrush", {1, 0, 0});
  Ok("DisplayBrush", {1, 8, 0});
  Ok("SetFillStyle", {1});
  Ok("SelectBrush", {1});
  Ok("Box", {0, 0, 2, 2, 0xFFFF00});
  Ok("EndSelect", {});
  EXPECT_EQ(Pixel(1, 1), 0xFFFF00);  // both layers show the changed brush
  EXPECT_EQ(Pixel(9, 1), 0xFFFF00);
  EXPECT_EQ(Pixel(3, 3), 0xFF0000);
  // SelectLayer draws into a picture of the layer's own: the other layer keeps the brush.
  Ok("SelectLayer", {2});
  Ok("Box", {2, 2, 2, 2, 0x00FFFF});
  Ok("EndSelect", {});
  EXPECT_EQ(Pixel(11, 3), 0x00FFFF);
  EXPECT_EQ(Pixel(3, 3), 0xFF0000);
  // Selected again, the layer keeps the brush it has of its own.
  const size_t brushes = BrushRecords();
  Ok("SelectLayer", {2});
  Ok("Box", {0, 0, 1, 1, 0x00FFFF});
  Ok("EndSelect", {});
  EXPECT_EQ(BrushRecords(), brushes);
  EXPECT_EQ(Pixel(8, 0), 0x00FFFF);
  EXPECT_EQ(Pixel(11, 3), 0x00FFFF);
  EXPECT_EQ(fx.Call("SelectLayer", {1, 0, 1}).error, ERR_NOANMLAYER);
}

TEST_F(LayerCommandsTest, ClipRegionsKeepLayersInside) {
  Ok("CreateClipRegion", {1, 14, 0, 0, 2, 2});  // #BOX
  Ok("DisplayBrush", {1, 0, 0});
  EXPECT_EQ(Pixel(3, 3), 0xFF0000);
  Ok("SetLayerStyle", {1, Arg::Table({{"clipregion", 1}})});
  EXPECT_EQ(Pixel(1, 1), 0xFF0000);
  EXPECT_EQ(Pixel(3, 3), 0);
  EXPECT_EQ(fx.Call("GetLayerStyle", {1}).value(0).Field("clipregion")->number, 1);
  // Collision sees only the part inside the region.
  Ok("DisplayBrush", {2, 2, 2});
  EXPECT_EQ(fx.Call("Collision", {22, 1, 2}).number(0), 0);
  Ok("SetLayerStyle", {1, Arg::Table({{"clipregion", -1}})});
  EXPECT_EQ(fx.Call("Collision", {22, 1, 2}).number(0), 1);
  EXPECT_EQ(fx.Call("SetLayerStyle", {1, Arg::Table({{"clipregion", 7}})}).error, ERR_FINDCLIPREGION);
  // A new layer takes over the active region.
  Ok("SetClipRegion", {1});
  Ok("DisplayBrush", {3, 0, 0});
  Ok("SetClipRegion", {0});
  EXPECT_EQ(Pixel(1, 1), 0x0000FF);
  EXPECT_EQ(Pixel(2, 2), 0x00FF00);  // the blue layer stops at the region
}

}  // namespace
}  // namespace tembrovia
