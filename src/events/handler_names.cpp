/*
 * Tables and mappings between handler slots, event names and queued input kinds. The two name
 * arrays must list names in the same order as the DisplayHandler and GlobalHandler enums, because
 * a slot's enum value is its index. HandlerKey makes the lower-case lookup key, HandlerForInput
 * picks the display slot for a dequeued entry, and KeyFieldText builds the text of a key event's
 * "key" field.
 */
#include "events/handler_names.h"

#include "events/event_queue.h"
#include "platform/key_names.h"

namespace tembrovia::events {

// Entry 21, "OrientationChange", matches kOrientationChange; adding a slot means inserting its
// name at the same position in both the enum and this table.
const std::array<const char*, kDisplayHandlerCount> kDisplayEventNames = {
    "OnKeyDown",        "OnKeyUp",        "OnMouseMove",     "CloseWindow",
    "MoveWindow",       "SizeWindow",     "ActiveWindow",    "InactiveWindow",
    "HideWindow",       "ShowWindow",     "OnMouseDown",     "OnMouseUp",
    "OnRightMouseDown", "OnRightMouseUp", "OnWheelDown",     "OnWheelUp",
    "ModeSwitch",       "OnDropFile",     "ClipboardChange", "OnMidMouseDown",
    "OnMidMouseUp",     "OrientationChange", "ShowKeyboard", "HideKeyboard",
    "Hotkey",           "TrayIcon"};

const std::array<const char*, kGlobalHandlerCount> kGlobalEventNames = {
    "OnSampleLoop", "OnSampleEnd",   "OnMusicEnd", "OnARexx",
    "OnConnect",    "OnDisconnect",  "OnReceiveData", "OnReceiveUDPData",
    "OnVideoEnd",   "OnUserMessage", "FillMusicBuffer"};

std::string HandlerKey(std::string_view eventName) {
  std::string key(eventName);
  for (char& c : key) {
    // Only ASCII A–Z are lowered, so "OnKeyDown" becomes "onkeydown" and any byte outside A–Z,
    // including UTF-8 bytes, stays as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

DisplayHandler HandlerForInput(uint32_t kind, bool pressed) {
  switch (kind) {
    // For button and key kinds the pressed flag picks Down or Up; the other kinds ignore it.
    case kInputLeftButton: return pressed ? kOnMouseDown : kOnMouseUp;
    case kInputRightButton: return pressed ? kOnRightMouseDown : kOnRightMouseUp;
    case kInputMiddleButton: return pressed ? kOnMidMouseDown : kOnMidMouseUp;
    case kInputKey: return pressed ? kOnKeyDown : kOnKeyUp;
    case kInputMoved: return kMoveWindow;
    case kInputResized: return kSizeWindow;
    case kInputInactive: return kInactiveWindow;
    case kInputClose: return kCloseWindow;
    case kInputActive: return kActiveWindow;
    case kInputMinimised: return kHideWindow;
    case kInputRestored: return kShowWindow;
    case kInputWheelUp: return kOnWheelUp;
    case kInputWheelDown: return kOnWheelDown;
    case kInputModeSwitch: return kModeSwitch;
    case kInputDropFiles: return kOnDropFile;
    case kInputClipboard: return kClipboardChange;
    // Kinds 17, 18 and 19 have no InputKind name but still map to the orientation and on-screen
    // keyboard handlers.
    case 17: return kOrientationChange;
    case 18: return kShowKeyboard;
    case 19: return kHideKeyboard;
    case kInputHotkey: return kHotkey;
    case kInputTrayIcon: return kTrayIcon;
    // Any unknown or plugin kind returns kDisplayHandlerCount, a value outside the table, which
    // callers must check before using it as an index.
    default: return kDisplayHandlerCount;
  }
}

std::string KeyFieldText(uint32_t code) {
  switch (code) {
    case kKeyTab: return "        ";
    case kKeyReturn:
    case kKeyEnter: return "\n";
    case kKeySpace: return " ";
    default: break;
  }
  // Codes from 256 up are named keys and come back as their name; codes below 256 are one Latin-1
  // byte, so code 0xE9 gives that single byte.
  if (code >= 256) return KeyNameFromCode(code);
  return std::string(1, static_cast<char>(code));
}

}  // namespace tembrovia::events
