#include "GenTLRegisterMap.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

namespace GenTLCore
{
using namespace GenTL;

namespace
{
bool IsReadable(RegAccess access)
{
    return access == REG_RO || access == REG_RW;
}

bool IsWritable(RegAccess access)
{
    return access == REG_WO || access == REG_RW;
}

size_t NumericWidth(RegType type)
{
    switch (type)
    {
    case REG_TYPE_UINT64:
    case REG_TYPE_INT64:
    case REG_TYPE_FLOAT64: return 8;
    case REG_TYPE_UINT32:
    case REG_TYPE_INT32:
    case REG_TYPE_FLOAT32: return 4;
    default: return 0;
    }
}

// Hooks answer for ids a table declares; one that does not is a module bug, but the
// consumer is the one who reaches it, so it gets an error code instead of an abort.
GC_ERROR NotServed(const char* what, unsigned int id)
{
    return RetErrMsg(GC_ERR_NOT_IMPLEMENTED,
                     std::string(what) + " register id " + std::to_string(id) + " is not implemented.");
}
GC_ERROR ReadNotServed(unsigned int id)
{
    return NotServed("Reading", id);
}
GC_ERROR WriteNotServed(unsigned int id)
{
    return NotServed("Writing", id);
}
GC_ERROR SizeNotServed(unsigned int id)
{
    return NotServed("Reading the size of", id);
}
} // namespace

// ---- Declaration ------------------------------------------------------------------------

void GenTLRegisterMap::AddSimpleRegister(uint64_t address, size_t size, RegAccess access, RegType type, unsigned int id,
                                         bool variable_size)
{
    GENTL_ASSERT_MSG(!finalized, "registers added to a finalized register map");
    GENTL_ASSERT_MSG(access >= REG_RO && access <= REG_RUNTIME_ACCESS, "register access out of range");
    GENTL_ASSERT_MSG(type >= REG_TYPE_STRING && type <= REG_TYPE_RAW, "register type out of range");
    GENTL_ASSERT_MSG(size <= std::numeric_limits<uint64_t>::max() - address,
                     "register range passes the end of the address space");
    const size_t width = NumericWidth(type);
    GENTL_ASSERT_MSG(width == 0 || size == width, "numeric register size differs from its type's width");
    GENTL_ASSERT_MSG(!variable_size || type == REG_TYPE_RAW, "only raw registers can have a variable size");
    if (accept_custom_regs)
    {
        GENTL_ASSERT_MSG(address >= CUSTOM_REGADDR_BASE && address <= SPECIAL_REGADDR_BASE &&
                             size <= SPECIAL_REGADDR_BASE - address,
                         "custom register outside the custom address window");
        GENTL_ASSERT_MSG(id >= CUSTOM_REGID_BASE, "custom register with a core register id");
    }
    else
    {
        GENTL_ASSERT_MSG(address >= SPECIAL_REGADDR_BASE || address + size <= CUSTOM_REGADDR_BASE,
                         "core register inside the custom address window");
        GENTL_ASSERT_MSG(id < CUSTOM_REGID_BASE, "core register with a custom register id");
    }
    // Nothing to address, and an empty range would break the ordering of the set.
    if (size == 0)
        return;
    const bool inserted = registers.insert(Register(address, size, access, type, id, variable_size)).second;
    GENTL_ASSERT_MSG(inserted, "register overlaps a register already declared");
}

void GenTLRegisterMap::AddStringRegister(uint64_t address, size_t size, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, size, access, REG_TYPE_STRING, id, false);
}

void GenTLRegisterMap::AddUint32Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(uint32_t), access, REG_TYPE_UINT32, id, false);
}

void GenTLRegisterMap::AddInt32Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(int32_t), access, REG_TYPE_INT32, id, false);
}

void GenTLRegisterMap::AddUint64Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(uint64_t), access, REG_TYPE_UINT64, id, false);
}

void GenTLRegisterMap::AddInt64Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(int64_t), access, REG_TYPE_INT64, id, false);
}

