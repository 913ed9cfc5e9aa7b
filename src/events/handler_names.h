// The names of the handler slots: 26 per display, 11 global, in table order (lower case, as
// the keys of InstallEventHandler's table), and the event names the dispatcher reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tembrovia::events {

enum DisplayHandler : uint8_t {
  kOnKeyDown, kOnKeyUp, kOnMouseMove, kCloseWindow, kMoveWindow, kSizeWindow, kActiveWindow,
  kInactiveWindow, kHideWindow, kShowWindow, kOnMouseDown, kOnMouseUp, kOnRightMouseDown,
  kOnRightMouseUp, kOnWheelDown, kOnWheelUp, kModeSwitch, kOnDropFile, kClipboardChange,
  kOnMidMouseDown, kOnMidMouseUp, kOrientationChange, kShowKeyboard, kHideKeyboard, kHotkey,
  kTrayIcon, kDisplayHandlerCount
};

enum GlobalHandler : uint8_t {
  kOnSampleLoop, kOnSampleEnd, kOnMusicEnd, kOnArexx, kOnConnect, kOnDisconnect,
  kOnReceiveData, kOnReceiveUdpData, kOnVideoEnd, kOnUserMessage, kFillMusicBuffer,
  kGlobalHandlerCount
};

// The event names as scripts see them in the result's "action" ("OnKeyDown" ...).
extern const std::array<const char*, kDisplayHandlerCount> kDisplayEventNames;
extern const std::array<const char*, kGlobalHandlerCount> kGlobalEventNames;

// The lower-case key of a name ("onkeydown").
std::string HandlerKey(std::string_view eventName);

// The display handler an input entry of this kind goes to (pressed selects Down or Up);
// kDisplayHandlerCount for kinds without one.
DisplayHandler HandlerForInput(uint32_t kind, bool pressed);

// The "key" field of a key event: the key name for codes 256 and above, eight spaces for
// Tab, a line feed for Return and Enter, " " for Space, else the character (Latin-1).
std::string KeyFieldText(uint32_t code);

}  // namespace tembrovia::events
