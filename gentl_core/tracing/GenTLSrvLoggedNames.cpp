/*
 * Turns GenTL numbers into enumerator names by looking them up in fixed tables, where the position
 * of an entry is the value it names. The small functions at the end each bind one table to NameOf,
 * which checks the range and answers "Unknown" for gaps and strangers. Result codes are negative,
 * so RetValToStr first maps them to a position. Nothing here allocates or keeps state, so any
 * thread can call it at any time.
 */
#include "GenTLSrvLoggedNames.h"

#include <cstddef>

namespace GenTLCore
{
namespace
{
// Like the names in the tables this is a string literal, so what the lookups return is never null,
// lives as long as the process and must not be freed.
constexpr const char* UNKNOWN = "Unknown";

// Names of the values 0 .. N-1; a null entry is a value the enumeration leaves out.
template <size_t N>
const char* NameOf(const char* const (&names)[N], int value)
{
    // The range is tested before the entry is read. With the 15 data type names, 14 gives
    // "INFO_DATATYPE_PTRDIFF", 15 is past the end, and 2 is in range but null; the last two both
    // give "Unknown". Returning the null entry itself would break callers that build a string from
    // it.
    if (value < 0 || static_cast<size_t>(value) >= N || names[value] == nullptr)
        return UNKNOWN;
    return names[value];
}

// The codes run downwards from -1001 without gaps.
const char* const error_names[] = {
    "GC_ERR_ERROR",
    "GC_ERR_NOT_INITIALIZED",
    "GC_ERR_NOT_IMPLEMENTED",
    "GC_ERR_RESOURCE_IN_USE",
    "GC_ERR_ACCESS_DENIED",
    "GC_ERR_INVALID_HANDLE",
    "GC_ERR_INVALID_ID",
    "GC_ERR_NO_DATA",
    "GC_ERR_INVALID_PARAMETER",
    "GC_ERR_IO",
    "GC_ERR_TIMEOUT",
    "GC_ERR_ABORT",
    "GC_ERR_INVALID_BUFFER",
    "GC_ERR_NOT_AVAILABLE",
    "GC_ERR_INVALID_ADDRESS",
    "GC_ERR_BUFFER_TOO_SMALL",
    "GC_ERR_INVALID_INDEX",
    "GC_ERR_PARSING_CHUNK_DATA",
    "GC_ERR_INVALID_VALUE",
    "GC_ERR_RESOURCE_EXHAUSTED",
    "GC_ERR_OUT_OF_MEMORY",
    "GC_ERR_BUSY",
    "GC_ERR_AMBIGUOUS",
};

// Value 2, the string list, is left unnamed: its values are shown as raw bytes.
const char* const data_type_names[] = {
    "INFO_DATATYPE_UNKNOWN", "INFO_DATATYPE_STRING", nullptr,
    "INFO_DATATYPE_INT16",   "INFO_DATATYPE_UINT16", "INFO_DATATYPE_INT32",
    "INFO_DATATYPE_UINT32",  "INFO_DATATYPE_INT64",  "INFO_DATATYPE_UINT64",
    "INFO_DATATYPE_FLOAT64", "INFO_DATATYPE_PTR",    "INFO_DATATYPE_BOOL8",
    "INFO_DATATYPE_SIZET",   "INFO_DATATYPE_BUFFER", "INFO_DATATYPE_PTRDIFF",
};

// Order is meaning in this and the following tables: DEVICE_ACCESS_EXCLUSIVE is value 4 because it
// is the fifth entry. New names go at the end, and a skipped value needs a nullptr in its place,
// or every later name shifts by one.
const char* const device_access_flag_names[] = {
    "DEVICE_ACCESS_UNKNOWN", "DEVICE_ACCESS_NONE",      "DEVICE_ACCESS_READONLY",
    "DEVICE_ACCESS_CONTROL", "DEVICE_ACCESS_EXCLUSIVE",
};

const char* const acq_start_flag_names[] = {"ACQ_START_FLAGS_DEFAULT"};

// Flags are looked up as one whole value and not split into bits, so a value above 1 shows as
// "Unknown".
const char* const acq_stop_flag_names[] = {"ACQ_STOP_FLAGS_DEFAULT", "ACQ_STOP_FLAGS_KILL"};

const char* const acq_queue_type_names[] = {
    "ACQ_QUEUE_INPUT_TO_OUTPUT",   "ACQ_QUEUE_OUTPUT_DISCARD", "ACQ_QUEUE_ALL_TO_INPUT",
    "ACQ_QUEUE_UNQUEUED_TO_INPUT", "ACQ_QUEUE_ALL_DISCARD",
};

const char* const tl_info_names[] = {
    "TL_INFO_ID",
    "TL_INFO_VENDOR",
    "TL_INFO_MODEL",
    "TL_INFO_VERSION",
    "TL_INFO_TLTYPE",
    "TL_INFO_NAME",
    "TL_INFO_PATHNAME",
    "TL_INFO_DISPLAYNAME",
    "TL_INFO_CHAR_ENCODING",
    "TL_INFO_GENTL_VER_MAJOR",
    "TL_INFO_GENTL_VER_MINOR",
};

const char* const interface_info_names[] = {"INTERFACE_INFO_ID", "INTERFACE_INFO_DISPLAYNAME", "INTERFACE_INFO_TLTYPE"};

const char* const device_info_names[] = {
    "DEVICE_INFO_ID",
    "DEVICE_INFO_VENDOR",
    "DEVICE_INFO_MODEL",
    "DEVICE_INFO_TLTYPE",
    "DEVICE_INFO_DISPLAYNAME",
    "DEVICE_INFO_ACCESS_STATUS",
    "DEVICE_INFO_USER_DEFINED_NAME",
    "DEVICE_INFO_SERIAL_NUMBER",
    "DEVICE_INFO_VERSION",
    "DEVICE_INFO_TIMESTAMP_FREQUENCY",
};

// Values 0 to 15 have names here; a command from the custom range lies beyond the table and shows
// as "Unknown".
const char* const stream_info_names[] = {
    "STREAM_INFO_ID",
    "STREAM_INFO_NUM_DELIVERED",
    "STREAM_INFO_NUM_UNDERRUN",
    "STREAM_INFO_NUM_ANNOUNCED",
    "STREAM_INFO_NUM_QUEUED",
    "STREAM_INFO_NUM_AWAIT_DELIVERY",
    "STREAM_INFO_NUM_STARTED",
    "STREAM_INFO_PAYLOAD_SIZE",
    "STREAM_INFO_IS_GRABBING",
    "STREAM_INFO_DEFINES_PAYLOADSIZE",
    "STREAM_INFO_TLTYPE",
    "STREAM_INFO_NUM_CHUNKS_MAX",
    "STREAM_INFO_BUF_ANNOUNCE_MIN",
    "STREAM_INFO_BUF_ALIGNMENT",
    "STREAM_INFO_FLOW_TABLE",
    "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR",
};

const char* const buffer_info_names[] = {
    "BUFFER_INFO_BASE",
    "BUFFER_INFO_SIZE",
    "BUFFER_INFO_USER_PTR",
    "BUFFER_INFO_TIMESTAMP",
    "BUFFER_INFO_NEW_DATA",
    "BUFFER_INFO_IS_QUEUED",
    "BUFFER_INFO_IS_ACQUIRING",
    "BUFFER_INFO_IS_INCOMPLETE",
    "BUFFER_INFO_TLTYPE",
    "BUFFER_INFO_SIZE_FILLED",
    "BUFFER_INFO_WIDTH",
    "BUFFER_INFO_HEIGHT",
    "BUFFER_INFO_XOFFSET",
    "BUFFER_INFO_YOFFSET",
    "BUFFER_INFO_XPADDING",
    "BUFFER_INFO_YPADDING",
    "BUFFER_INFO_FRAMEID",
    "BUFFER_INFO_IMAGEPRESENT",
    "BUFFER_INFO_IMAGEOFFSET",
    "BUFFER_INFO_PAYLOADTYPE",
    "BUFFER_INFO_PIXELFORMAT",
    "BUFFER_INFO_PIXELFORMAT_NAMESPACE",
    "BUFFER_INFO_DELIVERED_IMAGEHEIGHT",
    "BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE",
    "BUFFER_INFO_CHUNKLAYOUTID",
    "BUFFER_INFO_FILENAME",
    "BUFFER_INFO_PIXEL_ENDIANNESS",
    "BUFFER_INFO_DATA_SIZE",
    "BUFFER_INFO_TIMESTAMP_NS",
    "BUFFER_INFO_DATA_LARGER_THAN_BUFFER",
    "BUFFER_INFO_CONTAINS_CHUNKDATA",
    "BUFFER_INFO_IS_COMPOSITE",
};

// The part commands have no vertical padding entry: horizontal padding is 9 and the source ID
// follows at 10. Copying the layout of the buffer table would misname everything after it.
const char* const buffer_part_info_names[] = {
    "BUFFER_PART_INFO_BASE",
    "BUFFER_PART_INFO_DATA_SIZE",
    "BUFFER_PART_INFO_DATA_TYPE",
    "BUFFER_PART_INFO_DATA_FORMAT",
    "BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE",
    "BUFFER_PART_INFO_WIDTH",
    "BUFFER_PART_INFO_HEIGHT",
    "BUFFER_PART_INFO_XOFFSET",
    "BUFFER_PART_INFO_YOFFSET",
    "BUFFER_PART_INFO_XPADDING",
    "BUFFER_PART_INFO_SOURCE_ID",
    "BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT",
    "BUFFER_PART_INFO_REGION_ID",
    "BUFFER_PART_INFO_DATA_PURPOSE_ID",
};

// Read across the rows, four values to each: PORT_INFO_MODULE is 4 and PORT_INFO_PORTNAME is 12.
const char* const port_info_names[] = {
    "PORT_INFO_ID",           "PORT_INFO_VENDOR",        "PORT_INFO_MODEL",      "PORT_INFO_TLTYPE",
    "PORT_INFO_MODULE",       "PORT_INFO_LITTLE_ENDIAN", "PORT_INFO_BIG_ENDIAN", "PORT_INFO_ACCESS_READ",
    "PORT_INFO_ACCESS_WRITE", "PORT_INFO_ACCESS_NA",     "PORT_INFO_ACCESS_NI",  "PORT_INFO_VERSION",
    "PORT_INFO_PORTNAME",
};

const char* const url_info_names[] = {
    "URL_INFO_URL",
    "URL_INFO_SCHEMA_VER_MAJOR",
    "URL_INFO_SCHEMA_VER_MINOR",
    "URL_INFO_FILE_VER_MAJOR",
    "URL_INFO_FILE_VER_MINOR",
    "URL_INFO_FILE_VER_SUBMINOR",
    "URL_INFO_FILE_SHA1_HASH",
    "URL_INFO_FILE_REGISTER_ADDRESS",
    "URL_INFO_FILE_SIZE",
    "URL_INFO_SCHEME",
    "URL_INFO_FILENAME",
};

// Three values to a row: EVENT_REMOTE_DEVICE is 4 and EVENT_MODULE is 5.
const char* const event_type_names[] = {
    "EVENT_ERROR",          "EVENT_NEW_BUFFER",    "EVENT_FEATURE_INVALIDATE",
    "EVENT_FEATURE_CHANGE", "EVENT_REMOTE_DEVICE", "EVENT_MODULE",
};

const char* const event_info_names[] = {
    "EVENT_EVENT_TYPE", "EVENT_NUM_IN_QUEUE", "EVENT_NUM_FIRED", "EVENT_SIZE_MAX", "EVENT_INFO_DATA_SIZE_MAX",
};

const char* const event_data_info_names[] = {"EVENT_DATA_ID", "EVENT_DATA_VALUE", "EVENT_DATA_NUMID"};

const char* const flow_info_names[] = {"FLOW_INFO_SIZE"};

const char* const segment_info_names[] = {
    "SEGMENT_INFO_BASE",        "SEGMENT_INFO_SIZE",      "SEGMENT_INFO_IS_INCOMPLETE",
    "SEGMENT_INFO_SIZE_FILLED", "SEGMENT_INFO_DATA_SIZE",
};
} // namespace

// Success is answered apart because 0 lies outside the table. An error code is turned into its
// distance below -1001: -1009 gives entry 8, "GC_ERR_INVALID_PARAMETER", and -1023 gives entry 22,
// the last one. -1024 gives 23, which NameOf rejects, and so do custom codes further down.
// Positive codes and those from -1 to -1000 never reach the table.
const char* RetValToStr(int code)
{
    if (code == 0)
        return "GC_ERR_SUCCESS";
    // -1001 is entry 0; the arithmetic stays in int since code is at most -1001 here.
    if (code > -1001)
        return UNKNOWN;
    return NameOf(error_names, -1001 - code);
}

// clang-format off
const char* DataTypeToStr(int value) { return NameOf(data_type_names, value); }
// These wrappers take a plain int and return a C string because EnumValue and
// DumpDereferencedPointer expect a function pointer of exactly that form. Each passes its table as
// an array, from which NameOf deduces the length, so a table can grow without a count to maintain.
const char* DeviceAccessFlagsToStr(int value) { return NameOf(device_access_flag_names, value); }
const char* AcqStartFlagsToStr(int value) { return NameOf(acq_start_flag_names, value); }
const char* AcqStopFlagsToStr(int value) { return NameOf(acq_stop_flag_names, value); }
const char* AcqQueueTypeToStr(int value) { return NameOf(acq_queue_type_names, value); }
const char* TLInfoCmdToStr(int value) { return NameOf(tl_info_names, value); }
const char* InterfaceInfoCmdToStr(int value) { return NameOf(interface_info_names, value); }
const char* DeviceInfoCmdToStr(int value) { return NameOf(device_info_names, value); }
const char* StreamInfoCmdToStr(int value) { return NameOf(stream_info_names, value); }
const char* BufferInfoCmdToStr(int value) { return NameOf(buffer_info_names, value); }
const char* BufferPartInfoCmdToStr(int value) { return NameOf(buffer_part_info_names, value); }
const char* PortInfoCmdToStr(int value) { return NameOf(port_info_names, value); }
const char* URLInfoCmdToStr(int value) { return NameOf(url_info_names, value); }
const char* EventTypeToStr(int value) { return NameOf(event_type_names, value); }
const char* EventInfoCmdToStr(int value) { return NameOf(event_info_names, value); }
const char* EventDataInfoCmdToStr(int value) { return NameOf(event_data_info_names, value); }
const char* FlowInfoCmdToStr(int value) { return NameOf(flow_info_names, value); }
const char* SegmentInfoCmdToStr(int value) { return NameOf(segment_info_names, value); }
// clang-format on

} // namespace GenTLCore