void GenTLRegisterMap::AddFloat64Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(float64_t), access, REG_TYPE_FLOAT64, id, false);
}

void GenTLRegisterMap::AddFloat32Register(uint64_t address, RegAccess access, unsigned int id)
{
    AddSimpleRegister(address, sizeof(float32_t), access, REG_TYPE_FLOAT32, id, false);
}

void GenTLRegisterMap::AddRawRegister(uint64_t address, size_t size, RegAccess access, unsigned int id,
                                      bool variable_size)
{
    AddSimpleRegister(address, size, access, REG_TYPE_RAW, id, variable_size);
}

void GenTLRegisterMap::AddRegisterSet(const std::vector<RegisterInfo_>& rows)
{
    for (const RegisterInfo_& row : rows)
    {
        switch (row.type)
        {
        case REG_TYPE_STRING: AddStringRegister(row.address, row.size, row.access, row.id); break;
        case REG_TYPE_UINT64: AddUint64Register(row.address, row.access, row.id); break;
        case REG_TYPE_INT64: AddInt64Register(row.address, row.access, row.id); break;
        case REG_TYPE_UINT32: AddUint32Register(row.address, row.access, row.id); break;
        case REG_TYPE_INT32: AddInt32Register(row.address, row.access, row.id); break;
        case REG_TYPE_FLOAT64: AddFloat64Register(row.address, row.access, row.id); break;
        case REG_TYPE_FLOAT32: AddFloat32Register(row.address, row.access, row.id); break;
        case REG_TYPE_RAW: AddRawRegister(row.address, row.size, row.access, row.id, row.variable_size); break;
        default: GENTL_FAIL("register table row of unknown type");
        }
    }
}

void GenTLRegisterMap::ExtendRegMap()
{
    GENTL_ASSERT(!accept_custom_regs);
    accept_custom_regs = true;
    AddCustomRegisters();
    accept_custom_regs = false;
}

void GenTLRegisterMap::FinalizeRegMap()
{
    GENTL_ASSERT(!finalized);
    GENTL_ASSERT(!accept_custom_regs);
    if (!registers.empty())
    {
        std::vector<DummyRegister> gaps;
        for (auto it = registers.begin(), next = std::next(it); next != registers.end(); ++it, ++next)
        {
            const uint64_t gap_start = it->address + it->size;
            GENTL_ASSERT(gap_start <= next->address);
            if (gap_start < next->address)
                gaps.emplace_back(gap_start, next->address - gap_start);
        }
        registers.insert(gaps.begin(), gaps.end());
        lowest_address = registers.begin()->address;
        const Register& last = *registers.rbegin();
        end_address = last.address + last.size;
        registers.insert(DummyRegister(end_address, 1));
        table.assign(registers.begin(), registers.end());
        registers.clear();
        BuildStartIndex();
    }
    finalized = true;
}

namespace
{
// Fibonacci hashing: the top bits of the product depend on every bit of the address.
size_t StartHome(uint64_t address, unsigned int shift)
{
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> shift);
}
} // namespace

void GenTLRegisterMap::BuildStartIndex()
{
    // A table too large for 32-bit indexes is served by the binary search alone.
    if (table.size() >= NO_REGISTER / 2)
        return;
    size_t size = 16;
    unsigned int shift = 60;
    while (size < table.size() * 2)
    {
        size *= 2;
        --shift;
    }
    start_index.assign(size, StartSlot{0, NO_REGISTER});
    start_shift = shift;
    const size_t mask = size - 1;
    for (size_t i = 0; i < table.size(); ++i)
    {
        size_t slot = StartHome(table[i].address, start_shift);
        while (start_index[slot].index != NO_REGISTER)
            slot = (slot + 1) & mask;
        start_index[slot] = StartSlot{table[i].address, static_cast<uint32_t>(i)};
    }
}

bool GenTLRegisterMap::FindByStart(uint64_t address, size_t& index) const
{
    if (start_index.empty())
        return false;
    const size_t mask = start_index.size() - 1;
    for (size_t slot = StartHome(address, start_shift); start_index[slot].index != NO_REGISTER;
         slot = (slot + 1) & mask)
    {
        if (start_index[slot].address == address)
        {
            index = start_index[slot].index;
            return true;
        }
    }
    return false;
}

