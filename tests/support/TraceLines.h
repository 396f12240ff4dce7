#ifndef TEST_SUPPORT_TRACE_LINES_H
#define TEST_SUPPORT_TRACE_LINES_H

// The call-trace lines in what a process wrote to standard error: each must be a whole
// log line with the "TLCall" tag at severity Info, and is returned without its header.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport
{

struct TraceLine
{
    std::string thread; // the thread identifier of the header
    std::string body;
};

// Lines of other tags are skipped; a line that has the trace tag but not the whole header
// is a test failure.
inline std::vector<TraceLine> ParseTraceLines(const std::string& text)
{
    static const std::regex header("TLCall      Info    *([0-9]+) +[0-9]+    (.*)");
    std::vector<TraceLine> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
    {
        if (line.find("TLCall") == std::string::npos)
            continue;
        std::smatch match;
        if (!std::regex_match(line, match, header))
        {
            ADD_FAILURE() << "not a whole trace line: \"" << line << "\"";
            continue;
        }
        lines.push_back({match[1].str(), match[2].str()});
    }
    return lines;
}

inline std::vector<std::string> TraceBodies(const std::string& text)
{
    std::vector<std::string> bodies;
    for (const TraceLine& line : ParseTraceLines(text))
        bodies.push_back(line.body);
    return bodies;
}

// A pointer as a trace line shows it: "0" when null, else "0x" and lower-case hexadecimal.
// Written here with printf, independently of the tracer's own formatting.
inline std::string TracedPointer(const void* pointer)
{
    if (pointer == nullptr)
        return "0";
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
    return text;
}

} // namespace TestSupport

#endif
