/*
 * Holds typed log items in a ring and prints them on demand with their parameters named. The
 * constructor allocates the ring and registers the standard types; after that,
 * AddLogTypeDefinition accepts ids from CUSTOM_LOGTP_BASE up. A dump looks up each item's type in
 * the map filled this way, so a type has to be registered before an item that uses it is printed.
 */
#include "CachedLogger.h"

#include "CoreAssert.h"
#include "Logger.h"

#include <new>

namespace GenTLCore
{
namespace
{
const LogTypeDefinition std_log_type_list[] = {
    {0, {0, "", "", "", ""}},
    {1, {1, "par1", "", "", ""}},
    {2, {2, "par1", "par2", "", ""}},
    {3, {3, "par1", "par2", "par3", ""}},
    {4, {4, "par1", "par2", "par3", "par4"}},
};

void VerifyLogTypeDefConsistency()
{
    uint32_t position = 0;
    // The increment inside the assertion is kept in every build type, because the macro evaluates
    // its condition exactly once.
    for (const LogTypeDefinition& definition : std_log_type_list)
        GENTL_ASSERT_MSG(definition.type_id == position++, "Standard log type list inconsistent");
}

const std::string& ParName(const CachedLogTypeInfo& info, uint32_t index)
{
    switch (index)
    {
    case 0: return info.parname1;
    case 1: return info.parname2;
    case 2: return info.parname3;
    default: return info.parname4;
    }
}
} // namespace

CachedLogger::CachedLogger(bool is_enabled, size_t queue_size) : enabled(is_enabled)
{
    if (enabled)
    {
        try
        {
            ring.resize(queue_size);
        }
        catch (const std::bad_alloc&)
        {
            GENTL_FAIL("Failed to allocate the cached logger");
        }
    }
    VerifyLogTypeDefConsistency();
    for (const LogTypeDefinition& definition : std_log_type_list)
        AddLogTypeDefinition(definition.type_id, definition.info);
    // Set only after the loop: earlier, the standard ids 0 to 4 would fail the custom range check.
    std_types_registered = true;
}

CachedLogger::~CachedLogger() {}

void CachedLogger::AddLogTypeDefinition(uint32_t type_id, const CachedLogTypeInfo& info)
{
    GENTL_ASSERT_MSG(info.nr_pars <= 4, "Too many log type parameters");
    for (uint32_t i = 0; i < info.nr_pars; ++i)
        GENTL_ASSERT_MSG(!ParName(info, i).empty(), "Log type parameter without a name");
    if (std_types_registered)
        GENTL_ASSERT_MSG(type_id >= CUSTOM_LOGTP_BASE, "Custom log type id below CUSTOM_LOGTP_BASE");
    else
        GENTL_ASSERT_MSG(type_id < CUSTOM_LOGTP_BASE, "Standard log type id at or above CUSTOM_LOGTP_BASE");
    // The emplace is the registration itself; a duplicate id leaves the map unchanged and ends the
    // process.
    GENTL_ASSERT_MSG(log_types.emplace(type_id, info).second, "Log type not unique");
}

void CachedLogger::OutputLogs(const std::string& title) const
{
    if (!enabled || ring.empty() || next_item >= ring.size())
        return;
    TLLOG("Probe", TLLOG_ALWAYS) << "Dumping cached logs: " << title << std::endl;
    // With four slots, next_item 1 and wrapped set, the slots print in the order 1, 2, 3, 0.
    if (wrapped)
        for (size_t i = next_item; i < ring.size(); ++i)
            PrintSingleItem(ring[i]);
    for (size_t i = 0; i < next_item; ++i)
        PrintSingleItem(ring[i]);
    TLLOG("Probe", TLLOG_ALWAYS) << "Cached log dump end: " << title << std::endl;
}

void CachedLogger::PrintSingleItem(const CachedLogItem& item) const
{
    auto found = log_types.find(item.type_id);
    // Checked before the log level, so an unregistered type or null text ends the process even
    // when logging is off.
    GENTL_ASSERT_MSG(found != log_types.end() && item.text != nullptr, "Unknown log type");
    if (!LogEnabled(TLLOG_ALWAYS))
        return;
    TLLogMessage message("Probe", TLLOG_ALWAYS);
    message << item.text;
    const CachedLogTypeInfo& info = found->second;
    // A type 2 item with text "x" and values 5 and 7 prints "x: par1=5, par2=7".
    for (uint32_t i = 0; i < info.nr_pars; ++i)
        message << (i == 0 ? ": " : ", ") << ParName(info, i) << "=" << item.par[i];
    message << std::endl;
}

} // namespace GenTLCore
