/*
 * GenTL 1.6 C interface: the types, constants, structures and the 64 functions every
 * GenTL producer exports and every consumer calls.
 *
 * The binary interface is fixed by the GenTL standard and must not drift:
 *  - every enumeration-valued parameter and field is an int32_t typedef, never the
 *    enum tag itself, so a caller may pass any 32-bit value (custom IDs included);
 *  - the five structures are byte-packed (DS_BUFFER_INFO_STACKED is 28 bytes, with a
 *    28-byte array stride);
 *  - the functions have C linkage and default visibility, so they stay exported when
 *    the library is built with -fvisibility=hidden.
 *
 * Valid as C and as C++. In C++ everything below the basic types lives in namespace
 * GenTL, which sits inside extern "C": the exported symbols are the plain names.
 *
 * Configuration macros, defined before inclusion:
 *   GC_USER_DEFINED_TYPES               the user supplies the fixed-width integers and bool8_t
 *   GC_GENTL_HEADER_VERSION             the user supplies the version macros
 *   GC_GENTL_DONT_USE_TYPE_DEFINITIONS  no TLType...Name strings
 *   GC_GENTL_DONT_USE_MODULE_NAMES      no module name strings
 *   GCTLIDLL, GCTLI_NO_DECLSPEC_STATEMENTS  Windows only: dllexport / nothing
 */
#ifndef GC_TLI_CLIENT_H_
#define GC_TLI_CLIENT_H_

/* ---- Platform, export and calling convention ------------------------------------- */

#if defined(_WIN32)
#  if defined(GCTLI_NO_DECLSPEC_STATEMENTS)
#    define GC_IMPORT_EXPORT
#  elif defined(GCTLIDLL)
#    define GC_IMPORT_EXPORT __declspec(dllexport)
#  else
#    define GC_IMPORT_EXPORT __declspec(dllimport)
#  endif
#  if defined(_M_IX86) || defined(__i386__)
#    define GC_CALLTYPE __stdcall
#  else
#    define GC_CALLTYPE
#  endif
#elif defined(__GNUC__) && (__GNUC__ >= 4) && (defined(__linux__) || defined(__APPLE__))
   /* Default visibility keeps the API exported under -fvisibility=hidden. */
#  define GC_IMPORT_EXPORT __attribute__((visibility("default")))
#  if defined(__i386__)
#    define GC_CALLTYPE __attribute__((stdcall))
#  else
#    define GC_CALLTYPE /* System V AMD64: the default convention */
#  endif
#else
#  error GenTL: unsupported platform (Windows, or gcc >= 4 on Linux or macOS, required)
#endif

/* Declares an API function: export, return type GC_ERROR, calling convention. */
#define GC_API GC_IMPORT_EXPORT GC_ERROR GC_CALLTYPE
/* Declares the matching function-pointer type. */
#define GC_API_P(name) typedef GC_ERROR (GC_CALLTYPE *name)

#ifndef EXTERN_C
#  ifdef __cplusplus
#    define EXTERN_C extern "C"
#  else
#    define EXTERN_C extern
#  endif
#endif

/* ---- Basic types (global scope, also in C++) -------------------------------------- */

#ifndef GC_USER_DEFINED_TYPES
#  include <stdint.h>
#  ifdef __cplusplus
typedef bool bool8_t;
#  else
typedef uint8_t bool8_t;
#  endif
#endif
#include <stddef.h>

/* ---- Version of this header ------------------------------------------------------- */

#ifndef GC_GENTL_HEADER_VERSION_CODE
#  define GC_GENTL_HEADER_VERSION_CODE(major, minor, subminor) \
     (((major) << 24) + ((minor) << 16) + (subminor))
#endif

#ifndef GC_GENTL_HEADER_VERSION
#  define GenTLMajorVersion    1
#  define GenTLMinorVersion    6
#  define GenTLSubMinorVersion 0
#  define GC_GENTL_HEADER_VERSION \
     GC_GENTL_HEADER_VERSION_CODE(GenTLMajorVersion, GenTLMinorVersion, GenTLSubMinorVersion)
#endif

/* ---- Transport layer type names (the *_INFO_TLTYPE commands) ---------------------- */

#ifndef GC_GENTL_DONT_USE_TYPE_DEFINITIONS
#  define TLTypeMixedName    "Mixed"    /* several technologies in one producer */
#  define TLTypeCustomName   "Custom"   /* custom / proprietary technology */
#  define TLTypeGEVName      "GEV"      /* GigE Vision */
#  define TLTypeCLName       "CL"       /* Camera Link */
#  define TLTypeIIDCName     "IIDC"     /* IIDC 1394 */
#  define TLTypeUVCName      "UVC"      /* USB Video Class */
#  define TLTypeCXPName      "CXP"      /* CoaXPress, since 1.3 */
#  define TLTypeCLHSName     "CLHS"     /* Camera Link HS, since 1.3 */
#  define TLTypeU3VName      "U3V"      /* USB3 Vision, since 1.4 */
#  define TLTypeETHERNETName "Ethernet" /* generic Ethernet devices, since 1.3 */
#  define TLTypePCIName      "PCI"      /* PCI / PCIe devices, since 1.3 */
#endif

/* ---- Module names (PORT_INFO_MODULE) ---------------------------------------------- */

#ifndef GC_GENTL_DONT_USE_MODULE_NAMES
#  define TLSystemModuleName       "TLSystem"
#  define TLInterfaceModuleName    "TLInterface"
#  define TLDeviceModuleName       "TLDevice"
#  define TLDataStreamModuleName   "TLDataStream"
#  define TLBufferModuleName       "TLBuffer"
#  define TLRemoteDeviceModuleName "Device"
#endif

/* ---- Special values (since 1.4) --------------------------------------------------- */

#define GENTL_INVALID_HANDLE NULL                  /* for every handle type */
#define GENTL_INFINITE       0xFFFFFFFFFFFFFFFFULL /* 64-bit timeouts, iNumToAcquire */

