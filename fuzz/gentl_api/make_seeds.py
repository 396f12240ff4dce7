#!/usr/bin/env python3
"""Writes the seed corpus of gentl_api_fuzzer: inputs that walk the usual paths of a
consumer, from opening the System to acquiring frames, through ports and events.

    fuzz/gentl_api/make_seeds.py [corpus directory]

Opcodes, port addresses and knobs are read from the fuzzer's sources (the op tables of
the *Ops.cpp files in the order GenTLApiFuzzer.cpp joins them, PickAddress in
Arguments.cpp, the knob tables of ProducerOps.cpp), so the seeds follow when those grow.
The argument bytes follow the comments above each op.
Check a seed with GENTL_API_FUZZ_TRACE=1 build/.../gentl_api_fuzzer <seed>.
"""

import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
OP_SOURCES = ["LibraryOps.cpp", "PortOps.cpp", "EventOps.cpp", "StreamOps.cpp", "ProducerOps.cpp"]


def read_opcodes():
    names = []
    for source in OP_SOURCES:
        names += re.findall(r'\{"(\w+)", Op\w+\}', (HERE / source).read_text())
    return {name: code for code, name in enumerate(names)}


def read_knobs():
    text = (HERE / "ProducerOps.cpp").read_text()
    names = re.findall(r'\{"(\w+)", &Script::', text)
    return names + ["streams_per_device", "init_throws", "create_system"]


def read_addresses():
    text = (HERE / "Arguments.cpp").read_text()
    table = re.search(r"addresses\[\] = \{(.*?)\};", text, re.S).group(1)
    return [int(value, 16) for value in re.findall(r"0x[0-9A-Fa-f]+", table)]


OPCODES = read_opcodes()
ADDRESSES = read_addresses()
KNOBS = read_knobs()

# Argument bytes (see Consumer.cpp for what each value picks).
NEWEST = 0          # handle or ID: the newest one of the kinds the call takes
INFO = 0x00         # info query: buffer of the size a first query answers
FOUR = 0x00         # port access of 4 bytes
SIZE_512 = 0x0A
SIZE_4096 = 0x0B
NEW_BLOCK_4096 = 6 << 2   # PickRegion: a new block of 4096 bytes
FRESH_USER = 0
OUT = 0             # output pointer given
NO_WAIT = 0
CONTROL = 0         # IFOpenDevice: DEVICE_ACCESS_CONTROL
NUM_INFINITE = 0    # DSStartAcquisition: GENTL_INFINITE buffers
EVENT_ERROR, EVENT_NEW_BUFFER, EVENT_REMOTE_DEVICE, EVENT_MODULE = 0, 1, 4, 5


def address(value):
    return ADDRESSES.index(value)


def knob(name):
    return KNOBS.index(name)


def u32(value):
    return list(value.to_bytes(4, "little"))


class Seed:
    def __init__(self):
        self.data = bytearray()

    def op(self, name, *args):
        self.data.append(OPCODES[name])
        for arg in args:
            self.data += bytes(arg) if isinstance(arg, list) else bytes([arg])
        return self

    # The opening every seed shares: System, interface eth0, device cam1, the device's
    # remote port, and (with `stream`) its first data stream.
    def open_device(self, stream=True):
        self.op("GCInitLib")
        self.op("TLOpen", OUT)
        self.op("TLUpdateInterfaceList", NEWEST, OUT, NO_WAIT)
        self.op("TLGetNumInterfaces", NEWEST, OUT)
        self.op("TLGetInterfaceID", NEWEST, 0, INFO)
        self.op("TLOpenInterface", NEWEST, NEWEST, OUT)
        self.op("IFUpdateDeviceList", NEWEST, OUT, NO_WAIT)
        self.op("IFGetNumDevices", NEWEST, OUT)
        self.op("IFGetDeviceID", NEWEST, 0, INFO)
        self.op("IFOpenDevice", NEWEST, NEWEST, CONTROL, OUT)
        self.op("DevGetPort", NEWEST, OUT)
        if stream:
            self.op("DevGetNumDataStreams", NEWEST, OUT)
            self.op("DevGetDataStreamID", NEWEST, 0, INFO)
            self.op("DevOpenDataStream", NEWEST, NEWEST, OUT)
        return self


