/*
 * Loads a GenTL producer and works it from several threads at once for a set time, then judges the
 * run by its counters. The main thread opens the system, the first interface and the cameras,
 * starts the workers, prints progress, raises the stop flag, joins and tears down, in that order.
 * The workers stream from the cameras, access ports and module information, cycle a playback
 * device and repeat discovery. They share the producer's handles, the counters and one buffer book
 * per camera, which is guarded by its own mutex. Each worker beats once per round, so that a
 * watchdog can end a run that hangs.
 */
#include "SoakRun.h"

#include "GenTLModuleLoader.h"
#include "Heartbeats.h"
#include "SoakCounters.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;

namespace GenTLTools
{
namespace Soak
{
namespace
{
constexpr uint64_t DISCOVERY_TIMEOUT_MS = 1000;
// The longest a streaming thread waits for a frame, and so about how long it can take to notice
// the stop flag while no frames come.
constexpr uint64_t EVENT_WAIT_MS = 500;
// Playback beats once per cycle and can spend this whole wait inside it, so the watchdog limit has
// to be longer than these 3 seconds.
constexpr uint64_t PLAYBACK_FRAME_WAIT_MS = 3000;
constexpr size_t BUFFERS_PER_STREAM_THREAD = 3;
constexpr size_t PLAYBACK_BUFFERS = 2;
// Every so many frames a streaming thread revokes a buffer of its own it holds and
// announces a fresh one, so announce and revoke run while frames flow.
constexpr uint64_t RENEW_EVERY = 25;
// 4194304 bytes (4 MiB), used when the device's payload register cannot be read or holds 0 or a
// value above LARGEST_SANE_PAYLOAD.
constexpr size_t FALLBACK_PAYLOAD_SIZE = 4u << 20;
constexpr size_t MAX_CAMERAS = 2;
constexpr uint64_t FRAME_RATE_WRITE_EVERY = 500;
constexpr uint32_t LARGEST_SANE_PAYLOAD = 1u << 30;

// Camera feature registers of the camera producer's remote port, read and written back.
constexpr uint64_t FRAME_RATE_ADDRESS = 0x50000010;
constexpr uint64_t INTEGRATION_TIME_ADDRESS = 0x50000014;
constexpr uint64_t PAYLOAD_SIZE_ADDRESS = 0x50000020;
constexpr uint64_t TEMPERATURE_ADDRESS = 0x51200068;
// The data stream module's own buffer handling mode register.
constexpr uint64_t STREAM_HANDLING_MODE_ADDRESS = 0x10000008;

// A stream file's device names the file in brackets after its ID.
bool IsStreamFileDevice(const std::string& id)
{
    // "X (run1)" passes; "X(run1)" does not, for want of the space before the bracket, and neither
    // does a plain "X".
    return id.size() > 2 && id.back() == ')' && id.find(" (") != std::string::npos;
}

// The buffers of one camera stream, whoever announced them: a delivered buffer must be one
// of them and not be delivered again before it was queued again.
struct BufferBook_
{
    // The owner is the streaming thread, 0 or 1, that announced the buffer. Either thread may
    // receive it, but only its owner renews it. The delivered flag is set on receipt and cleared
    // just before the buffer is queued again.
    struct Entry_
    {
        int owner = 0;
        bool delivered = false;
    };
    std::mutex mutex;
    std::map<BUFFER_HANDLE, Entry_> entries;
};

// One opened camera with the handles its two streaming threads and the port threads use. SetUp
// fills the handles and the payload before those threads exist, so they are read without a lock;
// only the book changes while the threads run.
struct CameraStream_
{
    std::string id;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
    EVENT_HANDLE event = nullptr;
    size_t payload = 0;
    BufferBook_ book;
};

// The producer stays loaded until the process ends, as most consumers keep theirs: the
// soak is about load, not unload (the simulated camera library it brings along keeps its
// world for good and would go with it).
const GenTLApi& LoadForGood(const std::string& path)
{
    static GenTLModuleLoader* loaded = nullptr;
    // The module object is not deleted, so the returned reference stays valid for the SoakRun that
    // keeps it and for whatever runs after it.
    loaded = new GenTLModuleLoader(path);
    return loaded->Api();
}

class SoakRun
{
public:
    SoakRun(const Options& options_)
        : options(options_), api(LoadForGood(options_.producer)),
          heartbeats(std::chrono::seconds(options_.watchdog_seconds))
    {
    }