#ifdef __cplusplus
extern "C" {
namespace GenTL {
#endif

/* ---- Error codes ------------------------------------------------------------------- */

enum GC_ERROR_LIST
{
    GC_ERR_SUCCESS            = 0,
    GC_ERR_ERROR              = -1001,
    GC_ERR_NOT_INITIALIZED    = -1002,
    GC_ERR_NOT_IMPLEMENTED    = -1003,
    GC_ERR_RESOURCE_IN_USE    = -1004,
    GC_ERR_ACCESS_DENIED      = -1005,
    GC_ERR_INVALID_HANDLE     = -1006,
    GC_ERR_INVALID_ID         = -1007,
    GC_ERR_NO_DATA            = -1008,
    GC_ERR_INVALID_PARAMETER  = -1009,
    GC_ERR_IO                 = -1010,
    GC_ERR_TIMEOUT            = -1011,
    GC_ERR_ABORT              = -1012, /* 1.1 */
    GC_ERR_INVALID_BUFFER     = -1013, /* 1.1 */
    GC_ERR_NOT_AVAILABLE      = -1014, /* 1.2 */
    GC_ERR_INVALID_ADDRESS    = -1015, /* 1.3 */
    GC_ERR_BUFFER_TOO_SMALL   = -1016, /* 1.4 */
    GC_ERR_INVALID_INDEX      = -1017, /* 1.4 */
    GC_ERR_PARSING_CHUNK_DATA = -1018, /* 1.4 */
    GC_ERR_INVALID_VALUE      = -1019, /* 1.4 */
    GC_ERR_RESOURCE_EXHAUSTED = -1020, /* 1.4 */
    GC_ERR_OUT_OF_MEMORY      = -1021, /* 1.4 */
    GC_ERR_BUSY               = -1022, /* 1.5 */
    GC_ERR_AMBIGUOUS          = -1023, /* 1.6 */

    GC_ERR_CUSTOM_ID          = -10000 /* base of producer-specific error codes */
};
typedef int32_t GC_ERROR; /* return type of every API function */

/* ---- Handles: opaque pointers --------------------------------------------------------- */

typedef void *TL_HANDLE;       /* system module (TLOpen) */
typedef void *IF_HANDLE;       /* interface module (TLOpenInterface) */
typedef void *DEV_HANDLE;      /* local device module (IFOpenDevice) */
typedef void *DS_HANDLE;       /* data stream module (DevOpenDataStream) */
typedef void *PORT_HANDLE;     /* remote device port (DevGetPort), or any module handle */
typedef void *BUFFER_HANDLE;   /* announced buffer */
typedef void *EVENTSRC_HANDLE; /* the module handle an event is registered on */
typedef void *EVENT_HANDLE;    /* registered event (GCRegisterEvent) */

/*
 * Enumerations. Each plain enum lists the values; the int32_t typedef after it is the
 * type the interface really uses. Comments on info commands name the INFO_DATATYPE
 * that is reported for them.
 */

/* ---- Data type of an info value (the piType out-parameter) -------------------------- */

enum INFO_DATATYPE_LIST
{
    INFO_DATATYPE_UNKNOWN    = 0,  /* not specified */
    INFO_DATATYPE_STRING     = 1,  /* NUL-terminated char string */
    INFO_DATATYPE_STRINGLIST = 2,  /* NUL-terminated strings back to back, one extra NUL at the end */
    INFO_DATATYPE_INT16      = 3,  /* int16_t */
    INFO_DATATYPE_UINT16     = 4,  /* uint16_t */
    INFO_DATATYPE_INT32      = 5,  /* int32_t */
    INFO_DATATYPE_UINT32     = 6,  /* uint32_t */
    INFO_DATATYPE_INT64      = 7,  /* int64_t */
    INFO_DATATYPE_UINT64     = 8,  /* uint64_t */
    INFO_DATATYPE_FLOAT64    = 9,  /* double */
    INFO_DATATYPE_PTR        = 10, /* void * */
    INFO_DATATYPE_BOOL8      = 11, /* bool8_t, 0 = false, non-zero = true */
    INFO_DATATYPE_SIZET      = 12, /* size_t */
    INFO_DATATYPE_BUFFER     = 13, /* raw bytes, no terminator */
    INFO_DATATYPE_PTRDIFF    = 14, /* ptrdiff_t, 1.3 */

    INFO_DATATYPE_CUSTOM_ID  = 1000
};
typedef int32_t INFO_DATATYPE;

/* ---- Character encoding of the producer's strings (TL_INFO_CHAR_ENCODING), 1.4 ------ */

enum TL_CHAR_ENCODING_LIST
{
    TL_CHAR_ENCODING_ASCII = 0,
    TL_CHAR_ENCODING_UTF8  = 1
};
typedef int32_t TL_CHAR_ENCODING;

/* ---- System module info (GCGetInfo, TLGetInfo) -------------------------------------- */

enum TL_INFO_CMD_LIST
{
    TL_INFO_ID              = 0,  /* STRING */
    TL_INFO_VENDOR          = 1,  /* STRING */
    TL_INFO_MODEL           = 2,  /* STRING */
    TL_INFO_VERSION         = 3,  /* STRING */
    TL_INFO_TLTYPE          = 4,  /* STRING */
    TL_INFO_NAME            = 5,  /* STRING */
    TL_INFO_PATHNAME        = 6,  /* STRING */
    TL_INFO_DISPLAYNAME     = 7,  /* STRING */
    TL_INFO_CHAR_ENCODING   = 8,  /* INT32, a TL_CHAR_ENCODING value; 1.4 */
    TL_INFO_GENTL_VER_MAJOR = 9,  /* UINT32; 1.5 */
    TL_INFO_GENTL_VER_MINOR = 10, /* UINT32; 1.5 */

    TL_INFO_CUSTOM_ID       = 1000
};
typedef int32_t TL_INFO_CMD;

/* ---- Interface module info (IFGetInfo, TLGetInterfaceInfo) -------------------------- */

enum INTERFACE_INFO_CMD_LIST
{
    INTERFACE_INFO_ID          = 0, /* STRING */
    INTERFACE_INFO_DISPLAYNAME = 1, /* STRING */
    INTERFACE_INFO_TLTYPE      = 2, /* STRING */

    INTERFACE_INFO_CUSTOM_ID   = 1000
};
typedef int32_t INTERFACE_INFO_CMD;

/* ---- Device open mode (IFOpenDevice) ------------------------------------------------ */

enum DEVICE_ACCESS_FLAGS_LIST
{
    DEVICE_ACCESS_UNKNOWN   = 0,
    DEVICE_ACCESS_NONE      = 1,
    DEVICE_ACCESS_READONLY  = 2,
    DEVICE_ACCESS_CONTROL   = 3,
    DEVICE_ACCESS_EXCLUSIVE = 4,

    DEVICE_ACCESS_CUSTOM_ID = 1000
};
typedef int32_t DEVICE_ACCESS_FLAGS;

/* ---- Device accessibility (DEVICE_INFO_ACCESS_STATUS) ------------------------------- */

enum DEVICE_ACCESS_STATUS_LIST
{
    DEVICE_ACCESS_STATUS_UNKNOWN        = 0,
    DEVICE_ACCESS_STATUS_READWRITE      = 1,
    DEVICE_ACCESS_STATUS_READONLY       = 2,
    DEVICE_ACCESS_STATUS_NOACCESS       = 3,
    DEVICE_ACCESS_STATUS_BUSY           = 4, /* 1.5 */
    DEVICE_ACCESS_STATUS_OPEN_READWRITE = 5, /* 1.5 */
    DEVICE_ACCESS_STATUS_OPEN_READONLY  = 6, /* 1.5 */

    DEVICE_ACCESS_STATUS_CUSTOM_ID      = 1000
};
typedef int32_t DEVICE_ACCESS_STATUS;

/* ---- Device module info (DevGetInfo, IFGetDeviceInfo) ------------------------------- */

enum DEVICE_INFO_CMD_LIST
{
    DEVICE_INFO_ID                  = 0, /* STRING */
    DEVICE_INFO_VENDOR              = 1, /* STRING */
    DEVICE_INFO_MODEL               = 2, /* STRING */
    DEVICE_INFO_TLTYPE              = 3, /* STRING */
    DEVICE_INFO_DISPLAYNAME         = 4, /* STRING */
    DEVICE_INFO_ACCESS_STATUS       = 5, /* INT32, a DEVICE_ACCESS_STATUS value */
    DEVICE_INFO_USER_DEFINED_NAME   = 6, /* STRING; 1.4 */
    DEVICE_INFO_SERIAL_NUMBER       = 7, /* STRING; 1.4 */
    DEVICE_INFO_VERSION             = 8, /* STRING; 1.4 */
    DEVICE_INFO_TIMESTAMP_FREQUENCY = 9, /* UINT64; 1.4 */

    DEVICE_INFO_CUSTOM_ID           = 1000
};
typedef int32_t DEVICE_INFO_CMD;

/* ---- Acquisition control (DSStopAcquisition, DSStartAcquisition, DSFlushQueue) ------ */

enum ACQ_STOP_FLAGS_LIST
{
    ACQ_STOP_FLAGS_DEFAULT   = 0,
    ACQ_STOP_FLAGS_KILL      = 1,

    ACQ_STOP_FLAGS_CUSTOM_ID = 1000
};
typedef int32_t ACQ_STOP_FLAGS;

enum ACQ_START_FLAGS_LIST
{
    ACQ_START_FLAGS_DEFAULT   = 0,

    ACQ_START_FLAGS_CUSTOM_ID = 1000
};
typedef int32_t ACQ_START_FLAGS;

/* Flush modes of DSFlushQueue. */
enum ACQ_QUEUE_TYPE_LIST
{
    ACQ_QUEUE_INPUT_TO_OUTPUT   = 0,
    ACQ_QUEUE_OUTPUT_DISCARD    = 1,
    ACQ_QUEUE_ALL_TO_INPUT      = 2,
    ACQ_QUEUE_UNQUEUED_TO_INPUT = 3,
    ACQ_QUEUE_ALL_DISCARD       = 4,

    ACQ_QUEUE_CUSTOM_ID         = 1000
};
typedef int32_t ACQ_QUEUE_TYPE;

/* ---- Data stream module info (DSGetInfo) -------------------------------------------- */

enum STREAM_INFO_CMD_LIST
{
    STREAM_INFO_ID                        = 0,  /* STRING */
    STREAM_INFO_NUM_DELIVERED             = 1,  /* UINT64 */
    STREAM_INFO_NUM_UNDERRUN              = 2,  /* UINT64 */
    STREAM_INFO_NUM_ANNOUNCED             = 3,  /* SIZET */
    STREAM_INFO_NUM_QUEUED                = 4,  /* SIZET */
    STREAM_INFO_NUM_AWAIT_DELIVERY        = 5,  /* SIZET */
    STREAM_INFO_NUM_STARTED               = 6,  /* UINT64 */
    STREAM_INFO_PAYLOAD_SIZE              = 7,  /* SIZET */
    STREAM_INFO_IS_GRABBING               = 8,  /* BOOL8 */
    STREAM_INFO_DEFINES_PAYLOADSIZE       = 9,  /* BOOL8 */
    STREAM_INFO_TLTYPE                    = 10, /* STRING */
    STREAM_INFO_NUM_CHUNKS_MAX            = 11, /* SIZET; 1.3 */
    STREAM_INFO_BUF_ANNOUNCE_MIN          = 12, /* SIZET; 1.3 */
    STREAM_INFO_BUF_ALIGNMENT             = 13, /* SIZET; 1.3 */
    STREAM_INFO_FLOW_TABLE                = 14, /* BUFFER; 1.6 */
    STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR = 15, /* BUFFER; 1.6 */

    STREAM_INFO_CUSTOM_ID                 = 1000
};
typedef int32_t STREAM_INFO_CMD;

/* ---- Buffer module info (DSGetBufferInfo, DS_BUFFER_INFO_STACKED) ------------------- */

enum BUFFER_INFO_CMD_LIST
{
    BUFFER_INFO_BASE                       = 0,  /* PTR */
    BUFFER_INFO_SIZE                       = 1,  /* SIZET */
    BUFFER_INFO_USER_PTR                   = 2,  /* PTR */
    BUFFER_INFO_TIMESTAMP                  = 3,  /* UINT64 */
    BUFFER_INFO_NEW_DATA                   = 4,  /* BOOL8 */
    BUFFER_INFO_IS_QUEUED                  = 5,  /* BOOL8 */
    BUFFER_INFO_IS_ACQUIRING               = 6,  /* BOOL8 */
    BUFFER_INFO_IS_INCOMPLETE              = 7,  /* BOOL8 */
    BUFFER_INFO_TLTYPE                     = 8,  /* STRING */
    BUFFER_INFO_SIZE_FILLED                = 9,  /* SIZET */
    BUFFER_INFO_WIDTH                      = 10, /* SIZET; 1.2 */
    BUFFER_INFO_HEIGHT                     = 11, /* SIZET; 1.2 */
    BUFFER_INFO_XOFFSET                    = 12, /* SIZET; 1.2 */
    BUFFER_INFO_YOFFSET                    = 13, /* SIZET; 1.2 */
    BUFFER_INFO_XPADDING                   = 14, /* SIZET; 1.2 */
    BUFFER_INFO_YPADDING                   = 15, /* SIZET; 1.2 */
    BUFFER_INFO_FRAMEID                    = 16, /* UINT64; 1.2 */
    BUFFER_INFO_IMAGEPRESENT               = 17, /* BOOL8; 1.2 */
    BUFFER_INFO_IMAGEOFFSET                = 18, /* SIZET; 1.2 */
    BUFFER_INFO_PAYLOADTYPE                = 19, /* SIZET (!), a PAYLOADTYPE_INFO_ID value; 1.2 */
    BUFFER_INFO_PIXELFORMAT                = 20, /* UINT64; 1.2 */
    BUFFER_INFO_PIXELFORMAT_NAMESPACE      = 21, /* UINT64 (!), a PIXELFORMAT_NAMESPACE_ID value; 1.2 */
    BUFFER_INFO_DELIVERED_IMAGEHEIGHT      = 22, /* SIZET; 1.2 */
    BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE = 23, /* SIZET; 1.2 */
    BUFFER_INFO_CHUNKLAYOUTID              = 24, /* UINT64; 1.2 */
    BUFFER_INFO_FILENAME                   = 25, /* STRING; 1.2 */
    BUFFER_INFO_PIXEL_ENDIANNESS           = 26, /* INT32, a PIXELENDIANNESS_ID value; 1.4 */
    BUFFER_INFO_DATA_SIZE                  = 27, /* SIZET; 1.4 */
    BUFFER_INFO_TIMESTAMP_NS               = 28, /* UINT64; 1.4 */
    BUFFER_INFO_DATA_LARGER_THAN_BUFFER    = 29, /* BOOL8; 1.4 */
    BUFFER_INFO_CONTAINS_CHUNKDATA         = 30, /* BOOL8; 1.4 */
    BUFFER_INFO_IS_COMPOSITE               = 31, /* BOOL8; 1.6 */

    BUFFER_INFO_CUSTOM_ID                  = 1000
};
typedef int32_t BUFFER_INFO_CMD;

/* ---- Buffer part info (DSGetBufferPartInfo, DS_BUFFER_PART_INFO_STACKED), 1.5 ------- */

enum BUFFER_PART_INFO_CMD_LIST
{
    BUFFER_PART_INFO_BASE                   = 0,  /* PTR */
    BUFFER_PART_INFO_DATA_SIZE              = 1,  /* SIZET */
    BUFFER_PART_INFO_DATA_TYPE              = 2,  /* SIZET (!), a PARTDATATYPE_ID value */
    BUFFER_PART_INFO_DATA_FORMAT            = 3,  /* UINT64 */
    BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE  = 4,  /* UINT64 (!), a PIXELFORMAT_NAMESPACE_ID value */
    BUFFER_PART_INFO_WIDTH                  = 5,  /* SIZET */
    BUFFER_PART_INFO_HEIGHT                 = 6,  /* SIZET */
    BUFFER_PART_INFO_XOFFSET                = 7,  /* SIZET */
    BUFFER_PART_INFO_YOFFSET                = 8,  /* SIZET */
    BUFFER_PART_INFO_XPADDING               = 9,  /* SIZET */
    BUFFER_PART_INFO_SOURCE_ID              = 10, /* UINT64 */
    BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT  = 11, /* SIZET */
    BUFFER_PART_INFO_REGION_ID              = 12, /* UINT64; 1.6 */
    BUFFER_PART_INFO_DATA_PURPOSE_ID        = 13, /* UINT64; 1.6 */

    BUFFER_PART_INFO_CUSTOM_ID              = 1000
};
typedef int32_t BUFFER_PART_INFO_CMD;

/* ---- Value domains of buffer info commands ------------------------------------------ */

/* BUFFER_INFO_PAYLOADTYPE, 1.2 */
enum PAYLOADTYPE_INFO_IDS
{
    PAYLOAD_TYPE_UNKNOWN         = 0,
    PAYLOAD_TYPE_IMAGE           = 1,
    PAYLOAD_TYPE_RAW_DATA        = 2,
    PAYLOAD_TYPE_FILE            = 3,
    PAYLOAD_TYPE_CHUNK_DATA      = 4,  /* deprecated since 1.5 */
    PAYLOAD_TYPE_JPEG            = 5,  /* 1.4 */
    PAYLOAD_TYPE_JPEG2000        = 6,  /* 1.4 */
    PAYLOAD_TYPE_H264            = 7,  /* 1.4 */
    PAYLOAD_TYPE_CHUNK_ONLY      = 8,  /* 1.4 */
    PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,  /* 1.4 */
    PAYLOAD_TYPE_MULTI_PART      = 10, /* 1.5 */
    PAYLOAD_TYPE_GENDC           = 11, /* 1.6 */

    PAYLOAD_TYPE_CUSTOM_ID       = 1000
};
typedef int32_t PAYLOADTYPE_INFO_ID;

/* BUFFER_INFO_PIXELFORMAT_NAMESPACE, BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE, 1.2 */
enum PIXELFORMAT_NAMESPACE_IDS
{
    PIXELFORMAT_NAMESPACE_UNKNOWN    = 0,
    PIXELFORMAT_NAMESPACE_GEV        = 1,
    PIXELFORMAT_NAMESPACE_IIDC       = 2,
    PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3, /* 1.4 */
    PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4, /* 1.4 */

    PIXELFORMAT_NAMESPACE_CUSTOM_ID  = 1000
};
typedef int32_t PIXELFORMAT_NAMESPACE_ID;

/* BUFFER_INFO_PIXEL_ENDIANNESS, 1.4 */
enum PIXELENDIANNESS_IDS
{
    PIXELENDIANNESS_UNKNOWN = 0,
    PIXELENDIANNESS_LITTLE  = 1,
    PIXELENDIANNESS_BIG     = 2
};
typedef int32_t PIXELENDIANNESS_ID;

/* BUFFER_PART_INFO_DATA_TYPE, 1.5 */
enum PARTDATATYPE_IDS
{
    PART_DATATYPE_UNKNOWN             = 0,
    PART_DATATYPE_2D_IMAGE            = 1,
    PART_DATATYPE_2D_PLANE_BIPLANAR   = 2,
    PART_DATATYPE_2D_PLANE_TRIPLANAR  = 3,
    PART_DATATYPE_2D_PLANE_QUADPLANAR = 4,
    PART_DATATYPE_3D_IMAGE            = 5,
    PART_DATATYPE_3D_PLANE_BIPLANAR   = 6,
    PART_DATATYPE_3D_PLANE_TRIPLANAR  = 7,
    PART_DATATYPE_3D_PLANE_QUADPLANAR = 8,
    PART_DATATYPE_CONFIDENCE_MAP      = 9,
    PART_DATATYPE_JPEG                = 10, /* 1.6 */
    PART_DATATYPE_JPEG2000            = 11, /* 1.6 */

    PART_DATATYPE_CUSTOM_ID           = 1000
};
typedef int32_t PARTDATATYPE_ID;

/* ---- Port info (GCGetPortInfo) ------------------------------------------------------- */

enum PORT_INFO_CMD_LIST
{
    PORT_INFO_ID            = 0,  /* STRING */
    PORT_INFO_VENDOR        = 1,  /* STRING */
    PORT_INFO_MODEL         = 2,  /* STRING */
    PORT_INFO_TLTYPE        = 3,  /* STRING */
    PORT_INFO_MODULE        = 4,  /* STRING, one of the module names above */
    PORT_INFO_LITTLE_ENDIAN = 5,  /* BOOL8 */
    PORT_INFO_BIG_ENDIAN    = 6,  /* BOOL8 */
    PORT_INFO_ACCESS_READ   = 7,  /* BOOL8 */
    PORT_INFO_ACCESS_WRITE  = 8,  /* BOOL8 */
    PORT_INFO_ACCESS_NA     = 9,  /* BOOL8 */
    PORT_INFO_ACCESS_NI     = 10, /* BOOL8 */
    PORT_INFO_VERSION       = 11, /* STRING */
    PORT_INFO_PORTNAME      = 12, /* STRING */

    PORT_INFO_CUSTOM_ID     = 1000
};
typedef int32_t PORT_INFO_CMD;

/* ---- XML description files of a port (GCGetPortURLInfo) ----------------------------- */

/* URL_INFO_SCHEME, 1.5 */
enum URL_SCHEME_IDS
{
    URL_SCHEME_LOCAL     = 0,
    URL_SCHEME_HTTP      = 1,
    URL_SCHEME_FILE      = 2,

    URL_SCHEME_CUSTOM_ID = 1000
};
typedef int32_t URL_SCHEME_ID;

/* 1.1 */
enum URL_INFO_CMD_LIST
{
    URL_INFO_URL                   = 0,  /* STRING */
    URL_INFO_SCHEMA_VER_MAJOR      = 1,  /* INT32 */
    URL_INFO_SCHEMA_VER_MINOR      = 2,  /* INT32 */
    URL_INFO_FILE_VER_MAJOR        = 3,  /* INT32 */
    URL_INFO_FILE_VER_MINOR        = 4,  /* INT32 */
    URL_INFO_FILE_VER_SUBMINOR     = 5,  /* INT32 */
    URL_INFO_FILE_SHA1_HASH        = 6,  /* BUFFER; 1.4 */
    URL_INFO_FILE_REGISTER_ADDRESS = 7,  /* UINT64; 1.5 */
    URL_INFO_FILE_SIZE             = 8,  /* UINT64; 1.5 */
    URL_INFO_SCHEME                = 9,  /* INT32, a URL_SCHEME_ID value; 1.5 */
    URL_INFO_FILENAME              = 10, /* STRING; 1.5 */

    URL_INFO_CUSTOM_ID             = 1000
};
typedef int32_t URL_INFO_CMD;

/* ---- Events (GCRegisterEvent, EventGetInfo, EventGetDataInfo) ----------------------- */

enum EVENT_TYPE_LIST
{
    EVENT_ERROR              = 0,
    EVENT_NEW_BUFFER         = 1,
    EVENT_FEATURE_INVALIDATE = 2,
    EVENT_FEATURE_CHANGE     = 3,
    EVENT_REMOTE_DEVICE      = 4,
    EVENT_MODULE             = 5, /* 1.4 */

    EVENT_CUSTOM_ID          = 1000
};
typedef int32_t EVENT_TYPE;

enum EVENT_INFO_CMD_LIST
{
    EVENT_EVENT_TYPE         = 0, /* INT32, an EVENT_TYPE value */
    EVENT_NUM_IN_QUEUE       = 1, /* SIZET */
    EVENT_NUM_FIRED          = 2, /* UINT64 */
    EVENT_SIZE_MAX           = 3, /* SIZET; 1.2 */
    EVENT_INFO_DATA_SIZE_MAX = 4, /* SIZET; 1.2 */

    EVENT_INFO_CUSTOM_ID     = 1000
};
typedef int32_t EVENT_INFO_CMD;

enum EVENT_DATA_INFO_CMD_LIST
{
    EVENT_DATA_ID        = 0, /* type depends on the event */
    EVENT_DATA_VALUE     = 1, /* type depends on the event */
    EVENT_DATA_NUMID     = 2, /* UINT64; 1.3 */

    EVENT_DATA_CUSTOM_ID = 1000
};
typedef int32_t EVENT_DATA_INFO_CMD;

/* ---- Flows and segments of composite buffers (DSGetFlowInfo, DSGetBufferSegmentInfo), 1.6 */

enum FLOW_INFO_CMD_LIST
{
    FLOW_INFO_SIZE      = 0, /* SIZET */

    FLOW_INFO_CUSTOM_ID = 1000
};
typedef int32_t FLOW_INFO_CMD;

enum SEGMENT_INFO_CMD_LIST
{
    SEGMENT_INFO_BASE          = 0, /* PTR */
    SEGMENT_INFO_SIZE          = 1, /* SIZET */
    SEGMENT_INFO_IS_INCOMPLETE = 2, /* BOOL8 */
    SEGMENT_INFO_SIZE_FILLED   = 3, /* SIZET */
    SEGMENT_INFO_DATA_SIZE     = 4, /* SIZET */

    SEGMENT_INFO_CUSTOM_ID     = 1000
};
typedef int32_t SEGMENT_INFO_CMD;

/*
 * Structures. Each is byte-packed on its own; arrays of them are exchanged with the
 * consumer, so element size and stride are part of the interface.
 */

/* Data of an EVENT_NEW_BUFFER event, as returned by EventGetData. */
#pragma pack(push, 1)
typedef struct S_EVENT_NEW_BUFFER
{
    BUFFER_HANDLE BufferHandle;
    void *pUserPointer; /* pPrivate given when the buffer was announced */
} EVENT_NEW_BUFFER_DATA;
#pragma pack(pop)

/* One register access of GCReadPortStacked / GCWritePortStacked (1.1). */
#pragma pack(push, 1)
typedef struct S_PORT_REGISTER_STACK_ENTRY
{
    uint64_t Address;
    void *pBuffer;
    size_t Size;
} PORT_REGISTER_STACK_ENTRY;
#pragma pack(pop)

/* One chunk located by DSGetBufferChunkData (1.3). */
#pragma pack(push, 1)
typedef struct S_SINGLE_CHUNK_DATA
{
    uint64_t ChunkID;
    ptrdiff_t ChunkOffset; /* from the start of the buffer */
    size_t ChunkLength;
} SINGLE_CHUNK_DATA;
#pragma pack(pop)

/* One query of DSGetBufferInfoStacked (1.6). 28 bytes: odd elements of an array have
   misaligned 8-byte fields. */
#pragma pack(push, 1)
typedef struct S_DS_BUFFER_INFO_STACKED
{
    BUFFER_INFO_CMD iInfoCmd;
    INFO_DATATYPE iType;
    void *pBuffer;
    size_t iSize;
    GC_ERROR iResult;
} DS_BUFFER_INFO_STACKED;
#pragma pack(pop)

/* One query of DSGetBufferPartInfoStacked (1.6). */
#pragma pack(push, 1)
typedef struct S_DS_BUFFER_PART_INFO_STACKED
{
    uint32_t iPartIndex;
    BUFFER_PART_INFO_CMD iInfoCmd;
    GC_ERROR iResult;
    INFO_DATATYPE iType;
    void *pBuffer;
    size_t iSize;
} DS_BUFFER_PART_INFO_STACKED;
#pragma pack(pop)

/* A structure that lost its packing would silently break every consumer passing arrays. */
#if defined(__cplusplus) && (__cplusplus >= 201103L)
#  define GC_TLI_LAYOUT_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && (__STDC_VERSION__ >= 201112L)
#  define GC_TLI_LAYOUT_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
#ifdef GC_TLI_LAYOUT_ASSERT
GC_TLI_LAYOUT_ASSERT(sizeof(EVENT_NEW_BUFFER_DATA) == 2 * sizeof(void *), "EVENT_NEW_BUFFER_DATA layout");
GC_TLI_LAYOUT_ASSERT(sizeof(PORT_REGISTER_STACK_ENTRY) == 8 + sizeof(void *) + sizeof(size_t),
                     "PORT_REGISTER_STACK_ENTRY layout");
GC_TLI_LAYOUT_ASSERT(sizeof(SINGLE_CHUNK_DATA) == 8 + sizeof(ptrdiff_t) + sizeof(size_t),
                     "SINGLE_CHUNK_DATA layout");
GC_TLI_LAYOUT_ASSERT(sizeof(DS_BUFFER_INFO_STACKED) == 3 * 4 + sizeof(void *) + sizeof(size_t),
                     "DS_BUFFER_INFO_STACKED must be packed");
GC_TLI_LAYOUT_ASSERT(sizeof(DS_BUFFER_PART_INFO_STACKED) == 4 * 4 + sizeof(void *) + sizeof(size_t),
                     "DS_BUFFER_PART_INFO_STACKED must be packed");
/* The byte counts on 64-bit platforms. */
GC_TLI_LAYOUT_ASSERT(sizeof(void *) != 8 || sizeof(EVENT_NEW_BUFFER_DATA) == 16,
                     "EVENT_NEW_BUFFER_DATA is 16 bytes");
GC_TLI_LAYOUT_ASSERT(sizeof(void *) != 8 || sizeof(PORT_REGISTER_STACK_ENTRY) == 24,
                     "PORT_REGISTER_STACK_ENTRY is 24 bytes");
GC_TLI_LAYOUT_ASSERT(sizeof(void *) != 8 || sizeof(SINGLE_CHUNK_DATA) == 24, "SINGLE_CHUNK_DATA is 24 bytes");
GC_TLI_LAYOUT_ASSERT(sizeof(void *) != 8 || sizeof(DS_BUFFER_INFO_STACKED) == 28,
                     "DS_BUFFER_INFO_STACKED is 28 bytes packed");
GC_TLI_LAYOUT_ASSERT(sizeof(void *) != 8 || sizeof(DS_BUFFER_PART_INFO_STACKED) == 32,
                     "DS_BUFFER_PART_INFO_STACKED is 32 bytes packed");
#  undef GC_TLI_LAYOUT_ASSERT
#endif

/* ---- API functions ------------------------------------------------------------------- */

/* ---- Library, ports and events ------------------------------------------------------- */

GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);
GC_API GCGetLastError(GC_ERROR *piErrorCode, char *sErrText, size_t *piSize);
GC_API GCInitLib(void);
GC_API GCCloseLib(void);
GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void *pBuffer, size_t *piSize);
GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void *pBuffer, size_t *piSize);
GC_API GCGetPortURL(PORT_HANDLE hPort, char *sURL, size_t *piSize);
GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                     size_t *piSize);
GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE *phEvent);
GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
GC_API EventGetData(EVENT_HANDLE hEvent, void *pBuffer, size_t *piSize, uint64_t iTimeout);
GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void *pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                        INFO_DATATYPE *piType, void *pOutBuffer, size_t *piOutSize);
GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                    size_t *piSize);
GC_API EventFlush(EVENT_HANDLE hEvent);
GC_API EventKill(EVENT_HANDLE hEvent);

