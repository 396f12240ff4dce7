/*
 * Checks that a failing call leaves its own error behind, by recording a different error first and
 * comparing the last error afterwards. The order is plant, call, read, all on one thread, since
 * the last error belongs to the calling thread.
 */
#include "MisuseCase.h"

#include <gtest/gtest.h>

namespace TestSupport
{
using namespace GenTL;

PlantedError PlantLastError(const GenTLApi& api, GC_ERROR avoid)
{
    // GCGetInfo works without any handle: a missing size pointer is an invalid parameter,
    // an unknown command is not implemented.
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char text[64] = {};
    size_t size = sizeof text;
    // If `avoid` is GC_ERR_INVALID_PARAMETER, command -1 is sent with a valid size pointer, so the
    // two codes differ.
    const GC_ERROR planted = avoid != GC_ERR_INVALID_PARAMETER ? api.GCGetInfo(TL_INFO_ID, &type, text, nullptr)
                                                               : api.GCGetInfo(-1, &type, text, &size);
    const LastError last = GetLastError(api);
    EXPECT_NE(planted, GC_ERR_SUCCESS);
    EXPECT_NE(planted, avoid);
    EXPECT_EQ(last.code, planted) << "the planted error is recorded";
    return {last.code, last.text};
}

void ExpectOwnLastError(const GenTLApi& api, GC_ERROR answer, const PlantedError& planted, const std::string& label,
                        const char* text_start)
{
    if (answer == GC_ERR_SUCCESS)
        return;
    const LastError last = GetLastError(api);
    EXPECT_EQ(last.code, answer) << label << ": the last error is " << last.text;
    EXPECT_FALSE(last.text.empty()) << label;
    // Code and text are compared together: an unexpected answer may share the planted code, and
    // then only the text tells the records apart.
    EXPECT_FALSE(last.code == planted.code && last.text == planted.text) << label << ": the planted error was left";
    if (text_start != nullptr)
    {
        // Searching backwards from position 0 can match only at the start, so 0 means a prefix.
        EXPECT_EQ(last.text.rfind(text_start, 0), 0u) << label << ": " << last.text;
    }
}

void ExpectAnsweredWithOwnLastError(const GenTLApi& api, const MisuseCase& c, const std::string& context)
{
    const std::string label = context + c.name;
    const PlantedError planted = PlantLastError(api, c.expected);
    const GC_ERROR answer = c.call();
    EXPECT_EQ(answer, c.expected) << label;
    // Takes `answer`, not `c.expected`, so a wrong code is still checked against its own record.
    ExpectOwnLastError(api, answer, planted, label, c.text_start);
}

} // namespace TestSupport
