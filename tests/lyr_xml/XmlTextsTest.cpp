// What the documents say in words and numbers: quoted tooltips and descriptions, units and
// limits, enumeration entries, formulas and indexed values, and the caching of register
// nodes.
#include "XmlNodeText.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace LyrXmlTest;

namespace
{
// One element of one node, addressed as "Node" or "Enumeration/Entry"; the element may be
// "Child" (texts of all such children joined by ",") or "Child@Attribute".
struct Text_
{
    // Selects the document in which the node is looked up. The same node name may stand in several
    // documents with different contents, as PayloadSize does with the unit "Byte" in DataStream
    // and "B" in Remote.
    Doc doc;
    const char* node;
    // With "@" the row checks an attribute of the children instead of their text: "pVariable@Name"
    // gives the variable names used in a formula, plain "pVariable" the nodes they stand for.
    const char* element;
    // The complete joined result, not a part of it. An additional child of the same name in the
    // document therefore fails the row, even when the listed ones are all present.
    const char* text;
};

// Turns the element column of a row into the text to compare. Without "@" it hands over to Joined;
// with it, it collects the attribute from the same children in the same order. That keeps two rows
// about one node aligned by position: for ChunkComponentIDValue_ValCalc the indexes "0,1,2,3" and
// the values "4,5,6,1" mean that index 2 yields 6.
std::string ElementText(const XmlElement& node, const std::string& element)
{
    const size_t at = element.find('@');
    if (at == std::string::npos)
        return Joined(node, element);
    std::string joined;
    // The part before "@" names the children and the part after it the attribute:
    // "pValueIndexed@Index" looks at the pValueIndexed children and reads Index from each. The
    // comma is added only once something has been collected, so the result does not start with
    // one.
    for (const XmlElement* child : node.Children(element.substr(0, at)))
        joined += (joined.empty() ? "" : ",") + child->Attribute(element.substr(at + 1));
    return joined;
}

// Texts are compared exactly as they stand in the document, spelling, spacing and number format
// included: a Min of "1.0" does not match "1". Long texts are split into adjacent literals that
// the compiler joins, so the blank at the end of a piece belongs to the text. Formulas are
// compared as text and are not evaluated. The unit of ExposureTime is given as UTF-8 bytes; its
// last escape ends at "s", which is no hex digit.
const Text_ texts[] = {
    // The transport-layer type of each module document.
    {Doc::System, "TLType/Custom", "DisplayName", "TzaCamLib GenTL producer"},
    {Doc::System, "TLType/Custom", "ToolTip", "TzaCamLib GenTL producer"},
    {Doc::System, "TLType/Custom", "Description", "TzaCamLib GenTL producer"},
    {Doc::Interface, "InterfaceType/Custom", "DisplayName", "TzaCamLib GenTL producer"},
    {Doc::Device, "DeviceType/Custom", "DisplayName", "TzaCamLib GenTL producer"},
    {Doc::DataStream, "StreamType/Custom", "DisplayName", "TzaCamLib GenTL producer"},

    // System: the selector pattern and the test event port.
    {Doc::System, "InterfaceUpdateTimeout", "Unit", "ms"},
    {Doc::System, "InterfaceSelector", "Min", "0"},
    {Doc::System, "InterfaceSelector", "pMax", "InterfaceSelector_MaxCalc"},
    {Doc::System, "InterfaceSelector", "pIsAvailable", "AnyInterfaceExists_Calc"},
    {Doc::System, "InterfaceSelector", "pSelected", "InterfaceID"},
    {Doc::System, "InterfaceID", "pIsAvailable", "SelectedInterfaceValid_Calc"},
    {Doc::System, "AnyInterfaceExists_Calc", "pVariable@Name", "NRINTS"},
    {Doc::System, "AnyInterfaceExists_Calc", "pVariable", "NrInterfaces_Val"},
    {Doc::System, "AnyInterfaceExists_Calc", "Formula", "NRINTS > 0"},
    {Doc::System, "InterfaceSelector_MaxCalc", "pVariable", "NrInterfaces_Val"},
    {Doc::System, "InterfaceSelector_MaxCalc", "Formula", "NRINTS - 1"},
    {Doc::System, "InterfaceSelector_ValDisp", "pIndex", "AnyInterfaceExists_Calc"},
    {Doc::System, "InterfaceSelector_ValDisp", "pValueIndexed@Index", "0"},
    {Doc::System, "InterfaceSelector_ValDisp", "pValueIndexed", "MagicReadZero_Val"},
    {Doc::System, "InterfaceSelector_ValDisp", "pValueDefault", "InterfaceSelector_Val"},
    {Doc::System, "SelectedInterfaceValid_Calc", "pVariable@Name", "ANY_EXISTS,SELECTED,MAX"},
    {Doc::System, "SelectedInterfaceValid_Calc", "pVariable",
     "AnyInterfaceExists_Calc,InterfaceSelector_ValDisp,InterfaceSelector_MaxCalc"},
    {Doc::System, "SelectedInterfaceValid_Calc", "Formula", "ANY_EXISTS && (SELECTED<=MAX)"},
    {Doc::System, "TestEventPort", "ToolTip", "Port for test event features."},
    {Doc::System, "TestEventPort", "EventID", "11111101"},
    {Doc::System, "EventTestValue", "Address", "0x04"},
    {Doc::System, "EventTestValue", "AccessMode", "RO"},
    {Doc::System, "EventTestValue", "Sign", ""},
    {Doc::System, "TLPort", "ToolTip", "The GenICam port through which the System module is accessed."},

    // Interface: availability of the device features.
    {Doc::Interface, "InterfaceTLVersionMajor", "pIsAvailable", "TLVersionsAvailable_Val"},
    {Doc::Interface, "InterfaceTLVersionMinor", "pIsAvailable", "TLVersionsAvailable_Val"},
    {Doc::Interface, "DeviceUpdateTimeout", "Unit", "ms"},
    {Doc::Interface, "DeviceSelector", "pSelected",
     "DeviceID,DeviceVendorName,DeviceModelName,DeviceAccessStatus,DeviceSerialNumber,DeviceUserID,"
     "DeviceTLVersionMajor,DeviceTLVersionMinor"},
    {Doc::Interface, "DeviceSelector", "pIsAvailable", "AnyDeviceExists_Calc"},
    {Doc::Interface, "DeviceSelector", "pMax", "DeviceSelector_MaxCalc"},
    {Doc::Interface, "AnyDeviceExists_Calc", "Formula", "NRDEVS > 0"},
    {Doc::Interface, "AnyDeviceExists_Calc", "pVariable", "NrDevices_Val"},
    {Doc::Interface, "DeviceSelector_MaxCalc", "Formula", "NRDEVS - 1"},
    {Doc::Interface, "DeviceSelector_ValDisp", "pIndex", "AnyDeviceExists_Calc"},
    {Doc::Interface, "DeviceSelector_ValDisp", "pValueIndexed@Index", "0"},
    {Doc::Interface, "DeviceSelector_ValDisp", "pValueIndexed", "MagicReadZero_Val"},
    {Doc::Interface, "DeviceSelector_ValDisp", "pValueDefault", "DeviceSelector_Val"},
    {Doc::Interface, "SelectedDeviceValid_Calc", "Formula", "ANY_EXISTS && (SELECTED<=MAX)"},
    {Doc::Interface, "SelectedDeviceValid_Calc", "pVariable",
     "AnyDeviceExists_Calc,DeviceSelector_ValDisp,DeviceSelector_MaxCalc"},
    {Doc::Interface, "DeviceID", "pIsAvailable", "SelectedDeviceValid_Calc"},
    {Doc::Interface, "DeviceVendorName", "pIsAvailable", "SelectedDeviceValid_Calc"},
    {Doc::Interface, "DeviceModelName", "pIsAvailable", "SelectedDeviceValid_Calc"},
    {Doc::Interface, "DeviceAccessStatus", "pIsAvailable", "SelectedDeviceValid_Calc"},
    {Doc::Interface, "DeviceSerialNumber", "pIsAvailable", "SelectedDeviceValid_Calc"},
    {Doc::Interface, "DeviceUserID", "pIsAvailable", "DeviceUserID_AvailCalc"},
    {Doc::Interface, "DeviceTLVersionMajor", "pIsAvailable", "TLVersionsAvailSelDevValid_Calc"},
    {Doc::Interface, "DeviceTLVersionMinor", "pIsAvailable", "TLVersionsAvailSelDevValid_Calc"},
    {Doc::Interface, "DeviceUserID_AvailCalc", "ValueIndexed@Index", "0"},
    {Doc::Interface, "DeviceUserID_AvailCalc", "ValueIndexed", "0"},
    {Doc::Interface, "DeviceUserID_AvailCalc", "pValueDefault", "DeviceUserID_Avail"},
    {Doc::Interface, "TLVersionsAvailSelDevValid_Calc", "pVariable@Name", "VER_AVAIL,SEL_VALID"},
    {Doc::Interface, "TLVersionsAvailSelDevValid_Calc", "pVariable",
     "TLVersionsAvailable_Val,SelectedDeviceValid_Calc"},
    {Doc::Interface, "TLVersionsAvailSelDevValid_Calc", "Formula", "VER_AVAIL && SEL_VALID"},

    // Device: the stream selector and the event engine controls.
    {Doc::Device, "DeviceUserID", "pIsAvailable", "DeviceUserID_Avail"},
    {Doc::Device, "StreamSelector", "pSelected", "StreamID"},
    {Doc::Device, "AnyStreamExists_Calc", "Formula", "NRSTRMS > 0"},
    {Doc::Device, "AnyStreamExists_Calc", "pVariable", "NrStreams_Val"},
    {Doc::Device, "StreamSelector_MaxCalc", "Formula", "NRSTRMS - 1"},
    {Doc::Device, "StreamSelector_ValDisp", "pIndex", "AnyStreamExists_Calc"},
    {Doc::Device, "StreamSelector_ValDisp", "pValueIndexed@Index", "0"},
    {Doc::Device, "StreamSelector_ValDisp", "pValueIndexed", "MagicReadZero_Val"},
    {Doc::Device, "StreamSelector_ValDisp", "pValueDefault", "StreamSelector_Val"},
    {Doc::Device, "StreamID", "pIsAvailable", "SelectedStreamValid_Calc"},
    {Doc::Device, "DeviceEventsEngineControl", "pIsImplemented", "DeviceEventEngineControl_Impl"},
    {Doc::Device, "DeviceEventsThreadSchedulingPolicy", "pIsImplemented", "EventsAndSchedPolicy_ImplCalc"},
    {Doc::Device, "DeviceEventsThreadSchedulingPolicy", "Streamable", "Yes"},
    {Doc::Device, "DeviceEventsThreadSchedulingPolicy", "Representation", "PureNumber"},
    {Doc::Device, "DeviceEventsThreadSchedulingPolicy", "Description",
     "Scheduling policy of the device events handling thread. Expressed as pure number expressing the scheduling "
     "policy on given system."},
    {Doc::Device, "DeviceEventsThreadPriority", "pIsImplemented", "DeviceEventEngineControl_Impl"},
    {Doc::Device, "DeviceEventsThreadPriority", "Streamable", "Yes"},
    {Doc::Device, "DeviceEventsThreadPriority", "Representation", "PureNumber"},
    {Doc::Device, "DeviceEventsThreadPriority", "Description",
     "Priority of the device events handling thread. Expressed as pure number expressing the priority on given "
     "system."},
    {Doc::Device, "DeviceEventsThreadApplyPriority", "pIsImplemented", "DeviceEventEngineControl_Impl"},
    {Doc::Device, "DeviceEventsThreadApplyPriority", "Description",
     "Applies thread priority parameter(s) and triggers re-read of the actual values."},
    {Doc::Device, "EventsAndSchedPolicy_ImplCalc", "pVariable@Name", "EVENTS,SCHED_POLICY"},
    {Doc::Device, "EventsAndSchedPolicy_ImplCalc", "pVariable",
     "DeviceEventEngineControl_Impl,DeviceEventsThreadSchedulingPolicy_Impl"},
    {Doc::Device, "EventsAndSchedPolicy_ImplCalc", "Formula", "EVENTS && SCHED_POLICY"},

    // DataStream: buffer handling and the engine controls.
    {Doc::DataStream, "StreamBufferHandlingMode", "pIsLocked", "StreamAcquisitionActive_Val"},
    {Doc::DataStream, "StreamBufferHandlingMode", "Streamable", "Yes"},
    {Doc::DataStream, "StreamBufferHandlingMode/NewestOnly", "Description",
     "The application always gets the the newest buffer. Whenever a new buffer is acquired, the previous not yet "
     "delivered one(s) are discared and internally requeued."},
    {Doc::DataStream, "PayloadSize", "Unit", "Byte"},
    {Doc::DataStream, "PayloadSize", "pIsAvailable", "ModifiesPayload_Val"},
    {Doc::DataStream, "StreamThreadSchedulingPolicy", "pIsImplemented", "StreamThreadSchedulingPolicy_Impl"},
    {Doc::DataStream, "StreamThreadSchedulingPolicy", "Streamable", "Yes"},
    {Doc::DataStream, "StreamThreadSchedulingPolicy", "Representation", "PureNumber"},
    {Doc::DataStream, "StreamThreadSchedulingPolicy", "Description",
     "Scheduling policy of the stream handling thread. Expressed as pure number expressing the scheduling policy on "
     "given system."},
    {Doc::DataStream, "StreamThreadPriority", "Streamable", "Yes"},
    {Doc::DataStream, "StreamThreadPriority", "Representation", "PureNumber"},
    {Doc::DataStream, "StreamThreadPriority", "Description",
     "Priority of the stream handling thread. Expressed as pure number expressing the priority on given system."},
    {Doc::DataStream, "StreamThreadApplyPriority", "Description",
     "Applies thread priority parameter(s) and triggers re-read of the actual values."},
    {Doc::DataStream, "StreamAuxiliaryBufferCount", "Min", "0"},
    {Doc::DataStream, "StreamAuxiliaryBufferCount", "Max", "20"},
    {Doc::DataStream, "StreamAuxiliaryBufferCount", "pIsLocked", "StreamAcquisitionActive_Val"},
    {Doc::DataStream, "StreamAuxiliaryBufferCount", "Streamable", "Yes"},
    {Doc::DataStream, "StreamAuxiliaryBufferCount", "Description",
     "Number of auxiliary buffers the acquisition engine will allocate to keep the stream going when no user "
     "buffers are available."},

    // Remote device: the quoted texts, units and limits.
    {Doc::Remote, "Device", "ToolTip", "The GenICam port through which the Device module is accessed."},
    {Doc::Remote, "Registers", "ToolTip", "Category that contains Register habdling."},
    {Doc::Remote, "LibParams", "ToolTip", "Category that contains LibParams habdling."},
    {Doc::Remote, "PayloadSize", "Unit", "B"},
    {Doc::Remote, "DeviceTLVersionMajor", "ToolTip", "TzaCamLib version (major)."},
    {Doc::Remote, "DeviceTLVersionMinor", "ToolTip", "TzaCamLib version (minor)."},
    {Doc::Remote, "DeviceTLVersionSubMinor", "ToolTip", "TzaCamLib version (non functional)."},
    {Doc::Remote, "DeviceVersion", "ToolTip", "The Device revision."},
    {Doc::Remote, "DeviceFirmwareVersion", "ToolTip", "The firmware version running on the device."},
    {Doc::Remote, "DeviceConnectionStatus", "ToolTip", "Gets the connection status of the device."},
    {Doc::Remote, "DeviceReset", "ToolTip", "Resets the device via software command."},
    {Doc::Remote, "DeviceTemperatureSelector", "ToolTip",
     "Selects the Component from which to retrieve the temperature from."},
    {Doc::Remote, "DeviceTemperatureSelector", "Description",
     "Selects the Component from which to retrieve data from."},
    {Doc::Remote, "DeviceTemperatureSelector", "pSelected", "DeviceTemperature"},
    {Doc::Remote, "DeviceTemperature", "ToolTip", "Returns the temperature of the selected component."},
    {Doc::Remote, "WriteCurrentConfigToNvm", "ToolTip",
     "Writes the current configuration (i.e. register values) to non-volatile memory."},
    {Doc::Remote, "RestoreDefaultConfig", "ToolTip",
     "Erases the register settings previously stored with TZAwriteCurrentConfigToNvm (May require rebbot for "
     "loading default values)."},
    {Doc::Remote, "GrabbingFilename", "ToolTip", "Specifies the filename for grabbing frames to a file."},
    {Doc::Remote, "StartGrabbing", "ToolTip", "Starts grabbing of frames to a file."},
    {Doc::Remote, "StopGrabbing", "ToolTip", "Stops grabbing of frames to a file."},
    {Doc::Remote, "AcquisitionMode", "ToolTip", "Sets the acquisition mode of the device."},
    {Doc::Remote, "AcquisitionMode", "Description",
     "Sets the acquisition mode of the device. It defines mainly the number of frames to capture during an "
     "acquisition and the way the acquisition stops."},
    {Doc::Remote, "ExposureTime", "ToolTip",
     "Controls the integration time (in microseconds) that the frames are exposed for."},
    {Doc::Remote, "ExposureTime", "Min", "1.0"},
    {Doc::Remote, "ExposureTime", "Max", "100000.0"},
    {Doc::Remote, "ExposureTime", "Unit", "\xC2\xB5s"},
    {Doc::Remote, "AcquisitionFrameRate", "ToolTip",
     "Controls the acquisition rate (in Hertz) at which the frames are captured."},
    {Doc::Remote, "AcquisitionFrameRate", "Min", "1.0"},
    {Doc::Remote, "AcquisitionFrameRate", "Max", "200.0"},
    {Doc::Remote, "AcquisitionFrameRate", "Unit", "Hz"},
    {Doc::Remote, "ModulationFrequency", "ToolTip", "Controls the Modulation frequency (in Hz)."},
    {Doc::Remote, "ModulationFrequency", "Unit", "Hz"},
    {Doc::Remote, "GlobalOffset", "ToolTip",
     "The offset that is applied to the measured radial distance for all pixels."},
    {Doc::Remote, "GlobalOffset", "Unit", "mm"},
    {Doc::Remote, "ChunkModeActive", "ToolTip", "Activates the inclusion of Chunk data in the payload of the image."},
    {Doc::Remote, "ChunkComponentSelector", "pSelected", "ChunkComponentIDValue"},
    {Doc::Remote, "ChunkComponentIDValue", "ToolTip",
     "Returns a unique Identifier value that corresponds to the selected chunk Component."},
    {Doc::Remote, "ChunkComponentIDValue_ValCalc", "ValueIndexed@Index", "0,1,2,3"},
    {Doc::Remote, "ChunkComponentIDValue_ValCalc", "ValueIndexed", "4,5,6,1"},
    {Doc::Remote, "ChunkComponentIDValue_ValCalc", "ValueDefault", "0"},
    {Doc::Remote, "FrameMode", "ToolTip", "Sets the frame mode of the device."},
    {Doc::Remote, "FrameMode", "Description",
     "Sets the frame mode of the device. It defines the channels a frame shall contain."},
    {Doc::Remote, "ChannelSelector", "ToolTip", "Select a channel id in order to en-/disable its transmission."},
    {Doc::Remote, "ChannelSelector", "pSelected", "ChannelSelected"},
    {Doc::Remote, "ChannelSelected", "ToolTip", "Enables the transmission of the selected channel."},
    {Doc::Remote, "ChannelSelected_ValDisp", "pValueIndexed@Index", "0,1,2,3,4,5,6,7,8,9,10,11,12"},
    {Doc::Remote, "ChannelSelected_ValDisp", "pValueIndexed",
     "DistanceSelected_Val,AmplitudeSelected_Val,XSelected_Val,YSelected_Val,ZSelected_Val,ConfidenceSelected_Val,"
     "HeightMapSelected_Val,StdevSelected_Val,Color0Selected_Val,Overlay0Selected_Val,Color1Selected_Val,"
     "Overlay1Selected_Val,Amplitude8bitSelected_Val"},
    {Doc::Remote, "ChannelSelected_ValDisp", "ValueDefault", "0"},
    {Doc::Remote, "RegisterSelector", "ToolTip",
     "Selects a Register by its address (see user manual) for getting and setting."},
    {Doc::Remote, "RegisterSelector", "Description",
     "Selects a Register by its address for getting and setting. Refer to the camera's user manual."},
    {Doc::Remote, "RegisterSelector", "pSelected", "RegisterValue"},
    {Doc::Remote, "RegisterValue", "ToolTip", "The value of the Register selected by RegisterSelector."},
    {Doc::Remote, "RegisterValue", "Description",
     "The value of the Register selected by RegisterSelector. Refer to the camera's user manual."},
    {Doc::Remote, "LibParamSelector", "ToolTip",
     "Selects a LibParam by its address (enum value) for getting and setting."},
    {Doc::Remote, "LibParamSelector", "Description",
     "Selects a LibParam by its address (enum value) for getting and setting. Refer to TZA_LibParam in tza_ext.h."},
    {Doc::Remote, "LibParamSelector", "pSelected", "LibParamValue"},
    {Doc::Remote, "LibParamValue", "ToolTip", "The value of the LibParam selected by LibParamSelector."},
    {Doc::Remote, "LibParamValue", "Description",
     "The value of the LibParam selected by LibParamSelector. Refer to TZA_LibParam in tza_ext.h."},
};

// Enumeration entries in document order as "Name=Value".
struct Entries_
{
    // Needed beside the enumeration's name because DeviceAccessStatus occurs twice: the Interface
    // document gives it seven entries, the Device document only three of them.
    Doc doc;
    const char* enumeration;
    // Follows the order in the document, not the order of the values: DeviceConnectionStatus is
    // listed as "Active=1,Inactive=0". Gaps in the numbering are part of the expectation too.
    const char* entries;
};

// Holds one row for every Enumeration node of all documents, which the test enforces by counting
// them. ChannelSelector goes from Confidence=5 to Color0=8, although the texts table expects
// ChannelSelected_ValDisp to have flags at the indexes 6 and 7 as well. Those two flags,
// HeightMapSelected_Val and StdevSelected_Val, therefore have no entry that selects them.
const Entries_ enumerations[] = {
    {Doc::System, "TLType", "Custom=0"},
    {Doc::Interface, "InterfaceType", "Custom=0"},
    {Doc::Interface, "DeviceAccessStatus",
     "Unknown=0,ReadWrite=1,ReadOnly=2,NoAccess=3,Busy=4,OpenReadWrite=5,OpenReadOnly=6"},
    {Doc::Device, "DeviceType", "Custom=0"},
    {Doc::Device, "DeviceAccessStatus", "Unknown=0,OpenReadWrite=5,OpenReadOnly=6"},
    {Doc::DataStream, "StreamType", "Custom=0"},
    {Doc::DataStream, "StreamBufferHandlingMode", "OldestFirst=0,OldestFirstOverwrite=1,NewestOnly=2"},
    {Doc::Remote, "DeviceConnectionStatus", "Active=1,Inactive=0"},
    {Doc::Remote, "DeviceTemperatureSelector", "Sensor=0,Mainboard=1,Illumination=2"},
    {Doc::Remote, "AcquisitionMode", "Continuous=1,SingleFrame=0"},
    {Doc::Remote, "ChunkComponentSelector", "Range=0,Reflectance=1,Confidence=2,Intensity=3"},
    {Doc::Remote, "ChannelSelector",
     "Distance=0,Amplitude=1,X=2,Y=3,Z=4,Confidence=5,Color0=8,Overlay0=9,Color1=10,Overlay1=11,Amplitude8bit=12"},
    {Doc::Remote, "FrameMode",
     "CurrentConfig=0,DistAmp=1,ZAmp=2,DistAmpFlags=3,XYZ=4,XYZAmp=5,DistAmpColor=6,XYZAmpFlags=7,Intensities=9,"
     "DistColor=10,DistAmpBalance=11,XYZColor=12,Dist=13,DistConfExt=14,Amp=15,XYZConfColor=19,"
     "XYZAmpColorOverlay=20,DistAmpConf=21,ChannelSelection=255"},
};

// Display name and tooltip of entries whose texts the producer fixes.
struct EntryTexts_
{
    // The document that holds the enumeration, used both for the lookup and for the label in a
    // failure message.
    Doc doc;
    const char* entry; // "Enumeration/Entry"
    // May differ from the entry's own name: Inactive is shown as "Connection lost", SingleFrame as
    // "Manual trigger" and Color0 as "Color lens 2". Changing a display name leaves the Name
    // attribute, by which the entry is addressed, untouched.
    const char* display;
    // Expected for both the ToolTip and the Description of the entry. A null pointer leaves the
    // two unchecked; an empty string would instead demand that both be empty.
    const char* tooltip;
};

// Unlike the enumerations table, this one is not checked for completeness: an entry without a row
// has only its name and value compared. The Custom entries of the module documents have their
// display names in the texts table, and so does the Description of
// StreamBufferHandlingMode/NewestOnly, whose tooltip is null here.
const EntryTexts_ entry_texts[] = {
    {Doc::DataStream, "StreamBufferHandlingMode/OldestFirst", "Oldest First", nullptr},
    {Doc::DataStream, "StreamBufferHandlingMode/OldestFirstOverwrite", "Oldest First Overwrite", nullptr},
    {Doc::DataStream, "StreamBufferHandlingMode/NewestOnly", "Newest Only", nullptr},
    {Doc::Remote, "DeviceConnectionStatus/Active", "Connected", "The connection to the camera is active and alive."},
    {Doc::Remote, "DeviceConnectionStatus/Inactive", "Connection lost", "The connection to the camera has been lost."},
    {Doc::Remote, "DeviceTemperatureSelector/Sensor", "ToF sensor", "The ToF sensor"},
    {Doc::Remote, "DeviceTemperatureSelector/Mainboard", "Mainboard", "The mainboard."},
    {Doc::Remote, "DeviceTemperatureSelector/Illumination", "Illumination", "The illumination unit."},
    {Doc::Remote, "AcquisitionMode/Continuous", "Continuous",
     "Frames are captured continuously until stopped with the AcquisitionStop command."},
    {Doc::Remote, "AcquisitionMode/SingleFrame", "Manual trigger",
     "Frames have to be triggered via register to be captured."},
    {Doc::Remote, "ChunkComponentSelector/Range", "Range",
     "The image data is the range component (distance or 3D cartesian)."},
    {Doc::Remote, "ChunkComponentSelector/Reflectance", "Reflectance",
     "The image data is the amplitude of the ToF measurement."},
    {Doc::Remote, "ChunkComponentSelector/Confidence", "Confidence",
     "The image data is the confidence of the ToF measurement."},
    {Doc::Remote, "ChunkComponentSelector/Intensity", "Intensity",
     "The image data is the intensity component (visible)."},
    {Doc::Remote, "ChannelSelector/Distance", "Distance", "Distance"},
    {Doc::Remote, "ChannelSelector/Amplitude", "Amplitude", "Amplitude"},
    {Doc::Remote, "ChannelSelector/X", "X", "X"},
    {Doc::Remote, "ChannelSelector/Y", "Y", "Y"},
    {Doc::Remote, "ChannelSelector/Z", "Z", "Z"},
    {Doc::Remote, "ChannelSelector/Confidence", "Confidence", "Confidence"},
    {Doc::Remote, "ChannelSelector/Color0", "Color lens 2", "Color lens 2"},
    {Doc::Remote, "ChannelSelector/Overlay0", "Overlay lens 2", "Overlay lens 2"},
    {Doc::Remote, "ChannelSelector/Color1", "Color lens 3", "Color lens 3"},
    {Doc::Remote, "ChannelSelector/Overlay1", "Overlay lens 3", "Overlay lens 3"},
    {Doc::Remote, "ChannelSelector/Amplitude8bit", "Amplitude 8bit", "Amplitude 8bit"},
    {Doc::Remote, "FrameMode/CurrentConfig", "CurrentConfig", "Current configuration"},
    {Doc::Remote, "FrameMode/DistAmp", "DistAmp", "Distance, Amplitude"},
    {Doc::Remote, "FrameMode/ZAmp", "ZAmp", "Z, Amplitude"},
    {Doc::Remote, "FrameMode/DistAmpFlags", "DistAmpFlags", "Distance, Amplitude, Flags"},
    {Doc::Remote, "FrameMode/XYZ", "XYZ", "X, Y, Z"},
    {Doc::Remote, "FrameMode/XYZAmp", "XYZAmp", "X, Y, Z, Amplitude"},
    {Doc::Remote, "FrameMode/DistAmpColor", "DistAmpColor", "Distance, Amplitude, Color"},
    {Doc::Remote, "FrameMode/XYZAmpFlags", "XYZAmpFlags", "X, Y, Z, Amplitude, Flags"},
    {Doc::Remote, "FrameMode/Intensities", "Intensities", "Intensities"},
    {Doc::Remote, "FrameMode/DistColor", "DistColor", "Distance, Color"},
    {Doc::Remote, "FrameMode/DistAmpBalance", "DistAmpBalance", "Distance, Amplitude, Balance"},
    {Doc::Remote, "FrameMode/XYZColor", "XYZColor", "X, Y, Z, Color"},
    {Doc::Remote, "FrameMode/Dist", "Dist", "Distance"},
    {Doc::Remote, "FrameMode/DistConfExt", "DistConfExt", "Distance, Confidence"},
    {Doc::Remote, "FrameMode/Amp", "Amp", "Amplitude"},
    {Doc::Remote, "FrameMode/XYZConfColor", "XYZConfColor", "X, Y, Z, Confidence, Color"},
    {Doc::Remote, "FrameMode/XYZAmpColorOverlay", "XYZAmpColorOverlay", "X, Y, Z, Amplitude, Color, Overlay"},
    {Doc::Remote, "FrameMode/DistAmpConf", "DistAmpConf", "Distance, Amplitude, Confidence"},
    {Doc::Remote, "FrameMode/ChannelSelection", "ChannelSelection",
     "Frame mode is defined by ChannelSelector/ChannelSelected"},
};
} // namespace