// ---- Serving ----------------------------------------------------------------------------

GC_ERROR GenTLRegisterMap::ReadFromRegMap(uint64_t address, void* buffer, size_t& size)
{
    GENTL_ASSERT_MSG(finalized, "register map read before it was finalized");
    try
    {
        return ReadChecked(address, static_cast<uint8_t*>(buffer), size);
    }
    catch (const std::bad_alloc&)
    {
        return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "The read request failed for lack of memory.");
    }
    catch (const std::length_error&)
    {
        return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "The read request failed for lack of memory.");
    }
}

GC_ERROR GenTLRegisterMap::WriteToRegMap(uint64_t address, const void* buffer, size_t& size)
{
    GENTL_ASSERT_MSG(finalized, "register map written before it was finalized");
    try
    {
        return WriteChecked(address, static_cast<const uint8_t*>(buffer), size);
    }
    catch (const std::bad_alloc&)
    {
        return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "The write request failed for lack of memory.");
    }
    catch (const std::length_error&)
    {
        return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "The write request failed for lack of memory.");
    }
}

bool GenTLRegisterMap::RangeInBounds(uint64_t address, size_t size) const
{
    // end_address - address cannot wrap once address <= end_address holds.
    return address >= lowest_address && address <= end_address && size <= end_address - address;
}

void GenTLRegisterMap::CoveredRange(uint64_t address, size_t size, RegIter& first, RegIter& last) const
{
    // Inside the bounds every byte belongs to a register or a gap placeholder, and the
    // table ends with the placeholder behind the last byte, so neither search runs off.
    size_t index = 0;
    if (FindByStart(address, index))
    {
        first = table.begin() + static_cast<std::ptrdiff_t>(index);
    }
    else
    {
        first = std::upper_bound(table.begin(), table.end(), address,
                                 [](uint64_t value, const Register& reg) { return value < reg.address; });
        GENTL_ASSERT(first != table.begin());
        --first;
    }
    const uint64_t last_byte = address + size - 1;
    last = first;
    while (last_byte - last->address >= last->size)
        ++last;
    GENTL_ASSERT(last != table.end());
}

RegAccess GenTLRegisterMap::ResolvedAccess(const Register& reg)
{
    return reg.access == REG_RUNTIME_ACCESS ? GetRegAccessMode(reg.id) : reg.access;
}