    // Returns 0 for a passed run, 1 for a failed one and 2 when the set-up did not succeed, in
    // which case no thread was started.
    int Run()
    {
        if (!SetUp())
            return 2;
        StartThreads();
        ReportProgressUntilDone();
        stop = true;
        // The threads end within their longest wait; the watchdog still bounds the joins
        // and the tear-down.
        Heartbeats::Beat(*main_beat);
        // TearDown revokes buffers and closes handles that the workers use, so it must not begin
        // before the last of them has ended.
        for (std::thread& t : threads)
            t.join();
        Heartbeats::Beat(*main_beat);
        const bool balanced = TearDown();
        // The watchdog ends only after the tear-down, so a close or revoke call that hangs is
        // still caught.
        heartbeats.Stop();
        return Report(balanced) ? 0 : 1;
    }

private:
    // ---- set-up and tear-down (main thread) ----

    bool SetUp()
    {
        // The calls are chained so that a failure skips the ones after it: each step needs the
        // handle or the list that the previous one produced. The same pattern is used down to the
        // opening of a camera.
        if (!counters.Check("GCInitLib", api.GCInitLib()) || !counters.Check("TLOpen", api.TLOpen(&system)))
            return Fail("the producer does not open");
        bool8_t changed = 0;
        uint32_t count = 0;
        // The update comes before the count, because GenTL enumerates the list that the last
        // update built.
        if (!counters.Check("TLUpdateInterfaceList",
                            api.TLUpdateInterfaceList(system, &changed, DISCOVERY_TIMEOUT_MS)) ||
            !counters.Check("TLGetNumInterfaces", api.TLGetNumInterfaces(system, &count)) || count == 0)
            return Fail("no interface");
        char id[512] = {};
        // Goes in as the capacity of the array and comes back as the length of the ID, so it is
        // set afresh for each call of this kind.
        size_t size = sizeof id;
        if (!counters.Check("TLGetInterfaceID", api.TLGetInterfaceID(system, 0, id, &size)) ||
            !counters.Check("TLOpenInterface", api.TLOpenInterface(system, id, &iface)))
            return Fail("the first interface does not open");
        if (!counters.Check("IFUpdateDeviceList", api.IFUpdateDeviceList(iface, &changed, DISCOVERY_TIMEOUT_MS)))
            return Fail("no device list");
        for (const std::string& device_id : DeviceIds())
        {
            if (IsStreamFileDevice(device_id))
            {
                // The first stream file device is the one played back; later ones are passed over,
                // as are cameras beyond MAX_CAMERAS.
                if (playback_id.empty())
                    playback_id = device_id;
            }
            else if (cameras.size() < MAX_CAMERAS)
            {
                // Held through a pointer because the mutex in its book makes the struct immovable,
                // and a growing vector would have to move it.
                cameras.push_back(std::make_unique<CameraStream_>());
                cameras.back()->id = device_id;
            }
        }
        if (cameras.empty())
            return Fail("no camera found");
        if (playback_id.empty())
            return Fail("no playback device: put a stream file into the working directory (tza_record makes one)");
        for (const auto& camera : cameras)
            if (!OpenCamera(*camera))
                return false;
        std::printf("soak: %u s against %s, cameras", options.seconds, options.producer.c_str());
        for (const auto& camera : cameras)
            std::printf(" \"%s\"", camera->id.c_str());
        std::printf(", playback \"%s\"\n", playback_id.c_str());
        std::fflush(stdout);
        return true;
    }