// Runs the texts table row by row. Many rows together describe the selector pattern, for example
// in System: with no interface, "NRINTS > 0" gives 0, so InterfaceSelector_ValDisp takes
// MagicReadZero_Val at index 0, and "NRINTS - 1" gives a maximum of -1. With two interfaces the
// first formula gives 1, no index matches, the default InterfaceSelector_Val is used, and the
// maximum is 1. Interface repeats the pattern for its devices and Device for its streams.
TEST(XmlTexts, NodesSayWhatTheyShould)
{
    for (const Text_& row : texts)
    {
        // All rows share the one EXPECT_EQ below, so a failure could not be traced to its row
        // without this label. It reads as document, node and element.
        SCOPED_TRACE(std::string(Info(row.doc).label) + "/" + row.node + " " + row.element);
        // A mismatch is recorded and the loop goes on to the next row. An entry that does not
        // exist is different: Addressed throws, the exception leaves the test body, and the rows
        // after it are not compared.
        EXPECT_EQ(ElementText(Addressed(row.doc, row.node), row.element), row.text);
    }
}

// Checks in two directions. The first loop compares each listed enumeration with its complete
// entry list, so an added, removed, renumbered or reordered entry fails. The count after it looks
// from the documents back to the table and finds an enumeration that nobody listed.
TEST(XmlTexts, EnumerationsHaveExactlyTheirEntries)
{
    for (const Entries_& row : enumerations)
    {
        SCOPED_TRACE(std::string(Info(row.doc).label) + "/" + row.enumeration);
        // Starts afresh for each row; otherwise the entries of earlier enumerations would stand in
        // front of the current ones.
        std::string entries;
        // Builds the same form as the table, such as
        // "Range=0,Reflectance=1,Confidence=2,Intensity=3". The value is taken as text, so another
        // notation of the same number would not match.
        for (const XmlElement* entry : Parsed(row.doc).Node(row.enumeration).Children("EnumEntry"))
            entries += (entries.empty() ? "" : ",") + entry->Attribute("Name") + "=" + entry->ChildText("Value");
        EXPECT_EQ(entries, row.entries);
    }
    // No enumeration goes unchecked.
    size_t count = 0;
    // Goes through every node of every document and adds one for each whose element name is
    // Enumeration. The total spans the documents, just as the table does.
    for (const DocumentInfo_& document : documents)
        for (const auto& node : Parsed(document.doc).Nodes())
            count += node.second->name == "Enumeration";
    // Adding an enumeration to a document requires a new row in the table, and removing one
    // requires its row to go. A row entered twice also fails here, because the documents do not
    // gain a node with it.
    EXPECT_EQ(count, std::size(enumerations));
}