/* ---- System module ------------------------------------------------------------------- */

GC_API TLOpen(TL_HANDLE *phTL);
GC_API TLClose(TL_HANDLE hTL);
GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);
GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t *piNumIfaces);
GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char *sID, size_t *piSize);
GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char *sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                          void *pBuffer, size_t *piSize);
GC_API TLOpenInterface(TL_HANDLE hTL, const char *sIfaceID, IF_HANDLE *phIface);
GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t *pbChanged, uint64_t iTimeout);

/* ---- Interface module ---------------------------------------------------------------- */

GC_API IFClose(IF_HANDLE hIface);
GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                 size_t *piSize);
GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t *piNumDevices);
GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char *sIDeviceID, size_t *piSize);
GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t *pbChanged, uint64_t iTimeout);
GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char *sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                       void *pBuffer, size_t *piSize);
GC_API IFOpenDevice(IF_HANDLE hIface, const char *sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, DEV_HANDLE *phDevice);

/* ---- Device module ------------------------------------------------------------------- */

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE *phRemoteDevice);
GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t *piNumDataStreams);
GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char *sDataStreamID, size_t *piSize);
GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char *sDataStreamID, DS_HANDLE *phDataStream);
GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                  size_t *piSize);
GC_API DevClose(DEV_HANDLE hDevice);

