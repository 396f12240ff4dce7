// The library calls and the System, Interface and Device modules. Arguments, in input
// order, follow each op's name; "info" is the mode byte of InfoQuery, "out" the byte that
// may make an output pointer null.

#include "Ops.h"

#include <cstring>

namespace GenTLApiFuzz
{
namespace
{
// The last valid info commands of the modules.
constexpr int32_t LAST_TL_INFO = TL_INFO_GENTL_VER_MINOR;
// TLGetInterfaceInfo and IFGetInfo share this bound, since both take the same command type, one by
// interface ID and one by open handle.
constexpr int32_t LAST_INTERFACE_INFO = INTERFACE_INFO_TLTYPE;
// Bounds the commands of both IFGetDeviceInfo, which names a device by ID, and DevGetInfo, which
// names it by open handle.
constexpr int32_t LAST_DEVICE_INFO = DEVICE_INFO_TIMESTAMP_FREQUENCY;

// A count output, or none.
template <class Call>
void CountQuery(Consumer& c, FuzzInput& in, const char* name, Kinds kind, Call&& call)
{
    // The handle is read before the output byte because that is the argument order of the ops
    // built on this helper; swapping the two would give existing inputs another meaning.
    const Handle h = c.PickHandle(in, kind);
    const bool null_out = NullOutput(in);
    // A start value that is implausible as a real count, so an output the call left alone stands
    // out in the result as count=3735928559. A null output pointer shows the same text.
    uint32_t count = 0xDEADBEEF;
    // Collects each reason the arguments are bad; Result gets it together with the returned code.
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    // A handle known to be invalid is still passed on, so the library itself has to answer for it.
    const GC_ERROR rc = call(h.value, null_out ? nullptr : &count);
    c.Result(name, rc, invalid, c.H(h.value), null_out ? "NULL" : "&count", "count=" + std::to_string(count));
}

// ---- Library ----

// (no arguments)
void OpGCInitLib(Consumer& c, FuzzInput&)
{
    // There are no arguments, so the set of reasons for an invalid call stays empty.
    c.Result("GCInitLib", c.api.GCInitLib(), Invalid());
}

// (no arguments)
void OpGCCloseLib(Consumer& c, FuzzInput&)
{
    // While the consumer keeps its tree, the call is not made at all and goes down as skipped. The
    // op reads nothing from the input, so the skip cannot shift the ops after it.
    if (c.KeepsTree())
        return c.Skipped("GCCloseLib");
    c.Result("GCCloseLib", c.api.GCCloseLib(), Invalid());
}

// command, info
void OpGCGetInfo(Consumer& c, FuzzInput& in)
{
    // The command has to be read before InfoQuery takes its mode byte, as the argument order above
    // says.
    const TL_INFO_CMD cmd = PickCommand(in, LAST_TL_INFO);
    Invalid invalid;
    // The lambda binds the command and leaves the type, buffer and size pointers to InfoQuery,
    // which lets one helper drive info calls with different leading arguments.
    const InfoResult r = InfoQuery(c, in, "GCGetInfo", invalid,
                                   [&](INFO_DATATYPE* t, void* b, size_t* s) { return c.api.GCGetInfo(cmd, t, b, s); });
    c.Result("GCGetInfo", r.rc, invalid, cmd);
}

// out (the error code), info (its type pointer unused)
void OpGCGetLastError(Consumer& c, FuzzInput& in)
{
    const bool null_code = NullOutput(in);
    // Starts at 1, which is neither success (0) nor one of the standard's negative error codes.
    GC_ERROR code = 1;
    Invalid invalid;
    invalid.Add(null_code, "a null error code pointer");
    // This call has no type output, so the lambda drops the type pointer InfoQuery offers and
    // casts the buffer to text.
    const InfoResult r = InfoQuery(c, in, "GCGetLastError", invalid, [&](INFO_DATATYPE*, void* b, size_t* s) {
        return c.api.GCGetLastError(null_code ? nullptr : &code, static_cast<char*>(b), s);
    });
    // The search stays within r.size bytes, so a missing terminator is found without reading past
    // the text. With a size of 4, "abc" and its zero pass, while "abcd" is a breach; so is a
    // non-null buffer of size 0. A null buffer holds no text to check.
    if (r.buffer != nullptr && std::memchr(r.buffer, '\0', r.size) == nullptr)
        c.Breach("GCGetLastError answered a text without its terminator");
    c.Result("GCGetLastError", r.rc, invalid, TextOf(r) != nullptr ? TextOf(r) : "");
}

// ---- System ----

// out
void OpTLOpen(Consumer& c, FuzzInput& in)
{
    const bool null_out = NullOutput(in);
    // Stays null when the call fails without writing or is given no output pointer, so the result
    // then shows a null handle.
    TL_HANDLE system = nullptr;
    const GC_ERROR rc = c.api.TLOpen(null_out ? nullptr : &system);
    // A successful open puts the System in the pool, from which later ops draw their handles and
    // against which CheckParent compares the answer of IFGetParentTL.
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(system, KIND_SYSTEM);
    Invalid invalid;
    invalid.Add(null_out, "a null output pointer");
    c.Result("TLOpen", rc, invalid, c.H(system));
}

// system
void OpTLClose(Consumer& c, FuzzInput& in)
{
    // The handle is picked before the skip below, so a skipped close uses up the same input bytes
    // as a real one and the following ops decode alike in both modes.
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    if (c.KeepsTree())
        return c.Skipped("TLClose");
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.TLClose(h.value);
    c.Result("TLClose", rc, invalid, c.H(h.value));
    // Only a success retires the handle. After a refused close it stays recorded as open, so later
    // ops can go on using it.
    if (rc == GC_ERR_SUCCESS)
        c.MarkClosed(h.value);
}

// system, command, info
void OpTLGetInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    // The same command range as GCGetInfo, asked here of a System handle instead of the library.
    const TL_INFO_CMD cmd = PickCommand(in, LAST_TL_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "TLGetInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.TLGetInfo(h.value, cmd, t, b, s);
    });
    c.Result("TLGetInfo", r.rc, invalid, c.H(h.value), cmd);
}