    bool OpenCamera(CameraStream_& camera)
    {
        char id[512] = {};
        size_t size = sizeof id;
        if (!counters.Check("IFOpenDevice",
                            api.IFOpenDevice(iface, camera.id.c_str(), DEVICE_ACCESS_CONTROL, &camera.device)) ||
            !counters.Check("DevGetPort", api.DevGetPort(camera.device, &camera.remote)) ||
            !counters.Check("DevGetDataStreamID", api.DevGetDataStreamID(camera.device, 0, id, &size)) ||
            !counters.Check("DevOpenDataStream", api.DevOpenDataStream(camera.device, id, &camera.stream)) ||
            !counters.Check("GCRegisterEvent", api.GCRegisterEvent(camera.stream, EVENT_NEW_BUFFER, &camera.event)))
            return Fail(("camera " + camera.id + " does not open").c_str());
        // The payload has to be known before the first announce, since it is the size of each
        // buffer, renewed ones included.
        camera.payload = PayloadSize(camera.device);
        // Two owners with three buffers each put six buffers into the queue before acquisition
        // starts, so the first frames find somewhere to go.
        for (int owner = 0; owner < 2; ++owner)
            for (size_t i = 0; i < BUFFERS_PER_STREAM_THREAD; ++i)
                if (!AnnounceAndQueue(camera, owner))
                    return Fail("buffers cannot be announced");
        if (!counters.Check("DSStartAcquisition",
                            api.DSStartAcquisition(camera.stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE)))
            return Fail(("camera " + camera.id + " does not acquire").c_str());
        return true;
    }

    // Stops every camera, gives back every buffer and closes; true when every buffer
    // announced was revoked and the stream counts none left.
    bool TearDown()
    {
        bool balanced = true;
        for (const auto& camera : cameras)
        {
            counters.Check("DSStopAcquisition", api.DSStopAcquisition(camera->stream, ACQ_STOP_FLAGS_DEFAULT));
            // Read while the stream is still open; the count cannot be asked for after DSClose.
            underruns_at_end += StreamValue<uint64_t>(camera->stream, STREAM_INFO_NUM_UNDERRUN);
            counters.Check("GCUnregisterEvent", api.GCUnregisterEvent(camera->stream, EVENT_NEW_BUFFER));
            // Queued buffers cannot be revoked, so the flush first takes them out of the stream's
            // queues.
            counters.Check("DSFlushQueue", api.DSFlushQueue(camera->stream, ACQ_QUEUE_ALL_DISCARD));
            std::map<BUFFER_HANDLE, BufferBook_::Entry_> left;
            {
                std::lock_guard<std::mutex> guard(camera->book.mutex);
                // The entries are moved out under the lock and revoked without it, so no producer
                // call runs while the book is locked.
                left.swap(camera->book.entries);
            }
            for (const auto& entry : left)
                if (counters.Check("DSRevokeBuffer", api.DSRevokeBuffer(camera->stream, entry.first, nullptr, nullptr)))
                    ++counters.buffers_revoked;
            // A failed query yields 0 here and does not clear the balance flag, but it is recorded
            // as an error, and that fails the run.
            const size_t still_announced = StreamValue<size_t>(camera->stream, STREAM_INFO_NUM_ANNOUNCED);
            if (still_announced != 0)
            {
                std::printf("soak: FAULT: stream of \"%s\" still counts %zu announced buffers\n", camera->id.c_str(),
                            still_announced);
                balanced = false;
            }
            // Handles are closed from the inside out: stream, device, interface, system, library.
            counters.Check("DSClose", api.DSClose(camera->stream));
            counters.Check("DevClose", api.DevClose(camera->device));
        }
        counters.Check("IFClose", api.IFClose(iface));
        counters.Check("TLClose", api.TLClose(system));
        counters.Check("GCCloseLib", api.GCCloseLib());
        return balanced;
    }

    // ---- the threads ----

    void StartThreads()
    {
        // Bodies are collected first and started later, so that each heartbeat is registered
        // before the watchdog begins to walk the list, which it does without a lock on Add. Two
        // cameras give eight threads (four streaming, two on ports, playback and discovery), one
        // camera gives six.
        std::vector<std::pair<std::string, std::function<void(Heartbeats::Beat_&)>>> bodies;
        for (size_t c = 0; c < cameras.size(); ++c)
            for (int owner = 0; owner < 2; ++owner)
                bodies.emplace_back("stream " + std::to_string(c) + "." + std::to_string(owner),
                                    [this, c, owner](Heartbeats::Beat_& beat) { Stream(*cameras[c], owner, beat); });
        // With a single camera its two streaming threads are all there is to stream.
        for (int k = 0; k < 2; ++k)
            bodies.emplace_back("ports " + std::to_string(k), [this, k](Heartbeats::Beat_& beat) { Ports(k, beat); });
        bodies.emplace_back("playback", [this](Heartbeats::Beat_& beat) { Playback(beat); });
        bodies.emplace_back("discovery", [this](Heartbeats::Beat_& beat) { Discovery(beat); });
        std::vector<Heartbeats::Beat_*> beats;
        for (const auto& body : bodies)
            beats.push_back(&heartbeats.Add(body.first));
        // The main thread is watched as well: it beats in the progress loop and around the joins.
        main_beat = &heartbeats.Add("main");
        heartbeats.Start();
        // The function and the beat pointer are copied into the thread, since both vectors here
        // are gone when StartThreads returns. The beat itself lives in the heartbeats object.
        for (size_t i = 0; i < bodies.size(); ++i)
            threads.emplace_back([body = bodies[i].second, beat = beats[i]] {
                body(*beat);
                // A worker that has ended no longer beats; without this mark the watchdog would
                // take it for stuck while others are still being joined.
                beat->finished = true;
            });
    }

