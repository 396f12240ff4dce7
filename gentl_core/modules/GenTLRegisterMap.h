#ifndef GENTL_CORE_GENTL_REGISTER_MAP_H
#define GENTL_CORE_GENTL_REGISTER_MAP_H

// Typed registers over a flat port address space. A module declares its registers once,
// finalises the map, and from then on any byte range of a port read or write is checked
// (bounds, gaps, access) before a single byte moves, then cut at register boundaries and
// served register by register through hooks keyed by register id. The map holds no
// values: every value lives behind the hooks.
//
// Ids below CUSTOM_REGID_BASE are the framework module's own ("core") registers; ids from
// it up are the producer's ("custom") registers, which live in the address window
// [CUSTOM_REGADDR_BASE, SPECIAL_REGADDR_BASE) and are declared only in AddCustomRegisters.
//
// The map has no lock: its callers hold the owning module's instance lock for the whole
// request, so every hook runs under that lock.

#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace GenTLCore
{
using GenTL::GC_ERROR;

using float64_t = double;
using float32_t = float;
using RegBytes = std::vector<uint8_t>;

constexpr uint64_t CUSTOM_REGADDR_BASE = 0x50000000;
constexpr uint64_t SPECIAL_REGADDR_BASE = 0xA0000000;
constexpr uint32_t CUSTOM_REGID_BASE = 10000;

// The value type a register is read and written as. Numbers travel in host byte order.
enum RegType : int32_t
{
    REG_TYPE_STRING = 0, // std::string, any fixed size
    REG_TYPE_UINT64 = 1,
    REG_TYPE_INT64 = 2,
    REG_TYPE_UINT32 = 3,
    REG_TYPE_INT32 = 4,
    REG_TYPE_FLOAT64 = 5,
    REG_TYPE_FLOAT32 = 6,
    REG_TYPE_RAW = 7, // RegBytes, any size, optionally variable
    REG_TYPE_NONE = 8 // placeholders and lookup probes only
};

// Only REG_RO and REG_RW are readable, only REG_WO and REG_RW writable; a register
// declared REG_RUNTIME_ACCESS is asked GetRegAccessMode at every request.
enum RegAccess : int32_t
{
    REG_RO = 0,
    REG_WO = 1,
    REG_RW = 2,
    REG_NOACCESS = 4,
    REG_RUNTIME_ACCESS = 5
};

// One row of a module's static register table. Numeric rows take the width of their
// type and ignore `size`; only raw rows use `variable_size`.
struct RegisterInfo_
{
    uint32_t id;
    RegType type;
    uint64_t address;
    uint64_t size;
    RegAccess access;
    bool variable_size;
};

// One register of a map, or a placeholder (gap filler, lookup probe) that answers
// IsValid false. Registers are stored by value, so validity is a field rather than the
// dynamic type alone: a stored placeholder must stay a placeholder.
class Register
{
public:
    Register(uint64_t address_, uint64_t size_, RegAccess access_, RegType type_, uint32_t id_, bool variable_size_)
        : address(address_), size(size_), access(access_), type(type_), id(id_), variable_size(variable_size_)
    {
    }
    virtual ~Register() = default;
    Register(const Register&) = default;
    Register& operator=(const Register&) = default;

    virtual bool IsValid() const { return valid; }

    uint64_t address;
    uint64_t size;
    RegAccess access;
    RegType type;
    uint32_t id;
    bool variable_size;

protected:
    bool valid = true;
};

// Fills a gap between declared registers (and marks the end of the map).
class DummyRegister : public Register
{
public:
    DummyRegister(uint64_t address_, uint64_t size_) : Register(address_, size_, REG_NOACCESS, REG_TYPE_NONE, 0, false)
    {
        valid = false;
    }
    bool IsValid() const override { return false; }
};

// A one-byte probe: equivalent under RegisterCompare to exactly the register holding
// `address_`. Only compared, never stored.
class TestRegister : public Register
{
public:
    explicit TestRegister(uint64_t address_) : Register(address_, 1, REG_NOACCESS, REG_TYPE_NONE, 0, false)
    {
        valid = false;
    }
    bool IsValid() const override { return false; }
};

// a before b when a ends at or before b's start, so overlapping registers are
// equivalent. Written without a.address + a.size, which may be 2^64 for the register
// that ends the address space. Registers of size 0 are never compared (never stored).
struct RegisterCompare
{
    bool operator()(const Register& a, const Register& b) const
    {
        return a.address < b.address && b.address - a.address >= a.size;
    }
};

class GenTLRegisterMap
{
public:
    GenTLRegisterMap() = default;
    virtual ~GenTLRegisterMap() = default;
    GenTLRegisterMap(const GenTLRegisterMap&) = delete;
    GenTLRegisterMap& operator=(const GenTLRegisterMap&) = delete;

    // Declaration, before FinalizeRegMap. Every violation (overlap, core register or id
    // inside the custom window or custom one outside it, a range past 2^64, a numeric
    // size other than its type's width, bad access or type) ends the process: it is a
    // broken register table, never a consumer's doing. A register of size 0 has no byte
    // to serve and is not stored.
    void AddSimpleRegister(uint64_t address, size_t size, RegAccess access, RegType type, unsigned int id,
                           bool variable_size);
    void AddStringRegister(uint64_t address, size_t size, RegAccess access, unsigned int id);
    void AddUint32Register(uint64_t address, RegAccess access, unsigned int id);
    void AddInt32Register(uint64_t address, RegAccess access, unsigned int id);
    void AddUint64Register(uint64_t address, RegAccess access, unsigned int id);
    void AddInt64Register(uint64_t address, RegAccess access, unsigned int id);
    void AddFloat64Register(uint64_t address, RegAccess access, unsigned int id);
    void AddFloat32Register(uint64_t address, RegAccess access, unsigned int id);
    void AddRawRegister(uint64_t address, size_t size, RegAccess access, unsigned int id, bool variable_size);
    void AddRegisterSet(const std::vector<RegisterInfo_>& rows);
    template <size_t N>
    void AddRegisterSet(const RegisterInfo_ (&rows)[N])
    {
        AddRegisterSet(std::vector<RegisterInfo_>(rows, rows + N));
    }
    // Lets the producer declare its custom registers (AddCustomRegisters).
    void ExtendRegMap();
    // Fills the gaps with placeholders and fixes the bounds; nothing is added afterwards.
    void FinalizeRegMap();

    // Serving, after FinalizeRegMap. `size` is not changed; the port layer zeroes it on
    // failure. A failed request leaves the bytes of registers already transferred.
    GC_ERROR ReadFromRegMap(uint64_t address, void* buffer, size_t& size);
    GC_ERROR WriteToRegMap(uint64_t address, const void* buffer, size_t& size);

protected:
    // Hooks. A register that is declared but served by no hook answers
    // GC_ERR_NOT_IMPLEMENTED (and a runtime access mode nobody decides, REG_NOACCESS):
    // the consumer reaches these, so they must not end the process.
    virtual RegAccess GetRegAccessMode(unsigned int id);

    virtual GC_ERROR DoReadRegister(unsigned int id, std::string& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, uint64_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, int64_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, uint32_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, int32_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, float64_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, float32_t& value);
    virtual GC_ERROR DoReadRegister(unsigned int id, RegBytes& value);

    // A string register's text arrives with every byte written, NULs included.
    virtual GC_ERROR DoWriteRegister(unsigned int id, const std::string& value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, uint64_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, int64_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, uint32_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, int32_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, float64_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, float32_t value);
    virtual GC_ERROR DoWriteRegister(unsigned int id, const RegBytes& value);

    // Current size of a variable-size register.
    virtual GC_ERROR DoGetRegisterSize(unsigned int id, size_t& size);

    // A string register (core or custom) whose text the module keeps unchanged for as
    // long as it serves requests, such as its XML document, answers true with a view of
    // it: a read then copies only the bytes asked for, where DoReadRegister would build
    // the whole text for every slice. Writes never use it.
    virtual bool DoViewStringRegister(unsigned int id, std::string_view& text);

    virtual void AddCustomRegisters() {}

    virtual GC_ERROR DoReadCustomRegister(unsigned int id, std::string& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, uint64_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, int64_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, uint32_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, int32_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, float64_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, float32_t& value);
    virtual GC_ERROR DoReadCustomRegister(unsigned int id, RegBytes& value);

    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, const std::string& value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, uint64_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, int64_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, uint32_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, int32_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, float64_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, float32_t value);
    virtual GC_ERROR DoWriteCustomRegister(unsigned int id, const RegBytes& value);

    virtual GC_ERROR DoGetCustomRegisterSize(unsigned int id, size_t& size);

private:
    using RegisterSet = std::set<Register, RegisterCompare>;
    // Once finalized, the registers and placeholders in address order, each ending where
    // the next begins: a request finds its first register by one binary search over
    // contiguous memory, and the rest by walking on.
    using RegisterTable = std::vector<Register>;
    using RegIter = RegisterTable::const_iterator;

    // The covered registers [first, stop) of a request that passed every check.
    GC_ERROR CheckRequest(uint64_t address, size_t size, bool write, RegIter& first, RegIter& stop);
    GC_ERROR ReadChecked(uint64_t address, uint8_t* buffer, size_t size);
    GC_ERROR WriteChecked(uint64_t address, const uint8_t* buffer, size_t size);
    bool RangeInBounds(uint64_t address, size_t size) const;
    // The registers holding the first and the last byte of a request inside the bounds.
    void CoveredRange(uint64_t address, size_t size, RegIter& first, RegIter& last) const;
    RegAccess ResolvedAccess(const Register& reg);

    GC_ERROR ReadRegister(size_t offset, size_t size, void* dst, RegType type, unsigned int id);
    GC_ERROR ReadStringRegister(size_t offset, size_t size, uint8_t* dst, unsigned int id);
    GC_ERROR ReadBuiltStringRegister(size_t offset, size_t size, uint8_t* dst, unsigned int id);
    GC_ERROR WriteRegister(size_t offset, size_t size, const void* src, RegType type, unsigned int id,
                           bool whole_register, bool read_write);
    template <class T>
    GC_ERROR ReadNumRegHelper(size_t offset, size_t size, void* dst, unsigned int id);
    template <class T>
    GC_ERROR WriteNumRegHelper(size_t offset, size_t size, const void* src, unsigned int id, bool whole_register,
                               bool read_write);
    GC_ERROR WriteStringRegister(size_t offset, size_t size, const char* src, unsigned int id, bool whole_register,
                                 bool read_write);
    GC_ERROR WriteRawRegister(size_t offset, size_t size, const uint8_t* src, unsigned int id, bool whole_register,
                              bool read_write);

    template <class T>
    GC_ERROR ReadRegDispatch(unsigned int id, T& value);
    template <class T>
    GC_ERROR WriteRegDispatch(unsigned int id, const T& value);
    GC_ERROR GetRegSizeDispatch(unsigned int id, size_t& size);

    // The table index of the register starting at `address`, found by hash: consumers
    // address registers at their start almost always. Not every start is indexed.
    bool FindByStart(uint64_t address, size_t& index) const;
    void BuildStartIndex();

    RegisterSet registers; // while declaring: refuses overlaps
    RegisterTable table;   // once finalized
    // Open addressing over the start addresses of `table`, at most half full; a slot
    // with index NO_REGISTER is free.
    struct StartSlot
    {
        uint64_t address;
        uint32_t index;
    };
    static constexpr uint32_t NO_REGISTER = UINT32_MAX;
    std::vector<StartSlot> start_index; // empty or a power of two long
    unsigned int start_shift = 64;      // 64 - log2(start_index.size())
    uint64_t lowest_address = 0;
    uint64_t end_address = 0; // one past the last declared byte
    bool finalized = false;
    bool accept_custom_regs = false;
};

} // namespace GenTLCore

#endif
