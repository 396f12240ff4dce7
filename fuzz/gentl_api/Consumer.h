#ifndef FUZZ_GENTL_API_CONSUMER_H
#define FUZZ_GENTL_API_CONSUMER_H

// What the fuzzed consumer knows during one input: the handles and IDs the producer gave
// it (closed ones stay, to be used again), the memory it announced, and the last event
// data it took. Its Pick functions turn input bytes into arguments: usually something the
// producer handed out, otherwise null, garbage or the wrong kind of thing. A non-null
// pointer always points at consumer memory of at least the size passed with it: the
// library cannot tell a bad non-null pointer, so passing one would be the fuzzer's fault.
//
// Result() traces a call (GENTL_API_FUZZ_TRACE=1) and reports, once per call and reason,
// a success that clearly invalid arguments should not have had. A breach the sanitizers
// cannot see (a size beyond the buffer, a pointer never handed out) ends the process with
// Fault(); one found in a call's answers waits in Breach() until Result() traced the call.

#include "FuzzInput.h"
#include "GenTLModuleLoader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GenTLApiFuzz
{
using namespace GenTL;
using GenTLTools::GenTLApi;

enum Kind : uint8_t
{
    KIND_SYSTEM = 1,
    KIND_INTERFACE = 2,
    KIND_DEVICE = 4,
    KIND_REMOTE = 8,
    KIND_STREAM = 16,
    KIND_BUFFER = 32,
    KIND_EVENT = 64
};
using Kinds = uint8_t;
constexpr Kinds KINDS_MODULE = KIND_SYSTEM | KIND_INTERFACE | KIND_DEVICE | KIND_STREAM | KIND_BUFFER;
constexpr Kinds KINDS_PORT = KINDS_MODULE | KIND_REMOTE;

enum IdCategory
{
    ID_INTERFACE,
    ID_DEVICE,
    ID_STREAM,
    ID_CATEGORIES
};

// A handle argument; `invalid` when it is null, garbage, or known to be of a kind the
// call does not take.
struct Handle
{
    void* value;
    bool invalid;
};

// The reasons a call's arguments are clearly invalid, collected while they are picked.
class Invalid
{
public:
    void Add(bool condition, const char* reason)
    {
        if (condition && first == nullptr)
            first = reason;
    }
    void Add(const Handle& handle, const char* reason) { Add(handle.invalid, reason); }
    const char* Reason() const { return first; }

private:
    const char* first = nullptr;
};

// Consumer memory of a call: a null pointer, or `size` bytes inside a live block.
struct Region
{
    void* base;
    size_t size;
    int block; // -1: not consumer memory
};

[[noreturn]] void Fault(const std::string& what);
const char* ErrorName(GC_ERROR code);

// The System and its Interfaces, opened and their devices discovered once per process
// (KeptTree.h), for a producer whose device discovery listens for a second or more. An
// input then works below the Interfaces, and nothing it does may make them discover again.
struct KeptTree
{
    void* system = nullptr;
    std::vector<void*> interfaces;
    std::vector<std::string> interface_ids;
    // The devices each Interface discovered; opening any other ID would make it discover.
    std::vector<std::pair<void*, std::string>> devices;
    std::vector<std::string> stream_ids;
};

class Consumer
{
public:
    // With a kept tree the consumer starts from its handles and IDs.
    explicit Consumer(const GenTLApi& api, const KeptTree* kept = nullptr);
    // Frees the consumer memory: only after the library was closed.
    ~Consumer();
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;

    const GenTLApi& api;

    // ---- Handles ----
    Handle PickHandle(FuzzInput& in, Kinds expected);
    // A handle the producer handed out; a value seen before with the same kind is kept once.
    void AddHandle(void* handle, Kind kind);
    void MarkClosed(void* handle);
    // Whether the consumer was given `handle` last as one of these kinds.
    bool Knows(void* handle, Kinds kinds) const { return !IsInvalid(handle, kinds); }
    // Every handle of a kind it was given, closed ones too.
    std::vector<void*> HandlesOf(Kind kind) const;

    // ---- A kept tree ----
    // Whether the System and Interfaces outlive the input: their closes, GCCloseLib and
    // device-list updates are then not made.
    bool KeepsTree() const { return kept != nullptr; }
    // Whether opening `id` on `interface` would discover again (an ID the kept Interface
    // did not find), or writing `size` bytes at `address` of a kept Interface's port would
    // (its device-list update register): such calls are not made on a kept tree.
    bool OpenDiscovers(void* interface, const char* id) const;
    bool WriteDiscovers(void* port, uint64_t address, size_t size) const;
    // Traces a call not made on a kept tree.
    void Skipped(const char* call) const;

    // ---- IDs ----
    // The ID argument (null or `storage`'s text).
    const char* PickId(FuzzInput& in, IdCategory category, std::string& storage);
    void AddId(IdCategory category, const char* id);

    // ---- Consumer memory ----
    // Memory to announce: null with any size, or a block (new, old, or a slice of one).
    Region PickRegion(FuzzInput& in);
    // Memory a call reads or writes: a new block of exactly `size` bytes, freed with the
    // consumer (patterned, so that a read of what the library never wrote is defined).
    void* Scratch(size_t size);
    // The buffer and size of a port access: sizes around the register widths, huge ones
    // only with a null buffer; the size pointer may be null.
    struct Access
    {
        uint8_t* buffer;
        size_t size;
        bool null_size;
    };
    Access PickAccess(FuzzInput& in);
    struct Announcement
    {
        std::vector<int> blocks;
        void* base; // what a revoke hands back
        void* user; // the private pointer
    };
    // After a successful announce; the blocks stay allocated until revoked. A buffer
    // whose handle the consumer never got (announced with a null output pointer) holds
    // its blocks for the rest of the input.
    void Announced(void* buffer, Announcement announcement);
    // A successful revoke; checks what it handed back and frees blocks nothing else holds.
    void Revoked(void* buffer, const void* const* base_out, const void* const* user_out);
    // The announcement behind a buffer handle, null when unknown.
    const Announcement* FindAnnouncement(void* buffer) const;
    // The private pointer of an announce: a fresh one, none, or the last one again.
    void* PickUserPointer(FuzzInput& in);

    // ---- Events ----
    std::vector<uint8_t> last_event_data; // of the last EventGetData that succeeded
    void SetEventType(void* event, int32_t type) { event_types[event] = type; }
    // -1 for an event the consumer never registered.
    int32_t EventTypeOf(void* event) const
    {
        const auto found = event_types.find(event);
        return found == event_types.end() ? -1 : found->second;
    }

    // ---- Reporting ----
    struct Named
    {
        const Consumer* consumer;
        const void* value;
    };
    Named H(const void* handle) const { return {this, handle}; }
    std::string NameOf(const void* handle) const;
    bool Tracing() const { return tracing; }

    template <class... Args>
    void Result(const char* call, GC_ERROR rc, const Invalid& invalid, const Args&... args) const
    {
        if (tracing)
        {
            std::ostringstream line;
            line << call << "(";
            const char* separator = "";
            ((line << separator << args, separator = ", "), ...);
            line << ") -> " << ErrorName(rc);
            Trace(line.str());
        }
        if (rc == GC_ERR_SUCCESS && invalid.Reason() != nullptr)
            Suspicious(std::string(call) + " succeeded with " + invalid.Reason());
        RaisePendingBreach();
    }
    void Trace(const std::string& line) const;
    // An answer a consumer cannot rely on, though no memory is at stake: reported once
    // per text for the whole run, since the same answer repeats in every input reaching it.
    static void Suspicious(const std::string& what);
    // A breach in the answers of the call being made, raised by its Result().
    void Breach(const std::string& what) const
    {
        if (pending_breach.empty())
            pending_breach = what;
    }
    void RaisePendingBreach() const
    {
        if (!pending_breach.empty())
            Fault(pending_breach);
    }

private:
    struct Entry
    {
        void* value;
        Kind kind;
        bool closed;
    };
    struct Block
    {
        std::unique_ptr<uint8_t[]> bytes; // null once freed
        size_t size;
        int holds; // announcements that cover it
    };

    const Entry* Newest(void* value) const;
    bool IsInvalid(void* value, Kinds expected) const;
    int NewBlock(size_t size);
    std::vector<int> LiveBlocks() const;

    const bool tracing;
    const KeptTree* const kept;
    mutable std::string pending_breach;
    std::vector<Entry> handles;
    std::vector<std::string> ids[ID_CATEGORIES];
    std::vector<Block> blocks;
    std::vector<std::unique_ptr<uint8_t[]>> scratch;
    std::map<void*, Announcement> announcements;
    std::map<void*, int32_t> event_types;
    uintptr_t next_user = 0x1000;
    void* last_user = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Consumer::Named& named);

// A number traced in hexadecimal (addresses, values written).
struct Hex
{
    uint64_t value;
};
std::ostream& operator<<(std::ostream& out, Hex hex);

} // namespace GenTLApiFuzz

#endif