// system, out
void OpTLGetNumInterfaces(Consumer& c, FuzzInput& in)
{
    // CountQuery picks the handle and the output pointer and reports the result; the lambda adds
    // just the function to call.
    CountQuery(c, in, "TLGetNumInterfaces", KIND_SYSTEM,
               [&](void* h, uint32_t* count) { return c.api.TLGetNumInterfaces(h, count); });
}

// system, index, info
void OpTLGetInterfaceID(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    // No reason is added for the index. This op does not know how many interfaces there are, so an
    // index past the end is not put down as an invalid argument.
    const uint32_t index = PickIndex(in);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "TLGetInterfaceID", invalid, [&](INFO_DATATYPE*, void* b, size_t* s) {
        return c.api.TLGetInterfaceID(h.value, index, static_cast<char*>(b), s);
    });
    // Remembers the answered ID so that TLGetInterfaceInfo and TLOpenInterface can draw it through
    // PickId. TextOf may give null, and that is handed on as it is.
    c.AddId(ID_INTERFACE, TextOf(r));
    c.Result("TLGetInterfaceID", r.rc, invalid, c.H(h.value), index, TextOf(r) != nullptr ? TextOf(r) : "");
}

// system, interface ID, command, info
void OpTLGetInterfaceInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    // PickId may leave the text here and return a pointer to it, so the string has to live until
    // both the call and Result are done with the ID.
    std::string storage;
    const char* id = c.PickId(in, ID_INTERFACE, storage);
    const INTERFACE_INFO_CMD cmd = PickCommand(in, LAST_INTERFACE_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // PickId may deliberately give a null ID. An ID that is merely unknown gets no reason here.
    invalid.Add(id == nullptr, "a null ID");
    const InfoResult r = InfoQuery(c, in, "TLGetInterfaceInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.TLGetInterfaceInfo(h.value, id, cmd, t, b, s);
    });
    // The literal stands in for a null pointer, which could not be turned into text.
    c.Result("TLGetInterfaceInfo", r.rc, invalid, c.H(h.value), id != nullptr ? id : "NULL", cmd);
}

// system, interface ID, out
void OpTLOpenInterface(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    std::string storage;
    const char* id = c.PickId(in, ID_INTERFACE, storage);
    const bool null_out = NullOutput(in);
    // A null start value keeps the last item of the result meaningful when nothing was opened.
    IF_HANDLE itf = nullptr;
    const GC_ERROR rc = c.api.TLOpenInterface(h.value, id, null_out ? nullptr : &itf);
    // From here on the interface can be drawn by the IF ops, which ask for KIND_INTERFACE.
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(itf, KIND_INTERFACE);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(id == nullptr, "a null ID");
    invalid.Add(null_out, "a null output pointer");
    c.Result("TLOpenInterface", rc, invalid, c.H(h.value), id != nullptr ? id : "NULL", c.H(itf));
}

