/*
 * Wraps one GenTLSrv service and, while tracing is on, writes a line before and a line after each
 * call it forwards. An operation asks TraceOn, builds a Call line from its inputs, forwards the
 * same arguments to wrapped, then builds a Return line from the code and the outputs. Where the
 * call may overwrite the size or count by which an output is dumped, a DeclaredSize has to be made
 * before forwarding, because the second line needs it. The operations share no state but wrapped,
 * and no lock is taken here, so the lines of concurrent calls can interleave.
 */
#include "GenTLSrvLogged.h"

#include "CoreAssert.h"
#include "GenTLSrvLoggedDumps.h"
#include "GenTLSrvLoggedLine.h"
#include "GenTLSrvLoggedNames.h"
#include "Logger.h"

#include <string>

// Every operation tests the level once. When tracing is off it only forwards; when on it
// writes both lines, so a level that changes between the two cannot leave a call half
// traced, and the sizes kept for the second line were always taken before the call.
// Nothing is caught here: the exports' boundary turns whatever escapes into a code.

namespace GenTLCore
{
namespace
{
// The text of an item is built before Item runs, so without this test at the head of an operation
// every call would pay for the formatting even with nothing to write. With tracing off, a call
// costs this test and the forwarding.
bool TraceOn()
{
    // This one level decides for failed calls as well: when it is off, a call that ends in an
    // error leaves no line from here either.
    return LogEnabled(TLLOG_INFO);
}

// Takes the 32-bit indexes as well as sizes, counts and time-outs; the smaller unsigned types
// widen without loss. The output is plain decimal and has no special word for the largest value,
// so a time-out with all 64 bits set appears as 18446744073709551615.
std::string Number(uint64_t value)
{
    return std::to_string(value);
}

// The flag arrives as bool8_t; its byte is read as a byte.
std::string Flag(const bool8_t* flag)
{
    // The cast changes only the type the dump helper sees. The address goes through as the caller
    // gave it, null included.
    return DumpDereferencedPointer(reinterpret_cast<const bool*>(flag));
}

// For the objects a call works on. Handles go to a formatter of their own, HandleValue, while
// addresses of caller memory go to PointerForm; choose between the two helpers by what the
// argument means, since the compiler accepts either.
std::string Handle(const void* handle)
{
    return HandleValue(handle);
}

// Gets an untyped address, so nothing about the contents can be shown through it. That suits
// outputs before the call, when the caller's memory may still be uninitialised.
std::string Pointer(const void* pointer)
{
    return PointerForm(pointer);
}
} // namespace

// The service must exist before its wrapper, as there is no way here to set or replace it later.
GenTLSrvLogged::GenTLSrvLogged(GenTLSrv* wrapped_service) : wrapped(wrapped_service)
{
    // The only test of wrapped: the operations dereference it without asking again, on the traced
    // and the untraced path alike.
    GENTL_ASSERT(wrapped != nullptr);
}

// Has no code of its own: it writes no trace line and does not forward GCCloseLib, so closing the
// library stays a separate step.
GenTLSrvLogged::~GenTLSrvLogged() = default;

// Sets the pattern for the queries that take a command, a type, a buffer and a size. InfoArguments
// adds the three caller pointers to the first line and InfoResults adds the outcome to the second,
// so a change to either form reaches all these queries at once.
GC_ERROR GenTLSrvLogged::GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCGetInfo(iInfoCmd, piType, pBuffer, piSize);
    // *piSize is the capacity of the buffer going in and the size of the data coming out. With an
    // 8-byte buffer and a 20-byte answer it may read 20 afterwards, though only 8 bytes belong to
    // the caller; the capacity can be had only now.
    DeclaredSize declared(piSize);
    // Written before forwarding, so a call that hangs or crashes inside the service still leaves
    // its name and inputs in the trace.
    TraceLine::Call("GCGetInfo")
        .Item("iInfoCmd", EnumValue(iInfoCmd, TLInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    // An exception that escapes while the first line is built keeps this call from happening. One
    // that escapes from the second line comes after the service has acted, and rc then does not
    // reach the caller.
    const GC_ERROR rc = wrapped->GCGetInfo(iInfoCmd, piType, pBuffer, piSize);
    // The pointers are followed only now, so the line reflects the type and size the service
    // stored. rc is not tested first: the outputs of a failed call are handed on in the same way.
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    // The service's code goes back unchanged; tracing neither replaces nor remaps it.
    return rc;
}

// Two codes meet in the second line: rc tells how this query went, while *piErrorCode is the
// earlier error the caller asks about, shown by name through RetValToStr.
GC_ERROR GenTLSrvLogged::GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCGetLastError(piErrorCode, sErrText, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("GCGetLastError")
        .Item("piErrorCode", Pointer(piErrorCode))
        .Item("sErrText", Pointer(sErrText))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    // A traced operation makes exactly one call to the service, the caller's own. Tracing
    // therefore makes no extra service call that could replace the last error before it is read
    // here.
    const GC_ERROR rc = wrapped->GCGetLastError(piErrorCode, sErrText, piSize);
    // The text is limited through the size declared before the call. The size returned gets no
    // item of its own here, unlike in the ID queries further down.
    TraceLine::Return(rc)
        .Item("*piErrorCode", DumpDereferencedPointer(piErrorCode, RetValToStr))
        .Item("*sErrText", DumpString(sErrText, declared.Within(piSize)))
        .Write();
    return rc;
}

// Without arguments or outputs, the first line is just the name and the second just the code.
GC_ERROR GenTLSrvLogged::GCInitLib()
{
    if (!TraceOn())
        return wrapped->GCInitLib();
    TraceLine::Call("GCInitLib").Write();
    const GC_ERROR rc = wrapped->GCInitLib();
    TraceLine::Return(rc).Write();
    return rc;
}

// The wrapper stays usable after this call: a later operation is still forwarded, and it is the
// service that answers for a closed library.
GC_ERROR GenTLSrvLogged::GCCloseLib()
{
    if (!TraceOn())
        return wrapped->GCCloseLib();
    TraceLine::Call("GCCloseLib").Write();
    const GC_ERROR rc = wrapped->GCCloseLib();
    // Written after the service has closed the library, so logging must not depend on anything
    // that GCCloseLib takes down.
    TraceLine::Return(rc).Write();
    return rc;
}

// Data flows towards the caller, so the buffer is a bare address in the first line and its bytes
// appear only in the second. GCWritePort has it the other way round.
GC_ERROR GenTLSrvLogged::GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCReadPort(hPort, iAddress, pBuffer, piSize);
    // Counts bytes here. If 64 are offered and the service stores 16 in *piSize, both numbers are
    // at hand for the dump: 64 from this object and 16 through the pointer.
    DeclaredSize declared(piSize);
    TraceLine::Call("GCReadPort")
        .Item("hPort", Handle(hPort))
        .Item("iAddress", HexForm(iAddress))
        .Item("pBuffer", Pointer(pBuffer))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->GCReadPort(hPort, iAddress, pBuffer, piSize);
    // *piSize has its own item because the number of bytes served can differ from the number
    // requested, and the dump alone need not show that.
    TraceLine::Return(rc)
        .Item("*pBuffer", DumpGenericBufferWithDeref(pBuffer, declared.Within(piSize)))
        .Item("*piSize", DumpDereferencedPointer(piSize))
        .Write();
    return rc;
}

// The bytes to write are an input and are dumped before the call. No DeclaredSize is needed, since
// at that moment *piSize still holds the caller's own value.
GC_ERROR GenTLSrvLogged::GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCWritePort(hPort, iAddress, pBuffer, piSize);
    // The dump has to stay ahead of the forwarding: once the service has updated *piSize, it would
    // no longer tell how many bytes the caller supplied.
    TraceLine::Call("GCWritePort")
        .Item("hPort", Handle(hPort))
        .Item("iAddress", HexForm(iAddress))
        .Item("*pBuffer", DumpGenericBufferWithDeref(pBuffer, piSize))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->GCWritePort(hPort, iAddress, pBuffer, piSize);
    // Only the size is new after a write. Comparing it with the piSize item of the first line
    // shows a partial write, for example 4 after 8.
    TraceLine::Return(rc).Item("*piSize", DumpDereferencedPointer(piSize)).Write();
    return rc;
}

