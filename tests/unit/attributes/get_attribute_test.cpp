// GetAttribute's dispatcher: the kinds and attributes it accepts, #ATTRCOUNT, the ids of
// every kind (numbers, handles, names, the current display) and the errors, over every
// library as a script sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

constexpr int kBgPic = 1, kSample = 2, kBrush = 3, kAnim = 4, kTextObject = 8, kDisplay = 21,
              kLayer = 22, kSprite = 32, kMusic = 33, kDoubleBuffer = 38, kMemory = 39,
              kEventHandler = 40, kInterval = 41, kTimeout = 42, kFont = 43, kFile = 44,
              kDirectory = 45, kVideo = 50, kTimer = 53, kUdpObject = 56;

class GetAttributeTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows headless;
  CommandFixture fx;

  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  CallResult Get(std::vector<Arg> args) { return fx.Call("GetAttribute", std::move(args)); }

  // One object of every kind that a library of the player makes, each with the id 1 (event
  // handlers: the name "onkeydown"; layer 1 of the display's BGPic).
  void MakeOneOfEach() {
    Ok("CreateDisplay", {1, Arg::Table({{"width", 64}, {"height", 48}})});
    Ok("OpenDisplay", {1});
    Ok("SetFont", {"topaz", 8});
    Ok("CreateBGPic", {1, 8, 8});
    Ok("CreateBrush", {1, 4, 4});
    Ok("CreateTextObject", {1, "x"});
    Ok("OpenFont", {1, "topaz", 8});
    Ok("CreateSample", {1, Arg::List({0, 10, 20}), 1000});
    Ok("OpenMusic", {1, TONE_WAV});
    Ok("AllocMem", {1, 16});
    Ok("OpenFile", {1, TONE_WAV});
    Ok("OpenDirectory", {1, "."});
    Ok("StartTimer", {1});
    Ok("SetInterval", {1, Arg::Global("getattribute"), 100});
    Ok("SetTimeout", {1, Arg::Global("getattribute"), 100});
    Ok("InstallEventHandler", {Arg::Table({{"onkeydown", Arg::Global("getattribute")}})});
    Ok("CreateClipRegion", {1, 14, 0, 0, 2, 2});
    Ok("CreatePointer", {1, kBrush, 1});
    Ok("EnableLayers", {});
    Ok("DisplayBrush", {1, 0, 0});  // layer 1
  }
};

// What the table names, the kind's library answers: a row no library answers would show as
// ERR_UNKNOWNATTR here. Kinds whose library is missing give their find error, never that.
TEST_F(GetAttributeTest, EveryAttributeOfTheTableIsAnsweredForEveryKind) {
  MakeOneOfEach();
  for (const AttributeKind& kind : AttributeTable()) {
    const Arg id = kind.type == kEventHandler ? Arg("onkeydown") : Arg(1);
    for (int32_t attribute : kind.attributes) {
      CallResult r = Get({kind.type, id, attribute});
      EXPECT_NE(r.error, ERR_UNKNOWNATTR) << "type " << kind.type << " attribute " << attribute;
      if (r.ok()) {
        const size_t expected = attribute == kAttrOutputDevice ? 3
                                : (kind.type == kSample && attribute == kAttrPosition) ? 2 : 1;
        EXPECT_EQ(r.count(), expected) << "type " << kind.type << " attribute " << attribute;
      } else if (kind.type != kLayer) {
        // Only kinds that nothing makes yet, and a sample's position while the output is
        // closed, miss the object. (Layers refuse the font attributes: their text layers
        // keep no font.)
        EXPECT_EQ(r.error, kind.notFound) << "type " << kind.type << " attribute " << attribute;
      }
    }
  }
}

