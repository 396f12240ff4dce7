/*
 * TzaCamLib: access library for TZA time-of-flight cameras (libtza.so.3).
 *
 * This build is the simulated library: the same operations, records and status
 * values as the camera library, with simulated cameras behind them (see README.md
 * beside this folder for the environment variables and the stream-file format).
 *
 * Conventions
 * - Every operation returns a TZA_Status; TZA_StatusOk (0) is success. The only
 *   exception is TZAisConnected, which answers a byte.
 * - Records the caller passes in are filled by their initialiser first
 *   (TZAinitConfig, TZAinitDiscoveryConfig, TZAinitGrabbingConfig); the library
 *   refuses records whose recordSize field the initialiser did not set.
 * - Records the library hands out (frames, channels, device information, address
 *   lists) belong to the caller until given back with the matching free operation.
 * - All operations may be called from any thread, also concurrently on one handle.
 * - Integers are host order (little-endian on the supported platforms).
 */
#ifndef TZA_CAM_LIB_H
#define TZA_CAM_LIB_H

#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
#  define TZA_EXTERN_C extern "C"
#  define TZA_STATIC_ASSERT(cond, text) static_assert(cond, text)
/* A fixed underlying type keeps every 32-bit value a valid enumeration value. */
#  define TZA_ENUM(name, base) enum name : base
#else
#  define TZA_EXTERN_C
#  define TZA_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#  define TZA_ENUM(name, base) typedef base name; enum name##_values
#endif

#define TZA_API TZA_EXTERN_C __attribute__((visibility("default")))

/* ------------------------------------------------------------------ statuses */

TZA_ENUM(TZA_Status, int32_t){
    TZA_StatusOk = 0,
    TZA_StatusOutOfRange = 5,             /* a setting outside what the camera accepts */
    TZA_StatusInvalidParameter = -32768,  /* bad argument, unknown or closed handle */
    TZA_StatusAccessDenied = -32767,      /* read-only register, probe-only handle */
    TZA_StatusTimeout = -32766,           /* no frame within the time-out */
    TZA_StatusIoError = -32765,           /* camera connection lost, file write failed */
    TZA_StatusNotAvailable = -32764,      /* no such camera, not supported by this device */
    TZA_StatusInvalidId = -32763,         /* unknown library parameter id */
    TZA_StatusResourceInUse = -32762,     /* camera opened elsewhere, port or recording busy */
    TZA_StatusOutOfMemory = -32761,
    TZA_StatusNotImplemented = -32760,    /* device kind this library does not drive */
    TZA_StatusCorruptData = -32759,       /* stream file damaged or not a stream file */
    TZA_StatusAmbiguous = -32758,         /* open without address matches several cameras */
    TZA_StatusInvalidBuffer = -32757,     /* caller's buffer too small or missing */
    TZA_StatusInternalError = -32756      /* anything else */
};

/* ------------------------------------------------------------- enumerations */

/* Channel identifiers, one bit each so that they can also be combined as a mask. */
TZA_ENUM(TZA_ChannelId, uint32_t){
    TZA_ChannelIdDistance = 0x1,       /* radial distance, UInt16, mm; 0..9 and 0xFFFF are codes */
    TZA_ChannelIdAmplitude = 0x2,      /* UInt16 */
    TZA_ChannelIdX = 0x4,              /* SInt16, mm */
    TZA_ChannelIdY = 0x8,              /* SInt16, mm */
    TZA_ChannelIdZ = 0x10,             /* SInt16, mm; -32768..-32759 and 32767 are codes */
    TZA_ChannelIdConfidence = 0x20,    /* UInt8 */
    TZA_ChannelIdColor = 0x1000,       /* colour image, format 83 (or 82 on TZA-C26) */
    TZA_ChannelIdRaw = 0x8000,         /* raw intensity samples, UInt16, passed through */
    TZA_ChannelIdPixelFlags = 0x10000  /* per-pixel status bits, UInt16, passed through */
};

/* Pixel-code values inside the distance channel (the Z channel carries code c as
 * -32768 + c). Values 0..9 are never distances. */
