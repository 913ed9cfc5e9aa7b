// The brush effect commands as scripts call them: argument rules, errors that leave the brush
// alone, and the results the commands promise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effects/picture.h"
#include "lib/core/attribute_constants.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

constexpr int kBrush = 3;

class EffectCommandsTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows headless;  // before the fixture: displays open on it
  CommandFixture fx;

  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  double Pixel(const Arg& id, int x, int y) {
    return fx.Call("ReadBrushPixel", {id, x, y}).number(0);
  }
  double Transparency(const Arg& id, int x, int y) {
    return fx.Call("ReadBrushPixel", {id, x, y}).number(1);
  }
  double Width(const Arg& id) {
    return fx.Call("GetAttribute", {kBrush, id, kAttrWidth}).number(0);
  }
  // An 8 x 6 brush of varied colours, the same each time.
  void Pattern(int id, Arg table = kNil) {
    Ok("CreateBrush", {id, 8, 6, 0, table});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        Ok("WriteBrushPixel", {id, x, y,
                               ((x * 29 + y * 71) % 256) * 0x010000 +
                                   ((x * 53 + y * 13) % 256) * 0x100 + (x * y * 7) % 256});
  }
  std::vector<double> Pixels(int id) {
    std::vector<double> all;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) all.push_back(Pixel(id, x, y));
    return all;
  }
};

TEST_F(EffectCommandsTest, BadArgumentsChangeNothing) {
  Pattern(1);
  const std::vector<double> before = Pixels(1);
  struct Case {
    const char* command;
    std::vector<Arg> args;
    ErrorCode error;
  } cases[] = {
      {"BlurBrush", {1, -1}, ERR_WRONGUSAGE},
      {"EmbossBrush", {1, -0.5}, ERR_WRONGUSAGE},
      {"EdgeBrush", {1, -1}, ERR_WRONGUSAGE},
      {"SharpenBrush", {1, -1}, ERR_WRONGUSAGE},
      {"CharcoalBrush", {1, -1}, ERR_WRONGUSAGE},
      {"OilPaintBrush", {1, -1}, ERR_WRONGUSAGE},
      {"ContrastBrush", {1, true, 0}, ERR_WRONGUSAGE},
      {"ContrastBrush", {1, true, -3}, ERR_WRONGUSAGE},
      {"ModulateBrush", {1, 1, -0.01, 1}, ERR_WRONGUSAGE},
      {"PixelateBrush", {1, 0}, ERR_WRONGUSAGE},
      {"PixelateBrush", {1, 7}, ERR_WRONGUSAGE},  // higher than the brush
      {"CreateShadowBrush", {1, 1, 0}, ERR_WRONGUSAGE},
      {"CreateShadowBrush", {2, 1, 0, 0.5}, ERR_WRONGUSAGE},
      {"CreateBorderBrush", {1, 1, 0, 3}, ERR_WRONGUSAGE},
      {"CreateBorderBrush", {2, 9, 0, 3}, ERR_FINDBRUSH},
      {"ArcDistortBrush", {1, 0}, ERR_WRONGUSAGE},
      {"ArcDistortBrush", {1, 90, 0, 0}, ERR_WRONGUSAGE},
      {"PolarDistortBrush", {1, 10, 20}, ERR_WRONGUSAGE},
      {"PolarDistortBrush", {1, 10, 0, 3}, ERR_WRONGUSAGE},
      {"BarrelDistortBrush", {1, 1, 2, 3, 4, 5, 6, 7}, ERR_WRONGUSAGE},
      {"PerspectiveDistortBrush", {1, 0, 0, 0, 0, 0, 0, 0, 0}, ERR_WRONGUSAGE},
      {"PerspectiveDistortBrush", {1, 0, 0, 8, 0, 8, 6, 0}, ERR_MISSINGPARAMTR},
      {"BarrelDistortBrush", {1, 0, 0}, ERR_MISSINGPARAMTR},
      {"SwirlBrush", {9, 10}, ERR_FINDBRUSH},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fx.Call(c.command, c.args).error, c.error) << c.command;
    EXPECT_EQ(Pixels(1), before) << c.command;
    EXPECT_EQ(Width(1), 8) << c.command;
  }
  EXPECT_EQ(fx.Call("ReadBrushPixel", {2, 0, 0}).error, ERR_FINDBRUSH);  // nothing was made
}

TEST_F(EffectCommandsTest, TheSelectedBrushIsRefusedFirst) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"width", 16}, {"height", 16}})}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  Pattern(1);
  Ok("SelectBrush", {1});
  for (const char* command : {"BlurBrush", "SwirlBrush", "SolarizeBrush", "PolarDistortBrush"}) {
    // Even with arguments that would be refused: the selection is checked before them.
    EXPECT_EQ(fx.Call(command, {1, -1}).error, ERR_MODIFYABR) << command;
  }
  EXPECT_EQ(fx.Call("CreateShadowBrush", {1, 2, 0}).error, ERR_FINDBRUSH);
  Pattern(2);
  EXPECT_EQ(fx.Call("CreateShadowBrush", {1, 2, 0}).error, ERR_MODIFYABR);
  Ok("CreateShadowBrush", {3, 1, 0});  // reading the selected brush is fine
  Ok("EndSelect", {});
}

