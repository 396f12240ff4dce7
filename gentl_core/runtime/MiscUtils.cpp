/*
 * Composes the textual module IDs from the branding's prefix, fixed infixes and caller-supplied
 * unique parts, next to small helpers for paths, text, sleeping and byte dumps. Device and stream
 * IDs first ask the branding for a complete ID and fall back to the composed form when it is
 * empty. Buffer IDs extend stream IDs, so a stream ID supplied by the branding shows up in them
 * too. The two alternative-ID functions each cache the separator at their first call, so the
 * branding must be in place by then.
 */
#include "MiscUtils.h"

#include "CoreAssert.h"
#include "GenTLBranding.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace GenTLCore
{
namespace
{
std::string Prefix()
{
    return GetBranding()->ModIDPrefix();
}

std::string Hex(uint64_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

char LowercaseChar(char c)
{
    // tolower is undefined for negative values other than EOF, so a signed char must go through
    // unsigned char first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
} // namespace

std::string BuildSystemID(bool use_path)
{
    if (use_path)
    {
        // An unknown library path falls through to the prefix form, so a path request still gets
        // an ID.
        std::string path = GetCtiPath();
        if (!path.empty())
            return path;
    }
    return Prefix() + "_SYSTEM";
}

std::string BuildInterfaceID(const std::string& unique_str)
{
    GENTL_ASSERT_MSG(!unique_str.empty(), "!unique_str.empty ()");
    return Prefix() + "_ITF_" + unique_str;
}

std::string BuildDeviceID(const std::string& unique_str, const std::string& vendor, const std::string& model)
{
    std::string id = GetBranding()->DevID(unique_str, vendor, model);
    if (!id.empty())
        return id;
    return Prefix() + "_DEV_" + unique_str;
}

std::string BuildStreamID(const std::string& dev_unique_str, const std::string& stream_unique_str)
{
    std::string id = GetBranding()->StmID(dev_unique_str, stream_unique_str);
    if (!id.empty())
        return id;
    GENTL_ASSERT_MSG(!dev_unique_str.empty(), "!dev_unique_str.empty ()");
    // No underscore follows _STM: prefix "P", stream "0" and device "D1" give "P_STM0_D1".
    return Prefix() + "_STM" + stream_unique_str + "_" + dev_unique_str;
}

std::string BuildRemoteID(const std::string& unique_str)
{
    return Prefix() + "_RMT_" + unique_str;
}

std::string BuildEventID(GenTL::EVENT_TYPE event_type)
{
    // Indexed by the numeric event type, so the order of these texts must match the enum's values.
    static const char* const kinds[] = {"err", "newbuf", "ftrinv", "ftrchn", "rmtdev", "mod"};
    const uint32_t index = static_cast<uint32_t>(event_type);
    GENTL_ASSERT_MSG(index < sizeof(kinds) / sizeof(kinds[0]), "Unknown event type");
    return Prefix() + "_EVT" + kinds[index];
}

std::string BuildBufferID(const std::string& dev_unique_str, const std::string& stream_unique_str, uint64_t number)
{
    return BuildStreamID(dev_unique_str, stream_unique_str) + "_BUF" + std::to_string(number);
}

std::string BuildLocalURL(const std::string& file_name, const std::string& document, uint64_t address)
{
    // File "a.xml" of 255 bytes at address 0x1000 gives "local:a.xml;1000;ff".
    return "local:" + file_name + ";" + Hex(address) + ";" + Hex(document.size());
}

bool IsAlternativeModID(const std::string& id)
{
    // The separator is read once: a branding answers the same on every call.
    static const char separator = GetBranding()->AlternativeIDSeparator();
    // A NUL separator means the branding has no alternative IDs, so nothing matches.
    return separator != '\0' && !id.empty() && id[0] == separator;
}

void SplitAlternativeModID(const std::string& id, std::string& key, std::string& value)
{
    static const char separator = GetBranding()->AlternativeIDSeparator();
    key.clear();
    value.clear();
    if (separator == '\0' || id.empty() || id[0] != separator)
        return;
    // The search starts behind the leading separator. With '|', "|sn|12|3" gives key "sn" and
    // value "12|3"; without a second separator both stay empty.
    const size_t next = id.find(separator, 1);
    if (next == std::string::npos)
        return;
    key = id.substr(1, next - 1);
    value = id.substr(next + 1);
}

std::string GetCtiPath()
{
    Dl_info info{};
    // Any address inside this library names its file.
    if (dladdr(reinterpret_cast<void*>(&GetCtiPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[4096];
    // If resolving fails, the loader's own name for the file is returned, which may be relative.
    if (realpath(info.dli_fname, resolved) == nullptr)
        return info.dli_fname;
    return resolved;
}

std::string FilenameFromPath(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string DirectoryFromPath(const std::string& path)
{
    // "/a/b.cti" gives "/a"; a name without a separator gives an empty string.
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash);
}

bool IsLittleEndian()
{
    const uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

void SleepMs(uint64_t ms)
{
    // nanosleep takes the whole 64-bit span without the overflow of a microsecond count,
    // and resumes after signal interruptions.
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // An interrupted nanosleep stores the unslept rest in the same struct, so the retry waits only
    // for that.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

std::string BuildRemoteURLBaseName(const std::vector<uint8_t>& sha1)
{
    GENTL_ASSERT_MSG(sha1.size() == 20, "sha1.size () == 20");
    GENTL_ASSERT_MSG(std::any_of(sha1.begin(), sha1.end(), [](uint8_t b) { return b != 0; }), "non-zero SHA1");
    std::ostringstream out;
    out << GetBranding()->XMLNamePrefixRemoteDevice() << std::hex;
    // Without the cast a uint8_t would be streamed as a character, not a number.
    for (uint8_t byte : sha1)
        out << static_cast<unsigned>(byte);
    return out.str();
}

std::string DumpBufferContents(const void* data, size_t size)
{
    constexpr size_t max_logged_bytes = 8;
    if (data == nullptr)
        return "{ null }";
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string out = "{ ";
    // Ten bytes show the first eight and then "..."; size zero gives "{ }".
    for (size_t i = 0; i < std::min(size, max_logged_bytes); ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
        out += ' ';
    }
    if (size > max_logged_bytes)
        out += "... ";
    out += "}";
    return out;
}

void TokenizeString(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    // Cleared before text is read, so text must not be an element of out.
    out.clear();
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
            end = text.size();
        // Empty tokens are dropped: "a,,b," yields "a" and "b".
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string StringFromArray(const char* chars, size_t size)
{
    if (chars == nullptr || size == 0)
        return {};
    const void* nul = std::memchr(chars, '\0', size);
    // A field filled to its end has no NUL, so size bounds the copy then.
    return std::string(chars, nul != nullptr ? static_cast<const char*>(nul) - chars : size);
}

std::string LowercaseString(const std::string& text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowercaseChar);
    return out;
}

} // namespace GenTLCore
