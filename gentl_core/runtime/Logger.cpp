#include "Logger.h"

#include "GenTLBranding.h"

#include <pthread.h>
#include <time.h>

#include <climits>
#include <cstdlib>
#include <iomanip>
#include <iostream>

namespace GenTLCore
{

std::atomic<uint64_t> tllog_severity_level{0};

namespace
{
const char* SeverityToStr(unsigned long severity)
{
    switch (severity)
    {
    case TLLOG_ALWAYS: return "*";
    case TLLOG_ERROR: return "Error";
    case TLLOG_WARNING: return "Warning";
    case TLLOG_INFO: return "Info";
    case TLLOG_DEBUG: return "Debug";
    case TLLOG_TRACE: return "Trace";
    default: return "?";
    }
}

uint64_t GetClockMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
} // namespace

TLLogMessage::TLLogMessage(const char* tag, unsigned long severity)
{
    *this << std::left << std::setw(12) << tag << std::setw(8) << SeverityToStr(severity) << std::right << std::setw(8)
          << static_cast<unsigned long>(pthread_self()) << std::setw(16) << GetClockMs() << "    " << std::dec
          << std::setw(0);
}

TLLogMessage::~TLLogMessage()
{
    // The write is a cancellation point, and a destructor cannot let the unwinding of a
    // cancelled thread through: the line is written whole, and the cancellation acts at
    // the thread's next cancellation point.
    int cancel_state = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancel_state);
    try
    {
        std::cerr << str();
    }
    catch (...)
    {
        // A lost log line must never affect the caller.
    }
    pthread_setcancelstate(cancel_state, nullptr);
}

bool ParseLogLevel(const char* text, uint64_t& level)
{
    const unsigned long value = std::strtoul(text, nullptr, 0);
    if (value == ULONG_MAX)
        return false;
    level = value;
    return true;
}

void LoggerInit::StartupConfigure(const SharedPointer<GenTLBranding>& brand)
{
    GENTL_ASSERT_MSG(brand, "brand");
    const std::string name = brand->EnvvarLogLevel();
    const char* value = std::getenv(name.c_str());
    uint64_t level = 0;
    if (value != nullptr && ParseLogLevel(value, level))
        SetLogLevel(level);
}

void LoggerInit::PrepareForShutdown()
{
    SetLogLevel(0);
}

LoggerInit* InitLogging()
{
    static LoggerInit* const log_init = new LoggerInit();
    return log_init;
}

} // namespace GenTLCore
