// AcquisitionMode, AcquisitionStart and AcquisitionStop on cameras: continuous cameras
// need no call, single-frame cameras are triggered through camera register 1 bit 4, and a
// trigger still pending is as good as a new one. The simulated camera keeps its trigger
// bit set after the frame went out (TzaSimSetTriggerClearDelay), so the pending case does
// not depend on the speed of the acquisition thread.

#include "CameraPortSupport.h"

using namespace CameraPortTest;

namespace
{
constexpr uint32_t TRIGGER = 0x10;
constexpr uint32_t CONTINUOUS = 0x01;

// An armed failure of `operation` that the next call of it would meet: whether the calls
// in between reached the library shows in whether the failure is still there.
void ArmIoFailure(const char* operation)
{
    ASSERT_EQ(TzaSimFailNextCalls(operation, TZA_StatusIoError, 1), 0);
}

TEST(AcquisitionControl, ASingleFrameCameraIsTriggeredOncePerPendingTrigger)
{
    OneDevice device("bus=usb,type=0x0201,delay=0,continuous=0");
    ASSERT_EQ(TzaSimSetTriggerClearDelay(0, 60000), 0);
    RemotePort& port = device.Port();
    EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 0u) << "read from the camera at open";

    port.Put32(Addr::AcquisitionStart, 1);
    EXPECT_EQ(port.CameraRegister(1), TRIGGER);

    // Pending: the start succeeds and writes nothing.
    ArmIoFailure("TZAwriteRegister");
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStart, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(port.Set<uint32_t>(Addr::RegisterValue, TRIGGER), GC_ERR_IO) << "the start wrote to the camera";

    // The camera cleared the bit: the next start triggers again.
    ASSERT_EQ(TzaSimSetRegister(0, 1, 0), 0);
    port.Put32(Addr::AcquisitionStart, 1);
    EXPECT_EQ(port.CameraRegister(1), TRIGGER);

    // The stop does not reach the camera.
    ArmIoFailure("TZAreadRegister");
    ArmIoFailure("TZAwriteRegister");
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStop, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(port.Set<uint32_t>(Addr::RegisterValue, 0), GC_ERR_IO);
    uint32_t value = 0;
    EXPECT_EQ(port.Get(Addr::RegisterValue, value), GC_ERR_IO);
}

// The camera answers "continuous" while the producer believes in single frames: the trigger
// is refused as busy, which the start takes as success without a write.
TEST(AcquisitionControl, ACameraThatStreamsByItselfIsNotTriggered)
{
    OneDevice device("bus=usb,type=0x0201,delay=0,continuous=0");
    RemotePort& port = device.Port();
    port.SetCameraRegister(1, CONTINUOUS);
    ArmIoFailure("TZAwriteRegister");
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStart, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(port.Set<uint32_t>(Addr::RegisterValue, CONTINUOUS), GC_ERR_IO);
}

TEST(AcquisitionControl, AContinuousCameraNeedsNoCallToStartOrStop)
{
    OneDevice device(USB_CAMERA);
    RemotePort& port = device.Port();
    EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 1u);
    ArmIoFailure("TZAreadRegister");
    ArmIoFailure("TZAwriteRegister");
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStart, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionStop, 1), GC_ERR_SUCCESS);
    uint32_t value = 0;
    EXPECT_EQ(port.Get(Addr::RegisterValue, value), GC_ERR_IO);
    EXPECT_EQ(port.Set<uint32_t>(Addr::RegisterValue, 0), GC_ERR_IO);
}

// The mode switches the camera and keeps the other bits of its control register.
TEST(AcquisitionControl, TheModeSwitchesTheCameraBetweenContinuousAndSingleFrames)
{
    OneDevice device(USB_CAMERA);
    RemotePort& port = device.Port();
    port.SetCameraRegister(1, CONTINUOUS | 0x0C00);
    port.Put32(Addr::AcquisitionMode, 0);
    EXPECT_EQ(port.CameraRegister(1), 0x0C00u);
    EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 0u);

    port.Put32(Addr::AcquisitionStart, 1);
    EXPECT_EQ(port.CameraRegister(1), 0x0C00u | TRIGGER) << "single frame now: triggered";

    // A failed switch leaves the mode as it was.
    ArmIoFailure("TZAwriteRegister");
    EXPECT_EQ(port.Set<uint32_t>(Addr::AcquisitionMode, 1), GC_ERR_IO);
    EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 0u);
    port.Put32(Addr::AcquisitionMode, 7);
    EXPECT_EQ(port.Value<uint32_t>(Addr::AcquisitionMode), 1u);
    EXPECT_EQ(port.CameraRegister(1) & CONTINUOUS, CONTINUOUS);
}

} // namespace