def acquisition():
    """Announce, queue, start, deliver, take, query, stop, revoke, close."""
    s = Seed().open_device()
    # The stream is the newest module until buffers are announced.
    s.op("GCRegisterEvent", NEWEST, EVENT_NEW_BUFFER, OUT)
    s.op("DSAnnounceBuffer", NEWEST, NEW_BLOCK_4096, FRESH_USER, OUT)
    s.op("DSAnnounceBuffer", NEWEST, NEW_BLOCK_4096, FRESH_USER, OUT)
    s.op("DSAllocAndAnnounceBuffer", NEWEST, 5, FRESH_USER, OUT)  # 4096 bytes
    for buffer in range(3):
        s.op("DSQueueBuffer", NEWEST, buffer)
    s.op("DSGetInfo", NEWEST, 4, INFO)  # STREAM_INFO_NUM_QUEUED
    s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
    for frame in (1, 2):
        s.op("DeliverFrame", NEWEST, frame, 0, 0)
    s.op("EventGetData", NEWEST, 0, NO_WAIT)
    s.op("EventGetInfo", NEWEST, 1, INFO)  # EVENT_NUM_IN_QUEUE
    s.op("EventGetDataInfo", NEWEST, 0, 0, INFO)  # EVENT_DATA_ID of the entry taken
    for cmd in (0, 1, 9, 16, 19, 27, 29):  # base, size, size filled, frame ID, ...
        s.op("DSGetBufferInfo", NEWEST, NEWEST, cmd, INFO)
    s.op("DSGetNumBufferParts", NEWEST, NEWEST, OUT)
    s.op("DSGetBufferPartInfo", NEWEST, NEWEST, 1, 1, INFO)
    s.op("DSGetBufferInfoStacked", NEWEST, NEWEST, 2, 0, INFO, 16, INFO)
    s.op("DSGetBufferPartInfoStacked", NEWEST, NEWEST, 1, 0, 5, INFO)
    s.op("DSGetBufferChunkData", NEWEST, NEWEST, 2)
    s.op("DSQueueBuffer", NEWEST, NEWEST)
    s.op("DeliverFrame", NEWEST, 3, 5, 1)  # 64 bytes, incomplete
    s.op("EventGetData", NEWEST, 0, NO_WAIT)
    s.op("DSStopAcquisition", NEWEST, 0)
    s.op("DSFlushQueue", NEWEST, 4)  # ACQ_QUEUE_ALL_DISCARD
    for buffer in range(3):
        s.op("DSRevokeBuffer", NEWEST, buffer, 0)
    # Modules, newest first: three buffers (revoked), the stream, the device, ...
    s.op("GCUnregisterEvent", 3, EVENT_NEW_BUFFER)
    s.op("DSClose", NEWEST)
    s.op("DevClose", NEWEST)
    s.op("IFClose", NEWEST)
    s.op("TLClose", NEWEST)
    s.op("GCCloseLib")
    return s


def limited_acquisition():
    """Two buffers of consumer memory, three frames asked for: the engine stops itself."""
    s = Seed().open_device()
    s.op("GCRegisterEvent", NEWEST, EVENT_NEW_BUFFER, OUT)
    s.op("DSAnnounceBuffer", NEWEST, NEW_BLOCK_4096, FRESH_USER, OUT)
    s.op("DSAnnounceBuffer", NEWEST, 3 << 2, FRESH_USER, OUT)  # 16 bytes
    s.op("DSFlushQueue", NEWEST, 3)  # ACQ_QUEUE_UNQUEUED_TO_INPUT
    s.op("DSStartAcquisition", NEWEST, 0, 3)  # three frames
    for frame in (1, 2):
        s.op("DeliverFrame", NEWEST, frame, 6, 0)  # 4096 bytes: overflows the small one
        s.op("EventGetData", NEWEST, 0, NO_WAIT)
        s.op("DSQueueBuffer", NEWEST, 2 - frame)  # the buffer just taken (oldest first)
    s.op("DeliverFrame", NEWEST, 3, 0, 0)
    s.op("DSGetInfo", NEWEST, 8, INFO)  # STREAM_INFO_IS_GRABBING
    s.op("DSGetInfo", NEWEST, 1, INFO)  # STREAM_INFO_NUM_DELIVERED
    s.op("DSStopAcquisition", NEWEST, 1)  # ACQ_STOP_FLAGS_KILL
    s.op("DSRevokeBuffer", NEWEST, 0, 0)  # busy: the frame not taken is still queued
    s.op("DSFlushQueue", NEWEST, 1)  # ACQ_QUEUE_OUTPUT_DISCARD
    s.op("DSRevokeBuffer", NEWEST, 0, 0)
    s.op("DSRevokeBuffer", NEWEST, 1, 0)
    s.op("GCCloseLib")
    return s


