#ifndef GENTL_PRODUCERS_LYR_STREAM_TAG_LYR_H
#define GENTL_PRODUCERS_LYR_STREAM_TAG_LYR_H

#include "GenTLModule.h"

#include <string>

namespace GenTLCore
{
namespace Lyr
{

// The one data stream of a device. With the branding's stream-ID rule its ID is the
// construction text, a blank and "0": "data stream 0".
class StreamTagLYR : public StreamTag
{
public:
    explicit StreamTagLYR(std::string text);
    ~StreamTagLYR() override = default;

    std::string GetDeviceUniqueString() const override;
    std::string GetUniqueString() const override;
    std::string GetInfoString() const override;
    // The branding offers no data-stream keys, so nothing matches.
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const override;

private:
    const std::string text;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
