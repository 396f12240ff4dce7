// Construction, open and close of the camera wrapper, and the mapping of the camera
// library's statuses onto GenTL codes that every wrapper operation uses.
#include "TzaBox.h"

#include "DeviceTagLYR.h"
#include "ErrorHandling.h"
#include "Logger.h"

#include <string>

namespace GenTLCore
{
namespace Lyr
{
namespace
{
// The stream-file probe in TzaBoxDiscovery.cpp fills the same field from its own constant, also 1;
// the two are separate definitions.
constexpr uint32_t CONFIG_LAYOUT_REVISION = 1;
} // namespace

TzaBox::TzaBox() = default;

TzaBox::~TzaBox() = default;

// Fills a library configuration from the tag and opens the device with it. A tag of another class
// is refused before any member changes, whereas a later failure leaves the device type and
// firmware text already taken over.
GC_ERROR TzaBox::Open(const SharedPointer<DeviceTag>& tag)
{
    const SharedPointer<DeviceTagLYR> lyr_tag = DynamicPointerCast<DeviceTagLYR>(tag);
    if (!lyr_tag)
        return RetErrMsg(GenTL::GC_ERR_INVALID_PARAMETER, "TzaBox c'tor using invalid device tag");
    // A copy: the library reads the address and the file name through pointers into it.
    const DeviceTagLYR::Description_ description = lyr_tag->GetDescription();
    device_type = description.device_type;
    firmware_text = lyr_tag->GetFirmwareText();

    TZA_Config config;
    if (const TZA_Status status = TZAinitConfig(&config); status != TZA_StatusOk)
        return RetErrMsg(ToGcErr(status), "TZAinitConfig failed");
    // The file name alone decides the device kind; address, ports and reconnect are set for a
    // camera only.
    is_stream_file = !description.stream_file_name.empty();
    if (is_stream_file)
    {
        config.deviceKind = TZA_DeviceKindStreamFile;
        config.fileName = description.stream_file_name.c_str();
    }
    else
    {
        config.deviceKind = TZA_DeviceKindCamera;
        config.address = description.ipv4_address.data();
        config.addressLength = static_cast<uint8_t>(description.ipv4_address.size());
        config.controlPort = description.first_port;
        config.dataPort = description.second_port;
        config.reconnect = 1;
    }
    config.accessMode = TZA_AccessFull;
    config.layoutRevision = CONFIG_LAYOUT_REVISION;

    if (const TZA_Status status = TZAopen(&config, &handle); status != TZA_StatusOk)
    {
        // Close takes a null handle for "not open", so whatever the failed call left here is
        // dropped.
        handle = nullptr;
        return RetErrMsg(ToGcErr(status), "TZAopen failed");
    }
    // The status is ignored: a refusal here does not fail the open.
    TZAsetLibParam(handle, TZA_LibParamLogLevel, 0.0f);

    if (is_stream_file)
    {
        continuous_mode = true;
    }
    else
    {
        uint32_t control = 0;
        // A failed read does not fail the open either; continuous_mode then keeps its value, which
        // is false on a new wrapper.
        if (TZAreadRegister(handle, TZA_REG_CONTROL, &control, nullptr) == TZA_StatusOk)
            continuous_mode = (control & TZA_REG_CONTROL_CONTINUOUS) != 0;
    }
    return RetOK();
}

GC_ERROR TzaBox::Close()
{
    if (handle == nullptr)
        return RetErrMsg(GenTL::GC_ERR_INVALID_HANDLE, "Close was called, but is not even open");
    // A close the library refused would leave the camera held by it for the rest of the
    // process, so it is tried once more; the result never fails the device's close.
    TZA_Status status = TZAclose(&handle);
    if (status != TZA_StatusOk)
        status = TZAclose(&handle);
    if (status != TZA_StatusOk)
    {
        TLLOG("Control", TLLOG_ERROR) << "TZAclose failed with status " << static_cast<int32_t>(status)
                                      << "; the camera may stay held by the camera library\n";
    }
    // Cleared even after two refusals, so a further Close answers GC_ERR_INVALID_HANDLE and does
    // not hand the old handle to the library again.
    handle = nullptr;
    return RetOK();
}

GC_ERROR TzaBox::ToGcErr(TZA_Status status)
{
    // A status without a case of its own, including a number the enumeration does not name, ends
    // as GC_ERR_ERROR.
    switch (static_cast<int32_t>(status))
    {
    case TZA_StatusOk: return GenTL::GC_ERR_SUCCESS;
    case TZA_StatusOutOfRange:
    case TZA_StatusInvalidParameter: return GenTL::GC_ERR_INVALID_PARAMETER;
    case TZA_StatusAccessDenied: return GenTL::GC_ERR_ACCESS_DENIED;
    case TZA_StatusTimeout: return GenTL::GC_ERR_TIMEOUT;
    case TZA_StatusIoError: return GenTL::GC_ERR_IO;
    case TZA_StatusNotAvailable: return GenTL::GC_ERR_NOT_AVAILABLE;
    case TZA_StatusInvalidId: return GenTL::GC_ERR_INVALID_ID;
    case TZA_StatusResourceInUse: return GenTL::GC_ERR_RESOURCE_IN_USE;
    case TZA_StatusOutOfMemory: return GenTL::GC_ERR_OUT_OF_MEMORY;
    case TZA_StatusNotImplemented: return GenTL::GC_ERR_NOT_IMPLEMENTED;
    case TZA_StatusCorruptData: return GenTL::GC_ERR_PARSING_CHUNK_DATA;
    case TZA_StatusAmbiguous: return GenTL::GC_ERR_AMBIGUOUS;
    case TZA_StatusInvalidBuffer: return GenTL::GC_ERR_INVALID_BUFFER;
    default: return GenTL::GC_ERR_ERROR;
    }
}

GC_ERROR TzaBox::RetLibraryStatus(const char* operation, TZA_Status status)
{
    if (status == TZA_StatusOk)
        return RetOK();
    // The mapping loses detail, as out-of-range and invalid-parameter share one code, so the text
    // keeps the library's own number.
    return RetErrMsg(ToGcErr(status), std::string(operation) + ": the camera library refused the request (status " +
                                          std::to_string(static_cast<int32_t>(status)) + ")");
}

// With "7", length 3 and fill '0' the result is "007"; a text already long enough is left as it
// is, never cut.
void TzaBox::padTo(std::string& text, size_t length, char fill)
{
    if (text.size() < length)
        text.insert(0, length - text.size(), fill);
}

bool TzaBox::HasStreamFileExtension(const std::string& name)
{
    const std::string extension = STREAM_FILE_EXTENSION;
    // The size test must come first: for a shorter name the unsigned subtraction would wrap, and
    // compare would throw on a start beyond the end. The extension is 10 characters, so
    // "run1.vlkstream" (14) is compared from index 4.
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

} // namespace Lyr
} // namespace GenTLCore