def ports_and_events():
    """Registers of every port, the XML areas, the debug registers that fire events."""
    s = Seed().open_device()
    system, interface, device, remote, stream = 4, 3, 2, 1, 0  # newest first, as ports
    s.op("GCReadPort", system, address(0x0), SIZE_512)
    s.op("GCReadPort", system, address(0x490), FOUR)
    s.op("GCGetNumPortURLs", system, OUT)
    s.op("GCGetPortURLInfo", system, 0, 8, INFO)  # URL_INFO_FILE_SIZE
    s.op("GCReadPort", system, address(0xF0000000), 7)  # 32 bytes of XML
    s.op("GCGetPortURL", system, INFO)
    s.op("GCGetPortInfo", system, 4, INFO)  # PORT_INFO_MODULE
    s.op("GCReadPort", interface, address(0x10000010), 9)
    s.op("GCReadPort", device, address(0x280), FOUR)
    s.op("GCReadPort", stream, address(0x20000010), FOUR)
    s.op("GCWritePort", stream, address(0x10000008), FOUR, u32(1))  # buffer handling mode
    s.op("GCReadPort", remote, address(0x50000000), FOUR)
    s.op("GCWritePort", remote, address(0x50000000), FOUR, u32(0x1234))
    s.op("GCReadPortStacked", remote, 2, address(0x50000000), FOUR, address(0xF0000000), 7)
    s.op("GCWritePortStacked", system, 1, address(0xE0000008), FOUR, u32(7))
    # Events: an error and a module event of the System, a remote-device event of the
    # Device (modules newest first: stream, device, interface, system).
    s.op("GCRegisterEvent", 3, EVENT_ERROR, OUT)
    s.op("GCRegisterEvent", 3, EVENT_MODULE, OUT)
    s.op("GCRegisterEvent", 1, EVENT_REMOTE_DEVICE, OUT)
    s.op("GCWritePort", system, address(0xE0000000), FOUR, u32(0x55))
    s.op("GCWritePort", system, address(0xE0000080), FOUR, u32(0x66))
    s.op("GCWritePort", device, address(0x50000000), FOUR, u32(0x00AB0042))
    for event in (2, 1, 0):
        s.op("EventGetInfo", event, 1, INFO)
        s.op("EventGetData", event, 11, NO_WAIT)  # 128 bytes
        s.op("EventGetDataInfo", event, 0, 0, INFO)
        s.op("EventGetDataInfo", event, 0, 1, INFO)
        s.op("EventGetDataInfo", event, 0, 2, INFO)
    s.op("EventFlush", NEWEST)
    s.op("EventKill", NEWEST)
    s.op("EventGetData", NEWEST, 11, 0xE1)  # 1 ms, after the kill
    s.op("GCCloseLib")
    return s


def information():
    """Every info call with valid commands, last error included."""
    s = Seed().open_device()
    for cmd in range(11):
        s.op("GCGetInfo", cmd, INFO)
        s.op("TLGetInfo", NEWEST, cmd, INFO)
    for cmd in range(3):
        s.op("IFGetInfo", NEWEST, cmd, INFO)
        s.op("TLGetInterfaceInfo", NEWEST, NEWEST, cmd, INFO)
    for cmd in range(10):
        s.op("DevGetInfo", NEWEST, cmd, INFO)
        s.op("IFGetDeviceInfo", NEWEST, NEWEST, cmd, INFO)
    for cmd in range(16):
        s.op("DSGetInfo", NEWEST, cmd, INFO)
    s.op("DSGetNumFlows", NEWEST, OUT)
    s.op("DSGetFlowInfo", NEWEST, 0, 0, INFO)
    s.op("IFGetParentTL", NEWEST, OUT)
    s.op("DevGetParentIF", NEWEST, OUT)
    s.op("DSGetParentDev", NEWEST, OUT)
    s.op("DSGetBufferID", NEWEST, 0, OUT)
    s.op("DevOpenDataStream", NEWEST, NEWEST, OUT)  # again: in use
    s.op("GCGetLastError", OUT, INFO)
    s.op("GCCloseLib")
    return s


