/*
 * Keeps a bounded log of text lines in one process-wide object and formats the key=value fields
 * those lines are made of. logCall builds a complete line first and only then hands it to record,
 * so formatting runs outside the mutex that guards the list. The formatters write a word in place
 * of a null pointer, so a call with bad arguments still leaves a readable line.
 */
#include "CallLog.h"

#include <sstream>

namespace tzasim {

// Kept for good, like the world: a producer's thread may still call in while the process
// exits, after a destroyed log would already be gone.
CallLog& CallLog::instance() {
  static CallLog* log = new CallLog;
  return *log;
}

void CallLog::record(std::string line) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Making room before the push keeps the list from ever exceeding kCapacity: with 100000 lines
  // held, the oldest goes and the count stays 100000.
  if (lines_.size() >= kCapacity) lines_.pop_front();
  lines_.push_back(std::move(line));
}

// Returns a copy made under the lock. Other threads may add lines right after, so a size taken
// from one call need not fit the text of the next.
std::string CallLog::text() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

void CallLog::clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  lines_.clear();
}

std::string handleField(const void* handle) { return "h=" + std::to_string(reinterpret_cast<uintptr_t>(handle)); }

// The caller's address bytes, read only where a four-byte address is announced.
std::string addressField(const uint8_t* bytes, size_t length) {
  if (!bytes) return "null";
  // A length of 6 gives "length6" and leaves the bytes untouched.
  if (length != 4) return "length" + std::to_string(length);
  std::ostringstream s;
  // Without the conversion to unsigned, the stream would write each uint8_t as a character instead
  // of a number.
  s << unsigned(bytes[0]) << '.' << unsigned(bytes[1]) << '.' << unsigned(bytes[2]) << '.' << unsigned(bytes[3]);
  return s.str();
}

std::string describeOpen(const TZA_Config* config) {
  if (!config) return "config=null";
  std::ostringstream s;
  s << "kind=" << config->deviceKind << " access=" << config->accessMode << " revision=" << config->layoutRevision
    << " address=" << addressField(config->address, config->addressLength) << " controlPort=" << config->controlPort
    << " dataPort=" << config->dataPort << " reconnect=" << unsigned(config->reconnect)
    << " file=" << (config->fileName ? config->fileName : "null");
  return s.str();
}

std::string describeDiscovery(const TZA_DiscoveryConfig* config) {
  if (!config) return "config=null";
  std::ostringstream s;
  s << "kind=" << config->interfaceKind << " local=" << addressField(config->localAddress, config->localAddressLength)
    << " broadcast=" << addressField(config->broadcastAddress, config->broadcastAddressLength)
    << " port=" << config->callbackPort;
  return s.str();
}

std::string describeGrabbing(const TZA_GrabbingConfig* config) {
  if (!config) return "config=null";
  std::ostringstream s;
  s << "maxFrames=" << config->maxFrames << " file=" << (config->fileName ? config->fileName : "null");
  return s.str();
}

std::string describeCodes(const int32_t* codes, uint32_t count) {
  std::ostringstream s;
  s << "count=" << count << " codes=";
  // A count above the limit is logged but never used to index the caller's array. Codes 1 and 3
  // give "count=2 codes=1,3"; a count of 0 with a valid pointer leaves the list blank.
  if (!codes || count > TZA_CHANNEL_SELECTION_MAX) return s.str() + "unread";
  for (uint32_t i = 0; i < count; ++i) s << (i ? "," : "") << codes[i];
  return s.str();
}

}  // namespace tzasim
