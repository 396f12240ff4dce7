// The call log: every camera operation a caller asked for, in call order, one line each:
// the operation's exported name and its main arguments as key=value fields (a stream
// file name, which may hold blanks, always comes last). Tests read it through
// TzaSimGetCallLog to see what a producer asked of the library, and what it did not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "Operation.h"
#include "TzaCamLib.h"

namespace tzasim {

class CallLog {
 public:
  // The oldest lines are dropped beyond this many, so an endless frame loop cannot
  // exhaust memory.
  static constexpr size_t kCapacity = 100000;

  static CallLog& instance();

  void record(std::string line);
  // All lines, each ended by '\n'.
  std::string text() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;  // under mutex_
};

// Field texts for the log lines.
std::string handleField(const void* handle);
std::string addressField(const uint8_t* bytes, size_t length);
std::string describeOpen(const TZA_Config* config);
std::string describeDiscovery(const TZA_DiscoveryConfig* config);
std::string describeGrabbing(const TZA_GrabbingConfig* config);
std::string describeCodes(const int32_t* codes, uint32_t count);

// Records `op` with the fields `describe` returns. Never throws: a line that cannot be
// recorded is lost, the operation goes on.
template <class F>
void logCall(Op op, F&& describe) noexcept {
  try {
    std::string line = opName(op);
    const std::string fields = describe();
    if (!fields.empty()) {
      line += ' ';
      line += fields;
    }
    CallLog::instance().record(std::move(line));
  } catch (...) {
  }
}

inline void logCall(Op op) noexcept {
  logCall(op, [] { return std::string(); });
}

}  // namespace tzasim
