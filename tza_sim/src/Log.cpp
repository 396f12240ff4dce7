/*
 * Filters and prints diagnostic lines. The global limit is one atomic, set from the environment on
 * first use and afterwards changed only through setGlobalLogLevel.
 */
#include "Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tzasim {
namespace {

std::atomic<int>& level() {
  static std::atomic<int> value{[] {
    const char* text = std::getenv("TZASIM_LOG_LEVEL");
    // Text that is not a number also gives 0, which is below kLogError and so silent.
    return text ? std::atoi(text) : 0;
  }()};
  return value;
}

}  // namespace

int globalLogLevel() { return level().load(std::memory_order_relaxed); }
void setGlobalLogLevel(int value) { level().store(value, std::memory_order_relaxed); }

void logLine(int lineLevel, int handleLevel, const char* format, ...) {
  int limit = globalLogLevel();
  if (handleLevel > limit) limit = handleLevel;
  if (lineLevel > limit) return;
  // Longer messages are cut to 511 characters plus the terminator.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "tzasim: %s\n", text);
}

}  // namespace tzasim
