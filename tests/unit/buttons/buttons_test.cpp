/*
 * Tests ButtonList, which hit-tests script buttons and tracks their pressed and over state. Press,
 * Release and PointerOver each take a hit test and return an optional delivery naming the button
 * and the handler to run. They mark state on the buttons, which Find then exposes. Rect builds a
 * button from corners and a handler list, and At turns a point into a hit test over
 * Button::Contains.
 */
#include "events/buttons.h"

#include <gtest/gtest.h>

namespace tembrovia::events {
namespace {

std::unique_ptr<Button> Rect(int32_t number, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             std::initializer_list<ButtonHandler> handlers) {
  auto button = std::make_unique<Button>();
  button->number = number;
  button->x1 = x1, button->y1 = y1, button->x2 = x2, button->y2 = y2;
  // Each listed handler gets its own reference, counting up from 100. The tests check which
  // handler is chosen, never the reference.
  int ref = 100;
  for (ButtonHandler h : handlers) button->handlers[h] = ref++;
  return button;
}

ButtonHitTest At(int32_t x, int32_t y) {
  // The point is captured by value, so the returned test stays valid after At returns.
  return [x, y](const Button& b) { return b.Contains(x, y); };
}

// All eight handlers, so any press, release or pointer change has something to deliver.
constexpr std::initializer_list<ButtonHandler> kAll = {
    kButtonOver, kButtonOut, kButtonDown, kButtonUp, kButtonRightDown, kButtonRightUp,
    kButtonMidDown, kButtonMidUp};

// Inclusive rectangles: both edges hit, one pixel beyond misses.
TEST(ButtonList, RectanglesIncludeTheirEdges) {
  ButtonList list;
  list.Add(Rect(1, 10, 20, 19, 29, kAll));
  struct Case {
    int32_t x, y;
    bool hit;
  } cases[] = {{10, 20, true}, {19, 29, true}, {15, 25, true}, {9, 20, false},
               {20, 25, false}, {15, 19, false}, {15, 30, false}};
  for (const Case& c : cases) {
    auto delivery = list.Press(MouseButton::kLeft, At(c.x, c.y));
    EXPECT_EQ(delivery.has_value(), c.hit) << c.x << "," << c.y;
    // Resets the press marks so each case starts without the mark a hit left behind.
    list.ClearPressed();
  }
}

TEST(ButtonList, TheNewestOfOverlappingButtonsTakesTheClick) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 50, 50, kAll));
  list.Add(Rect(2, 25, 25, 75, 75, kAll));
  auto delivery = list.Press(MouseButton::kLeft, At(30, 30));
  ASSERT_TRUE(delivery);
  EXPECT_EQ(delivery->button->number, 2);
  EXPECT_EQ(delivery->handler, kButtonDown);
  // pressed is indexed by mouse button: 0 for left here, 1 for right below. The older, covered
  // button is not marked.
  EXPECT_FALSE(list.Find(1, nullptr)->pressed[0]);
}

TEST(ButtonList, ReleaseOnlyReachesTheButtonThatSawThePress) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, kAll));
  list.Add(Rect(2, 20, 0, 29, 9, kAll));
  ASSERT_TRUE(list.Press(MouseButton::kRight, At(5, 5)));
  // Released over the other button: nothing, and the press is forgotten.
  EXPECT_FALSE(list.Release(MouseButton::kRight, At(25, 5)));
  EXPECT_FALSE(list.Find(1, nullptr)->pressed[1]);
  // Pressed and released on it: the up handler of that mouse button.
  ASSERT_TRUE(list.Press(MouseButton::kMiddle, At(25, 5)));
  // (26,6) differs from the press point but is still inside button 2, so the release counts.
  auto up = list.Release(MouseButton::kMiddle, At(26, 6));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->button->number, 2);
  EXPECT_EQ(up->handler, kButtonMidUp);
}

