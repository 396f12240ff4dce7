#ifndef GENTL_CORE_GENTL_SRV_LOGGED_NAMES_H
#define GENTL_CORE_GENTL_SRV_LOGGED_NAMES_H

// Names of GenTL result codes and enumeration values for the call trace. Each function
// returns the enumerator name the GenTL header declares for a value, and "Unknown" for
// every value it does not name (producer-specific values from 1000 up included), so a
// trace line never fails over a value the consumer made up.

namespace GenTLCore
{

const char* RetValToStr(int code);

const char* DataTypeToStr(int value);
const char* DeviceAccessFlagsToStr(int value);
const char* AcqStartFlagsToStr(int value);
const char* AcqStopFlagsToStr(int value);
const char* AcqQueueTypeToStr(int value);
const char* TLInfoCmdToStr(int value);
const char* InterfaceInfoCmdToStr(int value);
const char* DeviceInfoCmdToStr(int value);
const char* StreamInfoCmdToStr(int value);
const char* BufferInfoCmdToStr(int value);
const char* BufferPartInfoCmdToStr(int value);
const char* PortInfoCmdToStr(int value);
const char* URLInfoCmdToStr(int value);
const char* EventTypeToStr(int value);
const char* EventInfoCmdToStr(int value);
const char* EventDataInfoCmdToStr(int value);
const char* FlowInfoCmdToStr(int value);
const char* SegmentInfoCmdToStr(int value);

} // namespace GenTLCore

#endif