TEST_F(GetAttributeTest, KindsAndAttributesOutsideTheTableAreRefused) {
  MakeOneOfEach();
  struct Case {
    const char* what;
    std::vector<Arg> args;
    ErrorCode error;
  };
  const Case cases[] = {
      {"type 0", {0, 1, kAttrWidth}, ERR_WRONGUSAGE},
      {"type 57", {57, kAttrCount}, ERR_WRONGUSAGE},
      {"negative type", {-3, 1, kAttrWidth}, ERR_WRONGUSAGE},
      {"kind without attributes", {6, 1, kAttrWidth}, ERR_UNKNOWNATTR},
      {"its count", {6, kAttrCount}, ERR_UNKNOWNATTR},
      {"double buffer", {kDoubleBuffer, 1, kAttrCount}, ERR_UNKNOWNATTR},
      {"directory width", {kDirectory, 1, kAttrWidth}, ERR_UNKNOWNATTR},
      {"directory width, no such directory", {kDirectory, 9, kAttrWidth}, ERR_UNKNOWNATTR},
      {"timer duration", {kTimer, 1, kAttrDuration}, ERR_UNKNOWNATTR},
      {"unknown attribute number", {kBrush, 1, 9999}, ERR_UNKNOWNATTR},
      {"brush attribute of another kind", {kBrush, 1, kAttrXPos}, ERR_UNKNOWNATTR},
      {"display text", {kDisplay, 0, kAttrText}, ERR_UNKNOWNATTR},
      {"memory width", {kMemory, 1, kAttrWidth}, ERR_UNKNOWNATTR},
      {"file size", {kFile, 1, kAttrSize}, ERR_UNKNOWNATTR},
      {"layer count", {kLayer, kAttrCount}, ERR_UNKNOWNATTR},
      {"event handler count", {kEventHandler, kAttrCount}, ERR_UNKNOWNATTR},
      {"anim position", {kAnim, 1, kAttrXPos}, ERR_UNKNOWNATTR},
      {"no id for an object attribute", {kBrush, kAttrWidth}, ERR_MISSINGPARAMTR},
      {"too many arguments", {kBrush, 1, kAttrWidth, 0, 0}, ERR_TOOMANYARGS},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.args).error, c.error) << c.what;
}

// A missing object is the find error of its kind, with the number in the message; a handle
// that names nothing is ERR_FINDARRAY. Kinds that nothing makes yet have no objects at all.
TEST_F(GetAttributeTest, MissingObjectsGiveTheFindErrorOfTheirKind) {
  MakeOneOfEach();
  struct Case {
    int type;
    int attribute;
    ErrorCode error;
    const char* message;
  };
  const Case cases[] = {
      {kBgPic, kAttrWidth, ERR_FINDBGPIC, "Could not find BGPic 77!"},
      {kBrush, kAttrWidth, ERR_FINDBRUSH, "Could not find brush 77!"},
      {kSample, kAttrPitch, ERR_FINDSAMPLE, nullptr},
      {kMusic, kAttrPitch, ERR_FINDMUSIC, "Could not find music 77!"},
      {kTextObject, kAttrText, ERR_FINDTEXTOBJECT, "Could not find text object 77!"},
      {kDisplay, kAttrWidth, ERR_FINDDISPLAY, nullptr},
      {kMemory, kAttrSize, ERR_FINDMEMBLK, nullptr},
      {kInterval, kAttrDuration, ERR_FINDINTERVAL, nullptr},
      {kTimeout, kAttrUserData, ERR_FINDTIMEOUT, nullptr},
      {kFont, kAttrFontName, ERR_FINDFONT2, "Could not find font 77!"},
      {kFile, kAttrMode, ERR_FINDFILE, nullptr},
      {kAnim, kAttrFrameDelay, ERR_FINDANIM, "Could not find anim 77!"},
      {kSprite, kAttrOnScreen, ERR_FINDSPRITE, nullptr},
      {kVideo, kAttrDriver, ERR_FINDVIDEO, nullptr},
  };
  int handle = 0;
  for (const Case& c : cases) {
    CallResult r = Get({c.type, 77, c.attribute});
    EXPECT_EQ(r.error, c.error) << "type " << c.type;
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(Get({c.type, Arg::Handle(&handle), c.attribute}).error, ERR_FINDARRAY) << "type " << c.type;
  }
  // The frame argument of an anim's frame delay does not matter while the anim is missing.
  EXPECT_EQ(Get({kAnim, 1, kAttrFrameDelay, 3}).error, ERR_FINDANIM);
  // Layers: a position past the stack, a name no layer has, and no layers at all.
  EXPECT_EQ(Get({kLayer, 77, kAttrWidth}).error, ERR_LAYERRANGE);
  EXPECT_EQ(Get({kLayer, "nameless", kAttrWidth}).error, ERR_FINDLAYER);
  Ok("DisableLayers", {});
  EXPECT_EQ(Get({kLayer, 1, kAttrWidth}).error, ERR_NOLAYERS);
  EXPECT_EQ(Get({kEventHandler, "OnNothing", kAttrFunction}).error, ERR_UNKNOWNTAG);
}

