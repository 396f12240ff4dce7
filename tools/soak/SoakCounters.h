#ifndef TOOLS_SOAK_SOAK_COUNTERS_H
#define TOOLS_SOAK_SOAK_COUNTERS_H

// What the soak threads count, shared by all of them: work done, and every error a GenTL
// call answered, by call and code. Errors a call may answer under load (a wait that times
// out) are counted apart from those that fail the run.

#include "GenTL_v1_6.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace GenTLTools
{
namespace Soak
{

struct Counters
{
    std::atomic<uint64_t> frames_delivered{0};
    std::atomic<uint64_t> frames_incomplete{0};
    std::atomic<uint64_t> underruns{0};
    std::atomic<uint64_t> buffers_announced{0};
    std::atomic<uint64_t> buffers_revoked{0};
    std::atomic<uint64_t> unknown_deliveries{0}; // a buffer no thread announced on that stream
    std::atomic<uint64_t> double_deliveries{0};  // delivered again before it was queued again
    std::atomic<uint64_t> port_accesses{0};
    std::atomic<uint64_t> info_queries{0};
    std::atomic<uint64_t> playback_cycles{0};
    std::atomic<uint64_t> playback_frames{0};
    std::atomic<uint64_t> discovery_rounds{0};

    // Records a call's answer; false when it is an error.
    bool Check(const char* call, GenTL::GC_ERROR err) { return Record(call, err, false); }
    // The same, for an answer the call may give under load: counted, not a failure.
    bool Tolerate(const char* call, GenTL::GC_ERROR err) { return Record(call, err, true); }

    uint64_t Failures() const;
    // "call: code name" -> count, for the end report.
    std::map<std::pair<std::string, GenTL::GC_ERROR>, uint64_t> Errors(bool tolerated) const;

private:
    bool Record(const char* call, GenTL::GC_ERROR err, bool tolerated);

    mutable std::mutex mutex;
    std::map<std::pair<std::string, GenTL::GC_ERROR>, uint64_t> failures;
    std::map<std::pair<std::string, GenTL::GC_ERROR>, uint64_t> tolerated_errors;
};

// The name of a GenTL code ("GC_ERR_TIMEOUT"), or its number.
std::string CodeName(GenTL::GC_ERROR err);

} // namespace Soak
} // namespace GenTLTools

#endif
