// The Device's own guards where the consumer's side cannot reach on purpose: calls whose
// lookup raced DevClose, a DevGetPort or DevOpenDataStream whose Device was closed and
// reopened before the handle pool opened the port or stream it had found, and a remote
// port that runs out of memory while the Device opens.

#include "DeviceModuleTestSupport.h"
#include "ErrorHandling.h"

#include <gtest/gtest.h>

#include <string>

using namespace DeviceModuleTest;
using GenTL::GC_ERROR;

namespace
{
std::string LastErrorText()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info.text;
}

SharedPointer<PlainDevice> MakeDevice()
{
    return PostConstructed(MakeSharedPointer<PlainDevice>(MakeSharedPointer<NamedDeviceTag>("cam1")));
}

TEST(DeviceAfterCloseTest, ACallThatRacedTheCloseGetsNoPortNoStreamAndStartsNoEngine)
{
    const SharedPointer<PlainDevice> device = MakeDevice();
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);

    SharedPointer<GenTLRemoteDevice> remote;
    EXPECT_EQ(device->GetRemoteToOpen(remote), GenTL::GC_ERR_ERROR);
    EXPECT_EQ(LastErrorText(), "DevGetPort: no remote device instantiated for this local device");
    EXPECT_FALSE(remote);
    SharedPointer<GenTLEvent> event;
    EXPECT_EQ(device->GetEventToRegister(GenTL::EVENT_REMOTE_DEVICE, event), GenTL::GC_ERR_INVALID_HANDLE);
    EXPECT_FALSE(event);
    EXPECT_EQ(device->engine_starts, 0);
    uint32_t count = 7;
    EXPECT_EQ(device->GetNumDataStreams(&count), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
    // Leaving the scope destroys the Device, which requires no remote port and no engine.
}

TEST(DeviceAfterCloseTest, PortWritesThatRacedTheCloseAreRefusedAndChangeNothing)
{
    const SharedPointer<PlainDevice> device = MakeDevice();
    device->streaming = true;
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
    struct Case
    {
        const char* what;
        uint64_t address;
    };
    for (const Case c : {Case{"StreamSelector", 0x10000004}, Case{"events thread policy", 0x20000008},
                         Case{"events thread priority", 0x2000000C}, Case{"apply the priority", 0x20000010}})
    {
        SCOPED_TRACE(c.what);
        int32_t value = 1;
        size_t size = sizeof value;
        EXPECT_EQ(device->WritePort(c.address, &value, &size), GenTL::GC_ERR_INVALID_HANDLE);
        EXPECT_EQ(LastErrorText(), "WritePort: the Device module is not open");
    }
    // The close's reset stands: reads still answer, with what the close left.
    for (const uint64_t address : {uint64_t{0x20000008}, uint64_t{0x2000000C}})
    {
        int32_t value = 0;
        size_t size = sizeof value;
        EXPECT_EQ(device->ReadPort(address, &value, &size), GenTL::GC_ERR_SUCCESS);
        EXPECT_EQ(value, EVT_THREAD_VALUE_UNSET) << std::hex << address;
    }
}

TEST(DeviceAfterCloseTest, APortFoundBeforeACloseAndReopenIsNotOpenedForTheNextConnection)
{
    const SharedPointer<PlainDevice> device = MakeDevice();
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);
    SharedPointer<GenTLRemoteDevice> stale;
    ASSERT_EQ(device->GetRemoteToOpen(stale), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);

    EXPECT_EQ(stale->Open(), GenTL::GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(LastErrorText(), "DevGetPort: the device was closed while its remote port was requested");
    SharedPointer<GenTLRemoteDevice> current;
    ASSERT_EQ(device->GetRemoteToOpen(current), GenTL::GC_ERR_SUCCESS);
    EXPECT_FALSE(current == stale);
    ASSERT_EQ(current->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(current->Close(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
}

TEST(DeviceAfterCloseTest, AStreamFoundBeforeACloseAndReopenIsNotOpenedForTheNextConnection)
{
    const SharedPointer<PlainDevice> device = MakeDevice();
    device->streaming = true;
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);
    char id[64] = {};
    size_t size = sizeof id;
    ASSERT_EQ(device->GetDataStreamID(0, id, &size), GenTL::GC_ERR_SUCCESS);
    SharedPointer<GenTLDataStream> stale;
    ASSERT_EQ(device->GetStreamToOpen(id, stale), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);

    EXPECT_EQ(stale->Open(), GenTL::GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(LastErrorText(), "StmOpen: the device was closed while its data stream was requested");
    EXPECT_FALSE(stale->IsOpen());
    SharedPointer<GenTLDataStream> current;
    ASSERT_EQ(device->GetStreamToOpen(id, current), GenTL::GC_ERR_SUCCESS);
    EXPECT_FALSE(current == stale);
    ASSERT_EQ(current->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(current->Close(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
}

TEST(DeviceAfterCloseTest, ARemotePortOutOfMemoryFailsTheOpenWithItsOwnTextAndDisconnects)
{
    const SharedPointer<PlainDevice> device = MakeDevice();
    device->remote_runs_out_of_memory = true;
    RetErrMsg(GenTL::GC_ERR_IO, "an earlier failure");
    EXPECT_EQ(device->Open(), GenTL::GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(LastErrorText(), "DeviceOpen: out of memory, its data streams or remote device could not be created");
    EXPECT_EQ(device->disconnects_without_tag, 1);
    EXPECT_FALSE(device->IsOpen());

    device->remote_runs_out_of_memory = false;
    ASSERT_EQ(device->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(device->Close(), GenTL::GC_ERR_SUCCESS);
}

} // namespace
