// The buttons of one BGPic: rectangles (inclusive, in logical display pixels) or layers that
// react to the mouse. The newest button is first in the list and is tested first, so of two
// overlapping buttons the one made later takes the click.
//
// The list decides who gets an event; calling the handler is the caller's. A decision names
// the button and the handler; the caller reads what it needs from the button at once (the
// pointer is valid until the list next changes) and must not keep it across the handler
// call, which may delete the button or every button.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tembrovia::events {

enum ButtonType : int32_t { kSimpleButton = 0, kLayerButton = 1 };

// The eight handlers, in the order of the record.
enum ButtonHandler : uint8_t {
  kButtonOver,
  kButtonOut,
  kButtonDown,
  kButtonUp,
  kButtonRightDown,
  kButtonRightUp,
  kButtonMidDown,
  kButtonMidUp,
  kButtonHandlerCount
};

// "OnMouseOver" ... "OnMidMouseUp", as the result's "action" names them.
extern const std::array<const char*, kButtonHandlerCount> kButtonEventNames;

enum class MouseButton : uint8_t { kLeft, kRight, kMiddle };

struct Button {
  // The script's id: a number, or an automatic handle.
  int32_t number = 0;
  const void* handle = nullptr;
  int32_t type = kSimpleButton;
  int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // layer buttons: 0, 0, -1, -1
  bool enabled = true;
  std::array<bool, 3> pressed{};  // indexed by MouseButton
  bool over = false;
  std::array<int, kButtonHandlerCount> handlers;  // registry references, -1: none
  int user = -1;
  // Layer buttons: the layer (its identity as the layers code gives it) and the two flags.
  const void* layer = nullptr;
  int32_t exactFlag = 0;
  int32_t secondFlag = 0;

  Button() { handlers.fill(-1); }
  bool Contains(int32_t x, int32_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  bool AnyPressed() const { return pressed[0] || pressed[1] || pressed[2]; }
  bool Is(int32_t otherNumber, const void* otherHandle) const {
    return number == otherNumber && handle == otherHandle;
  }
};

// Whether the pointer is over an enabled button (the caller knows the point and, for layer
// buttons, the layer).
using ButtonHitTest = std::function<bool(const Button&)>;

struct ButtonDelivery {
  Button* button = nullptr;
  ButtonHandler handler = kButtonOver;
};

class ButtonList {
 public:
  // In list order, newest first.
  const std::vector<std::unique_ptr<Button>>& buttons() const { return buttons_; }
  size_t size() const { return buttons_.size(); }

  Button* Find(int32_t number, const void* handle);
  Button* FindLayer(const void* layer);
  // Puts the button at the front; returns it.
  Button& Add(std::unique_ptr<Button> button);
  // Takes a button out of the list (the caller releases its references); null when absent.
  std::unique_ptr<Button> Remove(int32_t number, const void* handle);
  std::vector<std::unique_ptr<Button>> TakeAll();

  // A mouse button went down: the first hit button has its pressed state set and its down
  // handler (if any) is the delivery.
  std::optional<ButtonDelivery> Press(MouseButton mouse, const ButtonHitTest& hit);
  // It went up: the first hit button that saw the press has its state cleared and its up
  // handler (if any) is the delivery; a release that no such button claims clears that
  // pressed state on every button.
  std::optional<ButtonDelivery> Release(MouseButton mouse, const ButtonHitTest& hit);
  // The pointer moved (or a pass continues an unfinished test): at most one over or out
  // handler per call. While a mouse button is held on a button only that button takes
  // part. Buttons without the handler change their state silently.
  std::optional<ButtonDelivery> PointerOver(const ButtonHitTest& hit);

  void ClearPressed();

  // An over/out test delivered a handler and may have more to do: the next dispatcher pass
  // tests again even when the pointer has not moved.
  bool overPending = false;
  // Where the pointer was (client pixels) at the last over/out test.
  bool pointerTested = false;
  int32_t testedX = 0;
  int32_t testedY = 0;

 private:
  Button* FirstHit(const ButtonHitTest& hit, Button* only);

  std::vector<std::unique_ptr<Button>> buttons_;
};

// The handler a press (down) or release (up) of a mouse button goes to.
ButtonHandler PressHandler(MouseButton mouse, bool down);

}  // namespace tembrovia::events