TEST_F(EffectCommandsTest, BlurBrushFiltersPixelsAndAlpha) {
  Ok("CreateBrush", {1, 7, 7, 0, Arg::Table({{"alphachannel", true}, {"clear", true}})});
  Ok("WriteBrushPixel", {1, 3, 3, 0xFFFFFF, 255});
  Ok("BlurBrush", {1});  // radius 0: a 7-tap kernel of sigma 1
  const std::vector<double> k = gfx::effects::testing::ReferenceGaussian(7, 1.0);
  auto twice = [](double a, double b) {
    const double row = std::floor(255 * a);
    return std::floor(row * b);
  };
  EXPECT_EQ(Transparency(1, 3, 3), twice(k[3], k[3]));
  EXPECT_EQ(Transparency(1, 5, 3), twice(k[5], k[3]));
  EXPECT_EQ(Pixel(1, 4, 2), twice(k[4], k[2]) * 0x010101);
  // Radius 2 with sigma 0 changes nothing; radius 0 with sigma 0 still blurs with sigma 1.
  Pattern(2);
  Pattern(3);
  const std::vector<double> before = Pixels(2);
  Ok("BlurBrush", {2, 2, 0});
  EXPECT_EQ(Pixels(2), before);
  Ok("BlurBrush", {2, 0, 0});
  Ok("BlurBrush", {3});
  EXPECT_EQ(Pixels(2), Pixels(3));
  EXPECT_NE(Pixels(2), before);
}

TEST_F(EffectCommandsTest, PointOperations) {
  // A flat brush per case and the colour every pixel must have afterwards.
  struct Case {
    const char* command;
    uint32_t colour;
    std::vector<Arg> args;
    uint32_t expected;
  } cases[] = {
      {"SolarizeBrush", 0x10C080, {255}, 0x10C080},
      {"SolarizeBrush", 0x00C080, {0}, 0x003F7F},
      {"SolarizeBrush", 0x10C080, {"50%"}, 0x103F7F},  // level 127: 128 is above it
      {"SolarizeBrush", 0x10C080, {300}, 0x10C080},    // clamped to 255
      {"GammaBrush", 0x40A0FF, {0, 1, 1}, 0x00A0FF},
      {"GammaBrush", 0x404040, {1, 1, 1}, 0x404040},
      {"GammaBrush", 0x404040, {1, 2, -1},
       0x400000 | uint32_t(255 * std::pow(64 / 255.0, 0.5) + 0.5) << 8},
      {"EdgeBrush", 0x8040C0, {}, 0x000000},
      {"BrushToMonochrome", 0x808080, {false}, 0x000000},
      {"BrushToMonochrome", 0x818181, {false}, 0xFFFFFF},
      {"BrushToMonochrome", 0xFFFFFF, {}, 0xFFFFFF},  // dithered: white stays white
      {"ModulateBrush", 0x336699, {1, 1, 1}, 0x336699},
      {"PixelateBrush", 0x336699, {1}, 0x336699},
      {"WaterRippleBrush", 0x336699, {32, 0}, 0x336699},
  };
  for (const Case& c : cases) {
    Ok("CreateBrush", {1, 6, 6, c.colour});
    std::vector<Arg> args{1};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Ok(c.command, args);
    EXPECT_EQ(Pixel(1, 0, 0), c.expected) << c.command << " " << std::hex << c.colour;
    EXPECT_EQ(Pixel(1, 5, 5), c.expected) << c.command << " " << std::hex << c.colour;
  }
}

TEST_F(EffectCommandsTest, ContrastCountRepeatsTheCurve) {
  Ok("CreateBrush", {1, 2, 2, 0x505050});
  Ok("ContrastBrush", {1, true, 3});
  double grey = 0x50;
  for (int i = 0; i < 3; ++i) {
    double b = grey / 255;
    b += ((std::sin(std::numbers::pi * (b - 0.5)) + 1) / 2 - b) * 0.5;
    grey = std::floor(255 * b);
  }
  EXPECT_EQ(Pixel(1, 1, 1), grey * 0x010101);
  // Many passes settle: a huge count ends as soon as a pass changes nothing.
  Ok("ContrastBrush", {1, true, 2000000000});
  EXPECT_EQ(Pixel(1, 1, 1), 0);
  Ok("CreateBrush", {2, 2, 2, 0xC0C0C0});
  Ok("ContrastBrush", {2, false});
  EXPECT_LT(Pixel(2, 0, 0), 0xC0C0C0);
}