TZA_ENUM(TZA_PixelCode, uint16_t){
    TZA_PixelCodeNoSignal = 0,
    TZA_PixelCodeLowAmplitude = 1,
    TZA_PixelCodeSaturated = 2,
    TZA_PixelCodeAmbiguous = 3,        /* beyond the unambiguous range of the modulation */
    TZA_PixelCodeMultipath = 4,
    TZA_PixelCodeFlyingPixel = 5,
    TZA_PixelCodeEdge = 6,
    TZA_PixelCodeTemperature = 7,
    TZA_PixelCodeReserved8 = 8,
    TZA_PixelCodeReserved9 = 9,
    TZA_PixelCodeDistanceSaturated = 0xFFFF  /* distance channel only; Z uses 32767 */
};

/* Bits of the TZA_ChannelIdPixelFlags channel. */
TZA_ENUM(TZA_PixelFlag, uint16_t){
    TZA_PixelFlagInvalid = 0x1,
    TZA_PixelFlagSaturated = 0x2,
    TZA_PixelFlagAmbiguous = 0x4,
    TZA_PixelFlagLowAmplitude = 0x8
};

/* Sample formats. The high nibble is the kind of sample, the low nibble its size in
 * bytes (3 for the packed three-byte colour formats). */
TZA_ENUM(TZA_DataFormat, uint32_t){
    TZA_DataFormatUInt8 = 17,
    TZA_DataFormatUInt16 = 18,
    TZA_DataFormatUInt32 = 20,
    TZA_DataFormatSInt16 = 34,
    TZA_DataFormatSInt32 = 36,
    TZA_DataFormatFloat32 = 52,
    TZA_DataFormatFloat64 = 56,
    TZA_DataFormatRgb565 = 66,
    TZA_DataFormatRgb888 = 67,
    TZA_DataFormatBlob = 80,           /* opaque bytes, no pixel structure */
    TZA_DataFormatYuv422 = 82,         /* U Y V Y, 2 bytes per pixel */
    TZA_DataFormatYuv444 = 83,         /* Y U V, 3 bytes per pixel */
    /* Further layouts of the same sample sizes (scaled or binned variants). The
     * simulated cameras never send them; they are named so that format tables can
     * list them. */
    TZA_DataFormatSInt16Scaled = 98,
    TZA_DataFormatYuv444Binned = 99,
    TZA_DataFormatSInt16Binned = 114,
    TZA_DataFormatUInt16Scaled = 130,
    TZA_DataFormatUInt16Binned = 146
};

/* Frame modes: which channels a frame carries. */
TZA_ENUM(TZA_FrameMode, uint32_t){
    TZA_FrameModeCurrentConfig = 0,     /* the camera's power-on frame mode */
    TZA_FrameModeDistAmp = 1,
    TZA_FrameModeZAmp = 2,
    TZA_FrameModeDistAmpFlags = 3,
    TZA_FrameModeXYZ = 4,
    TZA_FrameModeXYZAmp = 5,
    TZA_FrameModeDistAmpColor = 6,
    TZA_FrameModeXYZAmpFlags = 7,
    TZA_FrameModeIntensities = 9,       /* raw intensity channel */
    TZA_FrameModeDistColor = 10,
    TZA_FrameModeDistAmpBalance = 11,   /* distance, amplitude, raw balance channel */
    TZA_FrameModeXYZColor = 12,
    TZA_FrameModeDist = 13,
    TZA_FrameModeDistConfExt = 14,
    TZA_FrameModeAmp = 15,
    TZA_FrameModeXYZConfColor = 19,
    TZA_FrameModeXYZAmpColorOverlay = 20,
    TZA_FrameModeDistAmpConf = 21,
    TZA_FrameModeChannelSelection = 255 /* channels from TZAsetChannelSelection */
};

/* Codes of the channel-selection list (TZAgetChannelSelection); 0 selects nothing. */
TZA_ENUM(TZA_ChannelSelect, int32_t){
    TZA_ChannelSelectNone = 0,
    TZA_ChannelSelectDistance = 1,
    TZA_ChannelSelectAmplitude = 2,
    TZA_ChannelSelectX = 3,
    TZA_ChannelSelectY = 4,
    TZA_ChannelSelectZ = 5,
    TZA_ChannelSelectConfidence = 6,
    TZA_ChannelSelectHeightMap = 7,     /* accepted; no simulated camera sends it */
    TZA_ChannelSelectStdev = 8,         /* accepted; no simulated camera sends it */
    TZA_ChannelSelectColor0 = 9,        /* colour, lens 2 */
    TZA_ChannelSelectOverlay0 = 10,     /* colour overlay, lens 2 */
    TZA_ChannelSelectColor1 = 11,       /* colour, lens 3 (no simulated camera has one) */
    TZA_ChannelSelectOverlay1 = 12,
    TZA_ChannelSelectAmplitude8bit = 13 /* accepted; no simulated camera sends it */
};
#define TZA_CHANNEL_SELECTION_MAX 8

