#include "ModulePorts.h"

#include <cstring>

namespace LyrXmlTest
{
using namespace GenTL;

ModulePorts::ModulePorts()
{
    LyrSupport::ConfigureWorld(LyrSupport::PROMPT_CAMERAS, LyrSupport::ONE_NETWORK);
    consumer = std::make_unique<LyrSupport::LyrConsumer>();
    consumer->UpdateDevices();
    device = consumer->OpenDevice(LyrSupport::USB_CAMERA_ID);
    // Leaves stream and remote at GENTL_INVALID_HANDLE, so the destructor has nothing to close.
    if (device == GENTL_INVALID_HANDLE)
        return;
    char stream_id[256] = {};
    size_t size = sizeof stream_id;
    EXPECT_EQ(Api().DevGetDataStreamID(device, 0, stream_id, &size), GC_ERR_SUCCESS) << LastError().text;
    EXPECT_EQ(Api().DevOpenDataStream(device, stream_id, &stream), GC_ERR_SUCCESS) << LastError().text;
    EXPECT_EQ(Api().DevGetPort(device, &remote), GC_ERR_SUCCESS) << LastError().text;
}

ModulePorts::~ModulePorts()
{
    // The stream was opened from the device, so it closes first; consumer, a member, outlives this
    // body and keeps Api() usable.
    if (stream != GENTL_INVALID_HANDLE)
    {
        EXPECT_EQ(Api().DSClose(stream), GC_ERR_SUCCESS);
    }
    if (device != GENTL_INVALID_HANDLE)
    {
        EXPECT_EQ(Api().DevClose(device), GC_ERR_SUCCESS);
    }
}

PORT_HANDLE ModulePorts::Port(Doc doc) const
{
    switch (doc)
    {
    case Doc::System: return consumer->system;
    case Doc::Interface: return consumer->itf;
    case Doc::Device: return device;
    case Doc::DataStream: return stream;
    case Doc::Remote: return remote;
    }
    return GENTL_INVALID_HANDLE;
}

GC_ERROR ModulePorts::Read(Doc doc, uint64_t address, size_t size, std::string* bytes, size_t* read) const
{
    std::string buffer(size, '\0');
    size_t inout = size;
    const GC_ERROR result = Api().GCReadPort(Port(doc), address, &buffer[0], &inout);
    if (read != nullptr)
        *read = inout;
    // Clamped because the call may leave a size above the buffer's: with size 4 and inout 8, four
    // bytes are copied. This also runs after a failed call.
    if (bytes != nullptr)
        *bytes = buffer.substr(0, inout <= size ? inout : size);
    return result;
}

GC_ERROR ModulePorts::Write(Doc doc, uint64_t address, const std::string& bytes) const
{
    size_t size = bytes.size();
    return Api().GCWritePort(Port(doc), address, bytes.data(), &size);
}

std::string ModulePorts::ServedDocument(Doc doc) const
{
    const uint64_t length = UrlInfoValue<uint64_t>(doc, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64);
    std::string text;
    EXPECT_EQ(Read(doc, XML_ADDRESS, static_cast<size_t>(length), &text), GC_ERR_SUCCESS) << LastError().text;
    return text;
}

GC_ERROR ModulePorts::UrlInfo(Doc doc, uint32_t index, URL_INFO_CMD cmd, INFO_DATATYPE* type, std::string* bytes) const
{
    size_t size = 0;
    GC_ERROR result = Api().GCGetPortURLInfo(Port(doc), index, cmd, type, nullptr, &size);
    if (result != GC_ERR_SUCCESS)
        return result;
    std::string buffer(size, '\0');
    result = Api().GCGetPortURLInfo(Port(doc), index, cmd, type, &buffer[0], &size);
    if (result == GC_ERR_SUCCESS && bytes != nullptr)
        *bytes = buffer.substr(0, size);
    return result;
}

std::string ModulePorts::UrlInfoString(Doc doc, URL_INFO_CMD cmd) const
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string bytes;
    EXPECT_EQ(UrlInfo(doc, 0, cmd, &type, &bytes), GC_ERR_SUCCESS) << LastError().text;
    EXPECT_EQ(type, INFO_DATATYPE_STRING) << "URL info " << cmd;
    // Without a NUL, end is npos and the whole string is returned after the recorded failure.
    const size_t end = bytes.find('\0');
    EXPECT_NE(end, std::string::npos) << "URL info " << cmd << " without its terminating NUL";
    return bytes.substr(0, end);
}

} // namespace LyrXmlTest
