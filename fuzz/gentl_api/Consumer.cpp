/*
 * Models what a GenTL consumer knows and owns while one input runs: the handles and IDs it has
 * learnt, the memory it lends to the library and the buffers it has announced. The Pick methods
 * turn input bytes into arguments drawn from that state, mostly fitting ones and sometimes wrong,
 * closed or null ones. The Add, Announced, MarkClosed and Revoked methods feed the outcome of
 * calls back, so later picks depend on them. Handles and blocks are named by their position in
 * growing lists, so entries are marked closed or emptied but not removed.
 */
#include "Consumer.h"

#include "Arguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace GenTLApiFuzz
{
namespace
{
// Handles and blocks per input: more than any input needs, few enough to pick by a byte.
constexpr size_t MAX_HANDLES = 128;
constexpr size_t MAX_BLOCKS = 64;
constexpr uint8_t MEMORY_PATTERN = 0xA5;

// Memory the consumer owns that is no handle: the library must find it in no pool.
uint64_t decoy[4];

const char* KindName(Kind kind)
{
    switch (kind)
    {
    case KIND_SYSTEM: return "TL";
    case KIND_INTERFACE: return "IF";
    case KIND_DEVICE: return "DEV";
    case KIND_REMOTE: return "PORT";
    case KIND_STREAM: return "DS";
    case KIND_BUFFER: return "BUF";
    case KIND_EVENT: return "EV";
    }
    return "?";
}

// Any non-empty value that does not begin with 0 turns tracing on, so "0" and "01" both leave it
// off.
bool TracingRequested()
{
    const char* value = std::getenv("GENTL_API_FUZZ_TRACE");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}
} // namespace

// Does not return. The message is flushed first because the trap ends the process without the
// normal clean-up at exit.
void Fault(const std::string& what)
{
    std::fprintf(stderr, "gentl_api_fuzzer: FAULT: %s\n", what.c_str());
    std::fflush(stderr);
    __builtin_trap();
}

const char* ErrorName(GC_ERROR code)
{
    switch (code)
    {
    case GC_ERR_SUCCESS: return "SUCCESS";
    case GC_ERR_ERROR: return "ERROR";
    case GC_ERR_NOT_INITIALIZED: return "NOT_INITIALIZED";
    case GC_ERR_NOT_IMPLEMENTED: return "NOT_IMPLEMENTED";
    case GC_ERR_RESOURCE_IN_USE: return "RESOURCE_IN_USE";
    case GC_ERR_ACCESS_DENIED: return "ACCESS_DENIED";
    case GC_ERR_INVALID_HANDLE: return "INVALID_HANDLE";
    case GC_ERR_INVALID_ID: return "INVALID_ID";
    case GC_ERR_NO_DATA: return "NO_DATA";
    case GC_ERR_INVALID_PARAMETER: return "INVALID_PARAMETER";
    case GC_ERR_IO: return "IO";
    case GC_ERR_TIMEOUT: return "TIMEOUT";
    case GC_ERR_ABORT: return "ABORT";
    case GC_ERR_INVALID_BUFFER: return "INVALID_BUFFER";
    case GC_ERR_NOT_AVAILABLE: return "NOT_AVAILABLE";
    case GC_ERR_INVALID_ADDRESS: return "INVALID_ADDRESS";
    case GC_ERR_BUFFER_TOO_SMALL: return "BUFFER_TOO_SMALL";
    case GC_ERR_INVALID_INDEX: return "INVALID_INDEX";
    case GC_ERR_PARSING_CHUNK_DATA: return "PARSING_CHUNK_DATA";
    case GC_ERR_INVALID_VALUE: return "INVALID_VALUE";
    case GC_ERR_RESOURCE_EXHAUSTED: return "RESOURCE_EXHAUSTED";
    case GC_ERR_OUT_OF_MEMORY: return "OUT_OF_MEMORY";
    case GC_ERR_BUSY: return "BUSY";
    case GC_ERR_AMBIGUOUS: return "AMBIGUOUS";
    }
    return "(unknown code)";
}

// Only the pointer to the kept tree is stored, so the tree must outlive the consumer. Without one
// the handle list starts empty. The ID lists must be filled before any AddId or PickId, since both
// read the last element without checking for an empty list.
Consumer::Consumer(const GenTLApi& api_, const KeptTree* kept_tree)
    : api(api_), tracing(TracingRequested()), kept(kept_tree)
{
    // IDs the test producer is known to answer, before the consumer has asked for any:
    // exact IDs and the alternative ones (by MAC, serial number and RGB key).
    ids[ID_INTERFACE] = {"LyrTL_ITF_eth1", "#MAC#00-11-22-33-44-55", "LyrTL_ITF_eth0"};
    // PickId counts from the back, so the last ID in each list is the one a zero byte picks, here
    // "cam1".
    ids[ID_DEVICE] = {"cam2", "#RGB#rgb-cam2", "#SN#SN-cam1", "cam1"};
    ids[ID_STREAM] = {"cam2 0", "cam1 1", "cam1 0"};
    if (kept == nullptr)
        return;
    // In the order an input that opened them itself would have learnt them, so that a
    // seed's picks name the same modules.
    AddHandle(kept->system, KIND_SYSTEM);
    for (void* interface : kept->interfaces)
        AddHandle(interface, KIND_INTERFACE);
    for (const std::string& id : kept->interface_ids)
        AddId(ID_INTERFACE, id.c_str());
    for (const auto& device : kept->devices)
        AddId(ID_DEVICE, device.second.c_str());
    for (const std::string& id : kept->stream_ids)
        AddId(ID_STREAM, id.c_str());
}

Consumer::~Consumer() = default;

// ---- Handles ----

const Consumer::Entry* Consumer::Newest(void* value) const
{
    // The same address can be listed more than once, when it was handed out again after a close or
    // as another kind. Searching from the back lets the latest meaning win.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        if (it->value == value)
            return &*it;
    return nullptr;
}

// Tells only whether the value is unknown or of a wrong kind. A closed handle of a fitting kind is
// not reported as invalid here. Kinds are bits, so expected may combine several.
bool Consumer::IsInvalid(void* value, Kinds expected) const
{
    const Entry* entry = Newest(value);
    return entry == nullptr || (entry->kind & expected) == 0;
}

// Builds its candidate lists newest first, then lets one byte choose. The result carries the value
// together with the verdict of IsInvalid, so the caller knows when a refusal is certain to be due.
Handle Consumer::PickHandle(FuzzInput& in, Kinds expected)
{
    const uint8_t choice = in.Byte();
    std::vector<const Entry*> fitting;
    std::vector<const Entry*> other;
    std::vector<const Entry*> closed;
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
    {
        ((it->kind & expected) != 0 ? fitting : other).push_back(&*it);
        if ((it->kind & expected) != 0 && it->closed)
            closed.push_back(&*it);
    }
    void* value = nullptr;
    if (choice < 0xC0)
    {
        // Mostly: the newest handle of a fitting kind, or an older one (closed or not).
        if (!fitting.empty())
            value = fitting[(choice & 0x3F) % fitting.size()]->value;
    }
    else
    {
        switch ((choice & 0x3F) % 8)
        {
        case 0: value = nullptr; break;
        case 1: value = reinterpret_cast<void*>(uintptr_t{1}); break;
        case 2: value = reinterpret_cast<void*>(UINTPTR_MAX); break;
        case 3: value = decoy; break;
        case 4: value = other.empty() ? nullptr : other.front()->value; break;
        case 5: value = closed.empty() ? nullptr : closed.front()->value; break;
        case 6:
        {
            const uint8_t index = in.Byte();
            value = handles.empty() ? nullptr : handles[index % handles.size()].value;
            break;
        }
        // The address is only computed, not read through.
        case 7:
            // Inside a handle's object, where no handle starts.
            value = fitting.empty() ? nullptr : static_cast<uint8_t*>(fitting.front()->value) + 8;
            break;
        }
    }
    return {value, IsInvalid(value, expected)};
}

// Ignores null and, once the list is full, any further handle. A handle already open under the
// same kind is not listed twice, but one whose newest entry is closed or of another kind gets a
// new entry.
void Consumer::AddHandle(void* handle, Kind kind)
{
    if (handle == nullptr || handles.size() >= MAX_HANDLES)
        return;
    const Entry* known = Newest(handle);
    if (known != nullptr && known->kind == kind && !known->closed)
        return;
    handles.push_back({handle, kind, false});
}

// Each value once, in the order first learnt, closed ones included.
std::vector<void*> Consumer::HandlesOf(Kind kind) const
{
    std::vector<void*> values;
    for (const Entry& entry : handles)
        if (entry.kind == kind && std::find(values.begin(), values.end(), entry.value) == values.end())
            values.push_back(entry.value);
    return values;
}

// True when opening this ID could make the library search for devices, which a kept tree must not
// go through. Only an exact match of interface and ID with a kept device counts as known, so an
// alternative ID such as "#SN#SN-cam1" is taken to search unless the tree lists it in that form.
bool Consumer::OpenDiscovers(void* interface, const char* id) const
{
    if (kept == nullptr || id == nullptr)
        return false;
    if (std::find(kept->interfaces.begin(), kept->interfaces.end(), interface) == kept->interfaces.end())
        return false; // not an Interface: refused without a search
    for (const auto& device : kept->devices)
        if (device.first == interface && device.second == id)
            return false;
    return true;
}

bool Consumer::WriteDiscovers(void* port, uint64_t address, size_t size) const
{
    // The Interface's DeviceUpdateList register, 4 bytes.
    constexpr uint64_t DEVICE_UPDATE_LIST = 0x10000000;
    if (kept == nullptr || std::find(kept->interfaces.begin(), kept->interfaces.end(), port) == kept->interfaces.end())
        return false;
    // Tests for overlap with the register without adding address and size, a sum that could wrap.
    // From 0x0FFFFFFC the distance is 4, so a 4-byte write stops short of the register and a
    // 5-byte write touches it.
    return address < DEVICE_UPDATE_LIST + 4 && (address >= DEVICE_UPDATE_LIST || size > DEVICE_UPDATE_LIST - address);
}

void Consumer::Skipped(const char* call) const
{
    if (tracing)
        Trace(std::string(call) + " not made: the tree is kept");
}

void Consumer::MarkClosed(void* handle)
{
    // Marks every entry with this value, older meanings of a reused address too.
    for (Entry& entry : handles)
        if (entry.value == handle)
            entry.closed = true;
}

std::string Consumer::NameOf(const void* handle) const
{
    if (handle == nullptr)
        return "NULL";
    // The number is the position in the handle list, so it stays the same through a trace. Going
    // backwards finds the newest entry, in line with Newest.
    for (size_t i = handles.size(); i-- > 0;)
        if (handles[i].value == handle)
            return std::string(KindName(handles[i].kind)) + "#" + std::to_string(i) +
                   (handles[i].closed ? "(closed)" : "");
    if (handle == decoy)
        return "decoy";
    std::ostringstream text;
    text << handle;
    return text.str();
}

std::ostream& operator<<(std::ostream& out, const Consumer::Named& named)
{
    return out << named.consumer->NameOf(named.value);
}

std::ostream& operator<<(std::ostream& out, Hex hex)
{
    // Decimal is restored so that later numbers on the same stream are not printed in hexadecimal.
    return out << "0x" << std::hex << hex.value << std::dec;
}

// ---- IDs ----

const char* Consumer::PickId(FuzzInput& in, IdCategory category, std::string& storage)
{
    const uint8_t choice = in.Byte();
    const std::vector<std::string>& known = ids[category];
    if (choice < 0xC0)
    {
        // Counts back from the newest: with three IDs, choice 0x01 gives index 3 - 1 - 1 = 1.
        storage = known[known.size() - 1 - (choice & 0x3F) % known.size()];
        return storage.c_str();
    }
    switch ((choice & 0x3F) % 10)
    {
    case 0: return nullptr;
    case 1: storage = ""; break;
    case 2: storage = "#"; break;
    case 3: storage = "##"; break;
    case 4: storage = "#SN#"; break;
    case 5: storage = "#MAC#"; break;
    case 6: storage.assign(300, 'x'); break;
    case 7: storage = in.Text(); break;
    case 8:
    {
        const std::vector<std::string>& foreign = ids[in.Byte() % ID_CATEGORIES];
        storage = foreign.back();
        break;
    }
    case 9: storage = known.back() + "x"; break;
    }
    return storage.c_str();
}

// Shares the handle limit. Only a repeat of the latest ID is dropped; an older one seen again is
// appended and so becomes the newest for PickId.
void Consumer::AddId(IdCategory category, const char* id)
{
    std::vector<std::string>& known = ids[category];
    if (id == nullptr || known.size() >= MAX_HANDLES)
        return;
    const std::string text(id);
    if (known.back() != text)
        known.push_back(text);
}

// ---- Consumer memory ----

int Consumer::NewBlock(size_t size)
{
    Block block;
    // Never an empty allocation: a zero-sized claim still points at a byte of its own.
    block.bytes.reset(new uint8_t[size == 0 ? 1 : size]);
    // A fixed fill keeps runs repeatable, whatever the allocator returns.
    std::memset(block.bytes.get(), MEMORY_PATTERN, size == 0 ? 1 : size);
    block.size = size;
    block.holds = 0;
    blocks.push_back(std::move(block));
    return static_cast<int>(blocks.size() - 1);
}

std::vector<int> Consumer::LiveBlocks() const
{
    std::vector<int> live;
    // Freed blocks are left out, and so are empty ones, because PickRegion takes an offset modulo
    // the block's size.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].bytes && blocks[i].size != 0)
            live.push_back(static_cast<int>(i));
    return live;
}

// The low two bits choose a new block, a null pointer with any size, a whole old block or a slice
// of one. An index of -1 marks a region that belongs to no block.
Region Consumer::PickRegion(FuzzInput& in)
{
    static const size_t new_sizes[8] = {64, 1, 7, 16, 256, 1024, 4096, 65536};
    const uint8_t choice = in.Byte();
    const std::vector<int> live = LiveBlocks();
    switch (choice & 3)
    {
    case 0:
    {
        // At the limit, a request for a new block ends up as a slice of an old one.
        if (blocks.size() >= MAX_BLOCKS && !live.empty())
            break; // fall back to an old block below
        const int block = NewBlock(new_sizes[(choice >> 2) % 8]);
        return {blocks[block].bytes.get(), blocks[block].size, block};
    }
    case 1: return {nullptr, PickAnySize(in), -1};
    default: break;
    }
    if (live.empty())
    {
        const int block = NewBlock(64);
        return {blocks[block].bytes.get(), 64, block};
    }
    const int block = live[in.Byte() % live.size()];
    const size_t size = blocks[block].size;
    if ((choice & 3) == 2)
        return {blocks[block].bytes.get(), size, block};
    // A slice: from an offset to the end, a shorter length, or nothing at all.
    const size_t offset = in.Byte() % size;
    const size_t rest = size - offset;
    const unsigned shrink = (choice >> 2) % 4;
    // A 64-byte block with offset 16 leaves 48 bytes; choice 0x0B shrinks that by two bits to 12.
    // The lower bound of 1 keeps the shift from giving an empty slice, which is left to choices
    // from 0xF0 up.
    const size_t length = (choice >> 4) == 0xF ? 0 : std::max<size_t>(1, rest >> shrink);
    return {blocks[block].bytes.get() + offset, length, block};
}

void* Consumer::Scratch(size_t size)
{
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
    std::memset(bytes.get(), MEMORY_PATTERN, size == 0 ? 1 : size);
    // Keeping the allocation here lets the pointer outlive this call, and the exact size lets a
    // sanitizer catch any access past it.
    scratch.push_back(std::move(bytes));
    return scratch.back().get();
}

Consumer::Access Consumer::PickAccess(FuzzInput& in)
{
    static const size_t sizes[16] = {
        4, 0, 1, 2, 3, 8, 16, 32, 64, 128, 512, 4096, 5, size_t{1} << 32, SIZE_MAX, size_t{1} << 63};
    const uint8_t choice = in.Byte();
    const unsigned index = choice & 0x0F;
    // The last three sizes cannot be allocated, so they come with a null buffer whatever the other
    // bits say.
    const bool huge = index >= 13;
    Access access;
    access.size = sizes[index];
    access.buffer = (huge || (choice & 0x10) != 0) ? nullptr : static_cast<uint8_t*>(Scratch(access.size));
    // Both bits must be set, one choice in four. For example 0x75 gives size 8, a null buffer and
    // a null size pointer.
    access.null_size = (choice & 0x60) == 0x60;
    return access;
}

void Consumer::Announced(void* buffer, Announcement announcement)
{
    // Holds are counted before the null check, so blocks of an announcement that brought no handle
    // are not freed by a later revoke.
    for (int block : announcement.blocks)
        ++blocks[block].holds;
    if (buffer == nullptr)
        return;
    // A handle value handed out again belongs to a new buffer; the old one went with its
    // stream, and its blocks stay held for the rest of the input.
    announcements[buffer] = std::move(announcement);
}

// Compares the pointers handed back with those announced, then releases the holds. A null base_out
// or user_out skips that comparison, and a buffer with no recorded announcement is ignored.
void Consumer::Revoked(void* buffer, const void* const* base_out, const void* const* user_out)
{
    const auto found = announcements.find(buffer);
    if (found == announcements.end())
        return;
    const Announcement& announcement = found->second;
    if (base_out != nullptr && *base_out != announcement.base)
        Fault("DSRevokeBuffer handed back a buffer pointer other than the one announced");
    if (user_out != nullptr && *user_out != announcement.user)
        Fault("DSRevokeBuffer handed back a private pointer other than the one announced");
    for (int block : announcement.blocks)
    {
        // Freed at once, so that any later access of the library to it is caught.
        if (--blocks[block].holds == 0)
            blocks[block].bytes.reset();
    }
    // Must come last, since announcement refers into this map entry.
    announcements.erase(found);
}

const Consumer::Announcement* Consumer::FindAnnouncement(void* buffer) const
{
    const auto found = announcements.find(buffer);
    return found == announcements.end() ? nullptr : &found->second;
}

// Gives a fresh value, null or the previous value again, so buffers with equal private pointers
// occur too. The values are counters cast to pointers and point at no memory of the consumer.
void* Consumer::PickUserPointer(FuzzInput& in)
{
    switch (in.Byte() % 3)
    {
    case 0: last_user = reinterpret_cast<void*>(next_user++); break;
    case 1: return nullptr;
    default: break;
    }
    return last_user;
}

// ---- Reporting ----

void Consumer::Trace(const std::string& line) const
{
    std::fprintf(stderr, "  %s\n", line.c_str());
}

void Consumer::Suspicious(const std::string& what)
{
    // Static, so each distinct text is printed once per process rather than once per consumer; the
    // lock covers both the set and the print.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(mutex);
    if (reported.insert(what).second)
        std::fprintf(stderr, "gentl_api_fuzzer: SUSPICIOUS: %s\n", what.c_str());
}

} // namespace GenTLApiFuzz