/* Library parameters (TZAgetLibParam, TZAsetLibParam). */
TZA_ENUM(TZA_LibParam, int32_t){
    TZA_LibParamPlaybackContinuous = 3, /* stream file: 1 plays, 0 pauses (default 1) */
    TZA_LibParamPlaybackLoop = 4,       /* stream file: 1 restarts at the end (default 1) */
    TZA_LibParamPlaybackSingleStep = 5, /* stream file: writing 1 releases one frame; reads 1 until it went out */
    TZA_LibParamPlaybackPosition = 6,   /* stream file: index of the next frame; writable to seek */
    TZA_LibParamPlaybackFrameCount = 7, /* stream file: number of frames, read-only */
    TZA_LibParamUnpaced = 10,           /* 1: frames as fast as asked for, ignoring the frame rate */
    TZA_LibParamLogLevel = 200          /* diagnostics on stderr: 0 none, 1 errors, 2 info, 3 debug */
};

/* Device kinds of the open configuration. */
TZA_ENUM(TZA_DeviceKind, uint32_t){
    TZA_DeviceKindCamera = 1,
    TZA_DeviceKindStreamFile = 15
};

/* Access modes of the open configuration (bits). */
TZA_ENUM(TZA_AccessMode, uint16_t){
    TZA_AccessInfo = 0x1,     /* device information only (probing) */
    TZA_AccessControl = 0x4,  /* settings, registers, frames */
    TZA_AccessFull = 0x5
};

/* Interface kinds of the discovery configuration and the device information. */
TZA_ENUM(TZA_InterfaceKind, uint32_t){
    TZA_InterfaceNetwork = 1,
    TZA_InterfaceUsb = 2,
    TZA_InterfaceStreamFile = 15
};

/* Device types (product codes) with their sensors:
 *   type    model        ToF pixels          colour pixels x bytes   max fps
 *   0x0101  TZA-S8       8 x 8 = 64          -                       100
 *   0x0201  TZA-Q160     160 x 120 = 19200   -                        60
 *   0x0301  TZA-Q320     320 x 240 = 76800   -                        50
 *   0x0302  TZA-Q320C    320 x 240 = 76800   1920 x 1080 x 3 (83)     30
 *   0x0401  TZA-W352     352 x 287 = 101024  -                        45
 *   0x0501  TZA-V640     640 x 480 = 307200  -                        30
 *   0x0502  TZA-V640C    640 x 480 = 307200  1920 x 1080 x 3 (83)     30
 *   0x0601  TZA-C26      -                   6240 x 4192 x 2 (82)      5
 *   0x7F01  TZA-PROTO    224 x 172 = 38528   -                        30  (prototype, not in the product catalogue)
 */
TZA_ENUM(TZA_DeviceType, uint32_t){
    TZA_DeviceTypeS8 = 0x0101,
    TZA_DeviceTypeQ160 = 0x0201,
    TZA_DeviceTypeQ320 = 0x0301,
    TZA_DeviceTypeQ320C = 0x0302,
    TZA_DeviceTypeW352 = 0x0401,
    TZA_DeviceTypeV640 = 0x0501,
    TZA_DeviceTypeV640C = 0x0502,
    TZA_DeviceTypeC26 = 0x0601,
    TZA_DeviceTypePrototype = 0x7F01
};

/* Camera registers (TZAreadRegister, TZAwriteRegister). The register space is
 * 0x000..0xFFF; registers not listed are plain read-write storage. */