// Every covered register is checked before any byte moves.
GC_ERROR GenTLRegisterMap::CheckRequest(uint64_t address, size_t size, bool write, RegIter& first, RegIter& stop)
{
    if (!RangeInBounds(address, size))
        return RetErrMsg(GC_ERR_INVALID_ADDRESS, write ? "The write request exceeds bounds of the register map."
                                                       : "The read request exceeds bounds of the register map.");
    if (size == 0)
        return RetErrMsg(GC_ERR_INVALID_PARAMETER, write ? "The write request of zero size required."
                                                         : "The read request of zero size required.");
    RegIter last;
    CoveredRange(address, size, first, last);
    stop = std::next(last);
    for (RegIter it = first; it != stop; ++it)
    {
        // The table holds plain Register copies, so the flag is the whole answer and the
        // call needs no dispatch.
        if (!it->Register::IsValid())
            return RetErrMsg(GC_ERR_INVALID_ADDRESS, write ? "The write request contains invalid addresses."
                                                           : "The read request contains invalid addresses.");
        const RegAccess access = ResolvedAccess(*it);
        if (write ? !IsWritable(access) : !IsReadable(access))
            return RetErrMsg(GC_ERR_ACCESS_DENIED, write ? "The write request contains unwritable register(s)."
                                                         : "The read request contains unreadable register(s).");
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR GenTLRegisterMap::ReadChecked(uint64_t address, uint8_t* buffer, size_t size)
{
    // A node map reads one register, whole or its first bytes, from its start: such a
    // request passes every check below by itself and is served without the walk. A
    // register whose access is decided at run time takes the walk, which asks once.
    size_t index = 0;
    if (size != 0 && FindByStart(address, index))
    {
        const Register& reg = table[index];
        if (reg.Register::IsValid() && size <= reg.size && IsReadable(reg.access))
            return RetRethrow(ReadRegister(0, size, buffer, reg.type, reg.id));
    }

    RegIter first, stop;
    const GC_ERROR checked = CheckRequest(address, size, false, first, stop);
    if (checked != GC_ERR_SUCCESS)
        return checked;

    uint64_t cursor = address;
    size_t remaining = size;
    for (RegIter it = first; it != stop; ++it)
    {
        const size_t offset = cursor - it->address;
        const size_t chunk = std::min<size_t>(it->size - offset, remaining);
        const GC_ERROR err = ReadRegister(offset, chunk, buffer + (cursor - address), it->type, it->id);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        cursor += chunk;
        remaining -= chunk;
    }
    return RetOK();
}

GC_ERROR GenTLRegisterMap::WriteChecked(uint64_t address, const uint8_t* buffer, size_t size)
{
    RegIter first, stop;
    const GC_ERROR checked = CheckRequest(address, size, true, first, stop);
    if (checked != GC_ERR_SUCCESS)
        return checked;

    uint64_t cursor = address;
    size_t remaining = size;
    for (RegIter it = first; it != stop; ++it)
    {
        const size_t offset = cursor - it->address;
        // The request's bytes of this register; a variable-size register must hold them
        // all now, else the bytes would be dropped or land in the wrong register.
        const size_t chunk = std::min<size_t>(it->size - offset, remaining);
        size_t actual = it->size;
        if (it->variable_size)
        {
            size_t current = 0;
            const GC_ERROR err = GetRegSizeDispatch(it->id, current);
            if (err != GC_ERR_SUCCESS)
                return RetRethrow(err);
            actual = std::min<size_t>(current, it->size);
            if (offset >= actual || chunk > actual - offset)
                return RetErrMsg(GC_ERR_INVALID_ADDRESS,
                                 "The write request exceeds the current size of a variable-size register.");
        }
        const bool whole_register = offset == 0 && chunk == actual;
        const bool read_write = ResolvedAccess(*it) == REG_RW;
        const GC_ERROR err =
            WriteRegister(offset, chunk, buffer + (cursor - address), it->type, it->id, whole_register, read_write);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        cursor += chunk;
        remaining -= chunk;
    }
    return RetOK();
}

// ---- One register -----------------------------------------------------------------------

GC_ERROR GenTLRegisterMap::ReadRegister(size_t offset, size_t size, void* dst, RegType type, unsigned int id)
{
    switch (type)
    {
    case REG_TYPE_STRING: return ReadStringRegister(offset, size, static_cast<uint8_t*>(dst), id);
    case REG_TYPE_UINT64: return ReadNumRegHelper<uint64_t>(offset, size, dst, id);
    case REG_TYPE_INT64: return ReadNumRegHelper<int64_t>(offset, size, dst, id);
    case REG_TYPE_UINT32: return ReadNumRegHelper<uint32_t>(offset, size, dst, id);
    case REG_TYPE_INT32: return ReadNumRegHelper<int32_t>(offset, size, dst, id);
    case REG_TYPE_FLOAT64: return ReadNumRegHelper<float64_t>(offset, size, dst, id);
    case REG_TYPE_FLOAT32: return ReadNumRegHelper<float32_t>(offset, size, dst, id);
    case REG_TYPE_RAW:
    {
        RegBytes bytes;
        const GC_ERROR err = ReadRegDispatch(id, bytes);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
        if (bytes.size() < offset || bytes.size() - offset < size)
            return RetErrMsg(GC_ERR_IO, "Failed to read all requested data from raw register");
        std::memcpy(dst, bytes.data() + offset, size);
        return RetOK();
    }
    default: GENTL_FAIL("read of a register without a value type");
    }
}

GC_ERROR GenTLRegisterMap::WriteRegister(size_t offset, size_t size, const void* src, RegType type, unsigned int id,
                                         bool whole_register, bool read_write)
{
    switch (type)
    {
    case REG_TYPE_STRING:
        return WriteStringRegister(offset, size, static_cast<const char*>(src), id, whole_register, read_write);
    case REG_TYPE_UINT64: return WriteNumRegHelper<uint64_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_INT64: return WriteNumRegHelper<int64_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_UINT32: return WriteNumRegHelper<uint32_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_INT32: return WriteNumRegHelper<int32_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_FLOAT64: return WriteNumRegHelper<float64_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_FLOAT32: return WriteNumRegHelper<float32_t>(offset, size, src, id, whole_register, read_write);
    case REG_TYPE_RAW:
        return WriteRawRegister(offset, size, static_cast<const uint8_t*>(src), id, whole_register, read_write);
    default: GENTL_FAIL("write of a register without a value type");
    }
}

namespace
{
// Bytes [offset, offset + size) of a register holding `text`: shorter texts read
// NUL-padded, longer ones are cut without a terminator.
void CopyTextSlice(std::string_view text, size_t offset, size_t size, uint8_t* dst)
{
    const size_t copied = offset < text.size() ? std::min(size, text.size() - offset) : 0;
    if (copied != 0)
        std::memcpy(dst, text.data() + offset, copied);
    std::memset(dst + copied, 0, size - copied);
}
} // namespace

GC_ERROR GenTLRegisterMap::ReadStringRegister(size_t offset, size_t size, uint8_t* dst, unsigned int id)
{
    std::string_view kept;
    if (DoViewStringRegister(id, kept))
    {
        CopyTextSlice(kept, offset, size, dst);
        return RetOK();
    }
    return ReadBuiltStringRegister(offset, size, dst, id);
}

// Apart from the kept-text read, which then needs no string of its own on its stack.
GC_ERROR GenTLRegisterMap::ReadBuiltStringRegister(size_t offset, size_t size, uint8_t* dst, unsigned int id)
{
    std::string text;
    const GC_ERROR err = ReadRegDispatch(id, text);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    CopyTextSlice(text, offset, size, dst);
    return RetOK();
}

template <class T>
GC_ERROR GenTLRegisterMap::ReadNumRegHelper(size_t offset, size_t size, void* dst, unsigned int id)
{
    GENTL_ASSERT(offset <= sizeof(T) && size <= sizeof(T) - offset);
    T value{};
    const GC_ERROR err = ReadRegDispatch(id, value);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    // The whole value, the usual request, as a copy of fixed size (no call).
    if (size == sizeof(T))
        std::memcpy(dst, &value, sizeof(T));
    else
        std::memcpy(dst, reinterpret_cast<const uint8_t*>(&value) + offset, size);
    return RetOK();
}

template <class T>
GC_ERROR GenTLRegisterMap::WriteNumRegHelper(size_t offset, size_t size, const void* src, unsigned int id,
                                             bool whole_register, bool read_write)
{
    GENTL_ASSERT(offset <= sizeof(T) && size <= sizeof(T) - offset);
    T value{};
    if (!whole_register)
    {
        if (!read_write)
            return RetErrMsg(GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  numeric "
                                                   "register (read-modify-write needed).");
        const GC_ERROR err = ReadRegDispatch(id, value);
        if (err != GC_ERR_SUCCESS)
            return RetRethrow(err);
    }
    std::memcpy(reinterpret_cast<uint8_t*>(&value) + offset, src, size);
    return WriteRegDispatch(id, value);
}

GC_ERROR GenTLRegisterMap::WriteStringRegister(size_t offset, size_t size, const char* src, unsigned int id,
                                               bool whole_register, bool read_write)
{
    // Every byte of a whole register reaches the hook, embedded and trailing NULs too.
    if (whole_register)
        return WriteRegDispatch(id, std::string(src, size));
    // A text written from the start with its terminator needs no read-back.
    if (offset == 0 && src[size - 1] == '\0')
        return WriteRegDispatch(id, std::string(src, ::strnlen(src, size)));
    if (!read_write)
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  string "
                                               "register (read-modify-write needed).");
    std::string text;
    const GC_ERROR err = ReadRegDispatch(id, text);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    if (text.size() < offset + size)
    {
        try
        {
            text.resize(offset + size, '\0');
        }
        catch (const std::bad_alloc&)
        {
            return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "Failed to allocated space for the string register data");
        }
        catch (const std::length_error&)
        {
            return RetErrMsgNoThrow(GC_ERR_OUT_OF_MEMORY, "Failed to allocated space for the string register data");
        }
    }
    text.replace(offset, size, src, size);
    return WriteRegDispatch(id, text);
}