/* ---- Data stream and buffer modules -------------------------------------------------- */

GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void *pBuffer, size_t iSize, void *pPrivate, BUFFER_HANDLE *phBuffer);
GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void *pPrivate, BUFFER_HANDLE *phBuffer);
GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation);
GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                 size_t *piSize);
GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE *phBuffer);
GC_API DSClose(DS_HANDLE hDataStream);
GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void **pBuffer, void **pPrivate);
GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                       void *pBuffer, size_t *piSize);

/* ---- GenTL 1.1 ----------------------------------------------------------------------- */

GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t *piNumURLs);
GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                        void *pBuffer, size_t *piSize);
GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY *pEntries, size_t *piNumEntries);
GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY *pEntries, size_t *piNumEntries);

/* ---- GenTL 1.3 ----------------------------------------------------------------------- */

GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA *pChunkData,
                            size_t *piNumChunks);

/* ---- GenTL 1.4 ----------------------------------------------------------------------- */

GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE *phSystem);
GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE *phIface);
GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE *phDevice);

/* ---- GenTL 1.5 ----------------------------------------------------------------------- */

GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t *piNumParts);
GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                           BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);

/* ---- GenTL 1.6 ----------------------------------------------------------------------- */

GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments, void **ppSegments, size_t *piSizes,
                                 void *pPrivate, BUFFER_HANDLE *phBuffer);
GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, DS_BUFFER_INFO_STACKED *pInfoStacked,
                              size_t iNumInfos);
GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                  DS_BUFFER_PART_INFO_STACKED *pInfoStacked, size_t iNumInfos);
GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t *piNumFlows);
GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                     void *pBuffer, size_t *piSize);
GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t *piNumSegments);
GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                              SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);

/*
 * Function-pointer types for consumers that load a producer with dlopen / dlsym:
 * P<function name>, same order and parameters as the declarations above.
 */

/* ---- Library, ports and events ------------------------------------------------------- */

GC_API_P(PGCGetInfo)(TL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);
GC_API_P(PGCGetLastError)(GC_ERROR *piErrorCode, char *sErrText, size_t *piSize);
GC_API_P(PGCInitLib)(void);
GC_API_P(PGCCloseLib)(void);
GC_API_P(PGCReadPort)(PORT_HANDLE hPort, uint64_t iAddress, void *pBuffer, size_t *piSize);
GC_API_P(PGCWritePort)(PORT_HANDLE hPort, uint64_t iAddress, const void *pBuffer, size_t *piSize);
GC_API_P(PGCGetPortURL)(PORT_HANDLE hPort, char *sURL, size_t *piSize);
GC_API_P(PGCGetPortInfo)(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                         size_t *piSize);
GC_API_P(PGCRegisterEvent)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE *phEvent);
GC_API_P(PGCUnregisterEvent)(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
GC_API_P(PEventGetData)(EVENT_HANDLE hEvent, void *pBuffer, size_t *piSize, uint64_t iTimeout);
GC_API_P(PEventGetDataInfo)(EVENT_HANDLE hEvent, const void *pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE *piType, void *pOutBuffer, size_t *piOutSize);
GC_API_P(PEventGetInfo)(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                        size_t *piSize);
GC_API_P(PEventFlush)(EVENT_HANDLE hEvent);
GC_API_P(PEventKill)(EVENT_HANDLE hEvent);

/* ---- System module ------------------------------------------------------------------- */

GC_API_P(PTLOpen)(TL_HANDLE *phTL);
GC_API_P(PTLClose)(TL_HANDLE hTL);
GC_API_P(PTLGetInfo)(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);
GC_API_P(PTLGetNumInterfaces)(TL_HANDLE hTL, uint32_t *piNumIfaces);
GC_API_P(PTLGetInterfaceID)(TL_HANDLE hTL, uint32_t iIndex, char *sID, size_t *piSize);
GC_API_P(PTLGetInterfaceInfo)(TL_HANDLE hTL, const char *sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                              INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);
GC_API_P(PTLOpenInterface)(TL_HANDLE hTL, const char *sIfaceID, IF_HANDLE *phIface);
GC_API_P(PTLUpdateInterfaceList)(TL_HANDLE hTL, bool8_t *pbChanged, uint64_t iTimeout);

/* ---- Interface module ---------------------------------------------------------------- */

GC_API_P(PIFClose)(IF_HANDLE hIface);
GC_API_P(PIFGetInfo)(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                     size_t *piSize);
GC_API_P(PIFGetNumDevices)(IF_HANDLE hIface, uint32_t *piNumDevices);
GC_API_P(PIFGetDeviceID)(IF_HANDLE hIface, uint32_t iIndex, char *sIDeviceID, size_t *piSize);
GC_API_P(PIFUpdateDeviceList)(IF_HANDLE hIface, bool8_t *pbChanged, uint64_t iTimeout);
GC_API_P(PIFGetDeviceInfo)(IF_HANDLE hIface, const char *sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                           void *pBuffer, size_t *piSize);
GC_API_P(PIFOpenDevice)(IF_HANDLE hIface, const char *sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag,
                        DEV_HANDLE *phDevice);

/* ---- Device module ------------------------------------------------------------------- */

GC_API_P(PDevGetPort)(DEV_HANDLE hDevice, PORT_HANDLE *phRemoteDevice);
GC_API_P(PDevGetNumDataStreams)(DEV_HANDLE hDevice, uint32_t *piNumDataStreams);
GC_API_P(PDevGetDataStreamID)(DEV_HANDLE hDevice, uint32_t iIndex, char *sDataStreamID, size_t *piSize);
GC_API_P(PDevOpenDataStream)(DEV_HANDLE hDevice, const char *sDataStreamID, DS_HANDLE *phDataStream);
GC_API_P(PDevGetInfo)(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                      size_t *piSize);
GC_API_P(PDevClose)(DEV_HANDLE hDevice);

/* ---- Data stream and buffer modules -------------------------------------------------- */

GC_API_P(PDSAnnounceBuffer)(DS_HANDLE hDataStream, void *pBuffer, size_t iSize, void *pPrivate,
                            BUFFER_HANDLE *phBuffer);
GC_API_P(PDSAllocAndAnnounceBuffer)(DS_HANDLE hDataStream, size_t iSize, void *pPrivate, BUFFER_HANDLE *phBuffer);
GC_API_P(PDSFlushQueue)(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation);
GC_API_P(PDSStartAcquisition)(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire);
GC_API_P(PDSStopAcquisition)(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
GC_API_P(PDSGetInfo)(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer,
                     size_t *piSize);
GC_API_P(PDSGetBufferID)(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE *phBuffer);
GC_API_P(PDSClose)(DS_HANDLE hDataStream);
GC_API_P(PDSRevokeBuffer)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void **pBuffer, void **pPrivate);
GC_API_P(PDSQueueBuffer)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
GC_API_P(PDSGetBufferInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd,
                           INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);

/* ---- GenTL 1.1 ----------------------------------------------------------------------- */

GC_API_P(PGCGetNumPortURLs)(PORT_HANDLE hPort, uint32_t *iNumURLs);
GC_API_P(PGCGetPortURLInfo)(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                            void *pBuffer, size_t *piSize);
GC_API_P(PGCReadPortStacked)(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY *pEntries, size_t *piNumEntries);
GC_API_P(PGCWritePortStacked)(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY *pEntries, size_t *piNumEntries);

/* ---- GenTL 1.3 ----------------------------------------------------------------------- */

GC_API_P(PDSGetBufferChunkData)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA *pChunkData,
                                size_t *piNumChunks);