#define TZA_REGISTER_COUNT 0x1000u
#define TZA_REG_MAP_VERSION 0x000u      /* read-only */
#define TZA_REG_CONTROL 0x001u          /* bit 0 continuous, bit 4 trigger pending */
#define TZA_REG_CONTROL_CONTINUOUS 0x01u
#define TZA_REG_CONTROL_TRIGGER 0x10u   /* set to trigger one frame; cleared once delivered */
#define TZA_REG_TEMP_ILLUMINATION 27u   /* read-only, hundredths of a degree Celsius */
#define TZA_REG_TEMP_SENSOR 28u         /* read-only, hundredths of a degree Celsius */
#define TZA_REG_TEMP_MAINBOARD 269u     /* read-only, hundredths of a degree Celsius */
#define TZA_REG_DEVICE_TYPE 0x570u      /* read-only */
#define TZA_REG_SERIAL 0x571u           /* read-only */
#define TZA_REG_VERSION_MAJOR 0x572u    /* read-only */
#define TZA_REG_VERSION_MINOR_PATCH 0x573u /* read-only: minor in bits 0-7, patch in bits 8-15 */

/* ------------------------------------------------------------------ records */

typedef struct TZA_Device* TZA_Handle;             /* an open camera or stream file */
typedef struct TZA_Discovery* TZA_DiscoveryHandle; /* a running discovery */

typedef struct TZA_IPv4Addr {
    uint8_t bytes[4];
} TZA_IPv4Addr;

/* Open configuration (TZAinitConfig, TZAopen), 336 bytes. */
typedef struct TZA_Config {
    uint32_t recordSize;            /* 0x000: sizeof(TZA_Config), set by TZAinitConfig */
    uint8_t reserved04[0x24];
    uint16_t dataPort;              /* 0x028: the camera's second port; 0 = any */
    uint8_t reserved2A[0x1E];
    const uint8_t* address;         /* 0x048: camera IPv4 address bytes; null or zero = any USB camera */
    uint8_t addressLength;          /* 0x050: 4, or 0 without address */
    uint8_t reserved51[0x0F];
    uint16_t controlPort;           /* 0x060: the camera's first port; 0 = any */
    uint8_t reserved62[0x3E];
    uint32_t deviceKind;            /* 0x0A0: TZA_DeviceKind */
    uint8_t reservedA4[0x74];
    uint16_t accessMode;            /* 0x118: TZA_AccessMode (default TZA_AccessFull) */
    uint8_t reserved11A[0x06];
    uint32_t layoutRevision;        /* 0x120: 1, the only revision of this record */
    uint8_t reserved124[0x0C];
    const char* fileName;           /* 0x130: stream file to play (kind 15) */
    uint8_t reserved138[0x08];
    uint8_t reconnect;              /* 0x140: 1 = resume by itself after a lost connection (default 0) */
    uint8_t reserved141[0x0F];
} TZA_Config;

/* Discovery configuration (TZAinitDiscoveryConfig, TZAstartDiscoveryEx), 96 bytes. */
typedef struct TZA_DiscoveryConfig {
    uint32_t interfaceKind;         /* 0x00: TZA_InterfaceNetwork (default) or TZA_InterfaceUsb */
    uint32_t recordSize;            /* 0x04: sizeof(TZA_DiscoveryConfig), set by the initialiser */
    const uint8_t* localAddress;    /* 0x08: the host's address on the network (network only) */
    uint8_t localAddressLength;     /* 0x10: 4 */
    uint8_t reserved11[0x07];
    const uint8_t* broadcastAddress;/* 0x18: the network's broadcast address (network only) */
    uint8_t broadcastAddressLength; /* 0x20: 4 */
    uint8_t reserved21;
    uint16_t callbackPort;          /* 0x22: where answers arrive (default 11004, network only) */
    uint8_t reserved24[0x3C];
} TZA_DiscoveryConfig;

/* Device information (TZAstopDiscoveryEx, TZAgetDeviceInfo; TZAfreeDeviceInfo). */
typedef struct TZA_DeviceInfo {
    uint32_t deviceType;            /* 0x00: TZA_DeviceType */
    uint32_t interfaceKind;         /* 0x04: TZA_InterfaceKind the device was found through */
    const char* model;              /* 0x08: model text or null */
    uint32_t serialNumber;          /* 0x10 */
    uint32_t firmwareMajor;         /* 0x14 */
    uint32_t firmwareMinor;         /* 0x18 */
    uint32_t firmwareNonFunctional; /* 0x1C */
    uint8_t macAddress[6];          /* 0x20: zero for stream files */
    uint8_t reserved26[0x1A];
    const uint8_t* ipAddress;       /* 0x40: camera IPv4 address bytes or null */
    uint32_t ipAddressLength;       /* 0x48 */
    uint8_t reserved4C[0x20];
    uint16_t controlPort;           /* 0x6C: first port */
    uint8_t reserved6E[0x02];
    const uint8_t* hostAddress;     /* 0x70: second address: the host's address towards the camera */
    uint32_t hostAddressLength;     /* 0x78 */
    uint16_t eventPort;             /* 0x7C: third port */
    uint16_t dataPort;              /* 0x7E: second port */
    const char* streamFileName;     /* 0x80: the stream file played back, or null */
    uint8_t reserved88[0x18];
} TZA_DeviceInfo;

