// Feeds arbitrary bytes to the event code that reads bytes it did not make: the device
// packet checks and splitting, and EventGetDataInfo of every kind. Beyond what the
// sanitizers catch, it checks that whatever is queued passes the single-event check again
// and that every value located inside a packet lies within it.

#include "GenTLEventKinds.h"
#include "GenTLRemoteDeviceEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace GenTLCore;

namespace
{
// The first input byte modulo TARGET_COUNT picks the target, so byte 9 gives 2, TARGET_VIRTUAL.
// TARGET_COUNT must stay last, and any added value changes which target existing corpus inputs
// reach.
enum Target : uint8_t
{
    TARGET_GEV,
    TARGET_U3V,
    TARGET_VIRTUAL,
    TARGET_MODULE,
    TARGET_ERROR,
    TARGET_FEATURE_INVALIDATE,
    TARGET_FEATURE_CHANGE,
    TARGET_COUNT
};

// One object of each kind, opened once and reused for every input, so state that one input leaves
// behind is met by the next.
struct Events
{
    Events()
    {
        gev.SetMaxEventPacket(576);
        u3v.SetMaxEventTransfer(1024);
        GenTLEvent* all[] = {&gev, &u3v, &virt, &module, &error, &invalidate, &change};
        for (GenTLEvent* event : all)
        {
            event->PostConstruct();
            event->Open();
        }
    }
    GenTLRemoteDeviceEventGEV gev;
    GenTLRemoteDeviceEventU3V u3v;
    GenTLVirtualRemoteDeviceEvent virt{1024};
    GenTLModuleEvent module{1024};
    GenTLErrorEvent error;
    GenTLFeatureInvalidateEvent invalidate;
    GenTLFeatureChangeEvent change;
};

// Traps rather than using assert, which NDEBUG would remove.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The bytes may be malformed, so a refusal is acceptable; only a success is held to the size of
// the output buffer.
void QueryEveryCommand(const GenTLEvent& event, const uint8_t* data, size_t size)
{
    for (GenTL::EVENT_DATA_INFO_CMD cmd = 0; cmd <= 3; ++cmd)
    {
        unsigned char out[2048];
        // Set again for each command, because the call gets its address and may change it.
        size_t out_size = sizeof(out);
        GenTL::INFO_DATATYPE type = 0;
        const GC_ERROR err = event.GetDataInfo(data, size, cmd, &type, out, &out_size);
        if (err == GenTL::GC_ERR_SUCCESS)
            Check(out_size <= sizeof(out));
    }
}

void ExercisePacket(GenTLRemoteDeviceEvent& event, const uint8_t* data, size_t size)
{
    const bool well_formed = event.VerifyEventPacket(data, size, false);
    const bool single = event.VerifyEventPacket(data, size, true);
    // Whatever passes the single-event check must pass the looser one too.
    Check(!single || well_formed);
    if (single)
    {
        const GenTLRemoteDeviceEvent::EventDataValue value = event.ParseEventValue(data, size);
        // The offset is compared first so that the subtraction cannot wrap. With size 20 and
        // offset 16, a value of 4 bytes passes and one of 5 traps; offset 21 traps before 20 - 21
        // is computed.
        Check(value.offset <= size && value.size <= size - value.offset && value.size > 0);
    }
    if (well_formed)
    {
        std::vector<std::vector<unsigned char>> pieces;
        if (event.SplitMultiEventPacket(data, size, pieces))
        {
            // A packet that counts as a single event must not be split.
            Check(!single);
            for (const std::vector<unsigned char>& piece : pieces)
                Check(piece.size() <= size);
        }
    }
    QueryEveryCommand(event, data, size);

    event.AddRemoteDeviceEvents(data, size);
    // Drained until empty because the event outlives this input; leftovers would make a crash
    // depend on earlier inputs.
    while (event.GetQueueSize() != 0)
    {
        std::vector<unsigned char> taken(event.GetMaxEventSize());
        size_t taken_size = taken.size();
        Check(event.GetData(taken.data(), &taken_size, 0) == GenTL::GC_ERR_SUCCESS);
        Check(event.VerifyEventPacket(taken.data(), taken_size, true));
        // Stricter than QueryEveryCommand: a packet that came out of the queue must answer
        // commands 0 to 2 with success.
        for (GenTL::EVENT_DATA_INFO_CMD cmd = 0; cmd <= 2; ++cmd)
        {
            unsigned char out[2048];
            size_t out_size = sizeof(out);
            GenTL::INFO_DATATYPE type = 0;
            Check(event.GetDataInfo(taken.data(), taken_size, cmd, &type, out, &out_size) == GenTL::GC_ERR_SUCCESS);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t input_size)
{
    // Never destroyed: an event must be closed before it goes, and the fuzzer exits
    // without telling anyone.
    static Events* const events = new Events();
    // Guards the read of input[0] and the subtraction below. A one-byte input goes on with size 0,
    // which exercises the empty packet.
    if (input_size == 0)
        return 0;
    const uint8_t target = input[0] % TARGET_COUNT;
    const uint8_t* data = input + 1;
    const size_t size = input_size - 1;
    switch (target)
    {
    case TARGET_GEV: ExercisePacket(events->gev, data, size); break;
    case TARGET_U3V: ExercisePacket(events->u3v, data, size); break;
    case TARGET_VIRTUAL: ExercisePacket(events->virt, data, size); break;
    case TARGET_MODULE: QueryEveryCommand(events->module, data, size); break;
    case TARGET_ERROR: QueryEveryCommand(events->error, data, size); break;
    case TARGET_FEATURE_INVALIDATE: QueryEveryCommand(events->invalidate, data, size); break;
    case TARGET_FEATURE_CHANGE: QueryEveryCommand(events->change, data, size); break;
    }
    return 0;
}