def library_life():
    """Init twice, close twice, init again; a producer that fails to close."""
    s = Seed()
    s.op("GCGetInfo", 0, INFO)  # before init
    s.op("GCInitLib").op("GCInitLib")
    s.op("TLOpen", OUT).op("TLOpen", OUT)
    s.op("GCCloseLib").op("GCCloseLib")
    s.op("GCInitLib").op("TLOpen", OUT)
    s.op("SetKnob", knob("tl_specific_uninit_result"), 1)  # the producer fails to close
    s.op("GCCloseLib")
    s.op("SetKnob", knob("tl_specific_uninit_result"), 0)
    s.op("GCInitLib").op("TLOpen", OUT).op("TLClose", NEWEST).op("TLClose", NEWEST)
    s.op("GCCloseLib")
    return s


def vanishing_device():
    """The open device disappears from the listing, then comes back changed."""
    s = Seed().open_device()
    s.op("SetListing", 0x01, 0x02)  # eth0 only; cam2 only
    s.op("IFUpdateDeviceList", NEWEST, OUT, NO_WAIT)
    s.op("DevGetInfo", NEWEST, 5, INFO)  # DEVICE_INFO_ACCESS_STATUS
    s.op("GCReadPort", 1, address(0x50000000), FOUR)  # the remote port
    s.op("DSAnnounceBuffer", NEWEST, NEW_BLOCK_4096, FRESH_USER, OUT)
    s.op("DSClose", NEWEST)
    s.op("DevClose", NEWEST)
    s.op("SetListing", 0x01, 0x43)  # cam1 changed, cam2
    s.op("IFUpdateDeviceList", NEWEST, OUT, NO_WAIT)
    s.op("IFGetDeviceInfo", NEWEST, NEWEST, 7, INFO)  # serial number
    s.op("IFOpenDevice", NEWEST, NEWEST, CONTROL, OUT)
    s.op("TLUpdateInterfaceList", NEWEST, OUT, NO_WAIT)
    s.op("GCCloseLib")
    return s


def failing_engine():
    """The engine fails while it acquires; the stream is stopped and closed."""
    s = Seed().open_device()
    s.op("DSAllocAndAnnounceBuffer", NEWEST, 4, FRESH_USER, OUT)  # 256 bytes
    s.op("DSAllocAndAnnounceBuffer", NEWEST, 4, FRESH_USER, OUT)
    s.op("DSFlushQueue", NEWEST, 3)
    s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
    s.op("DeliverFrame", NEWEST, 1, 0, 0)
    s.op("FailEngine", NEWEST, 0)
    s.op("DSGetInfo", NEWEST, 8, INFO)
    s.op("DSStopAcquisition", NEWEST, 0)
    s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
    s.op("DSClose", NEWEST)
    s.op("GCCloseLib")
    return s


def buffer_handling_modes():
    """Auxiliary buffers and the two overwriting handling modes, frames not taken."""
    s = Seed().open_device()
    s.op("GCWritePort", NEWEST, address(0x20000010), FOUR, u32(2))  # two auxiliary buffers
    s.op("GCRegisterEvent", NEWEST, EVENT_NEW_BUFFER, OUT)
    # The stream's port: the newest, then behind the two buffers of the first round.
    for mode, stream_port in ((2, 0), (1, 2)):  # NewestOnly, then OldestFirstOverwrite
        s.op("GCWritePort", stream_port, address(0x10000008), FOUR, u32(mode))
        s.op("DSAnnounceBuffer", NEWEST, 5 << 2, FRESH_USER, OUT)  # 1024 bytes
        s.op("DSAnnounceBuffer", NEWEST, 5 << 2, FRESH_USER, OUT)
        s.op("DSFlushQueue", NEWEST, 3)
        s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
        for frame in range(5):
            s.op("DeliverFrame", NEWEST, frame, 0, 0)
        s.op("DSGetInfo", NEWEST, 2, INFO)  # STREAM_INFO_NUM_UNDERRUN
        s.op("EventGetData", NEWEST, 0, NO_WAIT)
        s.op("DSQueueBuffer", NEWEST, 0)  # one of them is the buffer taken
        s.op("DSQueueBuffer", NEWEST, 1)
        s.op("DeliverFrame", NEWEST, 9, 0, 0)
        s.op("DSStopAcquisition", NEWEST, 0)
        s.op("DSFlushQueue", NEWEST, 4)
        s.op("DSRevokeBuffer", NEWEST, 0, 0)
        s.op("DSRevokeBuffer", NEWEST, 1, 0)
    s.op("GCCloseLib")
    return s


