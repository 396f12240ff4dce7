/*
 * Drives a camera's features through the registers that the device's own document gives for them.
 * ReadDocument has to run first: without a parsed document Use answers null for each feature and
 * the methods built on it skip their work. Use resolves a name to a Feature and caches the answer,
 * ReadInteger adds the register read, and the public methods print, write or return the result.
 * Starting and stopping share a flag, so a stop is sent only after a start that the device
 * accepted.
 */
#include "RemoteDeviceFeatures.h"

#include "LastError.h"
#include "PortDocument.h"
#include "RegisterAccess.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>

using namespace GenTL;

namespace GenTLTools
{
namespace
{
// 1073741824 bytes (1 GiB). PayloadSize answers 0 for a register value above it, so a nonsense
// value does not become a buffer size.
constexpr int64_t largest_sane_payload = int64_t(1) << 30;
} // namespace

RemoteDeviceFeatures::RemoteDeviceFeatures(const GenTLApi& api_, PORT_HANDLE port_) : api(api_), port(port_) {}

void RemoteDeviceFeatures::ReadDocument()
{
    PortDocument read;
    std::string problem;
    if (!ReadPortDocument(api, port, read, problem))
    {
        std::printf("Device document not read: %s; its features are skipped\n", problem.c_str());
        return;
    }
    if (!document.Parse(read.text, problem))
    {
        std::printf("Device document \"%s\" not read: %s; its features are skipped\n", read.file.c_str(),
                    problem.c_str());
        return;
    }
    have_document = true;
    std::printf("Device document \"%s\", %zu bytes\n", read.file.c_str(), read.text.size());
}

// Hits and misses are both cached, by name alone: the kind given on the first call decides the
// answer for later ones, and a name asked before ReadDocument stays missing afterwards. The
// pointer stays valid as long as this object, since map nodes do not move and no entry is erased.
const Feature* RemoteDeviceFeatures::Use(const std::string& name, FeatureKind kind, bool report)
{
    auto known = used.find(name);
    if (known == used.end())
    {
        FeatureLookup lookup;
        if (have_document)
            lookup = document.Find(name, kind);
        else
            lookup.why_not = "no device document";
        if (!lookup.feature && report)
            std::printf("%s: %s, skipped\n", name.c_str(), lookup.why_not.c_str());
        known = used.emplace(name, lookup.feature).first;
    }
    return known->second ? &*known->second : nullptr;
}

const Feature* RemoteDeviceFeatures::ReadInteger(const char* name, FeatureKind kind, int64_t& value)
{
    const Feature* feature = Use(name, kind);
    if (feature == nullptr)
        return nullptr;
    if (const GC_ERROR err = ReadIntegerRegister(api, port, feature->reg, value); err != GC_ERR_SUCCESS)
    {
        PrintRefusal(api, std::string(name) + " not read", err);
        return nullptr;
    }
    return feature;
}

void RemoteDeviceFeatures::PrintInteger(const char* name)
{
    int64_t value = 0;
    if (ReadInteger(name, FeatureKind::Integer, value) != nullptr)
        std::printf("%s: %" PRId64 "\n", name, value);
}

void RemoteDeviceFeatures::PrintEnumeration(const char* name)
{
    int64_t value = 0;
    const Feature* feature = ReadInteger(name, FeatureKind::Enumeration, value);
    if (feature == nullptr)
        return;
    const auto entry = feature->entries.find(value);
    // Padded to eight hex digits: 17301505 prints as 0x01080001. A value without an entry shows as
    // "?" beside its number.
    std::printf("%s: %s (0x%08" PRIx64 ")\n", name, entry != feature->entries.end() ? entry->second.c_str() : "?",
                static_cast<uint64_t>(value));
}

void RemoteDeviceFeatures::PrintImageFormat()
{
    PrintInteger("Width");
    PrintInteger("Height");
    PrintEnumeration("PixelFormat");
}

void RemoteDeviceFeatures::SetFrameRate(float rate)
{
    const Feature* feature = Use("AcquisitionFrameRate", FeatureKind::Float);
    if (feature == nullptr)
        return;
    if (const GC_ERROR err = WriteFloatRegister(api, port, feature->reg, rate); err != GC_ERR_SUCCESS)
    {
        PrintRefusal(api, "Frame rate not set", err);
        return;
    }
    // The device may settle on another rate than the one written, so the register is read again
    // for the printed line.
    double now = 0.0;
    if (const GC_ERROR err = ReadFloatRegister(api, port, feature->reg, now); err != GC_ERR_SUCCESS)
    {
        PrintRefusal(api, "Frame rate set, but not read back", err);
        return;
    }
    std::printf("Frame rate set to %.2f fps\n", now);
}

bool RemoteDeviceFeatures::IsSingleFrame()
{
    int64_t value = 0;
    const Feature* feature = ReadInteger("AcquisitionMode", FeatureKind::Enumeration, value);
    if (feature == nullptr)
        return false;
    const auto entry = feature->entries.find(value);
    // A value without an entry becomes its decimal text, which cannot equal "SingleFrame", so the
    // answer is then false.
    const std::string mode = entry != feature->entries.end() ? entry->second : std::to_string(value);
    const bool single_frame = mode == "SingleFrame";
    std::printf("AcquisitionMode: %s%s\n", mode.c_str(), single_frame ? ", one AcquisitionStart per frame" : "");
    return single_frame;
}

void RemoteDeviceFeatures::StartAcquisition()
{
    const Feature* feature = Use("AcquisitionStart", FeatureKind::Command);
    // A missing feature does not throw, and the flag stays false, so StopAcquisition will send
    // nothing either.
    if (feature == nullptr)
        return;
    if (const GC_ERROR err = WriteIntegerRegister(api, port, feature->reg, feature->command_value);
        err != GC_ERR_SUCCESS)
    {
        throw std::runtime_error("AcquisitionStart failed: " + std::to_string(err) + " (last error " +
                                 LastErrorText(api) + ")");
    }
    camera_started = true;
}

void RemoteDeviceFeatures::StopAcquisition(bool quietly)
{
    if (!camera_started)
        return;
    // Cleared before the write, so a second call does nothing even when the device refused the
    // first stop.
    camera_started = false;
    const Feature* feature = Use("AcquisitionStop", FeatureKind::Command, !quietly);
    if (feature == nullptr)
        return;
    const GC_ERROR err = WriteIntegerRegister(api, port, feature->reg, feature->command_value);
    if (err != GC_ERR_SUCCESS && !quietly)
        PrintRefusal(api, "AcquisitionStop not executed", err);
}

size_t RemoteDeviceFeatures::PayloadSize()
{
    const Feature* feature = Use("PayloadSize", FeatureKind::Integer);
    int64_t payload = 0;
    // A missing feature, a failed read, zero, a negative value and one above the limit all end in
    // 0; a failed read prints nothing here.
    if (feature == nullptr || ReadIntegerRegister(api, port, feature->reg, payload) != GC_ERR_SUCCESS || payload <= 0 ||
        payload > largest_sane_payload)
        return 0;
    return static_cast<size_t>(payload);
}

} // namespace GenTLTools