// Looks at how an entry presents itself to a user, while its name and value are covered by the
// enumerations test. Each row is addressed as "Enumeration/Entry", and an entry that is not found
// throws and ends the test at that row.
TEST(XmlTexts, EntriesHaveTheirDisplayNamesAndTooltips)
{
    for (const EntryTexts_& row : entry_texts)
    {
        SCOPED_TRACE(std::string(Info(row.doc).label) + "/" + row.entry);
        // Found by the entry's Name attribute, not by its value or display name. Renaming an entry
        // therefore means changing its path here as well as its item in the enumerations table.
        const XmlElement& entry = Addressed(row.doc, row.entry);
        EXPECT_EQ(entry.ChildText("DisplayName"), row.display);
        // The null test must come first, because comparing a string with a null character pointer
        // is undefined behaviour.
        if (row.tooltip != nullptr)
        {
            EXPECT_EQ(entry.ChildText("ToolTip"), row.tooltip);
            // Compared with the same expected text as the tooltip, so the two cannot drift apart
            // in the document for an entry that has a tooltip here.
            EXPECT_EQ(entry.ChildText("Description"), row.tooltip);
        }
    }
}

// The remote document follows its selectors to the camera registers a consumer would
// reach: the colour channel's flag, the intensity component's identifier, the frame mode
// that hands the choice to the channel flags.
TEST(XmlTexts, RemoteSelectorsLeadToTheirRegisters)
{
    const GenApiDocument& remote = Parsed(Doc::Remote);
    // Returns the text of the child whose Index attribute equals the given one, or an empty text
    // when there is none. Indexes are compared as text, which fits because they come straight from
    // an entry's Value: "8" finds Index "8", but would not find "08". The return type is spelled
    // out because the two returns have different types, a string and a literal.
    auto indexed = [&](const char* node, const std::string& index, const char* element) -> std::string {
        for (const XmlElement* child : remote.Node(node).Children(element))
            if (child->Attribute("Index") == index)
                return child->text;
        return "";
    };
    // Gives the Value of an entry as text, ready to be passed on as an index, in the way a
    // selector's value picks the node behind the selected feature.
    auto entry_value = [&](const char* enumeration, const char* entry) {
        return Addressed(Doc::Remote, std::string(enumeration) + "/" + entry).ChildText("Value");
    };

    // The first chain has three steps: the entry Color0 has the value 8, index 8 of
    // ChannelSelected_ValDisp names Color0Selected_Val, and that node holds the register address.
    // The tables check single links; this follows them in sequence, so a shifted index list would
    // lead to another channel's address.
    const std::string color0 = entry_value("ChannelSelector", "Color0");
    // Pinned on its own so that a failure further down can be told apart: a changed entry value
    // fails here, a changed index list or address only at the address check.
    EXPECT_EQ(color0, "8");
    // For a pValueIndexed child the text is the name of another node, not a value, hence the
    // second lookup in the document on the next line.
    const std::string flag = indexed("ChannelSelected_ValDisp", color0, "pValueIndexed");
    // Base 0 lets the conversion follow the prefix, so an address written with 0x is read as
    // hexadecimal. Comparing numbers instead of texts makes the case of the digits and leading
    // zeros after the prefix irrelevant. A text without a number makes the conversion throw.
    EXPECT_EQ(std::stoull(remote.Node(flag).ChildText("Address"), nullptr, 0), 0x51000024u);

    // The second chain ends in a constant instead of a register: Intensity has the value 3, and
    // the ValueIndexed child with Index 3 holds 1 itself. A position-based reading would be
    // misleading here, since the values run 4, 5, 6, 1.
    EXPECT_EQ(
        indexed("ChunkComponentIDValue_ValCalc", entry_value("ChunkComponentSelector", "Intensity"), "ValueIndexed"),
        "1");

    // By its tooltip, this entry leaves the choice of channels to ChannelSelector and
    // ChannelSelected, so it belongs with the flag register reached above.
    EXPECT_EQ(entry_value("FrameMode", "ChannelSelection"), "255");
    EXPECT_EQ(std::stoull(remote.Node("FrameMode_Val").ChildText("Address"), nullptr, 0), 0x51000000u);
    // The access differs on purpose between the two nodes: the feature is limited to reading,
    // while the register behind it is declared RW. The port test relies on that declaration, since
    // it expects the register map to accept a write to DeviceTemperature_Val even where the
    // handler refuses it.
    EXPECT_EQ(remote.Node("DeviceTemperature").ChildText("ImposedAccessMode"), "RO");
    EXPECT_EQ(remote.Node("DeviceTemperature_Val").ChildText("AccessMode"), "RW");
}