/* One channel of a frame. */
typedef struct TZA_Channel {
    uint32_t id;                    /* 0x00: TZA_ChannelId */
    uint16_t width;                 /* 0x04: pixels */
    uint16_t height;                /* 0x06: pixels */
    uint32_t dataFormat;            /* 0x08: TZA_DataFormat */
    uint32_t pixelSize;             /* 0x0C: bytes per pixel of the format */
    uint64_t timestampUs;           /* 0x10: device clock, microseconds */
    void* data;                     /* 0x18: samples, row by row; exactly dataLength bytes */
    uint32_t dataLength;            /* 0x20: bytes */
    float unitScale;                /* 0x24: metres (or units) per sample step */
    float unitOffset;               /* 0x28 */
    uint8_t reserved2C[0x08];
    uint8_t lensIndex;              /* 0x34: 0 = none, 1 = ToF lens, 2, 3 = colour lenses */
    uint8_t reserved35[0x03];
    uint32_t flags;                 /* 0x38: bit 0 = primary colour image of its lens (clear: overlay) */
    uint8_t reserved3C[0x04];
} TZA_Channel;

/* One frame: a list of channels. The caller may edit the list (free channels with
 * TZAfreeChannel, move later entries up, lower channelCount); TZAfreeFrame then
 * releases the channels still listed. */
typedef struct TZA_Frame {
    uint64_t timestampUs;           /* 0x00: device clock, microseconds */
    uint32_t frameMode;             /* 0x08: TZA_FrameMode the frame was taken in */
    uint8_t reserved0C[0x04];
    uint32_t frameCounter;          /* 0x10: sensor frame number; gaps mean frames were missed */
    uint8_t reserved14[0x04];
    TZA_Channel** channels;         /* 0x18: channelCount channel addresses */
    uint8_t channelCount;           /* 0x20 */
    uint8_t reserved21[0x07];
} TZA_Frame;

/* Recording configuration (TZAinitGrabbingConfig, TZAstartGrabbing). */
typedef struct TZA_GrabbingConfig {
    const char* fileName;           /* 0x00: file to write (created or replaced) */
    uint32_t maxFrames;             /* 0x08: stop by itself after this many frames; 0 = no limit */
    uint32_t recordSize;            /* 0x0C: sizeof(TZA_GrabbingConfig), set by the initialiser */
    uint8_t reserved10[0x08];
} TZA_GrabbingConfig;

TZA_STATIC_ASSERT(sizeof(TZA_Status) == 4, "status is 32 bits");
TZA_STATIC_ASSERT(sizeof(void*) == 8, "the record layouts are those of a 64-bit process");
TZA_STATIC_ASSERT(sizeof(TZA_Config) == 336, "open configuration size");
TZA_STATIC_ASSERT(offsetof(TZA_Config, dataPort) == 0x28, "TZA_Config.dataPort");
TZA_STATIC_ASSERT(offsetof(TZA_Config, address) == 0x48, "TZA_Config.address");
TZA_STATIC_ASSERT(offsetof(TZA_Config, addressLength) == 0x50, "TZA_Config.addressLength");
TZA_STATIC_ASSERT(offsetof(TZA_Config, controlPort) == 0x60, "TZA_Config.controlPort");
TZA_STATIC_ASSERT(offsetof(TZA_Config, deviceKind) == 0xA0, "TZA_Config.deviceKind");
TZA_STATIC_ASSERT(offsetof(TZA_Config, accessMode) == 0x118, "TZA_Config.accessMode");
TZA_STATIC_ASSERT(offsetof(TZA_Config, layoutRevision) == 0x120, "TZA_Config.layoutRevision");
TZA_STATIC_ASSERT(offsetof(TZA_Config, fileName) == 0x130, "TZA_Config.fileName");
TZA_STATIC_ASSERT(offsetof(TZA_Config, reconnect) == 0x140, "TZA_Config.reconnect");

