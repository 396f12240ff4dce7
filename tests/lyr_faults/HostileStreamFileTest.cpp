// Stream files are untrusted input: one cut short, one whose lengths claim far more than
// the file holds, one with a damaged header, device record or frame. The producer lists
// and opens only what the camera library accepts, and plays a file with a damaged frame
// past the damage; nothing crashes or reads past the file's data (AddressSanitizer).
#include "LyrProducerSupport.h"
#include "TzaSimControl.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using namespace LyrSupport;
using Bytes = std::vector<uint8_t>;

constexpr const char* FILE_NAME = "hostile.vlkstream";
constexpr const char* FILE_DEVICE_ID = "TZA-S8-001001 (hostile.vlkstream)";
constexpr size_t HEADER_SIZE = 16;
constexpr size_t RECORD_HEAD_SIZE = 12; // type, payload length, CRC
constexpr uint32_t FRAME_RECORD = 2;

Bytes ReadFile(const std::string& path)
{
    // A path that can't be opened gives an empty vector and no error. SetUp's size assertion
    // catches that before a record is looked up.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Truncation matters because the cases reuse one name: a shorter file must not keep the tail
    // of a longer one written before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Get32(const Bytes& bytes, size_t at)
{
    // Copied byte by byte because fields may sit at odd offsets. The value is in the host's byte
    // order, and the caller keeps at + 4 within the data.
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Offsets of the records' heads, in file order.
std::vector<size_t> Records(const Bytes& file)
{
    std::vector<size_t> heads;
    // Each step is the 12-byte head plus the payload length at offset 4 of that head: a head at 16
    // with 20 payload bytes puts the next one at 48. The lengths are believed, so a damaged one
    // changes or ends the walk; the loop condition keeps the head itself inside the data. A file
    // shorter than 28 bytes has no records.
    for (size_t at = HEADER_SIZE; at + RECORD_HEAD_SIZE <= file.size(); at += RECORD_HEAD_SIZE + Get32(file, at + 4))
        heads.push_back(at);
    return heads;
}

// Finds the n-th frame record, counted from 0. The countdown runs only on frame records, because
// && skips it for other types: with n = 1 the device record leaves n alone, the first frame lowers
// it to 0 and the second is returned.
size_t FrameRecord(const Bytes& file, size_t n)
{
    for (size_t head : Records(file))
        if (Get32(file, head) == FRAME_RECORD && n-- == 0)
            return head;
    ADD_FAILURE() << "no frame record " << n;
    // The failure is already recorded; the first record's offset merely gives the caller a
    // position to go on with.
    return HEADER_SIZE;
}

struct Hostile_
{
    const char* what;
    std::function<void(Bytes&)> damage;
};

// Damage that must keep the whole file off the list. Each entry edits a fresh copy of the
// recording. The 4 GiB claims are 0xFFFFFFF0 so that careless arithmetic shows: for the device
// record, 16 + 12 + 0xFFFFFFF0 is 2^32 + 12, which in 32 bits would wrap to 12 and look like an
// offset inside the file.
const Hostile_ REFUSED[] = {
    {"empty", [](Bytes& f) { f.clear(); }},
    {"header only", [](Bytes& f) { f.resize(HEADER_SIZE); }},
    {"cut in the header", [](Bytes& f) { f.resize(HEADER_SIZE / 2); }},
    {"cut in the middle", [](Bytes& f) { f.resize(f.size() / 2); }},
    {"cut before the end record", [](Bytes& f) { f.resize(Records(f).back()); }},
    {"wrong magic", [](Bytes& f) { f[0] ^= 0xFF; }},
    {"device record CRC", [](Bytes& f) { f[HEADER_SIZE + 8] ^= 0x01; }},
    {"device record claims 4 GiB", [](Bytes& f) { Put32(f, HEADER_SIZE + 4, 0xFFFFFFF0u); }},
    {"frame record claims 4 GiB", [](Bytes& f) { Put32(f, FrameRecord(f, 0) + 4, 0xFFFFFFF0u); }},
    {"frame record claims one byte more than the file",
     [](Bytes& f) { Put32(f, FrameRecord(f, 0) + 4, Get32(f, FrameRecord(f, 0) + 4) + 1); }},
    {"end record counts another frame",
     [](Bytes& f) {
         // The end record is the last one, and the frame count is the first field of its payload,
         // right after the 12-byte head.
         const size_t end = Records(f).back();
         Put32(f, end + RECORD_HEAD_SIZE, Get32(f, end + RECORD_HEAD_SIZE) + 1);
     }},
    {"bytes after the end record", [](Bytes& f) { f.insert(f.end(), 64, 0xEE); }},
};

class HostileStreamFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigureWorld("bus=usb,type=0x0101,delay=0,unpaced=1", "");
        RecordStreamFile(FILE_NAME, 3);
        recording = ReadFile(FILE_NAME);
        ASSERT_GT(recording.size(), HEADER_SIZE);
        // The damage functions index into records without checks of their own, so the layout is
        // settled here. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(Records(recording).size(), 5u) << "device, three frames, end";
    }

    bool Listed()
    {
        // The devices are enumerated anew on each call, since the tests replace the file's content
        // under the same name.
        const std::vector<std::string> ids = consumer.UpdateDevices();
        return std::find(ids.begin(), ids.end(), FILE_DEVICE_ID) != ids.end();
    }

    // Plays the listed file: frames until `wanted` came or a wait timed out; the count.
    size_t Play(size_t wanted)
    {
        // A device that doesn't open counts as no frames, so the caller's expectation on the count
        // fails as well.
        const DEV_HANDLE device = consumer.OpenDevice(FILE_DEVICE_ID);
        if (device == nullptr)
            return 0;
        const GenTLApi& api = consumer.api;
        char id[256] = {};
        size_t size = sizeof id;
        DS_HANDLE stream = nullptr;
        EVENT_HANDLE event = nullptr;
        EXPECT_EQ(api.DevGetDataStreamID(device, 0, id, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevOpenDataStream(device, id, &stream), GC_ERR_SUCCESS);
        EXPECT_EQ(api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        // Two buffers serve any number of frames, as each goes back to the queue once its event is
        // read.
        for (int i = 0; i < 2; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            EXPECT_EQ(api.DSAllocAndAnnounceBuffer(stream, 1u << 16, nullptr, &buffer), GC_ERR_SUCCESS);
            EXPECT_EQ(api.DSQueueBuffer(stream, buffer), GC_ERR_SUCCESS);
        }
        EXPECT_EQ(api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        size_t played = 0;
        for (; played < wanted; ++played)
        {
            EVENT_NEW_BUFFER_DATA data{};
            // The call takes the capacity and gives back the written size in the same variable, so
            // it is set again for each event.
            size = sizeof data;
            if (api.EventGetData(event, &data, &size, 3000) != GC_ERR_SUCCESS)
                break;
            EXPECT_EQ(api.DSQueueBuffer(stream, data.BufferHandle), GC_ERR_SUCCESS);
        }
        // The steps above use EXPECT, not ASSERT, so this teardown is reached after a failure too.
        // It goes from the inside out: acquisition, stream, device. The handle counts that the
        // tests check afterwards depend on it.
        EXPECT_EQ(api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DSClose(stream), GC_ERR_SUCCESS);
        EXPECT_EQ(api.DevClose(device), GC_ERR_SUCCESS);
        return played;
    }

    TestSupport::Watchdog watchdog{std::chrono::seconds(100)};
    ScopedWorkingDirectory directory;
    Bytes recording;
    // Declared last and so destroyed first, while the working directory and the watchdog still
    // exist.
    LyrConsumer consumer;
};

TEST_F(HostileStreamFileTest, TheUndamagedRecordingIsListedAndPlays)
{
    ASSERT_TRUE(Listed());
    EXPECT_EQ(Play(3), 3u);
}

TEST_F(HostileStreamFileTest, DamagedStructuresAreNotListedAndLeaveNothingOpen)
{
    for (const Hostile_& hostile : REFUSED)
    {
        SCOPED_TRACE(hostile.what);
        Bytes file = recording;
        hostile.damage(file);
        WriteFile(FILE_NAME, file);
        EXPECT_FALSE(Listed());
        // Opening is tried by ID although the file isn't listed, so a consumer that remembers the
        // ID is refused too. Any error code will do.
        DEV_HANDLE device = nullptr;
        EXPECT_NE(consumer.TryOpenDevice(FILE_DEVICE_ID, DEVICE_ACCESS_CONTROL, &device), GC_ERR_SUCCESS);
        EXPECT_EQ(Live().handles, 0u) << "the probe gave the refused file back";
    }
    // Whole again, it is listed and plays.
    WriteFile(FILE_NAME, recording);
    // The same consumer went through every refusal, so this also shows that none of them lasts.
    ASSERT_TRUE(Listed());
    EXPECT_EQ(Play(3), 3u);
}

// Frames are checked as they are played: a damaged one is skipped and the others come.
TEST_F(HostileStreamFileTest, AFileWithADamagedFrameIsListedAndPlaysItsOtherFrames)
{
    const struct
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    } damaged_frames[] = {
        {"a sample",
         [](Bytes& f) { f[FrameRecord(f, 1) + RECORD_HEAD_SIZE + Get32(f, FrameRecord(f, 1) + 4) - 1] ^= 0x5A; }},
        {"the CRC", [](Bytes& f) { f[FrameRecord(f, 1) + 8] ^= 0x01; }},
        {"a channel's data length",
         [](Bytes& f) {
             // The first channel's data length: frame counter, timestamp, mode and channel
             // count, then the channel's fields before its length.
             const size_t payload = FrameRecord(f, 1) + RECORD_HEAD_SIZE;
             // The offsets add up to 18 bytes of frame fields and 37 of channel fields, 55 in all.
             // The record's own length stays intact, so the records after it can still be found.
             const size_t first_length = payload + 4 + 8 + 4 + 2 + 4 + 2 + 2 + 4 + 4 + 8 + 4 + 4 + 1 + 4;
             Put32(f, first_length, 0x7FFFFFFFu);
         }},
    };
    for (const auto& damaged : damaged_frames)
    {
        SCOPED_TRACE(damaged.what);
        Bytes file = recording;
        damaged.damage(file);
        WriteFile(FILE_NAME, file);
        ASSERT_TRUE(Listed()) << "frames are checked only when played";
        // Frame 1 is the middle one of three, which leaves frames 0 and 2. Play stops at the
        // wanted count, so this holds only when it returns exactly 2.
        EXPECT_GE(Play(2), 2u) << "the frames before and after the damage";
        EXPECT_EQ(Live().handles, 0u);
    }
}

} // namespace
