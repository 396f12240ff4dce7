/*
 * Keeps register contents as byte vectors in one map and funnels the typed read, write and size
 * hooks into a few private helpers. A read or write hook first compares the id with unserved_id,
 * then goes to Load or Store. Both pass through Enter, which logs the call and decides whether it
 * throws, fails or goes on; bytes move only after it reports success. The size hooks take a
 * shorter path that consults size_result and none of the per-id switches. A test sets the public
 * fields first, drives the map, then inspects values and log.
 */
#ifndef CORE_TESTS_REGISTER_MAP_TEST_SUPPORT_H
#define CORE_TESTS_REGISTER_MAP_TEST_SUPPORT_H

// A register map whose hooks keep every value as host-order bytes and log each call
// ("R3" a core read of id 3, "CW10000:07 00 00 00" a custom write with its bytes), so a
// test sees which hook was asked, with what, and in which order.

#include "ErrorHandling.h"
#include "GenTLRegisterMap.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace RegMapTest
{
using GenTL::GC_ERROR;
using GenTLCore::RegBytes;

// Upper-case pairs joined by one blank: the bytes 7 and 255 give "07 FF". An empty vector gives an
// empty string, so a logged empty write ends at its colon.
inline std::string Hex(const RegBytes& bytes)
{
    std::string out;
    // Holds the longest piece: a blank, two digits and the terminating zero.
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::snprintf(digits, sizeof(digits), i == 0 ? "%02X" : " %02X", bytes[i]);
        out += digits;
    }
    return out;
}

