// Joysticks and game controllers. The attached devices are enumerated once, on first use, in
// the host's order; a port is an index into that list. Axes come ranged -1000..1000 and up to
// 32 buttons as a bit mask. A device that went away reads as centred with no buttons until
// the same device is back, when it is taken up again at its old port.
//
// For tests and headless runs the list can instead be made of virtual devices that scripted
// input drives (SetAxis, SetButton); the host's own devices are then left out.
//
// Every method may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>

namespace tembrovia {

struct JoystickReading {
  int32_t x = 0;  // -1000 (left) .. 1000 (right)
  int32_t y = 0;  // -1000 (up) .. 1000 (down)
  uint32_t buttons = 0;  // bit n - 1 for button n
};

enum class JoystickStatus : uint8_t {
  kOk,
  kNoInterface,  // the host's joystick interface could not be opened
  kNoDevice,     // an attached device could not be prepared
};

class Joysticks {
 public:
  virtual ~Joysticks() = default;
  // Opens the interface and prepares every attached device on the first call; later calls
  // return the first outcome.
  virtual JoystickStatus Open() = 0;
  // Devices found by Open (0 before it).
  virtual int Count() = 0;
  // The device's state now; false (and a centred reading) when it cannot be read.
  virtual bool Read(int port, JoystickReading& reading) = 0;
  // Virtual devices only: axis 0 is x, 1 is y (value -1000..1000); buttons count from 1.
  virtual void SetAxis(int port, int axis, int value) = 0;
  virtual void SetButton(int port, int button, bool pressed) = 0;
};

// The host's devices, or (virtualPorts >= 0) that many virtual devices and nothing else.
// No virtual ports at all opens no interface: the list is empty.
std::unique_ptr<Joysticks> CreatePlatformJoysticks(int virtualPorts);

// Axis values between the host's 16-bit range and -1000..1000, exact both ways for every
// value of the small range.
int32_t JoystickAxisFromHost(int32_t value);
int32_t JoystickAxisToHost(int32_t value);

}  // namespace tembrovia
