#include "LocalUrl.h"

#include <cctype>

namespace GenTLTools
{
namespace
{
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Hexadecimal digits only, an optional "0x" first (some producers write one), at most
// 64 bits.
std::optional<uint64_t> ParseHex(std::string_view text)
{
    if (StartsWithNoCase(text, "0x"))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text)
    {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}
} // namespace

std::optional<LocalUrl> ParseLocalUrl(std::string_view url)
{
    constexpr std::string_view scheme = "local:";
    if (!StartsWithNoCase(url, scheme))
        return std::nullopt;
    url.remove_prefix(scheme.size());
    if (url.substr(0, 3) == "///")
        url.remove_prefix(3);
    // The query (the schema version) follows the length; nothing before it holds a '?'.
    url = url.substr(0, url.find('?'));
    const size_t length_start = url.rfind(';');
    if (length_start == std::string_view::npos || length_start == 0)
        return std::nullopt;
    const size_t address_start = url.rfind(';', length_start - 1);
    if (address_start == std::string_view::npos || address_start == 0)
        return std::nullopt;
    const std::optional<uint64_t> address = ParseHex(url.substr(address_start + 1, length_start - address_start - 1));
    const std::optional<uint64_t> length = ParseHex(url.substr(length_start + 1));
    if (!address || !length || *length == 0)
        return std::nullopt;
    LocalUrl parsed;
    parsed.file = std::string(url.substr(0, address_start));
    parsed.address = *address;
    parsed.length = *length;
    return parsed;
}

} // namespace GenTLTools
