/*
 * Keeps one scripted device's description, which UpdateTag may replace while other threads read
 * it. The getters therefore work on a copy taken under the lock by Description, while the unique
 * string is constant and is read without locking.
 */
#include "TestDeviceTag.h"

#include "CoreAssert.h"

namespace TestProducer
{

TestDeviceTag::TestDeviceTag(const Script::Device& scripted) : unique(scripted.unique), description(scripted) {}

Script::Device TestDeviceTag::Description() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return description;
}

bool TestDeviceTag::IsSameDevice(const GenTLCore::DeviceTag* other) const
{
    // The cast gives null for a null pointer or another tag type, and both count as a different
    // device.
    const auto* tag = dynamic_cast<const TestDeviceTag*>(other);
    return tag != nullptr && tag->unique == unique;
}

std::string TestDeviceTag::GetModel() const
{
    return Description().model;
}

std::string TestDeviceTag::GetSerialNumber() const
{
    return Description().serial;
}

bool TestDeviceTag::SupportsUserID() const
{
    return Description().supports_user_id;
}

std::string TestDeviceTag::GetUserID() const
{
    return Description().user_id;
}

int32_t TestDeviceTag::GetTLSpecVersionMajor() const
{
    return Description().tl_version_major;
}

int32_t TestDeviceTag::GetTLSpecVersionMinor() const
{
    return Description().tl_version_minor;
}

bool TestDeviceTag::IsMisconfigured() const
{
    return Description().misconfigured;
}

bool TestDeviceTag::IsControlReady() const
{
    return Description().control_ready;
}

void TestDeviceTag::UpdateTag(const GenTLCore::DeviceTag* fresh)
{
    const auto* tag = dynamic_cast<const TestDeviceTag*>(fresh);
    GENTL_ASSERT_MSG(tag != nullptr, "Updating device tag using invalid new tag");
    // Copied before this tag's lock is taken, so two tag locks are never held at once; updating a
    // tag from itself would otherwise lock the same mutex twice.
    const Script::Device update = tag->Description();
    std::lock_guard<std::mutex> guard(mutex);
    description = update;
    // Keeps the description in step with the constant identity, whatever the fresh tag carried.
    description.unique = unique;
}

bool TestDeviceTag::VerifyAlternativeID(const std::string& key, const std::string& value) const
{
    const Script::Device current = Description();
    // Serial "0001" matches only the value "0001"; an empty serial matches nothing, not even an
    // empty value.
    if (key == "SN")
        return !current.serial.empty() && value == current.serial;
    if (key == "RGB")
        return !current.rgb.empty() && value == current.rgb;
    return false;
}

} // namespace TestProducer
