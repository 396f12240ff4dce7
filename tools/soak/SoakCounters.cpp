/*
 * Sorts the answers of GenTL calls into two maps keyed by call and code, one for failures and one
 * for tolerated errors, and names the codes for the reports. Soak threads write through Record and
 * the reports read through Failures and Errors, with one mutex guarding both maps.
 */
#include "SoakCounters.h"

using namespace GenTL;

namespace GenTLTools
{
namespace Soak
{

bool Counters::Record(const char* call, GC_ERROR err, bool tolerated)
{
    // Success takes no lock, so the common case does not make the threads wait for each other.
    if (err == GC_ERR_SUCCESS)
        return true;
    std::lock_guard<std::mutex> guard(mutex);
    // A missing key starts at 0, so a third error of the same call and code raises its entry from
    // 2 to 3.
    ++(tolerated ? tolerated_errors : failures)[{call, err}];
    return false;
}

uint64_t Counters::Failures() const
{
    std::lock_guard<std::mutex> guard(mutex);
    uint64_t total = 0;
    // Sums the counts, not the entries: two kinds seen 3 and 4 times give 7.
    for (const auto& entry : failures)
        total += entry.second;
    return total;
}

std::map<std::pair<std::string, GC_ERROR>, uint64_t> Counters::Errors(bool tolerated) const
{
    std::lock_guard<std::mutex> guard(mutex);
    // Copied while the lock is held, so the caller can walk the result while threads go on
    // recording.
    return tolerated ? tolerated_errors : failures;
}

std::string CodeName(GC_ERROR err)
{
    switch (err)
    {
    case GC_ERR_SUCCESS: return "GC_ERR_SUCCESS";
    case GC_ERR_ERROR: return "GC_ERR_ERROR";
    case GC_ERR_NOT_INITIALIZED: return "GC_ERR_NOT_INITIALIZED";
    case GC_ERR_NOT_IMPLEMENTED: return "GC_ERR_NOT_IMPLEMENTED";
    case GC_ERR_RESOURCE_IN_USE: return "GC_ERR_RESOURCE_IN_USE";
    case GC_ERR_ACCESS_DENIED: return "GC_ERR_ACCESS_DENIED";
    case GC_ERR_INVALID_HANDLE: return "GC_ERR_INVALID_HANDLE";
    case GC_ERR_INVALID_ID: return "GC_ERR_INVALID_ID";
    case GC_ERR_NO_DATA: return "GC_ERR_NO_DATA";
    case GC_ERR_INVALID_PARAMETER: return "GC_ERR_INVALID_PARAMETER";
    case GC_ERR_IO: return "GC_ERR_IO";
    case GC_ERR_TIMEOUT: return "GC_ERR_TIMEOUT";
    case GC_ERR_ABORT: return "GC_ERR_ABORT";
    case GC_ERR_INVALID_BUFFER: return "GC_ERR_INVALID_BUFFER";
    case GC_ERR_NOT_AVAILABLE: return "GC_ERR_NOT_AVAILABLE";
    case GC_ERR_INVALID_ADDRESS: return "GC_ERR_INVALID_ADDRESS";
    case GC_ERR_BUFFER_TOO_SMALL: return "GC_ERR_BUFFER_TOO_SMALL";
    case GC_ERR_INVALID_INDEX: return "GC_ERR_INVALID_INDEX";
    case GC_ERR_PARSING_CHUNK_DATA: return "GC_ERR_PARSING_CHUNK_DATA";
    case GC_ERR_INVALID_VALUE: return "GC_ERR_INVALID_VALUE";
    case GC_ERR_RESOURCE_EXHAUSTED: return "GC_ERR_RESOURCE_EXHAUSTED";
    case GC_ERR_OUT_OF_MEMORY: return "GC_ERR_OUT_OF_MEMORY";
    case GC_ERR_BUSY: return "GC_ERR_BUSY";
    case GC_ERR_AMBIGUOUS: return "GC_ERR_AMBIGUOUS";
    default: return std::to_string(err);
    }
}

} // namespace Soak
} // namespace GenTLTools