GC_ERROR GenTLRegisterMap::WriteRawRegister(size_t offset, size_t size, const uint8_t* src, unsigned int id,
                                            bool whole_register, bool read_write)
{
    if (whole_register)
        return WriteRegDispatch(id, RegBytes(src, src + size));
    if (!read_write)
        return RetErrMsg(GC_ERR_ACCESS_DENIED, "The partial write request not possible on unreadable  raw "
                                               "register (read-modify-write needed).");
    RegBytes bytes;
    const GC_ERROR err = ReadRegDispatch(id, bytes);
    if (err != GC_ERR_SUCCESS)
        return RetRethrow(err);
    if (bytes.size() < offset || bytes.size() - offset < size)
        return RetErrMsg(GC_ERR_IO, "Failed to read-modify-write all requested data to raw register");
    std::memcpy(bytes.data() + offset, src, size);
    return WriteRegDispatch(id, bytes);
}

// ---- Routing by id ----------------------------------------------------------------------

template <class T>
GC_ERROR GenTLRegisterMap::ReadRegDispatch(unsigned int id, T& value)
{
    return RetRethrow(id >= CUSTOM_REGID_BASE ? DoReadCustomRegister(id, value) : DoReadRegister(id, value));
}

template <class T>
GC_ERROR GenTLRegisterMap::WriteRegDispatch(unsigned int id, const T& value)
{
    return RetRethrow(id >= CUSTOM_REGID_BASE ? DoWriteCustomRegister(id, value) : DoWriteRegister(id, value));
}

