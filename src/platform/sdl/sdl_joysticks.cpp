// Joysticks through SDL2: devices that SDL knows as game controllers are read through their
// controller mapping (left stick, buttons in controller order), others as raw joysticks (axes
// 0 and 1, buttons in device order). The window thread never updates them: SDL's automatic
// update is off and every read updates first, so that a read sees the device as it is now.
#include <SDL.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/joysticks.h"

namespace tembrovia {

// Scales SDL's -32768..32767 to -1000..1000, rounding to nearest and clamping. For example, 32767
// gives 1000, 16384 gives 500, and -32768 gives -1000.03, which rounds to -1000.
int32_t JoystickAxisFromHost(int32_t value) {
  const long scaled = std::lround(value * 1000.0 / 32767.0);
  return static_cast<int32_t>(scaled < -1000 ? -1000 : scaled > 1000 ? 1000 : scaled);
}

// The inverse scale, used for virtual axes: 1000 gives 32767, -1000 gives -32767, and 500 gives
// 16383.5, which rounds away from zero to 16384. Results beyond SDL's Sint16 range are clamped.
int32_t JoystickAxisToHost(int32_t value) {
  const long scaled = std::lround(value * 32767.0 / 1000.0);
  return static_cast<int32_t>(scaled < -32768 ? -32768 : scaled > 32767 ? 32767 : scaled);
}

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
constexpr int kVirtualAxes = 8;
constexpr int kVirtualButtons = 32;

// Every member takes lock_, so reads from any thread and the scripted setters never use SDL's
// joystick state at the same time.
class SdlJoysticks final : public Joysticks {
 public:
  // With a positive count, one virtual game-controller-typed joystick is attached and opened per
  // port at construction. A failed attach or open leaves null in that port's slot, and the setters
  // for that port then do nothing.
  explicit SdlJoysticks(int virtualPorts) : virtualPorts_(virtualPorts) {
    if (virtualPorts_ <= 0) return;
    std::lock_guard guard(lock_);
    if (!InitLocked()) return;
    for (int port = 0; port < virtualPorts_; ++port) {
      const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kVirtualAxes,
                                                  kVirtualButtons, 0);
      SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
      virtuals_.push_back(joystick);
    }
  }