TEST(ButtonList, PressWithoutHandlerStillMarksTheButton) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, {kButtonUp}));
  // Press delivers nothing because there is no down handler, but the mark it sets is what lets the
  // Release below reach kButtonUp.
  EXPECT_FALSE(list.Press(MouseButton::kLeft, At(1, 1)));
  EXPECT_TRUE(list.Find(1, nullptr)->pressed[0]);
  auto up = list.Release(MouseButton::kLeft, At(1, 1));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->handler, kButtonUp);
}

TEST(ButtonList, DisabledButtonsAreNeverHit) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, kAll));
  list.Find(1, nullptr)->enabled = false;
  EXPECT_FALSE(list.Press(MouseButton::kLeft, At(1, 1)));
  EXPECT_FALSE(list.PointerOver(At(1, 1)));
}

// Moving from A straight onto B: A's out comes before B's over, one per call.
TEST(ButtonList, OutOfTheOldButtonBeforeOverTheNew) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, kAll));
  list.Add(Rect(2, 10, 0, 19, 9, kAll));
  auto first = list.PointerOver(At(5, 5));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->button->number, 1);
  EXPECT_EQ(first->handler, kButtonOver);
  EXPECT_FALSE(list.PointerOver(At(6, 6)));  // still on A: nothing new
  auto out = list.PointerOver(At(15, 5));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->button->number, 1);
  EXPECT_EQ(out->handler, kButtonOut);
  // Same point as before: the previous call gave only A's out, and this one gives B's over.
  auto over = list.PointerOver(At(15, 5));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->button->number, 2);
  EXPECT_EQ(over->handler, kButtonOver);
  auto gone = list.PointerOver(At(50, 50));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->handler, kButtonOut);
  EXPECT_FALSE(list.PointerOver(At(50, 50)));
}

// While a mouse button is held on A, B takes no part.
TEST(ButtonList, AHeldButtonIsTheOnlyOneTested) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, kAll));
  list.Add(Rect(2, 10, 0, 19, 9, kAll));
  ASSERT_TRUE(list.PointerOver(At(5, 5)));
  ASSERT_TRUE(list.Press(MouseButton::kLeft, At(5, 5)));
  auto out = list.PointerOver(At(15, 5));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->button->number, 1);
  // With left held on A, the pointer over B gives nothing and B is not marked over.
  EXPECT_FALSE(list.PointerOver(At(15, 5)));
  EXPECT_FALSE(list.Find(2, nullptr)->over);
  auto back = list.PointerOver(At(5, 5));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->handler, kButtonOver);
}

TEST(ButtonList, ButtonsWithoutOverHandlersChangeStateSilently) {
  ButtonList list;
  list.Add(Rect(1, 0, 0, 9, 9, {}));
  EXPECT_FALSE(list.PointerOver(At(5, 5)));
  EXPECT_TRUE(list.Find(1, nullptr)->over);
  EXPECT_FALSE(list.PointerOver(At(50, 5)));
  EXPECT_FALSE(list.Find(1, nullptr)->over);
}

TEST(ButtonList, RemoveAndFindByIdentity) {
  ButtonList list;
  int token = 0;
  list.Add(Rect(3, 0, 0, 1, 1, {}));
  auto automatic = Rect(0, 0, 0, 1, 1, {});
  // Setting a handle makes this an automatic button, which is found only by its handle.
  automatic->handle = &token;
  list.Add(std::move(automatic));
  EXPECT_EQ(list.Find(0, nullptr), nullptr);  // a number never matches an automatic id
  EXPECT_NE(list.Find(0, &token), nullptr);
  EXPECT_NE(list.Remove(3, nullptr), nullptr);
  EXPECT_EQ(list.Remove(3, nullptr), nullptr);
  EXPECT_EQ(list.size(), 1u);
  // TakeAll hands over the remaining button and leaves the list empty.
  EXPECT_EQ(list.TakeAll().size(), 1u);
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace tembrovia::events
