#ifndef GENTL_CORE_GENTL_STREAM_LOG_H
#define GENTL_CORE_GENTL_STREAM_LOG_H

// Log lines of the data stream under the tag "Stream". A line is built only when the level
// allows it, and building it never throws: a buffer move that already happened must not
// fail on its log line.

#include "Logger.h"

#include <ostream>

namespace GenTLCore
{

template <class Writer>
void StreamLogLine(unsigned long severity, Writer&& write) noexcept
{
    if (!LogEnabled(severity))
        return;
    try
    {
        TLLogMessage message("Stream", severity);
        write(message.Stream());
        message << std::endl;
    }
    catch (...)
    {
    }
}

inline void StreamLogText(unsigned long severity, const char* text) noexcept
{
    StreamLogLine(severity, [text](std::ostream& out) { out << text; });
}

} // namespace GenTLCore

#endif
