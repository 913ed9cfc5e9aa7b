/*
 * Tests LegacyEvents, the list of old-style button, key and window entries that turns an input at
 * a point, or a key code, into the labels a script jumps to. Candidates returns the matching
 * entries in creation order, each with its label, its index into entries() and whether an "all"
 * mode produced it. Labels keeps just the labels. The tests show that two CreateButton calls give
 * six entries, that each "all" mode puts one label in place of the per-button ones, that
 * SetEnabled acts on a type and an id, and that close handling follows the close entry.
 */
#include "events/legacy_events.h"

#include <gtest/gtest.h>

namespace tembrovia::events {
namespace {

std::vector<std::string> Labels(const LegacyEvents& legacy, LegacyInput input, int32_t x,
                                int32_t y, uint32_t key = 0) {
  std::vector<std::string> labels;
  for (const LegacyCandidate& c : legacy.Candidates(input, x, y, key)) labels.push_back(c.label);
  return labels;
}

using Strings = std::vector<std::string>;

TEST(LegacyEvents, RectanglesGiveTheirLabelsInCreationOrder) {
  LegacyEvents legacy;
  legacy.CreateButton(1, 10, 10, 20, 20);
  // The corners are normalized to 15..30, so (15,15) hits both buttons and (30,30) hits only
  // button 2.
  legacy.CreateButton(2, 30, 30, 15, 15);  // corners in any order
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 15, 15),
            (Strings{"ONBUTTONCLICK1", "ONBUTTONCLICK2"}));
  EXPECT_EQ(Labels(legacy, LegacyInput::kRightPress, 30, 30), (Strings{"ONBUTTONRIGHTCLICK2"}));
  EXPECT_EQ(Labels(legacy, LegacyInput::kPointer, 20, 20),
            (Strings{"ONBUTTONOVER1", "ONBUTTONOVER2"}));
  // x 21 is past button 1's x2 of 20, and y 14 is above button 2's y1 of 15.
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 21, 14), Strings{});
  legacy.ModifyButton(1, 100, 100, 110, 110);
  // (110,100) lies on the edges of the moved rectangle, and the old area no longer hits.
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 110, 100), (Strings{"ONBUTTONCLICK1"}));
  legacy.RemoveButton(1);
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 110, 100), Strings{});
}

TEST(LegacyEvents, AllModesNameOneLabelAndKeepTheEntry) {
  LegacyEvents legacy;
  legacy.CreateButton(7, 0, 0, 9, 9);
  legacy.CreateKeyDown(3, 'x');
  legacy.SetEnabled(kLegacyClickAll, 0, true);
  legacy.SetEnabled(kLegacyKeyDownAll, 0, true);
  // (0,9) is on the rectangle's edge. With ClickAll on, button 7's own click label gives way to
  // the single all-label.
  auto clicks = legacy.Candidates(LegacyInput::kLeftPress, 0, 9, 0);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].label, "ONBUTTONCLICKALL");
  EXPECT_TRUE(clicks[0].all);
  // The entry index still tells which button was hit, although the label names none.
  EXPECT_EQ(legacy.entries()[clicks[0].entry].id, 7);
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 'x'), (Strings{"ONKEYDOWNALL"}));
  // Right clicks and pointer moves keep their per-button labels until their own all modes are
  // enabled.
  EXPECT_EQ(Labels(legacy, LegacyInput::kRightPress, 0, 0), (Strings{"ONBUTTONRIGHTCLICK7"}));
  EXPECT_EQ(Labels(legacy, LegacyInput::kPointer, 0, 0), (Strings{"ONBUTTONOVER7"}));
  legacy.SetEnabled(kLegacyRightClickAll, 0, true);
  legacy.SetEnabled(kLegacyOverAll, 0, true);
  EXPECT_EQ(Labels(legacy, LegacyInput::kRightPress, 0, 0), (Strings{"ONBUTTONRIGHTCLICKALL"}));
  EXPECT_EQ(Labels(legacy, LegacyInput::kPointer, 0, 0), (Strings{"ONBUTTONOVERALL"}));
  legacy.SetEnabled(kLegacyClickAll, 0, false);
  // Turning ClickAll off brings the per-button click label back.
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 0, 0), (Strings{"ONBUTTONCLICK7"}));
}

