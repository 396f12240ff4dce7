#ifndef TOOLS_CONSUMER_REMOTE_DEVICE_FEATURES_H
#define TOOLS_CONSUMER_REMOTE_DEVICE_FEATURES_H

// The remote device's features that the consumer drives, each at the register that the
// device's own XML document gives for it (read through the port, from its URL). A
// feature the document does not have, or reaches otherwise than through a plain
// register, is skipped with a line saying so, once.

#include "DeviceDocument.h"
#include "GenTLModuleLoader.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace GenTLTools
{

class RemoteDeviceFeatures
{
public:
    RemoteDeviceFeatures(const GenTLApi& api, GenTL::PORT_HANDLE port);

    // Reads the document; prints its name, or why there is none to go by.
    void ReadDocument();

    // Width, Height and PixelFormat, a line each.
    void PrintImageFormat();

    // Writes AcquisitionFrameRate and prints the rate the device then reports, or the
    // code and the producer's reason when it refuses.
    void SetFrameRate(float rate);

    // Whether AcquisitionMode reads SingleFrame: then each AcquisitionStart brings one frame.
    bool IsSingleFrame();

    // Executes AcquisitionStart; throws std::runtime_error (with the producer's last-error
    // text) when the device refuses it, as no frame would then come.
    void StartAcquisition();

    // Executes AcquisitionStop once the camera was started; a refusal is printed. Quietly
    // when the consumer is only clearing up.
    void StopAcquisition(bool quietly = false);

    // PayloadSize; 0 when the device does not tell.
    size_t PayloadSize();

private:
    // The feature, looked up once; unless told not to report, printed as skipped the
    // first time it is not found.
    const Feature* Use(const std::string& name, FeatureKind kind, bool report = true);
    // The feature whose integer register was read into `value`, or null once a line said
    // why there is none.
    const Feature* ReadInteger(const char* name, FeatureKind kind, int64_t& value);
    void PrintInteger(const char* name);
    void PrintEnumeration(const char* name);

    const GenTLApi& api;
    GenTL::PORT_HANDLE port;
    DeviceDocument document;
    bool have_document = false;
    bool camera_started = false;
    std::map<std::string, std::optional<Feature>> used;
};

} // namespace GenTLTools

#endif
