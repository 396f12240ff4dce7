/*
 * Test control of the simulated camera library. Tests only: nothing here exists in
 * the camera library itself. The functions act on the same in-process state that
 * the TZA* operations use, so a test can drive a producer that links libtza.so.3
 * and still steer the cameras behind it.
 *
 * Cameras are addressed by their index in the configured camera list (see README.md:
 * TZASIM_CAMERAS); a negative index means every camera.
 */
#ifndef TZA_SIM_CONTROL_H
#define TZA_SIM_CONTROL_H

#include "TzaCamLib.h"

/* Replaces the simulated world: cameras and networks are described with the
 * grammar of TZASIM_CAMERAS and TZASIM_NETWORKS; null takes the environment
 * variable (or its default). Every open handle and running discovery is ended
 * (later calls with them answer TZA_StatusInvalidParameter), injected failures and
 * malformations are cleared, TZASIM_UNPACED is read again. On a parse error
 * nothing changes and TZA_StatusInvalidParameter is returned. */
TZA_API TZA_Status TzaSimConfigure(const char* cameras, const char* networks);

/* Number of configured cameras. */
TZA_API uint32_t TzaSimCameraCount(void);

/* The next `count` calls of the named operation (its exported name, such as
 * "TZAgetFrame") answer `status` without doing anything. A count of 0 cancels. */
TZA_API TZA_Status TzaSimFailNextCalls(const char* operation, TZA_Status status, uint32_t count);

/* Unplugs (0) or plugs in again (1) a camera. Unplugged it is not discovered,
 * TZAisConnected answers 0 and operations on its handles answer TZA_StatusIoError,
 * a waiting TZAgetFrame included. Plugged in again, handles opened with
 * reconnect = 1 resume; the others stay lost until closed. */
TZA_API TZA_Status TzaSimSetConnected(int32_t camera, int connected);

/* Malformed data, to test how untrusted camera data is checked. */
typedef enum TzaSimMalformation {
    TzaSimMalformNone = 0,
    TzaSimMalformShortData = 0x01,        /* first channel's dataLength is half of width x height x pixel size */
    TzaSimMalformZeroSizedChannel = 0x02, /* adds a 0 x 0 channel and a 0 x 5 channel, both without data */
    TzaSimMalformUnknownChannelId = 0x04, /* adds channels with IDs 0x40 and 0x2000 */
    TzaSimMalformManyChannels = 0x08,     /* pads the frame with 8 x 8 amplitude channels up to 40 channels */
    TzaSimMalformColorLength = 0x10,      /* colour dataLength is not a multiple of 3 (adds a colour channel if none) */
    TzaSimMalformDiscoveryCount = 0x20,   /* TZAstopDiscoveryEx reports 44 more devices than the capacity given */
    TzaSimMalformSelectionCount = 0x40,   /* TZAgetChannelSelection reports a count of 12 (fills at most the capacity) */
    TzaSimMalformEmptyFrame = 0x80,       /* frames without any channel */
    TzaSimMalformOpenChannels = 0x100     /* adds 8 x 8 channels no camera model sends: X as Float32, Y as
                                             UInt16, Z as SInt32, confidence as UInt16 and as Float32,
                                             and a colour image on lens 3 */
} TzaSimMalformation;

/* Sets the malformations (a mask of TzaSimMalformation) of one camera's frames and
 * selection list; TzaSimMalformDiscoveryCount acts on every discovery that finds
 * that camera. Stream-file playback is not affected. */
TZA_API TZA_Status TzaSimSetMalformations(int32_t camera, uint32_t mask);

/* Stores a register value directly, also into read-only registers (temperatures,
 * version), without the camera's own effects. */
TZA_API TZA_Status TzaSimSetRegister(int32_t camera, uint32_t address, uint32_t value);

/* Frames of every camera come as fast as asked for (1) or paced by the frame rate (0). */
TZA_API TZA_Status TzaSimSetUnpaced(int unpaced);

/* A single-frame camera clears its trigger bit (register 1 bit 4) only `milliseconds`
 * after it delivered the triggered frame (0, the default: at once). Meanwhile the bit
 * reads set, no further frame comes for it, and writing it back set (as read) is no
 * new trigger. At most 60000 ms; the world's next TzaSimConfigure resets it to 0. */
TZA_API TZA_Status TzaSimSetTriggerClearDelay(int32_t camera, uint32_t milliseconds);

/* Objects handed out and not yet given back, to find leaks and double frees. */
typedef struct TzaSimLiveObjects {
    uint32_t handles;
    uint32_t discoveries;
    uint32_t frames;
    uint32_t channels;
    uint32_t deviceInfos;
    uint32_t addressLists;
} TzaSimLiveObjects;
TZA_API TZA_Status TzaSimGetLiveObjects(TzaSimLiveObjects* live);

/* Frame scripts: the frames a camera delivers next, given channel by channel, so
 * that a test knows every sample a consumer must see. Each TZAgetFrame on a handle of
 * the camera takes the oldest scripted frame at once (pacing and trigger mode do not
 * apply) before any sensor frame; TzaSimConfigure drops what is left. */
typedef struct TzaSimScriptChannel {
    uint32_t id;            /* TZA_ChannelId, or any other value */
    uint16_t width;
    uint16_t height;
    uint32_t dataFormat;    /* TZA_DataFormat, or any other value */
    uint8_t lensIndex;
    uint32_t flags;
    const void* samples;    /* copied when the frame is scripted; may be null */
    uint32_t sampleBytes;   /* bytes at samples */
    uint32_t dataLength;    /* the channel's dataLength: exactly this much data is allocated,
                               the samples copied into it as far as they fit, the rest zero */
    int nullData;           /* non-zero: the channel's data pointer is null whatever its length */
} TzaSimScriptChannel;

/* Queues one frame with `count` channels (at most 255) for one camera (a negative index:
 * every camera). */
TZA_API TZA_Status TzaSimScriptFrame(int32_t camera, uint32_t frameCounter, const TzaSimScriptChannel* channels,
                                     uint32_t count);

/* When the camera's scripted frame with that counter became available to TZAgetFrame:
 * the moment TzaSimScriptFrame queued it, in nanoseconds of the process's steady clock
 * (std::chrono::steady_clock, CLOCK_MONOTONIC), so that a test can time the frame's way
 * to its consumer. The newest of the camera's last 1024 scripted frames with that counter;
 * TZA_StatusNotAvailable when there is none, TZA_StatusInvalidParameter for a negative or
 * unknown camera index or a null pointer. TzaSimConfigure forgets every stamp. */
TZA_API TZA_Status TzaSimGetScriptedFrameStamp(int32_t camera, uint32_t frameCounter, uint64_t* steadyNanoseconds);

/* The call log: every camera operation (TZA*) called since the last clear, one line per
 * call in call order, "name key=value ...": the operation's exported name and its main
 * arguments, such as the callback port of a discovery, the access mode of an open, the
 * register and value of a write, the library parameter and value, the recording file
 * name. Handles appear as h=<number>; a stream or recording file name, which may hold
 * blanks, is the last field (file=...). The oldest lines are dropped beyond 100000.
 * With `text` null, *size receives the bytes needed (NUL included); otherwise *size is
 * the capacity (TZA_StatusInvalidBuffer, with the size needed, when it is too small). */
TZA_API TZA_Status TzaSimGetCallLog(char* text, size_t* size);
TZA_API TZA_Status TzaSimClearCallLog(void);

#endif /* TZA_SIM_CONTROL_H */
