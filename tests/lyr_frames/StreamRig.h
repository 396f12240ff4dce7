/*
 * Opens a device and its first data stream, registers the new-buffer event and keeps the handles
 * that the later calls share. A test writes any stream registers, announces buffers and calls
 * Start; Next then hands out a filled buffer, the info queries read it and Requeue gives it back
 * to be filled again. Queries that must succeed record a test failure themselves, while Start,
 * Stop and InfoCode return the code for the test to judge. The destructor undoes the set-up and
 * needs no Stop before it.
 */
#ifndef TESTS_LYR_FRAMES_STREAM_RIG_H
#define TESTS_LYR_FRAMES_STREAM_RIG_H

// One data stream of the camera producer driven through the exports: buffers announced
// and queued, the new-buffer event registered, the queries a consumer makes.

#include "LyrProducerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace LyrFramesTest
{
using namespace GenTL;

// Holds references to the consumer and its function table, so the consumer must outlive the rig.
class StreamRig
{
public:
    StreamRig(LyrSupport::LyrConsumer& consumer_, const std::string& device_id)
        : consumer(consumer_), api(consumer_.api)
    {
        // EXPECT, not ASSERT: GoogleTest's fatal checks return from the function, which they
        // cannot do in a constructor.
        device = consumer.OpenDevice(device_id);
        char id[256] = {};
        size_t size = sizeof id;
        EXPECT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS);
        EXPECT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    }
    ~StreamRig()
    {
        // The order matters: acquisition ends first, then the flush takes the buffers out of the
        // queues, since GenTL does not let a queued buffer be revoked, and the stream closes
        // before its device. The results are ignored; after a test's own Stop this is a second
        // stop.
        api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
        api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD);
        for (BUFFER_HANDLE b : buffers)
            api.DSRevokeBuffer(stream, b, nullptr, nullptr);
        api.DSClose(stream);
        api.DevClose(device);
    }

    // The producer allocates the memory, and each buffer is queued at once, ready for Start. A
    // failed ASSERT leaves only this method; the calling test goes on.
    void Announce(size_t count, size_t size)
    {
        for (size_t i = 0; i < count; ++i)
        {
            BUFFER_HANDLE b = nullptr;
            ASSERT_EQ(api.DSAllocAndAnnounceBuffer(stream, size, nullptr, &b), GC_ERR_SUCCESS);
            ASSERT_EQ(api.DSQueueBuffer(stream, b), GC_ERR_SUCCESS);
            buffers.push_back(b);
        }
    }
    void SetHandlingMode(uint32_t mode) { WriteStreamRegister(0x10000008, mode); }
    // The auxiliary buffers are sized to the largest announced buffer.
    void SetAuxiliaryBufferCount(uint32_t count) { WriteStreamRegister(0x20000010, count); }
    GC_ERROR Start() { return api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE); }
    GC_ERROR Stop() { return api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT); }

    // The next delivered buffer, or null when none comes within the time.
    BUFFER_HANDLE Next(uint64_t timeout_ms = 10000)
    {
        // Any other failure of the wait gives null too. A buffer handed out is not filled again
        // until Requeue.
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof data;
        if (api.EventGetData(event, &data, &size, timeout_ms) != GC_ERR_SUCCESS)
            return nullptr;
        return data.BufferHandle;
    }
    void Requeue(BUFFER_HANDLE b) { EXPECT_EQ(api.DSQueueBuffer(stream, b), GC_ERR_SUCCESS); }

    // T must have the size of the value the command returns; the reported data type is not
    // compared.
    template <class T>
    T Info(BUFFER_HANDLE b, BUFFER_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        EXPECT_EQ(api.DSGetBufferInfo(stream, b, cmd, &type, &value, &size), GC_ERR_SUCCESS) << "command " << cmd;
        return value;
    }
    // For queries meant to fail: the value is dropped and no test failure is recorded.
    GC_ERROR InfoCode(BUFFER_HANDLE b, BUFFER_INFO_CMD cmd)
    {
        uint8_t value[64] = {};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        return api.DSGetBufferInfo(stream, b, cmd, &type, value, &size);
    }
    template <class T>
    T PartInfo(BUFFER_HANDLE b, uint32_t part, BUFFER_PART_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        EXPECT_EQ(api.DSGetBufferPartInfo(stream, b, part, cmd, &type, &value, &size), GC_ERR_SUCCESS)
            << "part " << part << " command " << cmd;
        return value;
    }
    template <class T>
    T StreamInfo(STREAM_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        EXPECT_EQ(api.DSGetInfo(stream, cmd, &type, &value, &size), GC_ERR_SUCCESS) << "command " << cmd;
        return value;
    }
    // Polls until the condition holds; a generous watchdog against hangs, not a timing.
    static bool Eventually(const std::function<bool()>& condition)
    {
        // The condition is checked before the deadline, so it runs at least once.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A 32-bit register of the stream module, which is on the stream's own handle.
    void WriteStreamRegister(uint64_t address, uint32_t value)
    {
        PORT_HANDLE port = stream;
        size_t size = sizeof value;
        ASSERT_EQ(api.GCWritePort(port, address, &value, &size), GC_ERR_SUCCESS)
            << "register 0x" << std::hex << address;
    }

    LyrSupport::LyrConsumer& consumer;
    const GenTLTools::GenTLApi& api;
    DEV_HANDLE device = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    std::vector<BUFFER_HANDLE> buffers;
};

} // namespace LyrFramesTest

#endif