def announce_during_acquisition():
    """Buffers announced, queued and revoked while the engine runs; a payload size known."""
    s = Seed()
    s.op("SetKnob", knob("stream_payload_size"), 2)  # 64 bytes
    s.open_device()
    s.op("GCRegisterEvent", NEWEST, EVENT_NEW_BUFFER, OUT)
    s.op("DSAnnounceBuffer", NEWEST, 0 << 2, FRESH_USER, OUT)  # 64 bytes
    s.op("DSQueueBuffer", NEWEST, NEWEST)
    s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
    s.op("DSAnnounceBuffer", NEWEST, 3 << 2, FRESH_USER, OUT)  # 16 bytes: too small
    s.op("DSAnnounceBuffer", NEWEST, 4 << 2, FRESH_USER, OUT)  # 256 bytes
    s.op("DSQueueBuffer", NEWEST, NEWEST)
    s.op("DeliverFrame", NEWEST, 1, 0, 0)
    s.op("DSRevokeBuffer", NEWEST, NEWEST, 0)  # held by the engine
    s.op("EventGetData", NEWEST, 0, NO_WAIT)
    s.op("DSRevokeBuffer", NEWEST, 1, 0)  # the first one, taken
    s.op("DeliverFrame", NEWEST, 2, 0, 0)
    s.op("EventGetData", NEWEST, 0, NO_WAIT)
    s.op("DSRevokeBuffer", NEWEST, NEWEST, 0)
    s.op("DeliverFrame", NEWEST, 3, 0, 0)  # lost: no buffer left
    s.op("DSStopAcquisition", NEWEST, 0)
    s.op("GCCloseLib")
    return s


def close_while_acquiring():
    """Two streams acquire; the device closes under one, the library under the other."""
    s = Seed()
    s.op("SetKnob", knob("streams_per_device"), 2)  # two streams
    s.open_device()
    s.op("DevGetDataStreamID", NEWEST, 1, INFO)
    s.op("DevOpenDataStream", NEWEST, NEWEST, OUT)  # "cam1 1"
    # Each stream as a module (behind the newer buffers) and as a stream.
    for module, stream in ((1, 1), (2, 0)):
        s.op("GCRegisterEvent", module, EVENT_NEW_BUFFER, OUT)
        s.op("DSAllocAndAnnounceBuffer", stream, 4, FRESH_USER, OUT)
        s.op("DSAnnounceBuffer", stream, 4 << 2, FRESH_USER, OUT)
        s.op("DSFlushQueue", stream, 3)
        s.op("DSStartAcquisition", stream, 0, NUM_INFINITE)
    # Streams (newest first): "cam1 1", "cam1 0"; their IDs likewise.
    s.op("DeliverFrame", 0, 1, 0, 0)
    s.op("DeliverFrame", 1, 1, 0, 0)
    s.op("DevClose", NEWEST)
    s.op("EventGetData", 1, 0, NO_WAIT)
    s.op("DSGetInfo", 0, 8, INFO)
    s.op("IFOpenDevice", NEWEST, NEWEST, CONTROL, OUT)
    s.op("DevOpenDataStream", NEWEST, NEWEST, OUT)
    s.op("DSAllocAndAnnounceBuffer", NEWEST, 4, FRESH_USER, OUT)
    s.op("DSFlushQueue", NEWEST, 3)
    s.op("DSStartAcquisition", NEWEST, 0, NUM_INFINITE)
    s.op("DeliverFrame", NEWEST, 2, 0, 0)
    s.op("GCCloseLib")
    return s


SEEDS = {
    "buffer_handling_modes.bin": buffer_handling_modes,
    "announce_during_acquisition.bin": announce_during_acquisition,
    "close_while_acquiring.bin": close_while_acquiring,
    "acquisition.bin": acquisition,
    "limited_acquisition.bin": limited_acquisition,
    "ports_and_events.bin": ports_and_events,
    "information.bin": information,
    "library_life.bin": library_life,
    "vanishing_device.bin": vanishing_device,
    "failing_engine.bin": failing_engine,
}


def main():
    corpus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "corpus"
    corpus.mkdir(parents=True, exist_ok=True)
    for name, make in SEEDS.items():
        (corpus / name).write_bytes(bytes(make().data))


if __name__ == "__main__":
    main()
