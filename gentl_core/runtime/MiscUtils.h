#ifndef GENTL_CORE_MISC_UTILS_H
#define GENTL_CORE_MISC_UTILS_H

// Module-ID builders, local XML URLs, alternative IDs, the library's own path and small
// string helpers. IDs combine fixed texts with the branding's names, asked at every call.

#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore
{

std::string BuildSystemID(bool use_path);
std::string BuildInterfaceID(const std::string& unique_str);
std::string BuildDeviceID(const std::string& unique_str, const std::string& vendor, const std::string& model);
std::string BuildStreamID(const std::string& dev_unique_str, const std::string& stream_unique_str);
std::string BuildRemoteID(const std::string& unique_str);
std::string BuildEventID(GenTL::EVENT_TYPE event_type);
std::string BuildBufferID(const std::string& dev_unique_str, const std::string& stream_unique_str, uint64_t number);

// "local:" + file name + ";" + address + ";" + document length, numbers in lower-case hex.
std::string BuildLocalURL(const std::string& file_name, const std::string& document, uint64_t address);

// An alternative ID reads <sep>key<sep>value with the branding's separator.
bool IsAlternativeModID(const std::string& id);
void SplitAlternativeModID(const std::string& id, std::string& key, std::string& value);

// Absolute, canonical path of the library file that contains this code; empty if unknown.
std::string GetCtiPath();
std::string FilenameFromPath(const std::string& path);
std::string DirectoryFromPath(const std::string& path);

bool IsLittleEndian();
void SleepMs(uint64_t ms);

template <class T>
inline void MARK_UNUSED(const T&)
{
}

std::string BuildRemoteURLBaseName(const std::vector<uint8_t>& sha1);
std::string DumpBufferContents(const void* data, size_t size);
void TokenizeString(const std::string& text, char delimiter, std::vector<std::string>& out);
std::string StringFromArray(const char* chars, size_t size);
std::string LowercaseString(const std::string& text);

} // namespace GenTLCore

#endif