  // Ports are closed first. Each virtual joystick is then closed and detached; detaching needs its
  // current device index, which is found by matching instance IDs.
  ~SdlJoysticks() override {
    std::lock_guard guard(lock_);
    for (Device& device : devices_) CloseDevice(device);
    for (SDL_Joystick* joystick : virtuals_) {
      if (!joystick) continue;
      const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
      SDL_JoystickClose(joystick);
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
          SDL_JoystickDetachVirtual(i);
          break;
        }
      }
    }
    if (initialised_) SDL_QuitSubSystem(kSubsystems);
  }

  // Runs only once; later calls return the stored status. Zero ports means no devices. A positive
  // count opens only the virtual devices attached above, a negative one only the host's real
  // devices. Devices are opened in SDL's index order, which becomes the port order. If one device
  // fails to open, all opened ones are closed and the result is kNoDevice.
  JoystickStatus Open() override {
    std::lock_guard guard(lock_);
    if (opened_) return status_;
    opened_ = true;
    if (virtualPorts_ == 0) return status_ = JoystickStatus::kOk;
    if (!InitLocked()) return status_ = JoystickStatus::kNoInterface;
    // No event pump updates the devices (automatic updates are off), so the state is brought up to
    // date here before enumerating.
    SDL_JoystickUpdate();
    const bool virtualOnly = virtualPorts_ > 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (virtualOnly != static_cast<bool>(SDL_JoystickIsVirtual(i))) continue;
      Device device;
      device.guid = SDL_JoystickGetDeviceGUID(i);
      device.isVirtual = virtualOnly;
      if (!OpenDevice(device, i)) {
        for (Device& opened : devices_) CloseDevice(opened);
        devices_.clear();
        return status_ = JoystickStatus::kNoDevice;
      }
      devices_.push_back(device);
    }
    return status_ = JoystickStatus::kOk;
  }

  int Count() override {
    std::lock_guard guard(lock_);
    return static_cast<int>(devices_.size());
  }

  // A port out of range gives false with an all-zero reading. A detached device is searched for
  // again on every read, and the read fails until it is found.
  bool Read(int port, JoystickReading& reading) override {
    reading = {};
    std::lock_guard guard(lock_);
    if (port < 0 || static_cast<size_t>(port) >= devices_.size()) return false;
    Device& device = devices_[static_cast<size_t>(port)];
    SDL_JoystickUpdate();
    if (!device.joystick || !SDL_JoystickGetAttached(device.joystick)) {
      if (!Reacquire(device)) return false;
    }
    // Game controllers report the left stick, plus buttons as bits in SDL_GameControllerButton
    // order, capped at 32.
    if (device.controller) {
      reading.x = JoystickAxisFromHost(SDL_GameControllerGetAxis(device.controller, SDL_CONTROLLER_AXIS_LEFTX));
      reading.y = JoystickAxisFromHost(SDL_GameControllerGetAxis(device.controller, SDL_CONTROLLER_AXIS_LEFTY));
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b) {
        if (SDL_GameControllerGetButton(device.controller, static_cast<SDL_GameControllerButton>(b))) {
          reading.buttons |= 1u << b;
        }
      }
      return true;
    }
    // Raw joysticks report axes 0 and 1 when present (a missing axis reads 0) and buttons 0..31 as
    // bits 0..31.
    if (SDL_JoystickNumAxes(device.joystick) > 0) reading.x = JoystickAxisFromHost(SDL_JoystickGetAxis(device.joystick, 0));
    if (SDL_JoystickNumAxes(device.joystick) > 1) reading.y = JoystickAxisFromHost(SDL_JoystickGetAxis(device.joystick, 1));
    const int buttons = SDL_JoystickNumButtons(device.joystick);
    for (int b = 0; b < buttons && b < 32; ++b) {
      if (SDL_JoystickGetButton(device.joystick, b)) reading.buttons |= 1u << b;
    }
    return true;
  }

  // Only virtual ports respond. The axis index goes to SDL unchanged, while the value is converted
  // from the -1000..1000 scale.
  void SetAxis(int port, int axis, int value) override {
    std::lock_guard guard(lock_);
    if (SDL_Joystick* joystick = VirtualLocked(port)) {
      SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(JoystickAxisToHost(value)));
    }
  }

  void SetButton(int port, int button, bool pressed) override {
    std::lock_guard guard(lock_);
    if (SDL_Joystick* joystick = VirtualLocked(port)) {
      // Scripted buttons count from 1: button 1 drives SDL button 0, which Read reports as bit 0
      // because virtual devices are read raw.
      SDL_JoystickSetVirtualButton(joystick, button - 1, pressed ? 1 : 0);
    }
  }

 private:
  // guid lets Reacquire recognise the device after a replug. With a controller, joystick is the
  // controller's own joystick and is never closed separately.
  struct Device {
    SDL_JoystickGUID guid{};
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    bool isVirtual = false;
  };

  // Initialises the joystick and controller subsystems once, on first need. Their events are
  // ignored because state is only polled.
  bool InitLocked() {
    if (initialised_) return true;
    // Reads update the devices themselves; the window thread's event pump leaves them alone.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Devices stay readable while none of the player's windows has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) return false;
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    initialised_ = true;
    return true;
  }

  // Virtual devices are read raw, so that a scripted button n is button n.
  static bool OpenDevice(Device& device, int index) {
    // Real devices with a controller mapping open as controllers. All others, virtual ones
    // included, open raw.
    if (!device.isVirtual && SDL_IsGameController(index)) {
      device.controller = SDL_GameControllerOpen(index);
      if (!device.controller) return false;
      device.joystick = SDL_GameControllerGetJoystick(device.controller);
      return device.joystick != nullptr;
    }
    device.joystick = SDL_JoystickOpen(index);
    return device.joystick != nullptr;
  }

  static void CloseDevice(Device& device) {
    // Closing the controller releases its joystick as well, so only one of the two is closed.
    if (device.controller) {
      SDL_GameControllerClose(device.controller);
    } else if (device.joystick) {
      SDL_JoystickClose(device.joystick);
    }
    device.controller = nullptr;
    device.joystick = nullptr;
  }

  // A device that went away: taken up again when a device with the same identity is
  // attached that no other port holds.
  bool Reacquire(Device& device) {
    CloseDevice(device);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
      // Only a device with the same GUID is a candidate. Identical pads share a GUID, so the
      // instance check below keeps two ports from taking the same physical device.
      if (SDL_memcmp(&device.guid, &guid, sizeof(guid)) != 0) continue;
      const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
      bool held = false;
      for (const Device& other : devices_) {
        held |= other.joystick && SDL_JoystickInstanceID(other.joystick) == instance;
      }
      // The device was closed at the start, so its own slot never counts as holding the candidate.
      if (!held && OpenDevice(device, i)) return true;
      // A held candidate, or one that failed to open, leaves the device closed before the next
      // index is tried.
      CloseDevice(device);
    }
    return false;
  }

  SDL_Joystick* VirtualLocked(int port) {
    if (port < 0 || static_cast<size_t>(port) >= virtuals_.size()) return nullptr;
    return virtuals_[static_cast<size_t>(port)];
  }

  std::mutex lock_;
  // 0: no devices at all; > 0: that many virtual ports.
  const int virtualPorts_;  // < 0: the host's devices
  bool initialised_ = false;
  bool opened_ = false;
  JoystickStatus status_ = JoystickStatus::kOk;
  std::vector<Device> devices_;
  std::vector<SDL_Joystick*> virtuals_;  // held open so that scripted input can drive them
};

}  // namespace

std::unique_ptr<Joysticks> CreatePlatformJoysticks(int virtualPorts) {
  return std::make_unique<SdlJoysticks>(virtualPorts);
}

}  // namespace tembrovia
