/*
 * Holds the button library's per-run data and hangs each BGPic's button list on the BGPic itself
 * as an attachment. ButtonsOf creates that attachment on request, and when the BGPic destroys it,
 * the destructor releases every button's registry references, but only while the run's alive token
 * still exists. ReleaseButton is the one place that drops handler and user references, used both
 * here and by the commands. Layer helpers move or detach buttons bound to a layer, and the
 * joystick functions either build scripted devices for the event loop or defer host devices until
 * first use.
 */
#include "lib/event/button_data.h"

#include "lib/display/display_data.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

// A BGPic's buttons, freed with it.
struct ButtonAttachment final : gfx::BGPicAttachment {
  ButtonAttachment(VMState* s, std::weak_ptr<char> a) : state(s), alive(std::move(a)) {}
  ~ButtonAttachment() override {
    // An expired token means the run's library data is gone, so the stored VMState is not used.
    if (alive.expired()) return;
    for (auto& button : list.TakeAll()) ReleaseButton(state, *button);
  }
  VMState* state;
  std::weak_ptr<char> alive;
  events::ButtonList list;
};

}  // namespace

ButtonLibraryData::~ButtonLibraryData() = default;

ButtonLibraryData& ButtonData(VMState* state) { return Runtime(state).Data<ButtonLibraryData>(); }

void SetLayerButtonHooks(VMState* state, const LayerButtonHooks& hooks) {
  ButtonData(state).layerHooks = hooks;
}

// With make false nothing is allocated, and a BGPic without buttons yields null.
events::ButtonList* ButtonsOf(VMState* state, gfx::BGPic* bgpic, bool make) {
  if (!bgpic) return nullptr;
  if (!bgpic->buttons) {
    if (!make) return nullptr;
    bgpic->buttons = std::make_unique<ButtonAttachment>(state, ButtonData(state).alive);
  }
  return &static_cast<ButtonAttachment&>(*bgpic->buttons).list;
}

void DetachLayerButtons(VMState* state, gfx::BGPic& bgpic, const void* layer) {
  events::ButtonList* list = ButtonsOf(state, &bgpic, false);
  if (!list) return;
  // Each pass clears the found button's layer, so the next FindLayer moves on to another button;
  // hover and press state go with the layer.
  while (events::Button* button = list->FindLayer(layer)) {
    button->layer = nullptr;
    button->over = false;
    button->pressed = {};
  }
}

// Each pass rebinds one button, so the next FindLayer(from) finds the next one; from and to are
// expected to differ.
void MoveLayerButtons(VMState* state, gfx::BGPic& bgpic, const void* from, const void* to) {
  events::ButtonList* list = ButtonsOf(state, &bgpic, false);
  if (!list) return;
  while (events::Button* button = list->FindLayer(from)) button->layer = to;
}

void ReleaseButton(VMState* state, events::Button& button) {
  for (int& ref : button.handlers) {
    // The value -1 marks an empty slot, so a second release of the same button unrefs nothing.
    if (ref >= 0) RegistryUnref(state, ref);
    ref = -1;
  }
  if (button.user >= 0) RegistryUnref(state, button.user);
  button.user = -1;
}

ErrorCode ButtonBgPic(VMState* state, gfx::Display** out) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display || !display->bgpic) return ERR_BGPICBUTTON;
  const int32_t kind = display->output.kind;
  // Buttons belong to the BGPic, so a display whose output is a brush or a plane refuses button
  // commands.
  if (kind != gfx::kOutputDisplay && kind != gfx::kOutputBgPic) return ERR_BGPICBUTTON;
  *out = display;
  return ERR_NONE;
}

void ClearButtonPresses(VMState* state, gfx::Display& display) {
  if (events::ButtonList* list = ButtonsOf(state, display.bgpic, false)) list->ClearPressed();
}

bool LegacyCloseHandling(VMState* state) { return ButtonData(state).legacy.closeHandling(); }

void PrepareJoysticks(VMState* state, events::EventLoopStart& start) {
  int ports = 0;
  for (const ScriptedInput& line : start.scriptedInput) {
    if (line.kind == ScriptedInputKind::kJoyAxis || line.kind == ScriptedInputKind::kJoyButton) {
      // The highest port in the scripted lines sets the device count; for example, axis lines on
      // ports 0 and 2 give 3 ports.
      ports = std::max(ports, line.port + 1);
    }
  }
  const bool headless = !start.windows || !start.windows->HasScreen();
  ButtonLibraryData& data = ButtonData(state);
  // With a screen and no scripted joystick lines, nothing is created yet; RunJoysticks makes the
  // devices later.
  if (ports == 0 && !headless) return;  // the host's devices, on first use
  data.joysticks = CreatePlatformJoysticks(ports);
  if (ports == 0) return;
  // The callback keeps only a weak reference, so input arriving after the joysticks are replaced
  // or freed is dropped.
  std::weak_ptr<Joysticks> joysticks = data.joysticks;
  start.joystickInput = [joysticks](const ScriptedInput& line) {
    std::shared_ptr<Joysticks> target = joysticks.lock();
    if (!target) return;
    if (line.kind == ScriptedInputKind::kJoyAxis) {
      target->SetAxis(line.port, line.axis, line.value);
    } else {
      target->SetButton(line.port, line.value, line.pressed);
    }
  };
}

Joysticks& RunJoysticks(VMState* state) {
  ButtonLibraryData& data = ButtonData(state);
  if (!data.joysticks) {
    // A run that never started its event loop (tests, tools): a window-less process has no
    // joysticks of the host's either.
    WindowSystem* windows = StartedPlatformWindows();
    // Passes -1 when a screen exists and 0 otherwise, matching the choice that PrepareJoysticks
    // makes for host devices.
    data.joysticks = CreatePlatformJoysticks(windows && windows->HasScreen() ? -1 : 0);
  }
  return *data.joysticks;
}

}  // namespace tembrovia