// Gives a URL without an index; GCGetNumPortURLs and GCGetPortURLInfo further down are the pair
// for ports with several.
GC_ERROR GenTLSrvLogged::GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCGetPortURL(hPort, sURL, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("GCGetPortURL")
        .Item("hPort", Handle(hPort))
        .Item("sURL", Pointer(sURL))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->GCGetPortURL(hPort, sURL, piSize);
    // The text is bounded by the size declared before the call, because a size returned for a
    // buffer that was too small can exceed the memory behind sURL.
    TraceLine::Return(rc).Item("*sURL", DumpString(sURL, declared.Within(piSize))).Write();
    return rc;
}

// Has a command set of its own, named through PortInfoCmdToStr, although hPort may stand for
// different kinds of module.
GC_ERROR GenTLSrvLogged::GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCGetPortInfo(hPort, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("GCGetPortInfo")
        .Item("hPort", Handle(hPort))
        .Item("iInfoCmd", EnumValue(iInfoCmd, PortInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->GCGetPortInfo(hPort, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// The pair of source and event type is what GCUnregisterEvent takes later, while the Event
// functions take the handle stored here. Both lines are needed to tie the two together.
GC_ERROR GenTLSrvLogged::GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    if (!TraceOn())
        return wrapped->GCRegisterEvent(hEventSrc, iEventID, phEvent);
    TraceLine::Call("GCRegisterEvent")
        .Item("hEventSrc", Handle(hEventSrc))
        .Item("iEventID", EnumValue(iEventID, EventTypeToStr))
        .Item("phEvent", Pointer(phEvent))
        .Write();
    const GC_ERROR rc = wrapped->GCRegisterEvent(hEventSrc, iEventID, phEvent);
    // The handle exists only once the service has stored it, so the first line can show no more
    // than the address that will receive it.
    TraceLine::Return(rc).Item("*phEvent", DumpDereferencedPointer(phEvent)).Write();
    return rc;
}

// Takes the source and the type, not the event handle, so the trace has to be matched with
// GCRegisterEvent by these two items.
GC_ERROR GenTLSrvLogged::GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    if (!TraceOn())
        return wrapped->GCUnregisterEvent(hEventSrc, iEventID);
    TraceLine::Call("GCUnregisterEvent")
        .Item("hEventSrc", Handle(hEventSrc))
        .Item("iEventID", EnumValue(iEventID, EventTypeToStr))
        .Write();
    const GC_ERROR rc = wrapped->GCUnregisterEvent(hEventSrc, iEventID);
    TraceLine::Return(rc).Write();
    return rc;
}

// May block in the service for up to iTimeout, with no lock held by this class meanwhile. Other
// threads can go on calling, EventKill included, and their lines then fall between the two written
// here.
GC_ERROR GenTLSrvLogged::EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    if (!TraceOn())
        return wrapped->EventGetData(hEvent, pBuffer, piSize, iTimeout);
    // Must be taken before the wait, as a delivered event overwrites *piSize with the size of its
    // data.
    DeclaredSize declared(piSize);
    TraceLine::Call("EventGetData")
        .Item("hEvent", Handle(hEvent))
        .Item("pBuffer", Pointer(pBuffer))
        .Item("piSize", SizePointerValue(piSize))
        .Item("iTimeout", Number(iTimeout))
        .Write();
    // While a thread waits here, its first line stands in the trace without a second one. That is
    // normal for a long time-out and does not by itself mean that the call is stuck.
    const GC_ERROR rc = wrapped->EventGetData(hEvent, pBuffer, piSize, iTimeout);
    // Also written when the wait ends without an event; rc has to be read first to know whether
    // the buffer and size items describe new data.
    TraceLine::Return(rc)
        .Item("*pBuffer", DumpGenericBuffer(pBuffer, declared.Within(piSize)))
        .Item("*piSize", DumpDereferencedPointer(piSize))
        .Write();
    return rc;
}

// Has two buffers with different rules: the input is dumped before the call with a size passed by
// value, the output after it with a size the service may change.
GC_ERROR GenTLSrvLogged::EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize,
                                          EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pOutBuffer,
                                          size_t* piOutSize)
{
    if (!TraceOn())
        return wrapped->EventGetDataInfo(hEvent, pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
    // Tracks piOutSize only. iInSize is this function's own copy, which the service cannot alter.
    DeclaredSize declared(piOutSize);
    // The dump helper takes its size by pointer, hence the address of the local iInSize. It has to
    // stay valid only while the helper runs, since the result is already text when Item receives
    // it.
    TraceLine::Call("EventGetDataInfo")
        .Item("hEvent", Handle(hEvent))
        .Item("*pInBuffer", DumpGenericBuffer(pInBuffer, &iInSize))
        .Item("iInSize", Number(iInSize))
        .Item("iInfoCmd", EnumValue(iInfoCmd, EventDataInfoCmdToStr))
        .InfoArguments(piType, pOutBuffer, piOutSize)
        .Write();
    const GC_ERROR rc = wrapped->EventGetDataInfo(hEvent, pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
    TraceLine::Return(rc).InfoResults(piType, pOutBuffer, piOutSize, declared).Write();
    return rc;
}

// Asks about the event object itself, not the data of a delivered event; that is why the names
// come from EventInfoCmdToStr and not from EventDataInfoCmdToStr.
GC_ERROR GenTLSrvLogged::EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                      void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->EventGetInfo(hEvent, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("EventGetInfo")
        .Item("hEvent", Handle(hEvent))
        .Item("iInfoCmd", EnumValue(iInfoCmd, EventInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->EventGetInfo(hEvent, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// Nothing in the trace tells how much was discarded; only the handle and the code are available to
// log.
GC_ERROR GenTLSrvLogged::EventFlush(EVENT_HANDLE hEvent)
{
    if (!TraceOn())
        return wrapped->EventFlush(hEvent);
    TraceLine::Call("EventFlush").Item("hEvent", Handle(hEvent)).Write();
    const GC_ERROR rc = wrapped->EventFlush(hEvent);
    TraceLine::Return(rc).Write();
    return rc;
}

// Usually called from a different thread than the one waiting in EventGetData, so the return line
// of the wait may come before or after the return line written here.
GC_ERROR GenTLSrvLogged::EventKill(EVENT_HANDLE hEvent)
{
    if (!TraceOn())
        return wrapped->EventKill(hEvent);
    TraceLine::Call("EventKill").Item("hEvent", Handle(hEvent)).Write();
    const GC_ERROR rc = wrapped->EventKill(hEvent);
    TraceLine::Return(rc).Write();
    return rc;
}

// The first handle of the chain from system to interface, device and stream; those further down
// are obtained from calls that take a parent handle.
GC_ERROR GenTLSrvLogged::TLOpen(TL_HANDLE* phTL)
{
    if (!TraceOn())
        return wrapped->TLOpen(phTL);
    TraceLine::Call("TLOpen").Item("phTL", Pointer(phTL)).Write();
    const GC_ERROR rc = wrapped->TLOpen(phTL);
    // Dumped on failure too. In that case the item shows whatever the caller's variable holds,
    // which need not be a handle, so rc decides whether it counts.
    TraceLine::Return(rc).Item("*phTL", DumpDereferencedPointer(phTL)).Write();
    return rc;
}

// The handle is in the first line only; once the close has succeeded it no longer names an open
// object, so the second line carries just the code.
GC_ERROR GenTLSrvLogged::TLClose(TL_HANDLE hTL)
{
    if (!TraceOn())
        return wrapped->TLClose(hTL);
    TraceLine::Call("TLClose").Item("hTL", Handle(hTL)).Write();
    const GC_ERROR rc = wrapped->TLClose(hTL);
    TraceLine::Return(rc).Write();
    return rc;
}

// Uses the same command names as GCGetInfo, through TLInfoCmdToStr, so a command added there is
// named in the traces of both.
GC_ERROR GenTLSrvLogged::TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
    if (!TraceOn())
        return wrapped->TLGetInfo(hTL, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("TLGetInfo")
        .Item("hTL", Handle(hTL))
        .Item("iInfoCmd", EnumValue(iInfoCmd, TLInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->TLGetInfo(hTL, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// The count sets the range for TLGetInterfaceID: with 3 interfaces the indexes run from 0 to 2.
GC_ERROR GenTLSrvLogged::TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    if (!TraceOn())
        return wrapped->TLGetNumInterfaces(hTL, piNumIfaces);
    TraceLine::Call("TLGetNumInterfaces").Item("hTL", Handle(hTL)).Item("piNumIfaces", Pointer(piNumIfaces)).Write();
    const GC_ERROR rc = wrapped->TLGetNumInterfaces(hTL, piNumIfaces);
    TraceLine::Return(rc).Item("*piNumIfaces", DumpDereferencedPointer(piNumIfaces)).Write();
    return rc;
}

// The index is not checked here. One beyond the count is forwarded like any other, and the
// service's refusal appears as the code in the second line.
GC_ERROR GenTLSrvLogged::TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->TLGetInterfaceID(hTL, iIndex, sID, piSize);
    // An ID is often asked for twice, first for its length and then for the text. In the first
    // round *piSize comes back set although there is no buffer, so that value alone must not drive
    // the dump.
    DeclaredSize declared(piSize);
    TraceLine::Call("TLGetInterfaceID")
        .Item("hTL", Handle(hTL))
        .Item("iIndex", Number(iIndex))
        .Item("sInterfaceID", Pointer(sID))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->TLGetInterfaceID(hTL, iIndex, sID, piSize);
    // The label is sInterfaceID although the parameter is called sID; labels are literal strings,
    // so renaming a parameter does not change the trace.
    TraceLine::Return(rc)
        .Item("*sInterfaceID", DumpString(sID, declared.Within(piSize)))
        .Item("*piSize", DumpDereferencedPointer(piSize))
        .Write();
    return rc;
}

// Works on an interface that need not be open, which is why it takes the parent's handle and an
// ID. The command names are those of IFGetInfo.
GC_ERROR GenTLSrvLogged::TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                            INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->TLGetInterfaceInfo(hTL, sIfaceID, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("TLGetInterfaceInfo")
        .Item("hTL", Handle(hTL))
        .Item("iInfoCmd", EnumValue(iInfoCmd, InterfaceInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->TLGetInterfaceInfo(hTL, sIfaceID, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// Takes an ID such as TLGetInterfaceID returns and gives back the handle that the IF functions
// need.
GC_ERROR GenTLSrvLogged::TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    if (!TraceOn())
        return wrapped->TLOpenInterface(hTL, sIfaceID, phIface);
    // An input ID comes without a length, so the dump helper gets only the pointer and, as usual
    // for C strings, the text has to end with a zero byte.
    TraceLine::Call("TLOpenInterface")
        .Item("hTL", Handle(hTL))
        .Item("*sIfaceID", DumpStringSimple(sIfaceID))
        .Item("phIface", Pointer(phIface))
        .Write();
    const GC_ERROR rc = wrapped->TLOpenInterface(hTL, sIfaceID, phIface);
    TraceLine::Return(rc).Item("*phIface", DumpDereferencedPointer(phIface)).Write();
    return rc;
}

// May take up to iTimeout in the service. The list that TLGetNumInterfaces and TLGetInterfaceID
// describe can differ afterwards, so indexes seen earlier in a trace need not mean the same
// interface.
GC_ERROR GenTLSrvLogged::TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
    if (!TraceOn())
        return wrapped->TLUpdateInterfaceList(hTL, pbChanged, iTimeout);
    TraceLine::Call("TLUpdateInterfaceList")
        .Item("hTL", Handle(hTL))
        .Item("pbChanged", Pointer(pbChanged))
        .Item("iTimeout", Number(iTimeout))
        .Write();
    const GC_ERROR rc = wrapped->TLUpdateInterfaceList(hTL, pbChanged, iTimeout);
    // The label has no star, but the value is the flag itself and not its address; the first line
    // has the address under the same label.
    TraceLine::Return(rc).Item("pbChanged", Flag(pbChanged)).Write();
    return rc;
}

// The second line does not repeat the handle, so with several threads closing at once the two
// lines have to be paired by other means than this item.
GC_ERROR GenTLSrvLogged::IFClose(IF_HANDLE hIface)
{
    if (!TraceOn())
        return wrapped->IFClose(hIface);
    TraceLine::Call("IFClose").Item("hIface", Handle(hIface)).Write();
    const GC_ERROR rc = wrapped->IFClose(hIface);
    TraceLine::Return(rc).Write();
    return rc;
}

// Asks an open interface directly, while TLGetInterfaceInfo goes through the parent and an ID.
// Both name their commands with InterfaceInfoCmdToStr and so read alike in the trace.
GC_ERROR GenTLSrvLogged::IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                   size_t* piSize)
{
    if (!TraceOn())
        return wrapped->IFGetInfo(hIface, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("IFGetInfo")
        .Item("hIface", Handle(hIface))
        .Item("iInfoCmd", EnumValue(iInfoCmd, InterfaceInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->IFGetInfo(hIface, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// The count bounds the index of IFGetDeviceID and is as fresh as the last IFUpdateDeviceList on
// this interface.
GC_ERROR GenTLSrvLogged::IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    if (!TraceOn())
        return wrapped->IFGetNumDevices(hIface, piNumDevices);
    TraceLine::Call("IFGetNumDevices")
        .Item("hIface", Handle(hIface))
        .Item("piNumDevices", Pointer(piNumDevices))
        .Write();
    const GC_ERROR rc = wrapped->IFGetNumDevices(hIface, piNumDevices);
    TraceLine::Return(rc).Item("*piNumDevices", DumpDereferencedPointer(piNumDevices)).Write();
    return rc;
}

// Same two-round use as TLGetInterfaceID: the length may be asked for with no buffer. The label
// follows the parameter's spelling, sIDeviceID, which a search of the trace has to match.
GC_ERROR GenTLSrvLogged::IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->IFGetDeviceID(hIface, iIndex, sIDeviceID, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("IFGetDeviceID")
        .Item("hIface", Handle(hIface))
        .Item("iIndex", Number(iIndex))
        .Item("sIDeviceID", Pointer(sIDeviceID))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->IFGetDeviceID(hIface, iIndex, sIDeviceID, piSize);
    TraceLine::Return(rc)
        .Item("*sIDeviceID", DumpString(sIDeviceID, declared.Within(piSize)))
        .Item("*piSize", DumpDereferencedPointer(piSize))
        .Write();
    return rc;
}

// Counterpart of TLUpdateInterfaceList one level down; with a long time-out it can keep the
// calling thread in the service for that time.
GC_ERROR GenTLSrvLogged::IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    if (!TraceOn())
        return wrapped->IFUpdateDeviceList(hIface, pbChanged, iTimeout);
    TraceLine::Call("IFUpdateDeviceList")
        .Item("hIface", Handle(hIface))
        .Item("pbChanged", Pointer(pbChanged))
        .Item("iTimeout", Number(iTimeout))
        .Write();
    const GC_ERROR rc = wrapped->IFUpdateDeviceList(hIface, pbChanged, iTimeout);
    // Read through Flag because the caller's variable is a bool8_t, for which the other outputs'
    // direct use of the dump helper would show a different type.
    TraceLine::Return(rc).Item("pbChanged", Flag(pbChanged)).Write();
    return rc;
}

// Describes a device by parent and ID without opening it. DevGetInfo uses the same names from
// DeviceInfoCmdToStr once the device is open.
GC_ERROR GenTLSrvLogged::IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->IFGetDeviceInfo(hIface, sDeviceID, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("IFGetDeviceInfo")
        .Item("hIface", Handle(hIface))
        .Item("iInfoCmd", EnumValue(iInfoCmd, DeviceInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->IFGetDeviceInfo(hIface, sDeviceID, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// The access mode is decided by this call, so the trace shows it by name next to the ID; a refusal
// for lack of access can then be understood from the two lines alone.
GC_ERROR GenTLSrvLogged::IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                                      DEV_HANDLE* phDevice)
{
    if (!TraceOn())
        return wrapped->IFOpenDevice(hIface, sDeviceID, iOpenFlag, phDevice);
    TraceLine::Call("IFOpenDevice")
        .Item("hIface", Handle(hIface))
        .Item("*sDeviceID", DumpStringSimple(sDeviceID))
        .Item("iOpenFlag", EnumValue(iOpenFlag, DeviceAccessFlagsToStr))
        .Item("phDevice", Pointer(phDevice))
        .Write();
    const GC_ERROR rc = wrapped->IFOpenDevice(hIface, sDeviceID, iOpenFlag, phDevice);
    // The device handle is known only now. Later Dev calls name the device by this value and not
    // by the ID of the first line.
    TraceLine::Return(rc).Item("*phDevice", DumpDereferencedPointer(phDevice)).Write();
    return rc;
}

// Yields a port handle, so register traffic with the camera shows up in later GCReadPort and
// GCWritePort lines under *phRemoteDevice and not under hDevice.
GC_ERROR GenTLSrvLogged::DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    if (!TraceOn())
        return wrapped->DevGetPort(hDevice, phRemoteDevice);
    TraceLine::Call("DevGetPort")
        .Item("hDevice", Handle(hDevice))
        .Item("phRemoteDevice", Pointer(phRemoteDevice))
        .Write();
    const GC_ERROR rc = wrapped->DevGetPort(hDevice, phRemoteDevice);
    TraceLine::Return(rc).Item("*phRemoteDevice", DumpDereferencedPointer(phRemoteDevice)).Write();
    return rc;
}

// With a count of 1, the only index DevGetDataStreamID can serve is 0.
GC_ERROR GenTLSrvLogged::DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    if (!TraceOn())
        return wrapped->DevGetNumDataStreams(hDevice, piNumDataStreams);
    TraceLine::Call("DevGetNumDataStreams")
        .Item("hDevice", Handle(hDevice))
        .Item("piNumDataStreams", Pointer(piNumDataStreams))
        .Write();
    const GC_ERROR rc = wrapped->DevGetNumDataStreams(hDevice, piNumDataStreams);
    TraceLine::Return(rc).Item("*piNumDataStreams", DumpDereferencedPointer(piNumDataStreams)).Write();
    return rc;
}

// The index is forwarded unchecked, and the ID obtained is what DevOpenDataStream expects.
GC_ERROR GenTLSrvLogged::DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DevGetDataStreamID(hDevice, iIndex, sDataStreamID, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DevGetDataStreamID")
        .Item("hDevice", Handle(hDevice))
        .Item("iIndex", Number(iIndex))
        .Item("sDataStreamID", Pointer(sDataStreamID))
        .Item("piSize", SizePointerValue(piSize))
        .Write();
    const GC_ERROR rc = wrapped->DevGetDataStreamID(hDevice, iIndex, sDataStreamID, piSize);
    // The size item stays useful when the text is missing: after a query without a buffer it is
    // the number of bytes to allocate for the next round.
    TraceLine::Return(rc)
        .Item("*sDataStreamID", DumpString(sDataStreamID, declared.Within(piSize)))
        .Item("*piSize", DumpDereferencedPointer(piSize))
        .Write();
    return rc;
}

// The ID is an input and is shown as text before the call, so a misspelt one can be seen even if
// the service rejects it.
GC_ERROR GenTLSrvLogged::DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    if (!TraceOn())
        return wrapped->DevOpenDataStream(hDevice, sDataStreamID, phDataStream);
    TraceLine::Call("DevOpenDataStream")
        .Item("hDevice", Handle(hDevice))
        .Item("*sDataStreamID", DumpStringSimple(sDataStreamID))
        .Item("phDataStream", Pointer(phDataStream))
        .Write();
    const GC_ERROR rc = wrapped->DevOpenDataStream(hDevice, sDataStreamID, phDataStream);
    TraceLine::Return(rc).Item("*phDataStream", DumpDereferencedPointer(phDataStream)).Write();
    return rc;
}

// The handle takes the place of the parent and ID pair of IFGetDeviceInfo; apart from that item,
// the two queries trace in the same form.
GC_ERROR GenTLSrvLogged::DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                    size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DevGetInfo(hDevice, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DevGetInfo")
        .Item("hDevice", Handle(hDevice))
        .Item("iInfoCmd", EnumValue(iInfoCmd, DeviceInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->DevGetInfo(hDevice, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// Only this handle is closed from here. Nothing in the wrapper tracks streams opened on the
// device, so any effect on them is up to the service.
GC_ERROR GenTLSrvLogged::DevClose(DEV_HANDLE hDevice)
{
    if (!TraceOn())
        return wrapped->DevClose(hDevice);
    TraceLine::Call("DevClose").Item("hDevice", Handle(hDevice)).Write();
    const GC_ERROR rc = wrapped->DevClose(hDevice);
    TraceLine::Return(rc).Write();
    return rc;
}

// The caller supplies the memory here, in contrast to DSAllocAndAnnounceBuffer. Only its address
// and size are traced: the contents mean nothing before an acquisition and can be very large.
GC_ERROR GenTLSrvLogged::DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate,
                                          BUFFER_HANDLE* phBuffer)
{
    if (!TraceOn())
        return wrapped->DSAnnounceBuffer(hDataStream, pBuffer, iSize, pPrivate, phBuffer);
    TraceLine::Call("DSAnnounceBuffer")
        .Item("hDataStream", Handle(hDataStream))
        .Item("pBuffer", Pointer(pBuffer))
        .Item("iSize", Number(iSize))
        .Item("pPrivate", Pointer(pPrivate))
        .Item("phBuffer", Pointer(phBuffer))
        .Write();
    const GC_ERROR rc = wrapped->DSAnnounceBuffer(hDataStream, pBuffer, iSize, pPrivate, phBuffer);
    // From here on the buffer goes by this handle, so the line is the link between the address
    // pBuffer and the hBuffer items of queueing and revoking.
    TraceLine::Return(rc).Item("*phBuffer", DumpDereferencedPointer(phBuffer)).Write();
    return rc;
}

// There is no buffer address to log, as the service provides the memory; the first line has only
// the size asked for. The address can come up later, for instance in the outputs of
// DSRevokeBuffer.
GC_ERROR GenTLSrvLogged::DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate,
                                                  BUFFER_HANDLE* phBuffer)
{
    if (!TraceOn())
        return wrapped->DSAllocAndAnnounceBuffer(hDataStream, iSize, pPrivate, phBuffer);
    TraceLine::Call("DSAllocAndAnnounceBuffer")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iSize", Number(iSize))
        .Item("pPrivate", Pointer(pPrivate))
        .Item("phBuffer", Pointer(phBuffer))
        .Write();
    const GC_ERROR rc = wrapped->DSAllocAndAnnounceBuffer(hDataStream, iSize, pPrivate, phBuffer);
    TraceLine::Return(rc).Item("*phBuffer", DumpDereferencedPointer(phBuffer)).Write();
    return rc;
}

// The operation alone tells which queues are affected, so it is logged by name; the buffers that
// are moved do not appear in the trace.
GC_ERROR GenTLSrvLogged::DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    if (!TraceOn())
        return wrapped->DSFlushQueue(hDataStream, iOperation);
    TraceLine::Call("DSFlushQueue")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iOperation", EnumValue(iOperation, AcqQueueTypeToStr))
        .Write();
    const GC_ERROR rc = wrapped->DSFlushQueue(hDataStream, iOperation);
    TraceLine::Return(rc).Write();
    return rc;
}

// iNumToAcquire is printed as a plain number, so a request with all 64 bits set, meaning no limit,
// reads 18446744073709551615.
GC_ERROR GenTLSrvLogged::DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    if (!TraceOn())
        return wrapped->DSStartAcquisition(hDataStream, iStartFlags, iNumToAcquire);
    TraceLine::Call("DSStartAcquisition")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iStartFlags", EnumValue(iStartFlags, AcqStartFlagsToStr))
        .Item("iNumToAcquire", Number(iNumToAcquire))
        .Write();
    const GC_ERROR rc = wrapped->DSStartAcquisition(hDataStream, iStartFlags, iNumToAcquire);
    TraceLine::Return(rc).Write();
    return rc;
}

// May have to wait in the service until the acquisition has ended, in which case lines of other
// threads appear between these two.
GC_ERROR GenTLSrvLogged::DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    if (!TraceOn())
        return wrapped->DSStopAcquisition(hDataStream, iStopFlags);
    TraceLine::Call("DSStopAcquisition")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iStopFlags", EnumValue(iStopFlags, AcqStopFlagsToStr))
        .Write();
    const GC_ERROR rc = wrapped->DSStopAcquisition(hDataStream, iStopFlags);
    TraceLine::Return(rc).Write();
    return rc;
}

// Names its commands through StreamInfoCmdToStr. Values that change during an acquisition are
// those of the moment of the call, not of the moment the line is written.
GC_ERROR GenTLSrvLogged::DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DSGetInfo(hDataStream, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DSGetInfo")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iInfoCmd", EnumValue(iInfoCmd, StreamInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->DSGetInfo(hDataStream, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// Returns a handle where the other index lookups return text, so no size is involved and no
// DeclaredSize is kept.
GC_ERROR GenTLSrvLogged::DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    if (!TraceOn())
        return wrapped->DSGetBufferID(hDataStream, iIndex, phBuffer);
    TraceLine::Call("DSGetBufferID")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iIndex", Number(iIndex))
        .Item("phBuffer", Pointer(phBuffer))
        .Write();
    const GC_ERROR rc = wrapped->DSGetBufferID(hDataStream, iIndex, phBuffer);
    TraceLine::Return(rc).Item("*phBuffer", DumpDereferencedPointer(phBuffer)).Write();
    return rc;
}

// Forwarded without a look at running acquisitions or announced buffers; stopping and revoking
// beforehand is the caller's business.
GC_ERROR GenTLSrvLogged::DSClose(DS_HANDLE hDataStream)
{
    if (!TraceOn())
        return wrapped->DSClose(hDataStream);
    TraceLine::Call("DSClose").Item("hDataStream", Handle(hDataStream)).Write();
    const GC_ERROR rc = wrapped->DSClose(hDataStream);
    TraceLine::Return(rc).Write();
    return rc;
}

// pBuffer is the address of a pointer here, unlike the pBuffer of DSAnnounceBuffer, which is the
// memory itself. The same label therefore means different things in the two traces.
GC_ERROR GenTLSrvLogged::DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer, void** pPrivate)
{
    if (!TraceOn())
        return wrapped->DSRevokeBuffer(hDataStream, hBuffer, pBuffer, pPrivate);
    TraceLine::Call("DSRevokeBuffer")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("pBuffer", Pointer(pBuffer))
        .Item("pPrivate", Pointer(pPrivate))
        .Write();
    const GC_ERROR rc = wrapped->DSRevokeBuffer(hDataStream, hBuffer, pBuffer, pPrivate);
    // One step of dereferencing gives the address of the buffer and the private pointer handed
    // over when it was announced. The image bytes are not touched, so the caller may free them
    // right after the return.
    TraceLine::Return(rc)
        .Item("*pBuffer", DumpDereferencedPointer(pBuffer))
        .Item("*pPrivate", DumpDereferencedPointer(pPrivate))
        .Write();
    return rc;
}

// Called once per buffer and turn during an acquisition, so here the cost of two lines per call
// counts most. Both handles are inputs and nothing comes back but the code.
GC_ERROR GenTLSrvLogged::DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    if (!TraceOn())
        return wrapped->DSQueueBuffer(hDataStream, hBuffer);
    TraceLine::Call("DSQueueBuffer").Item("hDataStream", Handle(hDataStream)).Item("hBuffer", Handle(hBuffer)).Write();
    const GC_ERROR rc = wrapped->DSQueueBuffer(hDataStream, hBuffer);
    TraceLine::Return(rc).Write();
    return rc;
}

// Needs the stream as well as the buffer, so both handles are logged. Usually run several times
// per delivered image, once for each command, unless DSGetBufferInfoStacked is used.
GC_ERROR GenTLSrvLogged::DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DSGetBufferInfo(hDataStream, hBuffer, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DSGetBufferInfo")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("iInfoCmd", EnumValue(iInfoCmd, BufferInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->DSGetBufferInfo(hDataStream, hBuffer, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// With 2 URLs reported, GCGetPortURLInfo can be asked for the indexes 0 and 1.
GC_ERROR GenTLSrvLogged::GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    if (!TraceOn())
        return wrapped->GCGetNumPortURLs(hPort, piNumURLs);
    TraceLine::Call("GCGetNumPortURLs").Item("hPort", Handle(hPort)).Item("piNumURLs", Pointer(piNumURLs)).Write();
    const GC_ERROR rc = wrapped->GCGetNumPortURLs(hPort, piNumURLs);
    TraceLine::Return(rc).Item("*piNumURLs", DumpDereferencedPointer(piNumURLs)).Write();
    return rc;
}

// The index and the command together select one property of one URL; both are in the first line
// because the results do not repeat them.
GC_ERROR GenTLSrvLogged::GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->GCGetPortURLInfo(hPort, iURLIndex, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("GCGetPortURLInfo")
        .Item("hPort", Handle(hPort))
        .Item("iURLIndex", Number(iURLIndex))
        .Item("iInfoCmd", EnumValue(iInfoCmd, URLInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->GCGetPortURLInfo(hPort, iURLIndex, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// The entries are shown as a bare pointer before the call, and their first bytes after it.
GC_ERROR GenTLSrvLogged::GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    if (!TraceOn())
        return wrapped->GCReadPortStacked(hPort, pEntries, piNumEntries);
    // Counts entries, not bytes: a value of 4 stands for four PORT_REGISTER_STACK_ENTRY records.
    // The service may lower the count, so the caller's value is kept from before the call.
    DeclaredSize declared(piNumEntries);
    TraceLine::Call("GCReadPortStacked")
        .Item("hPort", Handle(hPort))
        .Item("pEntries", Pointer(pEntries))
        .Item("*piNumEntries", DumpDereferencedPointer(piNumEntries))
        .Write();
    const GC_ERROR rc = wrapped->GCReadPortStacked(hPort, pEntries, piNumEntries);
    // The typed pointer gives the dump helper the entry size, so the count alone is enough. A
    // returned count of 2 after 4 means that the call got only part of the way.
    TraceLine::Return(rc)
        .Item("*pEntries", DumpGenericArray(pEntries, declared.Within(piNumEntries)))
        .Item("*piNumEntries", DumpDereferencedPointer(piNumEntries))
        .Write();
    return rc;
}

// The entries are shown before the call; afterwards only the count served.
GC_ERROR GenTLSrvLogged::GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                            size_t* piNumEntries)
{
    if (!TraceOn())
        return wrapped->GCWritePortStacked(hPort, pEntries, piNumEntries);
    // The count can be read straight through the pointer because the service has not run yet, so
    // no DeclaredSize is kept. Moving this dump after the call would make it cover only the
    // entries served.
    TraceLine::Call("GCWritePortStacked")
        .Item("hPort", Handle(hPort))
        .Item("*pEntries", DumpGenericArray(pEntries, piNumEntries))
        .Item("*piNumEntries", DumpDereferencedPointer(piNumEntries))
        .Write();
    const GC_ERROR rc = wrapped->GCWritePortStacked(hPort, pEntries, piNumEntries);
    TraceLine::Return(rc).Item("*piNumEntries", DumpDereferencedPointer(piNumEntries)).Write();
    return rc;
}

// Works for either round of use: with no array the service reports how many chunks there are, with
// an array it fills it.
GC_ERROR GenTLSrvLogged::DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    if (!TraceOn())
        return wrapped->DSGetBufferChunkData(hDataStream, hBuffer, pChunkData, piNumChunks);
    // In units of SINGLE_CHUNK_DATA records. If the array has room for 2 and the service reports
    // 5, the records beyond the second are not the caller's memory.
    DeclaredSize declared(piNumChunks);
    TraceLine::Call("DSGetBufferChunkData")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("pChunkData", Pointer(pChunkData))
        .Item("piNumChunks", Pointer(piNumChunks))
        .Write();
    const GC_ERROR rc = wrapped->DSGetBufferChunkData(hDataStream, hBuffer, pChunkData, piNumChunks);
    // The count is dumped by value only here; the first line has just its address. The records are
    // shown, not the chunk data located inside the buffer.
    TraceLine::Return(rc)
        .Item("*pChunkData", DumpGenericArray(pChunkData, declared.Within(piNumChunks)))
        .Item("*piNumChunks", DumpDereferencedPointer(piNumChunks))
        .Write();
    return rc;
}

// Returns a handle that is already open, so this line does not pair with a TLOpen of its own when
// opens and closes are counted in a trace.
GC_ERROR GenTLSrvLogged::IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    if (!TraceOn())
        return wrapped->IFGetParentTL(hIface, phSystem);
    TraceLine::Call("IFGetParentTL").Item("hIface", Handle(hIface)).Item("phSystem", Pointer(phSystem)).Write();
    const GC_ERROR rc = wrapped->IFGetParentTL(hIface, phSystem);
    TraceLine::Return(rc).Item("*phSystem", DumpDereferencedPointer(phSystem)).Write();
    return rc;
}

// The step from device to interface. Like the other parent lookups it takes no index or ID, since
// a device has one parent.
GC_ERROR GenTLSrvLogged::DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    if (!TraceOn())
        return wrapped->DevGetParentIF(hDevice, phIface);
    TraceLine::Call("DevGetParentIF").Item("hDevice", Handle(hDevice)).Item("phIface", Pointer(phIface)).Write();
    const GC_ERROR rc = wrapped->DevGetParentIF(hDevice, phIface);
    TraceLine::Return(rc).Item("*phIface", DumpDereferencedPointer(phIface)).Write();
    return rc;
}

// Completes the way up: repeated with DevGetParentIF and IFGetParentTL it leads from a stream
// handle to the system.
GC_ERROR GenTLSrvLogged::DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    if (!TraceOn())
        return wrapped->DSGetParentDev(hDataStream, phDevice);
    TraceLine::Call("DSGetParentDev")
        .Item("hDataStream", Handle(hDataStream))
        .Item("phDevice", Pointer(phDevice))
        .Write();
    const GC_ERROR rc = wrapped->DSGetParentDev(hDataStream, phDevice);
    TraceLine::Return(rc).Item("*phDevice", DumpDereferencedPointer(phDevice)).Write();
    return rc;
}

// The count sets the range of iPartIndex in DSGetBufferPartInfo and belongs to the buffer's
// present contents, so it can change once the buffer is filled again.
GC_ERROR GenTLSrvLogged::DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    if (!TraceOn())
        return wrapped->DSGetNumBufferParts(hDataStream, hBuffer, piNumParts);
    TraceLine::Call("DSGetNumBufferParts")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("piNumParts", Pointer(piNumParts))
        .Write();
    const GC_ERROR rc = wrapped->DSGetNumBufferParts(hDataStream, hBuffer, piNumParts);
    TraceLine::Return(rc).Item("*piNumParts", DumpDereferencedPointer(piNumParts)).Write();
    return rc;
}

// Adds a part index to the query of DSGetBufferInfo and has separate commands, so a command must
// be named with BufferPartInfoCmdToStr; the same number can mean something else for a whole
// buffer.
GC_ERROR GenTLSrvLogged::DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                                             BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                             size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DSGetBufferPartInfo(hDataStream, hBuffer, iPartIndex, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DSGetBufferPartInfo")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("iPartIndex", Number(iPartIndex))
        .Item("iInfoCmd", EnumValue(iInfoCmd, BufferPartInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc =
        wrapped->DSGetBufferPartInfo(hDataStream, hBuffer, iPartIndex, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// Announces several memory areas as one buffer. ppSegments and piSizes are parallel arrays, where
// entry i of one belongs to entry i of the other, and iNumSegments is the length of both.
GC_ERROR GenTLSrvLogged::DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void** ppSegments,
                                                   size_t* piSizes, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    if (!TraceOn())
        return wrapped->DSAnnounceCompositeBuffer(hDataStream, iNumSegments, ppSegments, piSizes, pPrivate, phBuffer);
    // Both arrays are dumped with the same count, by the address of the local parameter. The first
    // shows segment addresses, not the memory at them, so with 3 segments there are three
    // addresses and three sizes.
    TraceLine::Call("DSAnnounceCompositeBuffer")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iNumSegments", Number(iNumSegments))
        .Item("*ppSegments", DumpGenericArray(ppSegments, &iNumSegments))
        .Item("*piSizes", DumpGenericArray(piSizes, &iNumSegments))
        .Item("pPrivate", Pointer(pPrivate))
        .Item("phBuffer", Pointer(phBuffer))
        .Write();
    // The count goes to the service by value, while the arrays are the caller's own and not copies
    // made for tracing.
    const GC_ERROR rc =
        wrapped->DSAnnounceCompositeBuffer(hDataStream, iNumSegments, ppSegments, piSizes, pPrivate, phBuffer);
    TraceLine::Return(rc).Item("*phBuffer", DumpDereferencedPointer(phBuffer)).Write();
    return rc;
}

// Answers several buffer queries in one call. iNumInfos is passed by value, so the service cannot
// change it and the same count holds for the dumps before and after.
GC_ERROR GenTLSrvLogged::DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                DS_BUFFER_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    if (!TraceOn())
        return wrapped->DSGetBufferInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos);
    // The entries are inputs as well as outputs: this dump shows what was asked. Result fields the
    // caller has not set appear here with whatever they contain.
    TraceLine::Call("DSGetBufferInfoStacked")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("*pInfoStacked", DumpGenericArray(pInfoStacked, &iNumInfos))
        .Item("iNumInfos", Number(iNumInfos))
        .Write();
    const GC_ERROR rc = wrapped->DSGetBufferInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos);
    // Repeats the array because the service writes its answers into the same entries. An entry can
    // carry an outcome of its own, so the comparison with the first line matters even when rc
    // reports success.
    TraceLine::Return(rc).Item("*pInfoStacked", DumpGenericArray(pInfoStacked, &iNumInfos)).Write();
    return rc;
}

// Differs from DSGetBufferInfoStacked in the entry type, which the typed pointer passes on to the
// dump; the entries of one call can thus be about different parts.
GC_ERROR GenTLSrvLogged::DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                    DS_BUFFER_PART_INFO_STACKED* pInfoStacked, size_t iNumInfos)
{
    if (!TraceOn())
        return wrapped->DSGetBufferPartInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos);
    TraceLine::Call("DSGetBufferPartInfoStacked")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("*pInfoStacked", DumpGenericArray(pInfoStacked, &iNumInfos))
        .Item("iNumInfos", Number(iNumInfos))
        .Write();
    const GC_ERROR rc = wrapped->DSGetBufferPartInfoStacked(hDataStream, hBuffer, pInfoStacked, iNumInfos);
    TraceLine::Return(rc).Item("*pInfoStacked", DumpGenericArray(pInfoStacked, &iNumInfos)).Write();
    return rc;
}

// The count bounds iFlowIndex of DSGetFlowInfo and belongs to the stream, not to a single buffer.
GC_ERROR GenTLSrvLogged::DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    if (!TraceOn())
        return wrapped->DSGetNumFlows(hDataStream, piNumFlows);
    TraceLine::Call("DSGetNumFlows")
        .Item("hDataStream", Handle(hDataStream))
        .Item("piNumFlows", Pointer(piNumFlows))
        .Write();
    const GC_ERROR rc = wrapped->DSGetNumFlows(hDataStream, piNumFlows);
    TraceLine::Return(rc).Item("*piNumFlows", DumpDereferencedPointer(piNumFlows)).Write();
    return rc;
}

// Needs no buffer handle: the stream and the flow index identify the object. An index out of range
// is left for the service to refuse.
GC_ERROR GenTLSrvLogged::DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd,
                                       INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DSGetFlowInfo(hDataStream, iFlowIndex, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DSGetFlowInfo")
        .Item("hDataStream", Handle(hDataStream))
        .Item("iFlowIndex", Number(iFlowIndex))
        .Item("iInfoCmd", EnumValue(iInfoCmd, FlowInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    const GC_ERROR rc = wrapped->DSGetFlowInfo(hDataStream, iFlowIndex, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

// For a buffer announced with DSAnnounceCompositeBuffer this is the way to learn the number of
// segments from the handle alone.
GC_ERROR GenTLSrvLogged::DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumSegments)
{
    if (!TraceOn())
        return wrapped->DSGetNumBufferSegments(hDataStream, hBuffer, piNumSegments);
    TraceLine::Call("DSGetNumBufferSegments")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("piNumSegments", Pointer(piNumSegments))
        .Write();
    const GC_ERROR rc = wrapped->DSGetNumBufferSegments(hDataStream, hBuffer, piNumSegments);
    TraceLine::Return(rc).Item("*piNumSegments", DumpDereferencedPointer(piNumSegments)).Write();
    return rc;
}

// Segments and parts have separate indexes and separate commands: segment 1 of a buffer need not
// be its part 1, so the first line labels the index iSegmentIndex.
GC_ERROR GenTLSrvLogged::DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                                SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                                size_t* piSize)
{
    if (!TraceOn())
        return wrapped->DSGetBufferSegmentInfo(hDataStream, hBuffer, iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
    DeclaredSize declared(piSize);
    TraceLine::Call("DSGetBufferSegmentInfo")
        .Item("hDataStream", Handle(hDataStream))
        .Item("hBuffer", Handle(hBuffer))
        .Item("iSegmentIndex", Number(iSegmentIndex))
        .Item("iInfoCmd", EnumValue(iInfoCmd, SegmentInfoCmdToStr))
        .InfoArguments(piType, pBuffer, piSize)
        .Write();
    // A new query of this family has to keep the same order: DeclaredSize, first line, this call,
    // second line, with the arguments passed on exactly as they came.
    const GC_ERROR rc =
        wrapped->DSGetBufferSegmentInfo(hDataStream, hBuffer, iSegmentIndex, iInfoCmd, piType, pBuffer, piSize);
    TraceLine::Return(rc).InfoResults(piType, pBuffer, piSize, declared).Write();
    return rc;
}

} // namespace GenTLCore