// system, out (the changed flag), time-out
void OpTLUpdateInterfaceList(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_SYSTEM);
    // A null flag pointer gets no entry in the reasons below, because the standard lets a caller
    // leave the changed flag out.
    const bool null_changed = NullOutput(in);
    const uint64_t timeout = PickTimeout(in);
    bool8_t changed = 0;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.TLUpdateInterfaceList(h.value, null_changed ? nullptr : &changed, timeout);
    // The cast prints the flag as a number rather than as a character. With a null flag pointer it
    // shows the initial 0.
    c.Result("TLUpdateInterfaceList", rc, invalid, c.H(h.value), int(changed), timeout);
}

// ---- Interface ----

// interface
void OpIFClose(Consumer& c, FuzzInput& in)
{
    // Read before the skip so that the input position afterwards does not depend on whether the
    // interface is really closed.
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    if (c.KeepsTree())
        return c.Skipped("IFClose");
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.IFClose(h.value);
    c.Result("IFClose", rc, invalid, c.H(h.value));
    // As with a System, a failed close leaves the interface in use for later ops.
    if (rc == GC_ERR_SUCCESS)
        c.MarkClosed(h.value);
}

// interface, command, info
void OpIFGetInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    const INTERFACE_INFO_CMD cmd = PickCommand(in, LAST_INTERFACE_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // The handle and command are fixed by the capture, so whatever calls InfoQuery makes concern
    // the same item of the same interface.
    const InfoResult r = InfoQuery(c, in, "IFGetInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.IFGetInfo(h.value, cmd, t, b, s);
    });
    c.Result("IFGetInfo", r.rc, invalid, c.H(h.value), cmd);
}

// interface, out
void OpIFGetNumDevices(Consumer& c, FuzzInput& in)
{
    CountQuery(c, in, "IFGetNumDevices", KIND_INTERFACE,
               [&](void* h, uint32_t* count) { return c.api.IFGetNumDevices(h, count); });
}

// interface, index, info
void OpIFGetDeviceID(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    const uint32_t index = PickIndex(in);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "IFGetDeviceID", invalid, [&](INFO_DATATYPE*, void* b, size_t* s) {
        return c.api.IFGetDeviceID(h.value, index, static_cast<char*>(b), s);
    });
    // Feeds the device IDs from which IFGetDeviceInfo and IFOpenDevice pick, which gives inputs a
    // way to reach a listed device by name.
    c.AddId(ID_DEVICE, TextOf(r));
    c.Result("IFGetDeviceID", r.rc, invalid, c.H(h.value), index, TextOf(r) != nullptr ? TextOf(r) : "");
}

// interface, out (the changed flag), time-out
void OpIFUpdateDeviceList(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    const bool null_changed = NullOutput(in);
    const uint64_t timeout = PickTimeout(in);
    // Updating the device list is held back in the same mode as the closing calls. All three
    // arguments have been read by now, so the skip leaves the input where the call would have.
    if (c.KeepsTree())
        return c.Skipped("IFUpdateDeviceList");
    bool8_t changed = 0;
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.IFUpdateDeviceList(h.value, null_changed ? nullptr : &changed, timeout);
    c.Result("IFUpdateDeviceList", rc, invalid, c.H(h.value), int(changed), timeout);
}

// interface, device ID, command, info
void OpIFGetDeviceInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    std::string storage;
    const char* id = c.PickId(in, ID_DEVICE, storage);
    const DEVICE_INFO_CMD cmd = PickCommand(in, LAST_DEVICE_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    // Just the null case counts as invalid; whether a non-null ID names a listed device is left to
    // the returned code.
    invalid.Add(id == nullptr, "a null ID");
    const InfoResult r = InfoQuery(c, in, "IFGetDeviceInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.IFGetDeviceInfo(h.value, id, cmd, t, b, s);
    });
    c.Result("IFGetDeviceInfo", r.rc, invalid, c.H(h.value), id != nullptr ? id : "NULL", cmd);
}