TZA_STATIC_ASSERT(sizeof(TZA_DiscoveryConfig) == 96, "discovery configuration size");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, interfaceKind) == 0x00, "interfaceKind");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, localAddress) == 0x08, "localAddress");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, localAddressLength) == 0x10, "localAddressLength");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, broadcastAddress) == 0x18, "broadcastAddress");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, broadcastAddressLength) == 0x20, "broadcastAddressLength");
TZA_STATIC_ASSERT(offsetof(TZA_DiscoveryConfig, callbackPort) == 0x22, "callbackPort");

TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, deviceType) == 0x00, "deviceType");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, model) == 0x08, "model");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, serialNumber) == 0x10, "serialNumber");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, firmwareMajor) == 0x14, "firmwareMajor");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, firmwareMinor) == 0x18, "firmwareMinor");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, firmwareNonFunctional) == 0x1C, "firmwareNonFunctional");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, ipAddress) == 0x40, "ipAddress");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, ipAddressLength) == 0x48, "ipAddressLength");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, controlPort) == 0x6C, "controlPort");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, hostAddress) == 0x70, "hostAddress");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, hostAddressLength) == 0x78, "hostAddressLength");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, eventPort) == 0x7C, "eventPort");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, dataPort) == 0x7E, "dataPort");
TZA_STATIC_ASSERT(offsetof(TZA_DeviceInfo, streamFileName) == 0x80, "streamFileName");
TZA_STATIC_ASSERT(sizeof(TZA_DeviceInfo) == 0xA0, "device information size");

TZA_STATIC_ASSERT(offsetof(TZA_Frame, frameCounter) == 0x10, "frameCounter");
TZA_STATIC_ASSERT(offsetof(TZA_Frame, channels) == 0x18, "channels");
TZA_STATIC_ASSERT(offsetof(TZA_Frame, channelCount) == 0x20, "channelCount");
TZA_STATIC_ASSERT(sizeof(TZA_Frame) == 0x28, "frame size");

TZA_STATIC_ASSERT(offsetof(TZA_Channel, id) == 0x00, "id");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, width) == 0x04, "width");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, height) == 0x06, "height");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, dataFormat) == 0x08, "dataFormat");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, data) == 0x18, "data");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, dataLength) == 0x20, "dataLength");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, lensIndex) == 0x34, "lensIndex");
TZA_STATIC_ASSERT(offsetof(TZA_Channel, flags) == 0x38, "flags");
TZA_STATIC_ASSERT(sizeof(TZA_Channel) == 0x40, "channel size");

TZA_STATIC_ASSERT(offsetof(TZA_GrabbingConfig, fileName) == 0x00, "fileName");
TZA_STATIC_ASSERT(sizeof(TZA_GrabbingConfig) == 0x18, "grabbing configuration size");

/* --------------------------------------------------------------- operations */

/* Configuration initialisers: zero the record, then set the defaults. */
TZA_API TZA_Status TZAinitConfig(TZA_Config* config);
TZA_API TZA_Status TZAinitDiscoveryConfig(TZA_DiscoveryConfig* config);
TZA_API TZA_Status TZAinitGrabbingConfig(TZA_GrabbingConfig* config);

/* Discovery: start one per interface (USB, then each network), let it listen, stop it
 * to collect what answered. TZAstopDiscoveryEx takes the capacity of devices in
 * *count, fills at most that many records and sets *count; the handle is cleared. */
TZA_API TZA_Status TZAstartDiscoveryEx(const TZA_DiscoveryConfig* config, TZA_DiscoveryHandle* discovery);
TZA_API TZA_Status TZAstopDiscoveryEx(TZA_DiscoveryHandle* discovery, TZA_DeviceInfo** devices, uint16_t* count);
/* One entry per local network: broadcast[k] is its broadcast address, local[k] the
 * host's address on it. Both lists are null when there are no networks. */
TZA_API TZA_Status TZAgetNetworkBroadcastAddrs(TZA_IPv4Addr** broadcast, TZA_IPv4Addr** local, uint32_t* count);
TZA_API TZA_Status TZAfreeNetworkBroadcastAddrs(TZA_IPv4Addr** broadcast, TZA_IPv4Addr** local, uint32_t count);
TZA_API TZA_Status TZAgetDeviceInfo(TZA_Handle handle, TZA_DeviceInfo** info);
TZA_API TZA_Status TZAfreeDeviceInfo(TZA_DeviceInfo* info);

