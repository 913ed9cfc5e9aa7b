// The platform's joysticks over SDL's virtual devices: what scripted input sets is what a
// read gives back, through SDL's own joystick code.
#include "platform/joysticks.h"

#include <gtest/gtest.h>

namespace tembrovia {
namespace {

// Every script axis value from -1000 to 1000 survives the trip to the host range and back. The
// host extremes map to the script ends.
TEST(JoystickAxis, EveryValueSurvivesTheHostRange) {
  for (int32_t value = -1000; value <= 1000; ++value) {
    ASSERT_EQ(JoystickAxisFromHost(JoystickAxisToHost(value)), value) << value;
  }
  EXPECT_EQ(JoystickAxisFromHost(-32768), -1000);
  EXPECT_EQ(JoystickAxisFromHost(32767), 1000);
}

// Two virtual ports. Values set on port 1 are read back through Read, and port 0 stays at rest.
TEST(Joysticks, VirtualDevicesReadBackWhatWasSet) {
  std::unique_ptr<Joysticks> joysticks = CreatePlatformJoysticks(2);
  ASSERT_EQ(joysticks->Open(), JoystickStatus::kOk);
  ASSERT_EQ(joysticks->Count(), 2);
  joysticks->SetAxis(1, 0, 501);
  joysticks->SetAxis(1, 1, -1000);
  joysticks->SetButton(1, 1, true);
  joysticks->SetButton(1, 3, true);
  joysticks->SetButton(1, 32, true);
  JoystickReading reading;
  ASSERT_TRUE(joysticks->Read(1, reading));
  EXPECT_EQ(reading.x, 501);
  EXPECT_EQ(reading.y, -1000);
  // Buttons 1, 3 and 32 set bits 0, 2 and 31: 0x1 | 0x4 | 0x80000000 = 0x80000005.
  EXPECT_EQ(reading.buttons, 0x80000005u);
  ASSERT_TRUE(joysticks->Read(0, reading));
  EXPECT_EQ(reading.x, 0);
  EXPECT_EQ(reading.buttons, 0u);
  // Ports past the count and negative ports make Read return false.
  EXPECT_FALSE(joysticks->Read(2, reading));
  EXPECT_FALSE(joysticks->Read(-1, reading));
}

TEST(Joysticks, NoVirtualPortsMeansNoDevices) {
  std::unique_ptr<Joysticks> joysticks = CreatePlatformJoysticks(0);
  EXPECT_EQ(joysticks->Open(), JoystickStatus::kOk);
  EXPECT_EQ(joysticks->Count(), 0);
}

}  // namespace
}  // namespace tembrovia
