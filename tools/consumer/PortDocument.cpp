#include "PortDocument.h"

#include "LocalUrl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

using namespace GenTL;

namespace GenTLTools
{
namespace
{
// Bounds on what a producer's answers may make this consumer allocate.
constexpr size_t longest_url = 4096;
constexpr uint32_t most_urls = 16;
constexpr uint64_t largest_document = uint64_t(16) << 20;

// The URL text of one URL entry, or empty when the port does not give it.
std::string UrlText(const GenTLApi& api, PORT_HANDLE port, uint32_t index)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    if (api.GCGetPortURLInfo(port, index, URL_INFO_URL, &type, nullptr, &size) != GC_ERR_SUCCESS || size == 0 ||
        size > longest_url)
        return {};
    std::vector<char> text(size + 1, '\0');
    if (api.GCGetPortURLInfo(port, index, URL_INFO_URL, &type, text.data(), &size) != GC_ERR_SUCCESS)
        return {};
    return std::string(text.data(), strnlen(text.data(), std::min(size, text.size() - 1)));
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}
} // namespace

bool ReadPortDocument(const GenTLApi& api, PORT_HANDLE port, PortDocument& document, std::string& problem)
{
    uint32_t count = 0;
    if (const GC_ERROR err = api.GCGetNumPortURLs(port, &count); err != GC_ERR_SUCCESS)
    {
        problem = "GCGetNumPortURLs answered " + std::to_string(err);
        return false;
    }
    std::optional<LocalUrl> url;
    std::string first_text;
    for (uint32_t i = 0; i < std::min(count, most_urls) && !url; ++i)
    {
        const std::string text = UrlText(api, port, i);
        if (first_text.empty())
            first_text = text;
        url = ParseLocalUrl(text);
    }
    if (!url)
    {
        problem = count == 0 ? "the port names no document"
                             : "the port names no document of its own (\"" + first_text + "\")";
        return false;
    }
    if (EndsWithNoCase(url->file, ".zip"))
    {
        problem = "\"" + url->file + "\" is compressed";
        return false;
    }
    if (url->length > largest_document)
    {
        problem = "\"" + url->file + "\" is " + std::to_string(url->length) + " bytes long";
        return false;
    }
    std::vector<char> text(static_cast<size_t>(url->length), '\0');
    size_t size = text.size();
    if (const GC_ERROR err = api.GCReadPort(port, url->address, text.data(), &size); err != GC_ERR_SUCCESS)
    {
        problem = "GCReadPort of \"" + url->file + "\" answered " + std::to_string(err);
        return false;
    }
    // A string register may pad the text with NUL bytes.
    size = std::min(size, text.size());
    document.file = url->file;
    document.text.assign(text.data(), strnlen(text.data(), size));
    return true;
}

} // namespace GenTLTools
