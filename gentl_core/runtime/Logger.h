#ifndef GENTL_CORE_LOGGER_H
#define GENTL_CORE_LOGGER_H

// Diagnostic log lines on standard error, one line per message:
//   tag (left, 12) severity (left, 8) thread id (right, 8) wall-clock ms (right, 16), 4 blanks, text
// Whether a message is built at all is decided by one process-wide level, read once at
// load from the environment variable the branding names.

#include "StaticInitializationHelper.h"

#include <atomic>
#include <cstdint>
#include <sstream>

namespace GenTLCore
{

enum TLLogSeverity : unsigned long
{
    TLLOG_ALWAYS = 1,
    TLLOG_ERROR = 2,
    TLLOG_WARNING = 3,
    TLLOG_INFO = 4,
    TLLOG_DEBUG = 5,
    TLLOG_TRACE = 6
};

// The log level: 0 (silent) until start-up reads the environment, 0 again at unload.
// Constant-initialised, so it is valid whatever order the static initialisers run in;
// relaxed atomic accesses keep the disabled-logging test at one plain load.
extern std::atomic<uint64_t> tllog_severity_level;

inline uint64_t GetLogLevel()
{
    return tllog_severity_level.load(std::memory_order_relaxed);
}

inline void SetLogLevel(uint64_t level)
{
    tllog_severity_level.store(level, std::memory_order_relaxed);
}

// Callers test this before building a message, so disabled logging costs one comparison.
inline bool LogEnabled(unsigned long severity)
{
    return GetLogLevel() >= severity;
}

// One log line under construction. The constructor writes the header; the caller streams
// the text and std::endl; the destructor writes the whole line to standard error at once.
class TLLogMessage : public std::ostringstream
{
public:
    TLLogMessage(const char* tag, unsigned long severity);
    ~TLLogMessage() override;

    // Lets a temporary be streamed into: TLLogMessage(tag, sev).Stream() << ...
    std::ostream& Stream() { return *this; }
};

// Logging start-up control: reads the level once the branding is known.
class LoggerInit : public StaticInitializationHelper
{
public:
    void StartupConfigure(const SharedPointer<GenTLBranding>& brand) override;
    void PrepareForShutdown() override;
};

LoggerInit* InitLogging();

// Parses a log level text the way the environment variable is read: strtoul in base 0,
// trailing characters ignored. Returns false for the all-ones value, which keeps the level.
bool ParseLogLevel(const char* text, uint64_t& level);

} // namespace GenTLCore

// Builds and writes one line when the level allows it; the operands after the macro are
// evaluated only then. Usage: TLLOG("HPool", GenTLCore::TLLOG_INFO) << "text" << std::endl;
#define TLLOG(tag, severity)                \
    if (!::GenTLCore::LogEnabled(severity)) \
    {                                       \
    }                                       \
    else                                    \
        ::GenTLCore::TLLogMessage((tag), (severity)).Stream()

#endif
