#ifndef GENTL_CORE_CACHED_LOGGER_H
#define GENTL_CORE_CACHED_LOGGER_H

// A ring of typed diagnostic items kept in memory for a later dump under the "Probe" tag.
// Producers that want post-mortem traces derive from it; nothing in the framework creates
// one on its own.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GenTLCore
{

// Producer log types take ids from here on; the standard types lie below.
constexpr uint32_t CUSTOM_LOGTP_BASE = 10000;

struct CachedLogItem
{
    uint32_t type_id = 0;
    const char* text = nullptr;
    uint64_t par[4] = {0, 0, 0, 0};
};

struct CachedLogTypeInfo
{
    uint32_t nr_pars = 0;
    std::string parname1;
    std::string parname2;
    std::string parname3;
    std::string parname4;
};

struct LogTypeDefinition
{
    uint32_t type_id;
    CachedLogTypeInfo info;
};

class CachedLogger
{
public:
    CachedLogger(bool enabled, size_t queue_size);
    virtual ~CachedLogger();

    void AddLogTypeDefinition(uint32_t type_id, const CachedLogTypeInfo& info);
    void OutputLogs(const std::string& title) const;

protected:
    void PrintSingleItem(const CachedLogItem& item) const;

private:
    bool enabled;
    std::vector<CachedLogItem> ring;
    bool wrapped = false;
    size_t next_item = 0;
    std::map<uint32_t, CachedLogTypeInfo> log_types;
    bool std_types_registered = false;
};

} // namespace GenTLCore

#endif
