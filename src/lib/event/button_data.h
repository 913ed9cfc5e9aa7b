// The event library's buttons, legacy labels and joysticks: the button list each BGPic owns
// (an attachment of the BGPic, freed with it), the legacy list with its label state, the
// labels of the applet, the run's joysticks, and what the layers library lends to layer
// buttons.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "events/buttons.h"
#include "events/event_loop.h"
#include "events/legacy_events.h"
#include "gfx/bgpic/bgpic.h"
#include "gfx/display/display.h"
#include "lib/core/object_id.h"
#include "lib/core/runtime.h"
#include "platform/joysticks.h"

namespace tembrovia {

// What only the layers library knows about layers, lent to layer buttons. Without it
// MakeButton with #LAYERBUTTON fails with ERR_NOLAYERS. `bgpic` is a gfx::BGPic.
struct LayerButtonHooks {
  // The layer that argument arg names (number or name) in the current BGPic, as an identity
  // that stays the same while the layer exists; ERR_NOLAYERS, ERR_FINDLAYER (name as text)
  // or ERR_LAYERRANGE when there is none.
  ErrorCode (*find)(VMState* state, int arg, const void** layer) = nullptr;
  // Whether point (x, y) of the BGPic hits the layer: not hidden, inside its bounding box and
  // its own clip region (where a clip with a mask is set), and with exact also on an opaque
  // pixel of the layer (its mask or alpha). False for a layer that is gone.
  bool (*hit)(VMState* state, const gfx::BGPic& bgpic, const void* layer, int32_t x, int32_t y,
              bool exact) = nullptr;
  // The layer's position (1-based) and name ("" when unnamed); false when it is gone.
  bool (*describe)(VMState* state, const gfx::BGPic& bgpic, const void* layer,
                   int32_t* position, std::string* name) = nullptr;
};

// The layers library hands its hooks in once it exists.
void SetLayerButtonHooks(VMState* state, const LayerButtonHooks& hooks);
// The layers library calls this when a layer of the BGPic goes: a button bound to it lets go
// of it and is never hit again (DeleteButton still removes it).
void DetachLayerButtons(VMState* state, gfx::BGPic& bgpic, const void* layer);
// ... and this when a changed copy of a layer takes its place: its button follows.
void MoveLayerButtons(VMState* state, gfx::BGPic& bgpic, const void* from, const void* to);

struct ButtonLibraryData : LibraryData {
  ~ButtonLibraryData() override;

  events::LegacyEvents legacy;
  int32_t eventCode = 0;        // the id behind the last ALL label (GetEventCode)
  uint32_t lastLabelKey = 0;    // the key of the last key label (WhileKeyDown)
  bool overTaken = false;       // the id of the type 1 entry whose over label was taken
  int32_t lastOverId = 0;       // last, while the pointer stays on it
  bool whileMouseOn = false;     // WhileMouseOn left for a label and runs again after it
  bool breakWhileMouseOn = false;
  bool pointerKnown = false;    // the pointer position the legacy over test saw last
  int32_t pointerX = 0;
  int32_t pointerY = 0;

  // The applet's labels by upper-case name, read once.
  bool labelsRead = false;
  std::map<std::string, int> labels;

  LayerButtonHooks layerHooks;

  // Joysticks: made on first use (or when the event loop starts with scripted joysticks);
  // shared with the event loop's delivery of scripted joystick lines.
  std::shared_ptr<Joysticks> joysticks;

  // Button lists outlive this record only as empty shells: they release their handlers
  // while it exists.
  std::shared_ptr<char> alive = std::make_shared<char>(0);
};

ButtonLibraryData& ButtonData(VMState* state);

// A command's answer when the dispatcher took a legacy label: the VM goes to instruction
// target as a subroutine (kLabelJump: it returns after the command; kLabelJumpRepeat: the
// command runs again). callPosition: the command's own call position.
int LabelJump(VMState* state, int target, int callPosition, int request = kLabelJump);

// The button list of a BGPic; made when make is set, else null when it has none.
events::ButtonList* ButtonsOf(VMState* state, gfx::BGPic* bgpic, bool make);
// Releases a button's handler and user value references.
void ReleaseButton(VMState* state, events::Button& button);

// The current display's BGPic for a button command: ERR_BGPICBUTTON unless the display (or a
// BGPic) is the output.
ErrorCode ButtonBgPic(VMState* state, gfx::Display** display);

// The ResetKeyStates part of the buttons: every pressed state of the display's buttons.
void ClearButtonPresses(VMState* state, gfx::Display& display);

// Whether the legacy list has close handling on (a close request then goes to the script).
bool LegacyCloseHandling(VMState* state);

// As the event loop starts: scripted joystick lines make virtual joysticks, as many as the
// highest port they name, and are routed to them; a run without a screen has only such
// joysticks.
void PrepareJoysticks(VMState* state, events::EventLoopStart& start);
// The run's joysticks (made on first use).
Joysticks& RunJoysticks(VMState* state);

}  // namespace tembrovia