// interface, device ID, access flags, out
void OpIFOpenDevice(Consumer& c, FuzzInput& in)
{
    // Values outside the usual run of access flags: the start of the custom range, a negative
    // number and the largest one.
    static const DEVICE_ACCESS_FLAGS odd[3] = {DEVICE_ACCESS_CUSTOM_ID, -1, INT32_MAX};
    const Handle h = c.PickHandle(in, KIND_INTERFACE);
    std::string storage;
    const char* id = c.PickId(in, ID_DEVICE, storage);
    // Bytes below 0xF0 step through 0 to 5 starting at CONTROL, which is 3: byte 0 gives 3, 1
    // gives 4, 2 gives 5 (one past the valid flags) and 3 wraps to 0. From 0xF0 up, the low four
    // bits modulo 3 index the odd values, so 0xF1 gives -1 and 0xF5 gives INT32_MAX.
    const uint8_t flag_choice = in.Byte();
    // 0 picks CONTROL, the usual access; then every valid flag, one past them, odd values.
    const DEVICE_ACCESS_FLAGS flags =
        flag_choice < 0xF0 ? (DEVICE_ACCESS_CONTROL + flag_choice) % 6 : odd[(flag_choice & 0x0F) % 3];
    const bool null_out = NullOutput(in);
    // Depends on the handle and ID picked above, so it cannot come earlier; it also follows the
    // output byte, so that a skipped open consumes its full arguments.
    if (c.OpenDiscovers(h.value, id))
        return c.Skipped("IFOpenDevice of an ID not discovered");
    DEV_HANDLE device = nullptr;
    const GC_ERROR rc = c.api.IFOpenDevice(h.value, id, flags, null_out ? nullptr : &device);
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(device, KIND_DEVICE);
    // The access flags get no reason here, even when they are one of the odd values.
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(id == nullptr, "a null ID");
    invalid.Add(null_out, "a null output pointer");
    c.Result("IFOpenDevice", rc, invalid, c.H(h.value), id != nullptr ? id : "NULL", flags, c.H(device));
}

// interface, out
void OpIFGetParentTL(Consumer& c, FuzzInput& in)
{
    // PickChild judges validity by the whole pool, so the reason added below does not fire merely
    // because the handle is of another kind.
    const Handle h = PickChild(c, in, KIND_INTERFACE);
    const bool null_out = NullOutput(in);
    // CheckParent passes over a null parent, so an output that was not written is not mistaken for
    // an unknown handle.
    TL_HANDLE parent = nullptr;
    const GC_ERROR rc = c.api.IFGetParentTL(h.value, null_out ? nullptr : &parent);
    CheckParent(c, "IFGetParentTL", rc, h, parent);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("IFGetParentTL", rc, invalid, c.H(h.value), c.H(parent));
}

// ---- Device ----

// device, out
void OpDevGetPort(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_DEVICE);
    const bool null_out = NullOutput(in);
    PORT_HANDLE port = nullptr;
    const GC_ERROR rc = c.api.DevGetPort(h.value, null_out ? nullptr : &port);
    // Pooled as a kind of its own, apart from the device handle it came from, for the port ops to
    // draw.
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(port, KIND_REMOTE);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DevGetPort", rc, invalid, c.H(h.value), c.H(port));
}

// device, out
void OpDevGetNumDataStreams(Consumer& c, FuzzInput& in)
{
    CountQuery(c, in, "DevGetNumDataStreams", KIND_DEVICE,
               [&](void* h, uint32_t* count) { return c.api.DevGetNumDataStreams(h, count); });
}

// device, index, info
void OpDevGetDataStreamID(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_DEVICE);
    const uint32_t index = PickIndex(in);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "DevGetDataStreamID", invalid, [&](INFO_DATATYPE*, void* b, size_t* s) {
        return c.api.DevGetDataStreamID(h.value, index, static_cast<char*>(b), s);
    });
    // Stream IDs serve more than DevOpenDataStream: the producer ops DeliverFrame and FailEngine
    // also pick from them to address a stream.
    c.AddId(ID_STREAM, TextOf(r));
    c.Result("DevGetDataStreamID", r.rc, invalid, c.H(h.value), index, TextOf(r) != nullptr ? TextOf(r) : "");
}

