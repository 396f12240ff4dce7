#ifndef FUZZ_GENTL_API_OPS_H
#define FUZZ_GENTL_API_OPS_H

// The operations an input is made of. Each reads its arguments from the input after its
// opcode and makes one GenTL call (or one command to the test producer). The opcode is an
// index into the concatenation of the lists below, in this order; make_seeds.py reads the
// names in the same order from the sources, so a list may grow at its end only.

#include "Arguments.h"
#include "Consumer.h"
#include "FuzzInput.h"
#include "InfoQuery.h"

#include <cstddef>
#include <string>

namespace GenTLApiFuzz
{

struct Op
{
    const char* name;
    void (*run)(Consumer& consumer, FuzzInput& in);
};

struct OpList
{
    const Op* ops;
    size_t count;
};

template <size_t N>
constexpr OpList ListOf(const Op (&ops)[N])
{
    return {ops, N};
}

// GCInitLib and GCCloseLib, GCGetInfo, GCGetLastError, the System, Interface and Device
// modules (LibraryOps.cpp).
OpList LibraryOps();
// Ports of every module and the remote device (PortOps.cpp).
OpList PortOps();
// Event registration and the event calls (EventOps.cpp).
OpList EventOps();
// Data streams and buffers (StreamOps.cpp).
OpList StreamOps();
// Commands to the test producer: script knobs, listings, frames (ProducerOps.cpp).
OpList ProducerOps();

// The get-parent calls answer the parent the pool recorded for any handle it holds,
// whatever its kind (IFGetParentTL given a Device answers its Interface), so only a handle
// the producer never handed out makes their argument invalid.
constexpr Kinds KINDS_POOLED = KINDS_PORT | KIND_EVENT;
inline Handle PickChild(Consumer& c, FuzzInput& in, Kinds named)
{
    Handle child = c.PickHandle(in, named);
    child.invalid = !c.Knows(child.value, KINDS_POOLED);
    return child;
}

// The parent a get-parent call answers is a handle the consumer was given.
inline void CheckParent(const Consumer& c, const char* call, GC_ERROR rc, const Handle& child, void* parent)
{
    if (rc == GC_ERR_SUCCESS && !child.invalid && parent != nullptr && !c.Knows(parent, KINDS_POOLED))
        c.Breach(std::string(call) + " answered a parent handle the consumer was never given");
}

// Puts every script knob the fuzzer turns, and the listings, back to what inputs start with.
void ResetProducerScript();

} // namespace GenTLApiFuzz

#endif