GC_ERROR GenTLRegisterMap::GetRegSizeDispatch(unsigned int id, size_t& size)
{
    return RetRethrow(id >= CUSTOM_REGID_BASE ? DoGetCustomRegisterSize(id, size) : DoGetRegisterSize(id, size));
}

// ---- Hooks nobody overrode --------------------------------------------------------------

RegAccess GenTLRegisterMap::GetRegAccessMode(unsigned int)
{
    return REG_NOACCESS;
}

// clang-format off
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, std::string&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, uint64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, int64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, uint32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, int32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, float64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, float32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadRegister(unsigned int id, RegBytes&) { return ReadNotServed(id); }

GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, const std::string&) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, uint64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, int64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, uint32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, int32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, float64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, float32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteRegister(unsigned int id, const RegBytes&) { return WriteNotServed(id); }

GC_ERROR GenTLRegisterMap::DoGetRegisterSize(unsigned int id, size_t&) { return SizeNotServed(id); }

bool GenTLRegisterMap::DoViewStringRegister(unsigned int, std::string_view&) { return false; }

GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, std::string&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, uint64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, int64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, uint32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, int32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, float64_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, float32_t&) { return ReadNotServed(id); }
GC_ERROR GenTLRegisterMap::DoReadCustomRegister(unsigned int id, RegBytes&) { return ReadNotServed(id); }

GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, const std::string&) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, uint64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, int64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, uint32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, int32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, float64_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, float32_t) { return WriteNotServed(id); }
GC_ERROR GenTLRegisterMap::DoWriteCustomRegister(unsigned int id, const RegBytes&) { return WriteNotServed(id); }

GC_ERROR GenTLRegisterMap::DoGetCustomRegisterSize(unsigned int id, size_t&) { return SizeNotServed(id); }
// clang-format on

} // namespace GenTLCore