    // Both streaming threads of a camera wait on the same event, so each may receive a buffer that
    // the other announced. A received buffer belongs to this thread until it is queued again or
    // revoked.
    void Stream(CameraStream_& camera, int owner, Heartbeats::Beat_& beat)
    {
        uint64_t received = 0;
        while (!stop)
        {
            Heartbeats::Beat(beat);
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            const GC_ERROR err = api.EventGetData(camera.event, &data, &size, EVENT_WAIT_MS);
            if (err == GC_ERR_TIMEOUT)
            {
                // A quiet half second is normal under load, so it is counted apart from the
                // errors. Any other failure is recorded as one and the wait begins again.
                counters.Tolerate("EventGetData", err);
                continue;
            }
            if (!counters.Check("EventGetData", err))
                continue;
            BUFFER_HANDLE buffer = data.BufferHandle;
            bool mine = false;
            {
                std::lock_guard<std::mutex> guard(camera.book.mutex);
                auto entry = camera.book.entries.find(buffer);
                if (entry == camera.book.entries.end())
                {
                    // An unknown handle is counted and left alone. Passing it to Requeue would
                    // create a book entry for it, and later deliveries would then look legitimate.
                    ++counters.unknown_deliveries;
                    continue;
                }
                // The flag still being set means that the buffer came back without a Requeue in
                // between.
                if (entry->second.delivered)
                    ++counters.double_deliveries;
                entry->second.delivered = true;
                mine = entry->second.owner == owner;
            }
            ++counters.frames_delivered;
            // The buffer is queried before it goes back: once queued, it may be filled again and
            // delivered to the other thread.
            if (BufferValue<bool8_t>(camera.stream, buffer, BUFFER_INFO_IS_INCOMPLETE))
                ++counters.frames_incomplete;
            // The value is not used; the query is made for its load and for the error it may
            // answer.
            BufferValue<size_t>(camera.stream, buffer, BUFFER_INFO_SIZE_FILLED);
            ++received;
            // Both conditions must meet: if the 25th frame arrives in the other thread's buffer,
            // nothing is renewed until the 50th at the earliest. After a successful renewal the
            // old handle is gone and must not be queued.
            if (mine && received % RENEW_EVERY == 0 && Renew(camera, buffer, owner))
                continue;
            Requeue(camera, buffer);
        }
    }

    // Revokes a delivered buffer and announces a fresh one in its place; false when the
    // buffer stays (it is then queued again by the caller).
    bool Renew(CameraStream_& camera, BUFFER_HANDLE buffer, int owner)
    {
        if (!counters.Check("DSRevokeBuffer", api.DSRevokeBuffer(camera.stream, buffer, nullptr, nullptr)))
            return false;
        ++counters.buffers_revoked;
        {
            std::lock_guard<std::mutex> guard(camera.book.mutex);
            // Only a successful revoke reaches this point. After a refused one the entry stays,
            // and Requeue finds it.
            camera.book.entries.erase(buffer);
        }
        // A failed announce or queue call shows in the counters. The answer is still true, because
        // the old buffer is revoked either way and the caller must not queue it.
        AnnounceAndQueue(camera, owner);
        return true;
    }

    void Requeue(CameraStream_& camera, BUFFER_HANDLE buffer)
    {
        {
            std::lock_guard<std::mutex> guard(camera.book.mutex);
            // Cleared before the queue call: the other thread may receive the buffer as soon as it
            // is queued, and a flag still set would count as a double delivery.
            camera.book.entries[buffer].delivered = false;
        }
        counters.Check("DSQueueBuffer", api.DSQueueBuffer(camera.stream, buffer));
    }

