// A consumer call whose handle lookup raced IFClose still holds the Interface when it
// runs. Driven directly here, since from the consumer's side the window between lookup
// and call cannot be hit on purpose.

#include "DeviceModuleTestSupport.h"
#include "ErrorHandling.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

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

TEST(InterfaceAfterCloseTest, DeviceListCallsOnAClosedInterfaceAreRefusedAndRefillNothing)
{
    const SharedPointer<ListingInterface> itf =
        PostConstructed(MakeSharedPointer<ListingInterface>(MakeSharedPointer<NamedInterfaceTag>()));
    ASSERT_EQ(itf->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(itf->UpdateDeviceList(nullptr, 0), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(itf->Close(), GenTL::GC_ERR_SUCCESS);
    const int listings = itf->listings;

    uint32_t count = 0;
    char text[64];
    size_t size = sizeof text;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    bool8_t changed = false;
    const uint32_t any = 1;
    const std::pair<const char*, std::function<GC_ERROR()>> calls[] = {
        {"GetNumDevices", [&] { return itf->GetNumDevices(&count); }},
        {"GetDeviceID", [&] { return itf->GetDeviceID(0, text, &size); }},
        {"GetDeviceInfo", [&] { return itf->GetDeviceInfo("cam1", GenTL::DEVICE_INFO_ID, &type, text, &size); }},
        {"DevOpen",
         [&] {
             SharedPointer<GenTLLocalDevice> device;
             return itf->GetDeviceToOpen("cam1", device);
         }},
        {"UpdateDeviceList", [&] { return itf->UpdateDeviceList(&changed, 0); }},
        {"DiscoverDevices", [&] { return itf->DiscoverDevices(true, 0); }},
        {"DiscoverDevices", [&] { return itf->DirectDiscoverDevice("SN", "cam1"); }},
        {"WritePort",
         [&] {
             size_t length = sizeof any;
             return itf->WritePort(0x10000000, &any, &length); // DeviceUpdateList
         }},
    };
    for (const auto& [name, call] : calls)
    {
        EXPECT_EQ(call(), GenTL::GC_ERR_INVALID_HANDLE) << name;
        EXPECT_EQ(LastErrorText(), std::string(name) + ": the Interface module is not open");
    }
    EXPECT_EQ(itf->listings, listings) << "nothing was discovered";
    EXPECT_EQ(itf->GetSelectedDevice(), nullptr);

    size = sizeof text;
    EXPECT_EQ(itf->GetInterfaceInfo(GenTL::INTERFACE_INFO_ID, &type, text, &size), GenTL::GC_ERR_SUCCESS)
        << "information still answers";
    // Leaving the scope destroys the Interface, which requires that it holds no device.
}

TEST(InterfaceAfterCloseTest, TheDeviceUpdateListWriteIsRefusedButReadsStillAnswer)
{
    const SharedPointer<ListingInterface> itf =
        PostConstructed(MakeSharedPointer<ListingInterface>(MakeSharedPointer<NamedInterfaceTag>()));
    ASSERT_EQ(itf->Open(), GenTL::GC_ERR_SUCCESS);
    ASSERT_EQ(itf->Close(), GenTL::GC_ERR_SUCCESS);
    uint32_t count = 7;
    size_t size = sizeof count;
    EXPECT_EQ(itf->ReadPort(0x10000004, &count, &size), GenTL::GC_ERR_SUCCESS); // NrDevices
    EXPECT_EQ(count, 0u);
}

} // namespace