TEST_F(EffectCommandsTest, SwirlClampsAndRippleMoves) {
  Pattern(1);
  Pattern(2);
  Ok("SwirlBrush", {1, 400});
  Ok("SwirlBrush", {2, 359});
  EXPECT_EQ(Pixels(1), Pixels(2));
  Pattern(3);
  const std::vector<double> before = Pixels(3);
  Ok("WaterRippleBrush", {3, 4, 2, 1});
  EXPECT_NE(Pixels(3), before);
  Ok("WaterRippleBrush", {3, 4, 2, 1, 0, 0});  // no radius to fade over: left alone
  Ok("WaterRippleBrush", {3, 4, 2, 1, std::nan(""), 2.5});  // fractions kept within 0..1
}

TEST_F(EffectCommandsTest, ShadowAndBorderBrushes) {
  Pattern(1);
  // A border of an opaque brush: a solid rectangle of the colour, size larger on every side.
  Ok("CreateBorderBrush", {2, 1, 0x00FF00, 3});
  EXPECT_EQ(Width(2), 14);
  EXPECT_EQ(Pixel(2, 0, 0), 0x00FF00);
  EXPECT_EQ(Transparency(2, 0, 0), -1);
  // A shadow always has an alpha channel; Nil gives an automatic brush.
  CallResult made = fx.Call("CreateShadowBrush", {kNil, 1, 0x80000000, 2});
  ASSERT_TRUE(made.ok()) << made.message;
  const Arg shadow = Arg::Handle(made.handle(0));
  EXPECT_EQ(Width(shadow), 12);
  EXPECT_EQ(Pixel(shadow, 6, 5), 0);
  EXPECT_NEAR(Transparency(shadow, 6, 5), 127, 2);
  EXPECT_EQ(Transparency(shadow, 0, 0), 0);
  // An explicit id replaces that brush only once the new one is made.
  EXPECT_EQ(fx.Call("CreateShadowBrush", {2, 1, 0, 0}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(Width(2), 14);
  Ok("CreateShadowBrush", {2, 1, 0, 1});
  EXPECT_EQ(Width(2), 10);
  // A border of a masked brush gets full alpha wherever the blurred silhouette reaches.
  Ok("CreateBrush", {3, 4, 4, 0, Arg::Table({{"mask", true}, {"clear", true}})});
  Ok("WriteBrushPixel", {3, 1, 1, 0, 1});
  Ok("CreateBorderBrush", {4, 3, 0xFF0000, 1});
  EXPECT_EQ(Transparency(4, 2, 2), 255);
  EXPECT_EQ(Transparency(4, 0, 0), 0);
}

TEST_F(EffectCommandsTest, DistortionArguments) {
  Pattern(1);
  const std::vector<double> before = Pixels(1);
  // Barrel 0, 0, 0, 1 keeps the picture, now with a mask set everywhere.
  Ok("BarrelDistortBrush", {1, 0, 0, 0, 1});
  EXPECT_EQ(Pixels(1), before);
  EXPECT_EQ(Transparency(1, 7, 5), 1);
  // The smooth switch is read only after the last possible number: argument 12 for barrel.
  EXPECT_EQ(fx.Call("BarrelDistortBrush", {1, 0, 0, 0, 1, true}).error, ERR_NUMEXPECTED);
  Pattern(2);
  Ok("PerspectiveDistortBrush", {2, 0, 0, 8, 0, 8, 6, 0, 6, true});
  EXPECT_EQ(Width(2), 10);
  EXPECT_EQ(Transparency(2, 0, 0), 0);    // an alpha channel now: the frame is clear
  EXPECT_EQ(Transparency(2, 1, 1), 255);
  EXPECT_EQ(Pixel(2, 3, 2), before[1 * 8 + 2]);
  Pattern(3);
  Ok("PolarDistortBrush", {3, 4, 0, 4, 3, 0, 360, true});  // smooth at argument 8
  EXPECT_EQ(Width(3), 10);
  EXPECT_EQ(fx.Call("PolarDistortBrush", {3, 4, 0, 4, 3, 0, 360, true, 1}).error, ERR_TOOMANYARGS);
  Pattern(4);
  Ok("ArcDistortBrush", {4, 180, 0, 20, 10, false});
  EXPECT_GT(Width(4), 30);
}

TEST_F(EffectCommandsTest, NeighbourhoodEffectsRun) {
  // Charcoal and oil paint change a varied brush and keep its size; sepia warms it.
  for (const char* command : {"CharcoalBrush", "OilPaintBrush", "EmbossBrush", "SharpenBrush"}) {
    Pattern(1);
    const std::vector<double> before = Pixels(1);
    Ok(command, {1, 1});
    EXPECT_NE(Pixels(1), before) << command;
    EXPECT_EQ(Width(1), 8) << command;
  }
  Pattern(1);
  Ok("SepiaToneBrush", {1, "80%"});
  double red = 0, blue = 0;
  for (double p : Pixels(1)) {
    red += (static_cast<uint32_t>(p) >> 16) & 0xFF;
    blue += static_cast<uint32_t>(p) & 0xFF;
  }
  EXPECT_GT(red, blue);
}

}  // namespace
}  // namespace tembrovia
