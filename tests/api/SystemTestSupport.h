#ifndef API_TESTS_SYSTEM_TEST_SUPPORT_H
#define API_TESTS_SYSTEM_TEST_SUPPORT_H

// A consumer with the library initialised and the System open, and short forms of the
// calls the System tests repeat: scripting the interfaces the producer lists, reading the
// published list, opening interfaces, and reading and writing port registers.

#include "GenTLApi.h"
#include "TestProducerScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace SystemTest
{
using namespace GenTL;
using TestSupport::GetLastError;
using ScriptedInterface = TestProducer::Script::Interface;

// The ID the framework gives the test producer's interface `unique`.
inline std::string InterfaceID(const std::string& unique)
{
    return "LyrTL_ITF_" + unique;
}

class SystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    }
    void TearDown() override { api.GCCloseLib(); }

    // The producer lists these interfaces from now on, without alternative IDs.
    void Lists(const std::vector<std::string>& uniques)
    {
        std::vector<ScriptedInterface> entries;
        for (const std::string& unique : uniques)
            entries.push_back({unique, ""});
        script.SetInterfaces(entries);
    }

    // TLUpdateInterfaceList, expected to succeed; returns its changed flag as 0 or 1.
    int Update()
    {
        bool8_t changed = 0;
        EXPECT_EQ(api.TLUpdateInterfaceList(system, &changed, 1000), GC_ERR_SUCCESS);
        return changed ? 1 : 0;
    }

    std::vector<std::string> Published()
    {
        uint32_t count = 0;
        EXPECT_EQ(api.TLGetNumInterfaces(system, &count), GC_ERR_SUCCESS);
        std::vector<std::string> ids;
        for (uint32_t i = 0; i < count; ++i)
        {
            char id[256] = {};
            size_t size = sizeof id;
            EXPECT_EQ(api.TLGetInterfaceID(system, i, id, &size), GC_ERR_SUCCESS) << i;
            ids.push_back(id);
        }
        return ids;
    }

    IF_HANDLE OpenInterface(const std::string& id)
    {
        IF_HANDLE handle = GENTL_INVALID_HANDLE;
        EXPECT_EQ(api.TLOpenInterface(system, id.c_str(), &handle), GC_ERR_SUCCESS) << id;
        return handle;
    }

    std::string InterfaceInfoString(IF_HANDLE itf, INTERFACE_INFO_CMD cmd)
    {
        char text[512] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.IFGetInfo(itf, cmd, &type, text, &size), GC_ERR_SUCCESS) << cmd;
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        return text;
    }

    uint32_t ReadU32(PORT_HANDLE port, uint64_t address)
    {
        uint32_t value = 0xDEADBEEF;
        size_t size = sizeof value;
        EXPECT_EQ(api.GCReadPort(port, address, &value, &size), GC_ERR_SUCCESS) << std::hex << address;
        return value;
    }

    GC_ERROR WriteU32(PORT_HANDLE port, uint64_t address, uint32_t value)
    {
        size_t size = sizeof value;
        return api.GCWritePort(port, address, &value, &size);
    }

    // A string register of `length` bytes, up to its first NUL.
    std::string ReadString(PORT_HANDLE port, uint64_t address, size_t length)
    {
        std::vector<char> bytes(length + 1, '\0');
        size_t size = length;
        EXPECT_EQ(api.GCReadPort(port, address, bytes.data(), &size), GC_ERR_SUCCESS) << std::hex << address;
        return bytes.data();
    }

    // Writes `text` NUL-padded to the whole `length`-byte register.
    GC_ERROR WriteString(PORT_HANDLE port, uint64_t address, const std::string& text, size_t length)
    {
        std::vector<char> bytes(length, '\0');
        std::memcpy(bytes.data(), text.data(), std::min(text.size(), length));
        size_t size = length;
        return api.GCWritePort(port, address, bytes.data(), &size);
    }

    TestSupport::ProducerModule module;
    const GenTLTools::GenTLApi& api = module.Api();
    TestProducer::Script& script = TestProducer::GetScript();
    TL_HANDLE system = GENTL_INVALID_HANDLE;
};

} // namespace SystemTest

#endif
