// The library's version.
#include <cstring>

#include "ApiGuard.h"
#include "CallLog.h"
#include "TzaCamLib.h"

using namespace tzasim;

namespace {

// Reports the library's version as numbers and as text, with no handle needed. Each output is
// optional, and a null pointer skips it.
constexpr uint32_t kMajor = 3, kMinor = 2, kNonFunctional = 0;
// Spells out the three numbers above, so they have to be changed together.
constexpr const char* kVersionText = "3.2.0";
constexpr const char* kBuildText = "simulated cameras";

// Copies the text with its terminator, or nothing if it does not fit: "3.2.0" needs a size of at
// least 6.
bool copyText(const char* text, char* out, uint32_t size) {
  const size_t needed = std::strlen(text) + 1;
  if (size < needed) return false;
  std::memcpy(out, text, needed);
  return true;
}

}  // namespace

TZA_Status TZAgetVersion(uint32_t* major, uint32_t* minor, uint32_t* nonFunctional, char* versionText,
                         uint32_t versionTextSize, char* buildText, uint32_t buildTextSize) {
  logCall(Op::GetVersion);
  return guarded(Op::GetVersion, [&] {
    // Both texts are handled before the numbers, so a short buffer leaves the numbers unwritten.
    // If only buildText is too short, versionText has already been filled.
    if ((versionText && !copyText(kVersionText, versionText, versionTextSize)) ||
        (buildText && !copyText(kBuildText, buildText, buildTextSize)))
      return TZA_StatusInvalidBuffer;
    if (major) *major = kMajor;
    if (minor) *minor = kMinor;
    if (nonFunctional) *nonFunctional = kNonFunctional;
    return TZA_StatusOk;
  });
}
