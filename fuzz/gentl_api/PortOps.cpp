// The port calls, on the port of any module and on the remote device. Arguments as in
// LibraryOps.cpp; "access" is the byte of Consumer::PickAccess, "value" four bytes that
// start what a write writes (the rest of its buffer is the memory pattern).

#include "Ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace GenTLApiFuzz
{
namespace
{
constexpr int32_t LAST_PORT_INFO = PORT_INFO_PORTNAME;
constexpr int32_t LAST_URL_INFO = URL_INFO_FILENAME;
// The largest number of entries in a stacked call; the modulo in Stacked yields 0 to 4.
constexpr size_t MAX_STACKED = 4;

// Writes through the buffer pointer although the access itself is const. Bytes past the fourth
// keep what they held.
void FillWrite(FuzzInput& in, const Consumer::Access& access)
{
    // Read even when there is no buffer to fill, so that a null buffer does not shift the rest of
    // the input. A buffer of 2 bytes gets just the first 2 bytes of the value.
    const uint32_t value = in.U32();
    if (access.buffer != nullptr)
        std::memcpy(access.buffer, &value, std::min(access.size, sizeof value));
}

// A transfer never reports more bytes than it was asked for.
void CheckTransferred(const Consumer& c, const char* call, GC_ERROR rc, size_t asked, size_t transferred)
{
    // A failed call is not judged by its size. Asked for 8, an answer of 8 or less passes and 9 is
    // a breach.
    if (rc == GC_ERR_SUCCESS && transferred > asked)
        c.Breach(std::string(call) + " reported more bytes than asked for");
}

// port, address, access
void OpGCReadPort(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    const uint64_t address = PickAddress(in);
    const Consumer::Access access = c.PickAccess(in);
    // The call overwrites this copy with the transferred size, while access.size keeps the request
    // for the comparison and the result.
    size_t size = access.size;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(access.null_size, "a null size pointer");
    // A null buffer is acceptable when zero bytes are asked for, so it counts as invalid just with
    // a non-zero size.
    invalid.Add(access.buffer == nullptr && access.size != 0, "a null buffer");
    const GC_ERROR rc = c.api.GCReadPort(h.value, address, access.buffer, access.null_size ? nullptr : &size);
    // Without a size pointer the call had nowhere to report a size, so there is nothing to
    // compare.
    if (!access.null_size)
        CheckTransferred(c, "GCReadPort", rc, access.size, size);
    c.Result("GCReadPort", rc, invalid, c.H(h.value), Hex{address}, access.size, size);
}

// port, address, access, value
void OpGCWritePort(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    const uint64_t address = PickAddress(in);
    const Consumer::Access access = c.PickAccess(in);
    // Has to come before the skip below, or a skipped write would leave its four value bytes to be
    // read as the next op.
    FillWrite(in, access);
    if (c.WriteDiscovers(h.value, address, access.size))
        return c.Skipped("GCWritePort to the device-list update");
    size_t size = access.size;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(access.null_size, "a null size pointer");
    invalid.Add(access.buffer == nullptr && access.size != 0, "a null buffer");
    const GC_ERROR rc = c.api.GCWritePort(h.value, address, access.buffer, access.null_size ? nullptr : &size);
    if (!access.null_size)
        CheckTransferred(c, "GCWritePort", rc, access.size, size);
    // Taken from the buffer after the call, not from the input, so it shows what the buffer really
    // holds. Starting at 0 clears the bytes a short buffer lacks: on a little-endian machine,
    // 0x11223344 in 2 bytes shows as 0x3344.
    uint32_t value = 0;
    if (access.buffer != nullptr)
        std::memcpy(&value, access.buffer, std::min(access.size, sizeof value));
    c.Result("GCWritePort", rc, invalid, c.H(h.value), Hex{address}, access.size, size, Hex{value});
}

// The entries of a stacked access: the count byte (its low bits the number of entries, its
// high bits a null array or count pointer), then per entry an address, an access and, for
// writes, a value.
template <class Call>
void Stacked(Consumer& c, FuzzInput& in, const char* name, bool write, Call&& call)
{
    // Counts claimed while the array pointer is null. 0 is a legitimate empty call; the others
    // promise entries that do not exist.
    static const size_t claimed_without_array[4] = {0, 1, 4, SIZE_MAX};
    const Handle h = c.PickHandle(in, KINDS_PORT);
    // One byte decides everything: bit 7 drops the array, bits 5 and 6 together drop the count
    // pointer, and bits 3 and 4 choose the claim used without an array. 0x98 thus passes a null
    // array with a count of SIZE_MAX.
    const uint8_t shape = in.Byte();
    const bool null_entries = (shape & 0x80) != 0;
    const bool null_count = (shape & 0x60) == 0x60;
    std::vector<PORT_REGISTER_STACK_ENTRY> entries;
    std::vector<size_t> asked;
    size_t count = claimed_without_array[(shape >> 3) & 3];
    if (!null_entries)
    {
        // The whole byte enters the modulo by 5, high bits included: 0x07 gives 2 entries, and
        // 0x60 gives 1 entry with a null count pointer.
        count = shape % (MAX_STACKED + 1);
        for (size_t i = 0; i < count; ++i)
        {
            PORT_REGISTER_STACK_ENTRY entry;
            entry.Address = PickAddress(in);
            // An entry carries its size by value, so the null_size choice of the access has no use
            // here.
            const Consumer::Access access = c.PickAccess(in);
            // Reads take no value bytes from the input, so the same bytes decode differently for
            // the two stacked ops.
            if (write)
                FillWrite(in, access);
            entry.pBuffer = access.buffer;
            entry.Size = access.size;
            entries.push_back(entry);
            // Kept apart because the call may rewrite the Size of its entries.
            asked.push_back(access.size);
        }
    }
    // Runs after every entry has been decoded, so a skip leaves the input in the right place. A
    // single matching entry holds back the whole call.
    for (const PORT_REGISTER_STACK_ENTRY& entry : entries)
        if (write && c.WriteDiscovers(h.value, entry.Address, entry.Size))
            return c.Skipped("GCWritePortStacked to the device-list update");
    // Saved because the call writes its own number of completed entries into count.
    const size_t passed = count;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_count, "a null count pointer");
    invalid.Add(null_entries && count != 0, "a null entry array");
    PORT_REGISTER_STACK_ENTRY* const array = null_entries ? nullptr : entries.data();
    const GC_ERROR rc = call(h.value, array, null_count ? nullptr : &count);
    // Checked even after an error, since a partly done call may still report its progress; the
    // entry sizes below are compared on success alone.
    if (!null_count && !null_entries && count > passed)
        c.Breach(std::string(name) + " counted more entries than it was given");
    if (rc == GC_ERR_SUCCESS)
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].Size > asked[i])
                c.Breach(std::string(name) + " reported more bytes in an entry than asked for");
    c.Result(name, rc, invalid, c.H(h.value), "entries=" + std::to_string(passed), "done=" + std::to_string(count));
}