    bool AnnounceAndQueue(CameraStream_& camera, int owner)
    {
        BUFFER_HANDLE buffer = nullptr;
        if (!counters.Check("DSAllocAndAnnounceBuffer",
                            api.DSAllocAndAnnounceBuffer(camera.stream, camera.payload, nullptr, &buffer)))
            return false;
        ++counters.buffers_announced;
        {
            std::lock_guard<std::mutex> guard(camera.book.mutex);
            // Entered before the buffer is queued, for otherwise a frame could arrive in it while
            // the book does not know it, and it would count as an unknown delivery.
            camera.book.entries[buffer].owner = owner;
        }
        return counters.Check("DSQueueBuffer", api.DSQueueBuffer(camera.stream, buffer));
    }

    // Camera features read and written back unchanged, and module information, while the
    // cameras stream. The two threads go through the cameras in opposite orders.
    void Ports(int k, Heartbeats::Beat_& beat)
    {
        // Rounds start at 1, so the first frame-rate write comes in round 500 and not straight
        // away.
        for (uint64_t round = 1; !stop; ++round)
        {
            Heartbeats::Beat(beat);
            for (size_t i = 0; i < cameras.size() && !stop; ++i)
            {
                // With two cameras thread 0 visits 0, 1 and thread 1 visits 1, 0, so the two often
                // work on different cameras and meet in varying order.
                const CameraStream_& camera = *cameras[k == 0 ? i : cameras.size() - 1 - i];
                // A frame-rate write re-times the camera's next frame, so written in a
                // tight loop it would hold frames back: it goes in once in a while.
                if (round % FRAME_RATE_WRITE_EVERY == 0)
                    RoundTrip<float>(camera.remote, FRAME_RATE_ADDRESS);
                else
                    ReadPort<float>(camera.remote, FRAME_RATE_ADDRESS);
                RoundTrip<float>(camera.remote, INTEGRATION_TIME_ADDRESS);
                ReadPort<uint32_t>(camera.remote, PAYLOAD_SIZE_ADDRESS);
                ReadPort<float>(camera.remote, TEMPERATURE_ADDRESS);
                // The modules' own registers, through their handles as ports.
                ReadPort<uint32_t>(camera.stream, STREAM_HANDLING_MODE_ADDRESS);
                // clang-format off
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetPortInfo(camera.device, PORT_INFO_ID, t, b, s); }, "GCGetPortInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetPortInfo(camera.stream, PORT_INFO_ID, t, b, s); }, "GCGetPortInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetPortInfo(camera.remote, PORT_INFO_MODEL, t, b, s); }, "GCGetPortInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.DevGetInfo(camera.device, DEVICE_INFO_MODEL, t, b, s); }, "DevGetInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.DevGetInfo(camera.device, DEVICE_INFO_ACCESS_STATUS, t, b, s); }, "DevGetInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.DSGetInfo(camera.stream, STREAM_INFO_NUM_DELIVERED, t, b, s); }, "DSGetInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.DSGetInfo(camera.stream, STREAM_INFO_NUM_AWAIT_DELIVERY, t, b, s); }, "DSGetInfo");
                uint32_t urls = 0;
                counters.Check("GCGetNumPortURLs", api.GCGetNumPortURLs(camera.remote, &urls));
                for (uint32_t u = 0; u < urls; ++u)
                    InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetPortURLInfo(camera.remote, u, URL_INFO_URL, t, b, s); }, "GCGetPortURLInfo");
                // clang-format on
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // A playback device opened, streamed from for a frame or two and closed, over and over.
    void Playback(Heartbeats::Beat_& beat)
    {
        while (!stop)
        {
            Heartbeats::Beat(beat);
            DEV_HANDLE device = nullptr;
            if (!counters.Check("IFOpenDevice (playback)",
                                api.IFOpenDevice(iface, playback_id.c_str(), DEVICE_ACCESS_CONTROL, &device)))
            {
                // Keeps a device that refuses to open from turning this loop into a spin that only
                // piles up errors.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            char id[512] = {};
            size_t size = sizeof id;
            DS_HANDLE stream = nullptr;
            if (counters.Check("DevGetDataStreamID (playback)", api.DevGetDataStreamID(device, 0, id, &size)) &&
                counters.Check("DevOpenDataStream (playback)", api.DevOpenDataStream(device, id, &stream)))
            {
                PlayOnce(device, stream);
                counters.Check("DSClose (playback)", api.DSClose(stream));
            }
            counters.Check("DevClose (playback)", api.DevClose(device));
            ++counters.playback_cycles;
        }
    }

    // One short acquisition: announce, start, wait for one frame, stop, and give everything back.
    // A step that fails skips those that depend on it, but the flush and the revokes at the end
    // run in each case.
    void PlayOnce(DEV_HANDLE device, DS_HANDLE stream)
    {
        const size_t payload = PayloadSize(device);
        std::vector<BUFFER_HANDLE> buffers;
        for (size_t i = 0; i < PLAYBACK_BUFFERS; ++i)
        {
            BUFFER_HANDLE buffer = nullptr;
            // A refused announce ends the loop, and the run goes on with the buffers obtained so
            // far; only those are listed for revoking.
            if (!counters.Check("DSAllocAndAnnounceBuffer (playback)",
                                api.DSAllocAndAnnounceBuffer(stream, payload, nullptr, &buffer)))
                break;
            ++counters.buffers_announced;
            buffers.push_back(buffer);
            counters.Check("DSQueueBuffer (playback)", api.DSQueueBuffer(stream, buffer));
        }
        EVENT_HANDLE event = nullptr;
        if (counters.Check("GCRegisterEvent (playback)", api.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event)) &&
            counters.Check("DSStartAcquisition (playback)",
                           api.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE)))
        {
            EVENT_NEW_BUFFER_DATA data{};
            size_t size = sizeof data;
            // Unlike in Stream, a timeout counts as an error here: a playback device is expected
            // to bring a frame within the wait.
            if (counters.Check("EventGetData (playback)",
                               api.EventGetData(event, &data, &size, PLAYBACK_FRAME_WAIT_MS)))
            {
                ++counters.playback_frames;
                counters.Check("DSQueueBuffer (playback)", api.DSQueueBuffer(stream, data.BufferHandle));
            }
            counters.Check("DSStopAcquisition (playback)", api.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT));
            // Added per cycle, because the stream is closed afterwards and its count goes with it.
            underruns_at_end += StreamValue<uint64_t>(stream, STREAM_INFO_NUM_UNDERRUN);
        }
        // The event may be registered although the start failed, so this goes by the handle and
        // not by whether acquisition ran.
        if (event != nullptr)
            counters.Check("GCUnregisterEvent (playback)", api.GCUnregisterEvent(stream, EVENT_NEW_BUFFER));
        counters.Check("DSFlushQueue (playback)", api.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD));
        for (BUFFER_HANDLE buffer : buffers)
            if (counters.Check("DSRevokeBuffer (playback)", api.DSRevokeBuffer(stream, buffer, nullptr, nullptr)))
                ++counters.buffers_revoked;
    }

    // The device list updated and the get-info calls of every level asked, over and over.
    void Discovery(Heartbeats::Beat_& beat)
    {
        while (!stop)
        {
            Heartbeats::Beat(beat);
            bool8_t changed = 0;
            counters.Check("IFUpdateDeviceList", api.IFUpdateDeviceList(iface, &changed, 100));
            for (const std::string& device_id : DeviceIds())
            {
                // clang-format off
                for (DEVICE_INFO_CMD cmd : {DEVICE_INFO_ID, DEVICE_INFO_MODEL, DEVICE_INFO_SERIAL_NUMBER, DEVICE_INFO_ACCESS_STATUS})
                    InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.IFGetDeviceInfo(iface, device_id.c_str(), cmd, t, b, s); }, "IFGetDeviceInfo");
            }
            for (TL_INFO_CMD cmd : {TL_INFO_ID, TL_INFO_VENDOR, TL_INFO_VERSION, TL_INFO_PATHNAME})
            {
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.TLGetInfo(system, cmd, t, b, s); }, "TLGetInfo");
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.GCGetInfo(cmd, t, b, s); }, "GCGetInfo");
                // clang-format on
            }
            for (INTERFACE_INFO_CMD cmd : {INTERFACE_INFO_ID, INTERFACE_INFO_DISPLAYNAME, INTERFACE_INFO_TLTYPE})
                InfoText([&](INFO_DATATYPE* t, void* b, size_t* s) { return api.IFGetInfo(iface, cmd, t, b, s); },
                         "IFGetInfo");
            ++counters.discovery_rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // ---- helpers ----

    std::vector<std::string> DeviceIds()
    {
        std::vector<std::string> ids;
        uint32_t count = 0;
        if (!counters.Check("IFGetNumDevices", api.IFGetNumDevices(iface, &count)))
            return ids;
        for (uint32_t i = 0; i < count; ++i)
        {
            char id[512] = {};
            size_t size = sizeof id;
            // The list may shrink between the count and the ID when another thread updates it.
            const GC_ERROR err = api.IFGetDeviceID(iface, i, id, &size);
            if (err == GC_ERR_INVALID_INDEX)
                counters.Tolerate("IFGetDeviceID", err);
            else if (counters.Check("IFGetDeviceID", err))
                ids.emplace_back(id);
        }
        return ids;
    }

    // An info answer asked the way consumers do: size first, then the value.
    void InfoText(const std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>& query, const char* call)
    {
        ++counters.info_queries;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = 0;
        if (!counters.Check(call, query(&type, nullptr, &size)))
            return;
        // The extra byte keeps the buffer non-empty when the reported size is 0. The content is
        // dropped; only the two answers matter.
        std::vector<char> value(size + 1, 0);
        counters.Check(call, query(&type, value.data(), &size));
    }

    // Answers zero when the read fails, unless the producer wrote to the value. PayloadSize relies
    // on that to reach its fallback.
    template <class T>
    T ReadPort(PORT_HANDLE port, uint64_t address)
    {
        ++counters.port_accesses;
        T value{};
        size_t size = sizeof value;
        counters.Check("GCReadPort", api.GCReadPort(port, address, &value, &size));
        return value;
    }

    template <class T>
    void RoundTrip(PORT_HANDLE port, uint64_t address)
    {
        T value = ReadPort<T>(port, address);
        // Together with the count in ReadPort, a round trip adds two port accesses.
        ++counters.port_accesses;
        size_t size = sizeof value;
        counters.Check("GCWritePort", api.GCWritePort(port, address, &value, &size));
    }

    // The type must match the one the command answers with, such as uint64_t for the underruns and
    // size_t for the announced buffers, because its size is passed as the capacity.
    template <class T>
    T StreamValue(DS_HANDLE stream, STREAM_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        counters.Check("DSGetInfo", api.DSGetInfo(stream, cmd, &type, &value, &size));
        return value;
    }

    template <class T>
    T BufferValue(DS_HANDLE stream, BUFFER_HANDLE buffer, BUFFER_INFO_CMD cmd)
    {
        T value{};
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof value;
        counters.Check("DSGetBufferInfo", api.DSGetBufferInfo(stream, buffer, cmd, &type, &value, &size));
        return value;
    }

    // The remote device's PayloadSize register: the camera producer's streams leave the
    // payload size to the device.
    size_t PayloadSize(DEV_HANDLE device)
    {
        PORT_HANDLE remote = nullptr;
        if (!counters.Check("DevGetPort", api.DevGetPort(device, &remote)))
            return FALLBACK_PAYLOAD_SIZE;
        const uint32_t payload = ReadPort<uint32_t>(remote, PAYLOAD_SIZE_ADDRESS);
        return payload != 0 && payload <= LARGEST_SANE_PAYLOAD ? payload : FALLBACK_PAYLOAD_SIZE;
    }

    // Prints the reason and the errors recorded so far. It always answers false, so that a set-up
    // step can report and return in one statement.
    bool Fail(const char* why)
    {
        std::printf("soak: cannot start: %s\n", why);
        PrintErrors("errors", counters.Errors(false));
        return false;
    }

    // ---- reports ----

    void ReportProgressUntilDone()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(options.seconds);
        // Advanced by whole intervals rather than from the current time, so delays do not add up:
        // with an interval of 10 the lines fall due at 10, 20, 30 seconds.
        auto next = start + std::chrono::seconds(options.progress_seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            Heartbeats::Beat(*main_beat);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() < next)
                continue;
            next += std::chrono::seconds(options.progress_seconds);
            uint64_t underruns = 0;
            // Asked live from the cameras only; the figure in the final report also contains the
            // playback streams.
            for (const auto& camera : cameras)
                underruns += StreamValue<uint64_t>(camera->stream, STREAM_INFO_NUM_UNDERRUN);
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
            std::printf("[%4lld/%u s] frames %" PRIu64 ", underruns %" PRIu64 ", buffers %" PRIu64 "/%" PRIu64
                        ", port accesses %" PRIu64 ", playback cycles %" PRIu64 ", discovery rounds %" PRIu64
                        ", errors %" PRIu64 "\n",
                        static_cast<long long>(elapsed), options.seconds, counters.frames_delivered.load(), underruns,
                        counters.buffers_announced.load(), counters.buffers_revoked.load(),
                        counters.port_accesses.load(), counters.playback_cycles.load(),
                        counters.discovery_rounds.load(), counters.Failures());
            std::fflush(stdout);
        }
    }

    static void PrintErrors(const char* title, const std::map<std::pair<std::string, GC_ERROR>, uint64_t>& errors)
    {
        std::printf("%s: %zu kinds\n", title, errors.size());
        for (const auto& entry : errors)
            std::printf("  %s: %s (%d) x %" PRIu64 "\n", entry.first.first.c_str(),
                        CodeName(entry.first.second).c_str(), static_cast<int>(entry.first.second), entry.second);
    }

    bool Report(bool balanced)
    {
        const uint64_t announced = counters.buffers_announced.load();
        const uint64_t revoked = counters.buffers_revoked.load();
        std::printf("frames delivered: %" PRIu64 " (%" PRIu64 " incomplete), playback frames %" PRIu64 "\n",
                    counters.frames_delivered.load(), counters.frames_incomplete.load(),
                    counters.playback_frames.load());
        std::printf("underruns: %" PRIu64 "\n", underruns_at_end.load());
        // Both counters cover camera and playback buffers, so a buffer that either side failed to
        // revoke shows up as lost.
        std::printf("buffers announced: %" PRIu64 ", revoked: %" PRIu64 ", lost: %" PRIu64 "\n", announced, revoked,
                    announced - revoked);
        std::printf("deliveries of unknown buffers: %" PRIu64 ", delivered twice: %" PRIu64 "\n",
                    counters.unknown_deliveries.load(), counters.double_deliveries.load());
        std::printf("port accesses: %" PRIu64 ", info queries: %" PRIu64 ", playback cycles: %" PRIu64
                    ", discovery rounds: %" PRIu64 "\n",
                    counters.port_accesses.load(), counters.info_queries.load(), counters.playback_cycles.load(),
                    counters.discovery_rounds.load());
        PrintErrors("errors", counters.Errors(false));
        PrintErrors("tolerated", counters.Errors(true));
        // Tolerated errors, incomplete frames and underruns are printed but do not decide the
        // result. At least one camera frame and one playback cycle are required, so a run in which
        // nothing happened cannot pass.
        const bool passed = balanced && announced == revoked && counters.unknown_deliveries == 0 &&
                            counters.double_deliveries == 0 && counters.Failures() == 0 &&
                            counters.frames_delivered > 0 && counters.playback_cycles > 0;
        std::printf("soak %s\n", passed ? "PASSED" : "FAILED");
        return passed;
    }

    const Options options;
    const GenTLApi& api;
    Counters counters;
    Heartbeats heartbeats;
    // Null until StartThreads registers it, so the progress loop must not run earlier.
    Heartbeats::Beat_* main_beat = nullptr;
    // Set once by the main thread and polled by the loops of the workers; there is no wake-up, so
    // each loop ends after its current wait.
    std::atomic<bool> stop{false};
    // Atomic because the playback thread adds to it during the run; the main thread adds the
    // camera streams after the joins.
    std::atomic<uint64_t> underruns_at_end{0};
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    // Filled in SetUp and not resized afterwards, as the streaming threads keep references to the
    // elements.
    std::vector<std::unique_ptr<CameraStream_>> cameras;
    std::string playback_id;
    std::vector<std::thread> threads;
};

} // namespace

int Run(const Options& options)
{
    SoakRun run(options);
    return run.Run();
}

} // namespace Soak
} // namespace GenTLTools