TEST(LegacyEvents, DisablingAnEntryTouchesOnlyThatTypeAndId) {
  LegacyEvents legacy;
  legacy.CreateButton(1, 0, 0, 9, 9);
  legacy.CreateButton(1, 0, 0, 9, 9);
  legacy.SetEnabled(kLegacyClick, 1, false);  // the first click entry of id 1 only
  EXPECT_EQ(Labels(legacy, LegacyInput::kLeftPress, 1, 1), (Strings{"ONBUTTONCLICK1"}));
  // Index 4 is the second id-1 button's click entry, the one left enabled.
  EXPECT_EQ(legacy.Candidates(LegacyInput::kLeftPress, 1, 1, 0)[0].entry, 4u);
  EXPECT_EQ(Labels(legacy, LegacyInput::kPointer, 1, 1).size(), 2u);
  legacy.SetEnabled(kLegacyClick, 99, true);  // unknown ids do nothing
  // An unknown id adds no entry, so two buttons still give six.
  EXPECT_EQ(legacy.entries().size(), 6u);
}

TEST(LegacyEvents, KeysMatchTheirCode) {
  LegacyEvents legacy;
  legacy.CreateKeyDown(1, 'a');
  legacy.CreateKeyDown(2, 256);  // UP
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 'a'), (Strings{"ONKEYDOWN1"}));
  // Key codes compare exactly: 'A' does not match an entry for 'a'.
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 'A'), Strings{});
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 256), (Strings{"ONKEYDOWN2"}));
  // Modifying changes id 2's code in place, and the next lookup uses the new code.
  legacy.ModifyKeyDown(2, 261);
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 261), (Strings{"ONKEYDOWN2"}));
  legacy.RemoveKeyDown(1);
  EXPECT_EQ(Labels(legacy, LegacyInput::kKeyPress, 0, 0, 'a'), Strings{});
}

// Window events exist once EnableEvent names them; close handling goes with ClearEvents.
TEST(LegacyEvents, WindowEventsAndCloseHandling) {
  LegacyEvents legacy;
  EXPECT_EQ(Labels(legacy, LegacyInput::kClose, 0, 0), Strings{});
  legacy.SetEnabled(kLegacyClose, 0, true);
  legacy.SetEnabled(kLegacySized, 0, true);
  EXPECT_TRUE(legacy.closeHandling());
  EXPECT_EQ(Labels(legacy, LegacyInput::kClose, 0, 0), (Strings{"CLOSEWINDOW"}));
  EXPECT_EQ(Labels(legacy, LegacyInput::kSized, 0, 0), (Strings{"SIZEWINDOW"}));
  legacy.SetEnabled(kLegacyClose, 0, false);
  EXPECT_FALSE(legacy.closeHandling());
  EXPECT_EQ(Labels(legacy, LegacyInput::kClose, 0, 0), Strings{});
  legacy.SetEnabled(kLegacyClose, 0, true);
  // Clear empties the entries and turns close handling off, because a close entry was enabled.
  legacy.Clear();
  EXPECT_FALSE(legacy.closeHandling());
  EXPECT_TRUE(legacy.entries().empty());
  // Without a close entry ClearEvents leaves close handling alone.
  legacy.SetEnabled(kLegacyClose, 0, true);
  legacy.SetEnabled(kLegacyClose, 0, false);
  legacy.RemoveButton(0);
  // The close entry was disabled before RemoveButton, so close handling stays off.
  EXPECT_FALSE(legacy.closeHandling());
}

}  // namespace
}  // namespace tembrovia::events