// port, stacked entries
void OpGCReadPortStacked(Consumer& c, FuzzInput& in)
{
    // The false keeps Stacked from reading values and from testing for the device-list update.
    Stacked(c, in, "GCReadPortStacked", false,
            [&](void* h, PORT_REGISTER_STACK_ENTRY* e, size_t* n) { return c.api.GCReadPortStacked(h, e, n); });
}

// port, stacked entries
void OpGCWritePortStacked(Consumer& c, FuzzInput& in)
{
    // The true makes each entry take four value bytes after its access.
    Stacked(c, in, "GCWritePortStacked", true,
            [&](void* h, PORT_REGISTER_STACK_ENTRY* e, size_t* n) { return c.api.GCWritePortStacked(h, e, n); });
}

// port, command, info
void OpGCGetPortInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    const PORT_INFO_CMD cmd = PickCommand(in, LAST_PORT_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "GCGetPortInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.GCGetPortInfo(h.value, cmd, t, b, s);
    });
    c.Result("GCGetPortInfo", r.rc, invalid, c.H(h.value), cmd);
}

// port, info
void OpGCGetPortURL(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "GCGetPortURL", invalid, [&](INFO_DATATYPE*, void* b, size_t* s) {
        return c.api.GCGetPortURL(h.value, static_cast<char*>(b), s);
    });
    // The same bounded search as for GCGetLastError: a URL that fills its r.size bytes without a
    // zero is a breach.
    if (r.buffer != nullptr && std::memchr(r.buffer, '\0', r.size) == nullptr)
        c.Breach("GCGetPortURL answered a URL without its terminator");
    c.Result("GCGetPortURL", r.rc, invalid, c.H(h.value), TextOf(r) != nullptr ? TextOf(r) : "");
}

// port, out
void OpGCGetNumPortURLs(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    const bool null_out = NullOutput(in);
    // Shows as 3735928559 in the result if the call did not write a count.
    uint32_t count = 0xDEADBEEF;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    const GC_ERROR rc = c.api.GCGetNumPortURLs(h.value, null_out ? nullptr : &count);
    c.Result("GCGetNumPortURLs", rc, invalid, c.H(h.value), count);
}

// port, index, command, info
void OpGCGetPortURLInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KINDS_PORT);
    // An index beyond the last URL is not listed as invalid, since the number of URLs is not
    // looked up here.
    const uint32_t index = PickIndex(in);
    const URL_INFO_CMD cmd = PickCommand(in, LAST_URL_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "GCGetPortURLInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.GCGetPortURLInfo(h.value, index, cmd, t, b, s);
    });
    c.Result("GCGetPortURLInfo", r.rc, invalid, c.H(h.value), index, cmd);
}

// These rows follow the 27 library ops, so they hold opcodes 27 to 34. The unnamed namespace lets
// each source use the name ops for its own table.
const Op ops[] = {
    {"GCReadPort", OpGCReadPort},
    {"GCWritePort", OpGCWritePort},
    {"GCReadPortStacked", OpGCReadPortStacked},
    {"GCWritePortStacked", OpGCWritePortStacked},
    {"GCGetPortInfo", OpGCGetPortInfo},
    {"GCGetPortURL", OpGCGetPortURL},
    {"GCGetNumPortURLs", OpGCGetNumPortURLs},
    {"GCGetPortURLInfo", OpGCGetPortURLInfo},
};
} // namespace

OpList PortOps()
{
    return ListOf(ops);
}

} // namespace GenTLApiFuzz