/* ---- GenTL 1.4 ----------------------------------------------------------------------- */

GC_API_P(PIFGetParentTL)(IF_HANDLE hIface, TL_HANDLE *phSystem);
GC_API_P(PDevGetParentIF)(DEV_HANDLE hDevice, IF_HANDLE *phIface);
GC_API_P(PDSGetParentDev)(DS_HANDLE hDataStream, DEV_HANDLE *phDevice);

/* ---- GenTL 1.5 ----------------------------------------------------------------------- */

GC_API_P(PDSGetNumBufferParts)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t *piNumParts);
GC_API_P(PDSGetBufferPartInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                               BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);

/* ---- GenTL 1.6 ----------------------------------------------------------------------- */

GC_API_P(PDSAnnounceCompositeBuffer)(DS_HANDLE hDataStream, size_t iNumSegments, void **ppSegments,
                                     size_t *piSizes, void *pPrivate, BUFFER_HANDLE *phBuffer);
GC_API_P(PDSGetBufferInfoStacked)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                  DS_BUFFER_INFO_STACKED *pInfoStacked, size_t iNumInfos);
GC_API_P(PDSGetBufferPartInfoStacked)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                      DS_BUFFER_PART_INFO_STACKED *pInfoStacked, size_t iNumInfos);
GC_API_P(PDSGetNumFlows)(DS_HANDLE hDataStream, uint32_t *piNumFlows);
GC_API_P(PDSGetFlowInfo)(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE *piType,
                         void *pBuffer, size_t *piSize);
GC_API_P(PDSGetNumBufferSegments)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t *piNumSegments);
GC_API_P(PDSGetBufferSegmentInfo)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iSegmentIndex,
                                  SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE *piType, void *pBuffer, size_t *piSize);

#ifdef __cplusplus
} /* namespace GenTL */
} /* extern "C" */
#endif

#endif /* GC_TLI_CLIENT_H_ */