/* Connection. TZAclose clears *handle; it also ends a running recording. */
TZA_API TZA_Status TZAopen(const TZA_Config* config, TZA_Handle* handle);
TZA_API TZA_Status TZAclose(TZA_Handle* handle);
TZA_API uint8_t TZAisConnected(TZA_Handle handle);

/* Frames. TZAgetFrame waits up to timeoutMs for the next frame (0 = only look) and
 * writes *frame only when it answers TZA_StatusOk; TZA_StatusTimeout when no frame
 * came, TZA_StatusIoError when the camera is gone. */
TZA_API TZA_Status TZAgetFrame(TZA_Handle handle, TZA_Frame** frame, uint32_t timeoutMs);
TZA_API TZA_Status TZAfreeFrame(TZA_Frame** frame);
TZA_API TZA_Status TZAfreeChannel(TZA_Channel** channel);

/* Settings. */
TZA_API TZA_Status TZAgetFrameMode(TZA_Handle handle, uint32_t* mode);
TZA_API TZA_Status TZAsetFrameMode(TZA_Handle handle, uint32_t mode);
TZA_API TZA_Status TZAgetFrameRate(TZA_Handle handle, float* framesPerSecond);
TZA_API TZA_Status TZAsetFrameRate(TZA_Handle handle, float framesPerSecond);
TZA_API TZA_Status TZAgetIntegrationTime(TZA_Handle handle, uint32_t* microseconds);
TZA_API TZA_Status TZAsetIntegrationTime(TZA_Handle handle, uint32_t microseconds);
TZA_API TZA_Status TZAgetModulationFrequency(TZA_Handle handle, uint32_t* hertz);
TZA_API TZA_Status TZAsetModulationFrequency(TZA_Handle handle, uint32_t hertz);
TZA_API TZA_Status TZAgetGlobalOffset(TZA_Handle handle, float* millimetres);
TZA_API TZA_Status TZAsetGlobalOffset(TZA_Handle handle, float millimetres);
/* The selection list: up to TZA_CHANNEL_SELECTION_MAX TZA_ChannelSelect codes. Get
 * takes the capacity of codes in *count and sets the number of entries. */
TZA_API TZA_Status TZAgetChannelSelection(TZA_Handle handle, int32_t* codes, uint32_t* count);
TZA_API TZA_Status TZAsetChannelSelection(TZA_Handle handle, const int32_t* codes, uint32_t count);
TZA_API TZA_Status TZAgetLibParam(TZA_Handle handle, int32_t id, float* value);
TZA_API TZA_Status TZAsetLibParam(TZA_Handle handle, int32_t id, float value);

/* Registers. With count null one register is accessed; otherwise *count consecutive
 * registers from address, and *count is set to the number accessed. */
TZA_API TZA_Status TZAreadRegister(TZA_Handle handle, uint32_t address, uint32_t* value, uint32_t* count);
TZA_API TZA_Status TZAwriteRegister(TZA_Handle handle, uint32_t address, const uint32_t* value, uint32_t* count);

/* Maintenance. Reset restarts the camera from its stored configuration (the
 * non-volatile one when written, else the factory defaults); restoring the defaults
 * erases the stored configuration and takes effect at the next reset. */
TZA_API TZA_Status TZAsendReset(TZA_Handle handle);
TZA_API TZA_Status TZAwriteCurrentConfigToNvm(TZA_Handle handle);
TZA_API TZA_Status TZArestoreDefaultConfig(TZA_Handle handle);

/* Recording: with a configuration, every frame TZAgetFrame hands out on this handle
 * from now on is also written to the file; with null the recording ends. */
TZA_API TZA_Status TZAstartGrabbing(TZA_Handle handle, const TZA_GrabbingConfig* config);

/* Library version; any pointer may be null. The texts are NUL-terminated. */
TZA_API TZA_Status TZAgetVersion(uint32_t* major, uint32_t* minor, uint32_t* nonFunctional,
                                 char* versionText, uint32_t versionTextSize,
                                 char* buildText, uint32_t buildTextSize);

#endif /* TZA_CAM_LIB_H */