// #ATTRCOUNT needs no id, takes any id without looking at it, and counts only live objects.
TEST_F(GetAttributeTest, CountIgnoresTheIdAndSkipsObjectsOnTheirWayOut) {
  Ok("CreateBrush", {1, 2, 2});
  CallResult made = fx.Call("CreateBrush", {kNil, 2, 2});
  ASSERT_TRUE(made.ok());
  const std::vector<Arg> ids = {kNil, 0, 1, 999, "text", made.value(0)};
  for (const Arg& id : ids) EXPECT_EQ(Get({kBrush, id, kAttrCount}).number(0), 2);
  EXPECT_EQ(Get({kBrush, kAttrCount}).number(0), 2);
  // An automatic object answers by its handle.
  EXPECT_EQ(Get({kBrush, made.value(0), kAttrWidth}).number(0), 2);
  Ok("FreeBrush", {1});
  EXPECT_EQ(Get({kBrush, kAttrCount}).number(0), 1);
  const int unbuilt[] = {kAnim, kSprite, kVideo, kUdpObject};
  for (int type : unbuilt) EXPECT_EQ(Get({type, kAttrCount}).number(0), 0) << "type " << type;
}

// The id 0 of a display is the current display; handlers are found by name in any case,
// the current display's table first and then the global one.
TEST_F(GetAttributeTest, CurrentDisplayAndHandlersByName) {
  Ok("CreateDisplay", {1, Arg::Table({{"width", 64}, {"height", 48}})});
  Ok("CreateDisplay", {2, Arg::Table({{"width", 30}, {"height", 20}})});
  Ok("SelectDisplay", {2});
  EXPECT_EQ(Get({kDisplay, 0, kAttrWidth}).number(0), 30);
  EXPECT_EQ(Get({kDisplay, 1, kAttrWidth}).number(0), 64);
  EXPECT_EQ(Get({kDisplay, kAttrCount}).number(0), 2);

  Ok("InstallEventHandler", {Arg::Table({{"onmouseup", Arg::Global("getattribute")},
                                         {"onsampleend", Arg::Global("debugprint")}}),
                             "mine"});
  const ScriptValue getattribute = fx.Global("getattribute");
  const ScriptValue debugprint = fx.Global("debugprint");
  EXPECT_EQ(Get({kEventHandler, "OnMouseUp", kAttrFunction}).value(0).pointer, getattribute.pointer);
  EXPECT_EQ(Get({kEventHandler, "ONSAMPLEEND", kAttrFunction}).value(0).pointer, debugprint.pointer);
  EXPECT_EQ(Get({kEventHandler, "onsampleend", kAttrUserData}).string(0), "mine");
  // Another display has its own table: its "onmouseup" is empty.
  Ok("SelectDisplay", {1});
  EXPECT_TRUE(Get({kEventHandler, "onmouseup", kAttrFunction}).value(0).is_nil());
  EXPECT_EQ(Get({kEventHandler, "onmouseup", kAttrUserData}).number(0), 0);
  EXPECT_EQ(Get({kEventHandler, "onsampleend", kAttrUserData}).string(0), "mine");
}

// Objects in use that have no number are named by their handles: the display's pointer
// image and the clip region active on the BGPic it shows.
TEST_F(GetAttributeTest, ObjectsInUseAnswerByTheirHandles) {
  Ok("CreateDisplay", {1, Arg::Table({{"width", 64}, {"height", 48}})});
  Ok("OpenDisplay", {1});
  Ok("CreateBGPic", {1, 64, 48});
  Ok("DisplayBGPic", {1});
  EXPECT_EQ(Get({kDisplay, 0, kAttrPointer}).number(0), -1);
  EXPECT_EQ(Get({kBgPic, 1, kAttrClipRegion}).number(0), -1);
  Ok("CreateBrush", {1, 4, 4});
  CallResult pointer = fx.Call("CreatePointer", {kNil, kBrush, 1});
  ASSERT_TRUE(pointer.ok());
  Ok("SetPointer", {pointer.value(0)});
  EXPECT_EQ(Get({kDisplay, 0, kAttrPointer}).handle(0), pointer.handle(0));
  CallResult region = fx.Call("CreateClipRegion", {kNil, 14, 1, 1, 5, 5});
  ASSERT_TRUE(region.ok());
  Ok("SetClipRegion", {region.value(0)});
  EXPECT_EQ(Get({kBgPic, 1, kAttrClipRegion}).handle(0), region.handle(0));
  // Freeing the region ends it.
  Ok("FreeClipRegion", {region.value(0)});
  EXPECT_EQ(Get({kBgPic, 1, kAttrClipRegion}).number(0), -1);
}

}  // namespace
}  // namespace tembrovia
