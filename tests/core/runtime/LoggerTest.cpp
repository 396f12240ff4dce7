/*
 * Checks the text of a log line, the filtering by level, and how the level is parsed and read at
 * startup. Lines are produced through the TLLOG macro while standard error is captured, then
 * compared with the expected columns. The log level is state of the whole process, so the line and
 * filter tests set it before logging and put it back to 0, and the startup cases run in child
 * processes.
 */
#include "Logger.h"

#include "BrandingTestSupport.h"
#include "ChildProcess.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

using namespace GenTLCore;

namespace
{
// Level 10 lets the severities used here through. The capture has to start before the line is
// written, and std::endl ends the message.
std::string LogOneLine(const char* tag, unsigned long severity, const std::string& text)
{
    SetLogLevel(10);
    TestSupport::StderrCapture capture;
    TLLOG(tag, severity) << text << std::endl;
    SetLogLevel(0);
    return capture.Stop();
}

uint64_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

TEST(LogLineTest, HeaderColumnsThenFourBlanksThenTheText)
{
    const uint64_t before = NowMs();
    const std::string line = LogOneLine("HPool", TLLOG_INFO, "Handle added");
    const uint64_t after = NowMs();

    std::smatch m;
    // The tag is padded on the right to 12 characters and the severity to 8; the thread ID and the
    // time in milliseconds are padded on the left.
    ASSERT_TRUE(std::regex_match(line, m, std::regex("HPool       Info    ( *)([0-9]+)( *)([0-9]+)    Handle added\n")))
        << line;
    EXPECT_EQ(m[1].length() + m[2].length() >= 8, true);
    EXPECT_EQ(std::stoull(m[2]), static_cast<unsigned long long>(pthread_self()));
    // The time column is 16 wide, so a stamp of 13 digits has 3 blanks in front. A longer number
    // would widen the column instead of being cut.
    EXPECT_EQ(m[3].length() + m[4].length(), std::max<size_t>(16, m[4].length()));
    const uint64_t stamp = std::stoull(m[4]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

TEST(LogLineTest, WidthsAreMinimumsAndUnknownSeveritiesShowAQuestionMark)
{
    // rfind with position 0 tests for a prefix. Twelve characters fill the tag column exactly; a
    // thirteenth pushes the rest of the line one place to the right.
    EXPECT_EQ(LogOneLine("TwelveChars!", TLLOG_ERROR, "x").rfind("TwelveChars!Error   ", 0), 0u);
    EXPECT_EQ(LogOneLine("ThirteenChars", TLLOG_ERROR, "x").rfind("ThirteenCharsError   ", 0), 0u);
    EXPECT_EQ(LogOneLine("T", 7, "x").rfind("T           ?       ", 0), 0u);
    EXPECT_EQ(LogOneLine("T", TLLOG_ALWAYS, "x").rfind("T           *       ", 0), 0u);
}

TEST(LogLineTest, TheCallerTextIsNotPaddedOrFormatted)
{
    SetLogLevel(6);
    TestSupport::StderrCapture capture;
    // A width or fill left over from the header columns would show here as blanks or zeros around
    // 255.
    TLLOG("Stream", TLLOG_DEBUG) << 255 << "|" << std::string("a") << std::endl;
    SetLogLevel(0);
    const std::string text = capture.Stop();
    EXPECT_NE(text.find("    255|a\n"), std::string::npos) << text;
}

TEST(LogLevelTest, AMessageIsWrittenOnlyWhenTheLevelReachesItsSeverity)
{
    auto evaluated = 0;
    auto side_effect = [&] { return ++evaluated; };
    TestSupport::StderrCapture capture;
    SetLogLevel(3);
    TLLOG("Event", TLLOG_INFO) << side_effect() << std::endl;
    TLLOG("Event", TLLOG_WARNING) << side_effect() << std::endl;
    SetLogLevel(0);
    // Level 0 silences even TLLOG_ALWAYS. Only the warning at level 3 gets through, which gives
    // one evaluation and one line.
    TLLOG("Event", TLLOG_ALWAYS) << side_effect() << std::endl;
    const std::string text = capture.Stop();
    EXPECT_EQ(evaluated, 1) << "a disabled message computes nothing";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("Warning"), std::string::npos);
}

TEST(LogLevelTest, ParsingUsesBaseZeroAndIgnoresAllOnes)
{
    struct Case
    {
        const char* text;
        bool accepted;
        uint64_t level;
    };
    // clang-format off
    const Case cases[] = {
        {"2", true, 2},     {"0x4", true, 4}, {"0X4", true, 4},  {"010", true, 8},
        {"5abc", true, 5},  {"abc", true, 0}, {"", true, 0},     {"-1", false, 0},
        {"18446744073709551615", false, 0},   {"99999999999999999999", false, 0},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        // The 77 shows that refused text leaves the output alone. "-1" wraps to all ones and a
        // number too large ends up there as well, so both are refused like the maximum itself,
        // while "abc" is accepted as 0.
        uint64_t level = 77;
        EXPECT_EQ(ParseLogLevel(c.text, level), c.accepted) << c.text;
        EXPECT_EQ(level, c.accepted ? c.level : 77u) << c.text;
    }
}

TEST(LogLevelTest, StartupReadsTheVariableTheBrandingNames)
{
    const std::pair<const char*, uint64_t> cases[] = {{"4", 4}, {"0x6", 6}, {"-1", 0}, {nullptr, 0}};
    for (const auto& [value, expected] : cases)
    {
        // Each case gets its own process because the environment and the logging setup would
        // otherwise carry over to the next one.
        EXPECT_CHILD_PASSES(([value = value, expected = expected] {
            if (value != nullptr)
                setenv("LYRTL_LOG_LEVEL", value, 1);
            else
                unsetenv("LYRTL_LOG_LEVEL");
            InitLogging()->StartupConfigure(MakeSharedPointer<ProducerLikeBranding>());
            EXPECT_EQ(GetLogLevel(), expected) << (value ? value : "unset");
            InitLogging()->PrepareForShutdown();
            EXPECT_EQ(GetLogLevel(), 0u);
        }));
    }
}
} // namespace
