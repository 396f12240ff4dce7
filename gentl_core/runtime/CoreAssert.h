#ifndef GENTL_CORE_CORE_ASSERT_H
#define GENTL_CORE_CORE_ASSERT_H

// Broken internal invariants end the process, in every build type: continuing with a
// corrupted module tree inside the consumer's process would be worse. Conditions a
// consumer can cause are never asserted; they are answered with an error code.

namespace GenTLCore
{
[[noreturn]] void AssertionFailed(const char* text, const char* file, int line) noexcept;
}

// Asserts `cond`; the message is the condition's own text.
#define GENTL_ASSERT(cond) ((cond) ? static_cast<void>(0) : ::GenTLCore::AssertionFailed(#cond, __FILE__, __LINE__))

// Asserts `cond` with an explanatory message instead of the condition's text.
#define GENTL_ASSERT_MSG(cond, text) \
    ((cond) ? static_cast<void>(0) : ::GenTLCore::AssertionFailed(text, __FILE__, __LINE__))

// Unconditional failure for code paths that must not be reached.
#define GENTL_FAIL(text) ::GenTLCore::AssertionFailed(text, __FILE__, __LINE__)

#endif