// Copies the object representation, so T must be trivially copyable and the byte order is the
// machine's: a uint32_t of 7 gives 07 00 00 00 on a little-endian host.
template <class T>
RegBytes BytesOf(T value)
{
    RegBytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Text bytes without a terminator unless the literal spells it: Text("ab\0", 3).
inline RegBytes Text(const char* chars, size_t length)
{
    return RegBytes(chars, chars + length);
}

class LoggingRegisterMap : public GenTLCore::GenTLRegisterMap
{
public:
    // Core and custom hooks share this map, keyed by id alone, so a custom write is visible to a
    // core read of the same id. Reading or sizing an id without an entry throws std::out_of_range
    // from at().
    std::map<unsigned int, RegBytes> values;
    std::vector<std::string> log;
    std::map<unsigned int, GC_ERROR> failing_ids; // hook answers this code, with "hook <id> failed"
    unsigned int throwing_id = 0;                 // hook throws std::bad_alloc
    // Compared before anything else in the read and write hooks, so such a call adds no log entry
    // here and skips throwing_id and failing_ids. While this is 0, id 0 itself matches; use
    // nonzero ids for registers that this class should serve.
    unsigned int unserved_id = 0;                 // hook left to the map's default
    GenTLCore::RegAccess runtime_access = GenTLCore::REG_RO;
    GC_ERROR size_result = GenTL::GC_ERR_SUCCESS; // of the variable-size hooks

protected:
    GenTLCore::RegAccess GetRegAccessMode(unsigned int) override { return runtime_access; }

// Expands to four overrides for one value type. T is what a read fills in and WT is the write
// parameter, which differs for strings and byte vectors because they are passed by const
// reference. Overload resolution on v then picks the matching Load or Store.
#define REGMAP_TEST_HOOKS(T, WT)                                                                        \
    GC_ERROR DoReadRegister(unsigned int id, T& v) override                                             \
    {                                                                                                   \
        return id == unserved_id ? GenTLRegisterMap::DoReadRegister(id, v) : Load("R", id, v);          \
    }                                                                                                   \
    GC_ERROR DoWriteRegister(unsigned int id, WT v) override                                            \
    {                                                                                                   \
        return id == unserved_id ? GenTLRegisterMap::DoWriteRegister(id, v) : Store("W", id, v);        \
    }                                                                                                   \
    GC_ERROR DoReadCustomRegister(unsigned int id, T& v) override                                       \
    {                                                                                                   \
        return id == unserved_id ? GenTLRegisterMap::DoReadCustomRegister(id, v) : Load("CR", id, v);   \
    }                                                                                                   \
    GC_ERROR DoWriteCustomRegister(unsigned int id, WT v) override                                      \
    {                                                                                                   \
        return id == unserved_id ? GenTLRegisterMap::DoWriteCustomRegister(id, v) : Store("CW", id, v); \
    }

    REGMAP_TEST_HOOKS(std::string, const std::string&)
    REGMAP_TEST_HOOKS(uint64_t, uint64_t)
    REGMAP_TEST_HOOKS(int64_t, int64_t)
    REGMAP_TEST_HOOKS(uint32_t, uint32_t)
    REGMAP_TEST_HOOKS(int32_t, int32_t)
    REGMAP_TEST_HOOKS(GenTLCore::float64_t, GenTLCore::float64_t)
    REGMAP_TEST_HOOKS(GenTLCore::float32_t, GenTLCore::float32_t)
    REGMAP_TEST_HOOKS(RegBytes, const RegBytes&)
#undef REGMAP_TEST_HOOKS

    GC_ERROR DoGetRegisterSize(unsigned int id, size_t& size) override
    {
        return Size("S", id, size);
    }
    GC_ERROR DoGetCustomRegisterSize(unsigned int id, size_t& size) override
    {
        return Size("CS", id, size);
    }

private:
    // Logs before it decides, so a call that throws or fails still shows up in the log. An id set
    // in both places throws, because throwing_id is tested before failing_ids.
    GC_ERROR Enter(const std::string& entry, unsigned int id)
    {
        log.push_back(entry);
        if (id == throwing_id)
            throw std::bad_alloc();
        auto failing = failing_ids.find(id);
        if (failing != failing_ids.end())
            return GenTLCore::RetErrMsg(failing->second, "hook " + std::to_string(id) + " failed");
        return GenTL::GC_ERR_SUCCESS;
    }

    // For the arithmetic types. The entry must hold at least sizeof(T) bytes, 8 for a uint64_t and
    // 4 for a float32_t, since the copy does not look at the stored length. On failure value keeps
    // what the caller had in it.
    template <class T>
    GC_ERROR Load(const char* kind, unsigned int id, T& value)
    {
        const GC_ERROR err = Enter(kind + std::to_string(id), id);
        if (err == GenTL::GC_ERR_SUCCESS)
            std::memcpy(&value, values.at(id).data(), sizeof(T));
        return err;
    }
    // Takes the stored bytes as they are, zeros included: 61 62 00 becomes a string of length 3.
    // Being a non-template, it wins over the template above for std::string.
    GC_ERROR Load(const char* kind, unsigned int id, std::string& value)
    {
        const GC_ERROR err = Enter(kind + std::to_string(id), id);
        if (err == GenTL::GC_ERR_SUCCESS)
            value.assign(values.at(id).begin(), values.at(id).end());
        return err;
    }
    GC_ERROR Load(const char* kind, unsigned int id, RegBytes& value)
    {
        const GC_ERROR err = Enter(kind + std::to_string(id), id);
        if (err == GenTL::GC_ERR_SUCCESS)
            value = values.at(id);
        return err;
    }

    // The bytes are part of the log entry even when the hook then fails, while values keeps its
    // old content. A successful write replaces the whole entry, so its length may change too.
    GC_ERROR StoreBytes(const char* kind, unsigned int id, const RegBytes& bytes)
    {
        const GC_ERROR err = Enter(kind + std::to_string(id) + ":" + Hex(bytes), id);
        if (err == GenTL::GC_ERR_SUCCESS)
            values[id] = bytes;
        return err;
    }
    template <class T>
    GC_ERROR Store(const char* kind, unsigned int id, T value)
    {
        return StoreBytes(kind, id, BytesOf(value));
    }
    // The string's terminator is not stored: "ab" becomes two bytes.
    GC_ERROR Store(const char* kind, unsigned int id, const std::string& value)
    {
        return StoreBytes(kind, id, RegBytes(value.begin(), value.end()));
    }
    GC_ERROR Store(const char* kind, unsigned int id, const RegBytes& value)
    {
        return StoreBytes(kind, id, value);
    }

    // Reports the length of the stored entry, not of a type. With a failing size_result the call
    // is still logged, size is left alone and the id needs no entry.
    GC_ERROR Size(const char* kind, unsigned int id, size_t& size)
    {
        log.push_back(kind + std::to_string(id));
        if (size_result != GenTL::GC_ERR_SUCCESS)
            return GenTLCore::RetErrMsg(size_result, "size hook failed");
        size = values.at(id).size();
        return GenTL::GC_ERR_SUCCESS;
    }
};

} // namespace RegMapTest

#endif
