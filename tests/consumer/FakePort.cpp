/*
 * Answers port reads, writes and URL queries from the memory and the URL list of one FakePort. The
 * constructor stores the object in a file-wide pointer and puts the free functions into its API
 * table; they find the port through that pointer, and the destructor clears it. A second port
 * built while the first lives would take its place, and the first one's handle would then be
 * refused. Reads and writes pass the range check before the scripted refusal is looked at, so a
 * bad address wins over a refusal.
 */
#include "FakePort.h"

#include <algorithm>
#include <cstring>

using namespace GenTL;

namespace ConsumerTest
{
namespace
{
FakePort* current = nullptr;

// The memory of the access, or null when the port is not this one or the access leaves
// the memory.
uint8_t* Place(PORT_HANDLE port, uint64_t address, size_t size)
{
    // Compares differences so that no sum can overflow: the base test comes first to keep the
    // subtraction from wrapping, and the offset is checked before it is taken from the memory
    // size. With 4 bytes of memory, offset 4 passes but leaves room for 0 bytes.
    if (port != current || address < current->base || address - current->base > current->memory.size() ||
        size > current->memory.size() - (address - current->base))
        return nullptr;
    return current->memory.data() + (address - current->base);
}

GC_ERROR ReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size)
{
    // Counts attempts, refused ones included, so that a test can tell whether a read was tried at
    // all.
    if (current != nullptr)
        ++current->reads;
    // The whole requested size must fit, even when most_bytes_read shortens the answer afterwards.
    uint8_t* place = Place(port, address, *size);
    if (place == nullptr)
        return GC_ERR_INVALID_ADDRESS;
    if (current->refusal != GC_ERR_SUCCESS)
        return current->refusal;
    *size = std::min(*size, current->most_bytes_read);
    std::memcpy(buffer, place, *size);
    return GC_ERR_SUCCESS;
}

GC_ERROR WritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size)
{
    uint8_t* place = Place(port, address, *size);
    if (place == nullptr)
        return GC_ERR_INVALID_ADDRESS;
    if (current->refusal != GC_ERR_SUCCESS)
        return current->refusal;
    std::memcpy(place, buffer, *size);
    return GC_ERR_SUCCESS;
}

GC_ERROR GetNumPortURLs(PORT_HANDLE port, uint32_t* count)
{
    if (port != current)
        return GC_ERR_INVALID_HANDLE;
    *count = static_cast<uint32_t>(current->urls.size());
    return GC_ERR_SUCCESS;
}

GC_ERROR GetPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer,
                        size_t* size)
{
    if (port != current)
        return GC_ERR_INVALID_HANDLE;
    if (index >= current->urls.size())
        return GC_ERR_INVALID_INDEX;
    if (command != URL_INFO_URL)
        return GC_ERR_NOT_IMPLEMENTED;
    const std::string& url = current->urls[index];
    *type = INFO_DATATYPE_STRING;
    // A null buffer asks for the size alone, which includes the closing NUL.
    if (buffer == nullptr)
    {
        *size = url.size() + 1;
        return GC_ERR_SUCCESS;
    }
    if (*size < url.size() + 1)
        return GC_ERR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, url.c_str(), url.size() + 1);
    *size = url.size() + 1;
    return GC_ERR_SUCCESS;
}
} // namespace

FakePort::FakePort()
{
    current = this;
    api.GCReadPort = ReadPort;
    api.GCWritePort = WritePort;
    api.GCGetNumPortURLs = GetNumPortURLs;
    api.GCGetPortURLInfo = GetPortURLInfo;
}

FakePort::~FakePort()
{
    current = nullptr;
}

} // namespace ConsumerTest
