// The remote port of a device with a register space of its own: every port access goes to
// the producer's hooks unchanged, and the producer's URL list is the port's.

#include "DeviceModuleTestSupport.h"
#include "ErrorHandling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DeviceModuleTest;

namespace
{
class ForwardingRemote : public GenTLGenuineRemoteDevice
{
public:
    explicit ForwardingRemote(const SharedPointer<DeviceTag>& tag) : GenTLGenuineRemoteDevice(tag) {}

    uint64_t last_address = 0;
    std::vector<unsigned char> memory = std::vector<unsigned char>(16, 0);

protected:
    bool IsLittleEndianPort() const override { return false; }
    bool IsWritablePort() const override { return false; }
    std::vector<URLInfo_> GetRemoteURLs() override
    {
        return {MakeURLInfo("file:///camera.xml", 1, 2, 3, 1, 1, Sha1Digest(SHA1_HASH_SIZE, 0xAB),
                            GenTL::URL_SCHEME_FILE, 0, 0, "camera.xml", true, true, true)};
    }
    GC_ERROR ReadRemotePort(uint64_t address, void* buffer, size_t& size) override
    {
        last_address = address;
        if (address + size > memory.size())
            return RetErrMsg(GenTL::GC_ERR_INVALID_ADDRESS, "ReadRemotePort: outside the camera");
        std::memcpy(buffer, memory.data() + address, size);
        return RetOK();
    }
    GC_ERROR WriteRemotePort(uint64_t address, const void* buffer, size_t& size) override
    {
        last_address = address;
        if (address + size > memory.size())
            return RetErrMsg(GenTL::GC_ERR_INVALID_ADDRESS, "WriteRemotePort: outside the camera");
        std::memcpy(memory.data() + address, buffer, size);
        return RetOK();
    }
};

TEST(GenuineRemoteDeviceTest, PortAccessAndURLsComeFromTheProducer)
{
    const SharedPointer<ForwardingRemote> remote =
        PostConstructed(MakeSharedPointer<ForwardingRemote>(MakeSharedPointer<NamedDeviceTag>("cam1")));
    const uint32_t written = 0x01020304;
    size_t size = sizeof written;
    ASSERT_EQ(remote->WritePort(4, &written, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(remote->last_address, 4u);
    uint32_t read = 0;
    size = sizeof read;
    ASSERT_EQ(remote->ReadPort(4, &read, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_EQ(read, written);
    size = sizeof read;
    EXPECT_EQ(remote->ReadPort(14, &read, &size), GenTL::GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(size, 0u);

    char url[128] = {};
    size = sizeof url;
    ASSERT_EQ(remote->GetPortURL(url, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_STREQ(url, "file:///camera.xml?SchemaVersion=1.1.0");

    bool8_t flag = true;
    size = sizeof flag;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    ASSERT_EQ(remote->GetPortInfo(GenTL::PORT_INFO_BIG_ENDIAN, &type, &flag, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_TRUE(flag);
    size = sizeof flag;
    ASSERT_EQ(remote->GetPortInfo(GenTL::PORT_INFO_ACCESS_WRITE, &type, &flag, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_FALSE(flag) << "the producer's port is not writable";

    remote->MarkDead();
    size = sizeof flag;
    ASSERT_EQ(remote->GetPortInfo(GenTL::PORT_INFO_ACCESS_READ, &type, &flag, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_FALSE(flag);
    size = sizeof flag;
    ASSERT_EQ(remote->GetPortInfo(GenTL::PORT_INFO_ACCESS_NA, &type, &flag, &size), GenTL::GC_ERR_SUCCESS);
    EXPECT_TRUE(flag) << "a dead remote port is not accessible";
}

} // namespace
