/*
 * Identifies a device's single data stream: the constant "0" names the stream, and the text given
 * at construction names the device it belongs to.
 */
#include "StreamTagLYR.h"

#include <utility>

namespace GenTLCore
{
namespace Lyr
{

StreamTagLYR::StreamTagLYR(std::string text_) : text(std::move(text_)) {}

std::string StreamTagLYR::GetDeviceUniqueString() const
{
    return text;
}

std::string StreamTagLYR::GetUniqueString() const
{
    return "0";
}

std::string StreamTagLYR::GetInfoString() const
{
    return "Primary data stream of the device";
}

bool StreamTagLYR::VerifyAlternativeID(const std::string&, const std::string&) const
{
    return false;
}

} // namespace Lyr
} // namespace GenTLCore
