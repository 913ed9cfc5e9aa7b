/*
 * Keeps an ordered, owning list of buttons and turns mouse input into at most one handler delivery
 * per call. New buttons go to the front, and hit tests walk front to back taking the first enabled
 * hit, so the newest button wins an overlap. Press marks the hit button pressed for that mouse
 * button; Release delivers the up handler only to a pressed button still under the pointer, and
 * otherwise clears every mark for that mouse button. PointerOver keeps the over flags in step,
 * sending out handlers before an over handler, one per call, so leftover changes come out on later
 * calls. A handler index below zero means none is set.
 */
#include "events/buttons.h"

#include <algorithm>

namespace tembrovia::events {

const std::array<const char*, kButtonHandlerCount> kButtonEventNames = {
    "OnMouseOver",      "OnMouseOut",     "OnMouseDown",    "OnMouseUp",
    "OnRightMouseDown", "OnRightMouseUp", "OnMidMouseDown", "OnMidMouseUp"};

// The left button and any other value map to kButtonDown and kButtonUp.
ButtonHandler PressHandler(MouseButton mouse, bool down) {
  switch (mouse) {
    case MouseButton::kRight: return down ? kButtonRightDown : kButtonRightUp;
    case MouseButton::kMiddle: return down ? kButtonMidDown : kButtonMidUp;
    default: return down ? kButtonDown : kButtonUp;
  }
}

Button* ButtonList::Find(int32_t number, const void* handle) {
  for (auto& button : buttons_) {
    if (button->Is(number, handle)) return button.get();
  }
  return nullptr;
}

Button* ButtonList::FindLayer(const void* layer) {
  if (!layer) return nullptr;
  for (auto& button : buttons_) {
    if (button->type == kLayerButton && button->layer == layer) return button.get();
  }
  return nullptr;
}

Button& ButtonList::Add(std::unique_ptr<Button> button) {
  // Inserting at the front makes the newest button the first one found by the hit tests.
  buttons_.insert(buttons_.begin(), std::move(button));
  return *buttons_.front();
}

std::unique_ptr<Button> ButtonList::Remove(int32_t number, const void* handle) {
  auto found = std::find_if(buttons_.begin(), buttons_.end(),
                            [&](const auto& button) { return button->Is(number, handle); });
  if (found == buttons_.end()) return nullptr;
  std::unique_ptr<Button> removed = std::move(*found);
  buttons_.erase(found);
  return removed;
}

std::vector<std::unique_ptr<Button>> ButtonList::TakeAll() {
  std::vector<std::unique_ptr<Button>> all = std::move(buttons_);
  // The moved-from vector is cleared so that the list is known to be empty, and overPending is
  // reset along with it.
  buttons_.clear();
  overPending = false;
  return all;
}

Button* ButtonList::FirstHit(const ButtonHitTest& hit, Button* only) {
  for (auto& button : buttons_) {
    // When only is given, no other button is tested.
    if (only && button.get() != only) continue;
    if (button->enabled && hit(*button)) return button.get();
  }
  return nullptr;
}

std::optional<ButtonDelivery> ButtonList::Press(MouseButton mouse, const ButtonHitTest& hit) {
  Button* button = FirstHit(hit, nullptr);
  if (!button) return std::nullopt;
  // The mark is set even without a down handler, so the matching up can still be delivered.
  button->pressed[static_cast<size_t>(mouse)] = true;
  const ButtonHandler handler = PressHandler(mouse, true);
  if (button->handlers[handler] < 0) return std::nullopt;
  return ButtonDelivery{button, handler};
}

std::optional<ButtonDelivery> ButtonList::Release(MouseButton mouse, const ButtonHitTest& hit) {
  const size_t index = static_cast<size_t>(mouse);
  for (auto& button : buttons_) {
    // The release goes to a button that was pressed with this mouse button, is enabled and is
    // still under the pointer.
    if (!button->pressed[index] || !button->enabled || !hit(*button)) continue;
    button->pressed[index] = false;
    const ButtonHandler handler = PressHandler(mouse, false);
    if (button->handlers[handler] < 0) return std::nullopt;
    return ButtonDelivery{button.get(), handler};
  }
  // The release landed on no pressed button: every mark for this mouse button is dropped and
  // nothing is delivered.
  for (auto& button : buttons_) button->pressed[index] = false;
  return std::nullopt;
}

std::optional<ButtonDelivery> ButtonList::PointerOver(const ButtonHitTest& hit) {
  Button* held = nullptr;
  // While any button is held, only that button can become the one under the pointer.
  for (auto& button : buttons_) {
    if (button->AnyPressed()) {
      held = button.get();
      break;
    }
  }
  Button* under = FirstHit(hit, held);
  // When the pointer enters a new button, buttons that still carry the over flag leave first; the
  // first of them with an out handler is delivered and ends the call.
  if (under && !under->over) {
    // The others go out first, one handler per call.
    for (auto& button : buttons_) {
      if (button.get() == under || !button->over) continue;
      button->over = false;
      if (button->handlers[kButtonOut] >= 0) return ButtonDelivery{button.get(), kButtonOut};
    }
    under->over = true;
    if (under->handlers[kButtonOver] >= 0) return ButtonDelivery{under, kButtonOver};
  }
  // Any other button still flagged over that is not under the pointer gets its out, one per call.
  for (auto& button : buttons_) {
    if (button.get() == under || !button->over) continue;
    button->over = false;
    if (button->handlers[kButtonOut] >= 0) return ButtonDelivery{button.get(), kButtonOut};
  }
  return std::nullopt;
}

void ButtonList::ClearPressed() {
  // Clears the marks of every mouse button on every button.
  for (auto& button : buttons_) button->pressed = {};
}

}  // namespace tembrovia::events
