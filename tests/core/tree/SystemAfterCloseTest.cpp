// A consumer call whose handle lookup raced TLClose or GCCloseLib still holds the System
// when it runs. Driven directly here, since from the consumer's side the window between
// lookup and call cannot be hit on purpose.

#include "ErrorHandling.h"
#include "GenTLInterface.h"
#include "GenTLLocalDevice.h"
#include "GenTLSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace GenTLCore;
using GenTL::GC_ERROR;

namespace
{
std::atomic<int> interfaces_alive{0};

class NamedTag : public InterfaceTag
{
public:
    explicit NamedTag(std::string name_) : name(std::move(name_)) {}
    std::string GetUniqueString() const override { return name; }
    std::string GetInfoString() const override { return name; }
    bool IsSameInterface(const InterfaceTag* other) const override { return other->GetUniqueString() == name; }
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }

private:
    const std::string name;
};

class CountedInterface : public GenTLInterface
{
public:
    explicit CountedInterface(const SharedPointer<InterfaceTag>& tag) : GenTLInterface(tag) { ++interfaces_alive; }
    ~CountedInterface() override { --interfaces_alive; }

protected:
    GC_ERROR ListCurrentDevices(std::vector<SharedPointer<DeviceTag>>&, uint64_t) override
    {
        return GenTL::GC_ERR_SUCCESS;
    }
    SharedPointer<GenTLLocalDevice> CreateDevice(const SharedPointer<DeviceTag>&) override
    {
        return SharedPointer<GenTLLocalDevice>();
    }
};

class ListingSystem : public GenTLSystem
{
public:
    std::vector<std::string> names{"eth0", "eth1"};
    int listings = 0;

protected:
    GC_ERROR ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>& tags, uint64_t) override
    {
        ++listings;
        for (const std::string& name : names)
            tags.push_back(MakeSharedPointer<NamedTag>(name));
        return GenTL::GC_ERR_SUCCESS;
    }
    SharedPointer<GenTLInterface> CreateInterface(const SharedPointer<InterfaceTag>& tag) override
    {
        return MakeSharedPointer<CountedInterface>(tag);
    }
};

SharedPointer<ListingSystem> MakeSystem()
{
    SharedPointer<ListingSystem> system = MakeSharedPointer<ListingSystem>();
    system->PostConstruct();
    return system;
}

std::string LastErrorText()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info.text;
}

TEST(SystemAfterCloseTest, CallsOnAClosedSystemAreRefusedAndRefillNothing)
{
    {
        SharedPointer<ListingSystem> system = MakeSystem();
        ASSERT_EQ(system->Open(), GenTL::GC_ERR_SUCCESS);
        ASSERT_EQ(system->UpdateInterfaceList(nullptr, 0), GenTL::GC_ERR_SUCCESS);
        ASSERT_EQ(interfaces_alive, 2);
        ASSERT_EQ(system->Close(), GenTL::GC_ERR_SUCCESS);
        ASSERT_EQ(interfaces_alive, 0);
        const int listings = system->listings;

        uint32_t count = 0;
        char text[64];
        size_t size = sizeof text;
        GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
        bool8_t changed = false;
        const uint32_t any = 1;
        const std::string id = system->GetID();
        const std::pair<const char*, std::function<GC_ERROR()>> calls[] = {
            {"GetNumInterfaces", [&] { return system->GetNumInterfaces(&count); }},
            {"GetInterfaceID", [&] { return system->GetInterfaceID(0, text, &size); }},
            {"GetInterfaceInfo",
             [&] { return system->GetInterfaceInfo("_ITF_eth0", GenTL::INTERFACE_INFO_ID, &type, text, &size); }},
            {"ItfOpen",
             [&] {
                 SharedPointer<GenTLInterface> itf;
                 return system->GetInterfaceToOpen("_ITF_eth0", itf);
             }},
            {"UpdateInterfaceList", [&] { return system->UpdateInterfaceList(&changed, 0); }},
            {"DiscoverInterfaces", [&] { return system->DiscoverInterfaces(true, 0); }},
            {"WritePort",
             [&] {
                 size_t length = sizeof any;
                 return system->WritePort(0x10000000, &any, &length); // InterfaceUpdateList
             }},
        };
        for (const auto& [name, call] : calls)
        {
            EXPECT_EQ(call(), GenTL::GC_ERR_INVALID_HANDLE) << name;
            EXPECT_EQ(LastErrorText(), std::string(name) + ": the System module is not open");
        }
        EXPECT_EQ(system->listings, listings) << "no discovery ran";
        EXPECT_EQ(interfaces_alive, 0);
        size = sizeof text;
        EXPECT_EQ(system->GetSystemInfo(GenTL::TL_INFO_ID, &type, text, &size), GenTL::GC_ERR_SUCCESS)
            << "GCGetInfo asks a System whose handle is closed";
        EXPECT_EQ(std::string(text), id);
    } // destroyed closed and empty: no assertion ends the process
}

TEST(SystemAfterCloseTest, AReferencedOldSystemMayOutliveTheCreationOfTheNextOne)
{
    // A call that looked the System up before GCCloseLib still holds it when a GCInitLib on
    // another thread creates the next one.
    const SharedPointer<ListingSystem> old_system = MakeSystem();
    const SharedPointer<ListingSystem> next_system = MakeSystem();
    EXPECT_EQ(sys_inst_counter, 2);
}

} // namespace