// device, stream ID, out
void OpDevOpenDataStream(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_DEVICE);
    std::string storage;
    const char* id = c.PickId(in, ID_STREAM, storage);
    const bool null_out = NullOutput(in);
    DS_HANDLE stream = nullptr;
    const GC_ERROR rc = c.api.DevOpenDataStream(h.value, id, null_out ? nullptr : &stream);
    // Makes the stream available to ops that pick KIND_STREAM.
    if (rc == GC_ERR_SUCCESS)
        c.AddHandle(stream, KIND_STREAM);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(id == nullptr, "a null ID");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DevOpenDataStream", rc, invalid, c.H(h.value), id != nullptr ? id : "NULL", c.H(stream));
}

// device, command, info
void OpDevGetInfo(Consumer& c, FuzzInput& in)
{
    const Handle h = c.PickHandle(in, KIND_DEVICE);
    // The same commands as IFGetDeviceInfo, but answered through the device handle, so no ID is
    // read.
    const DEVICE_INFO_CMD cmd = PickCommand(in, LAST_DEVICE_INFO);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const InfoResult r = InfoQuery(c, in, "DevGetInfo", invalid, [&](INFO_DATATYPE* t, void* b, size_t* s) {
        return c.api.DevGetInfo(h.value, cmd, t, b, s);
    });
    c.Result("DevGetInfo", r.rc, invalid, c.H(h.value), cmd);
}

// device
void OpDevClose(Consumer& c, FuzzInput& in)
{
    // Unlike TLClose and IFClose, this close is not held back by KeepsTree.
    const Handle h = c.PickHandle(in, KIND_DEVICE);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    const GC_ERROR rc = c.api.DevClose(h.value);
    c.Result("DevClose", rc, invalid, c.H(h.value));
    if (rc == GC_ERR_SUCCESS)
        c.MarkClosed(h.value);
}

// device, out
void OpDevGetParentIF(Consumer& c, FuzzInput& in)
{
    const Handle h = PickChild(c, in, KIND_DEVICE);
    const bool null_out = NullOutput(in);
    IF_HANDLE parent = nullptr;
    const GC_ERROR rc = c.api.DevGetParentIF(h.value, null_out ? nullptr : &parent);
    // Runs on the raw answer and acts just on a success for a valid child, so errors and invalid
    // handles cause no breach here.
    CheckParent(c, "DevGetParentIF", rc, h, parent);
    Invalid invalid;
    invalid.Add(h, "an invalid handle");
    invalid.Add(null_out, "a null output pointer");
    c.Result("DevGetParentIF", rc, invalid, c.H(h.value), c.H(parent));
}

// This list comes first in the concatenation, so a row's position is its opcode: TLOpen is 4,
// DevGetParentIF is 26 and the port ops begin at 27. Moving a row changes what existing inputs
// call.
const Op ops[] = {
    {"GCInitLib", OpGCInitLib},
    {"GCCloseLib", OpGCCloseLib},
    {"GCGetInfo", OpGCGetInfo},
    {"GCGetLastError", OpGCGetLastError},
    {"TLOpen", OpTLOpen},
    {"TLClose", OpTLClose},
    {"TLGetInfo", OpTLGetInfo},
    {"TLGetNumInterfaces", OpTLGetNumInterfaces},
    {"TLGetInterfaceID", OpTLGetInterfaceID},
    {"TLGetInterfaceInfo", OpTLGetInterfaceInfo},
    {"TLOpenInterface", OpTLOpenInterface},
    {"TLUpdateInterfaceList", OpTLUpdateInterfaceList},
    {"IFClose", OpIFClose},
    {"IFGetInfo", OpIFGetInfo},
    {"IFGetNumDevices", OpIFGetNumDevices},
    {"IFGetDeviceID", OpIFGetDeviceID},
    {"IFUpdateDeviceList", OpIFUpdateDeviceList},
    {"IFGetDeviceInfo", OpIFGetDeviceInfo},
    {"IFOpenDevice", OpIFOpenDevice},
    {"IFGetParentTL", OpIFGetParentTL},
    {"DevGetPort", OpDevGetPort},
    {"DevGetNumDataStreams", OpDevGetNumDataStreams},
    {"DevGetDataStreamID", OpDevGetDataStreamID},
    {"DevOpenDataStream", OpDevOpenDataStream},
    {"DevGetInfo", OpDevGetInfo},
    {"DevClose", OpDevClose},
    {"DevGetParentIF", OpDevGetParentIF},
};
} // namespace

OpList LibraryOps()
{
    // ListOf takes the count from the array type, so a new row needs no second edit. The array has
    // static lifetime, which keeps the returned pointer valid.
    return ListOf(ops);
}

} // namespace GenTLApiFuzz
