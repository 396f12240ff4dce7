// The feature trees of the five documents: categories, features and their value nodes,
// display names, visibility and access, as the producer publishes them.
#include "XmlNodeText.h"

#include <gtest/gtest.h>

using namespace LyrXmlTest;

namespace
{
struct Category_
{
    Doc doc;
    const char* name;
    const char* name_space;
    const char* display;
    const char* visibility;
    const char* imposed;  // "" for none
    const char* features; // pFeature entries joined by ","
};

// Long feature lists are split into adjacent string literals, which C++ joins without adding a
// separator. The comma at such a break must therefore stand inside the quotes, as in
// "GenTLVersionMinor," followed by "GenTLSFNCVersionMajor,". Without it the two names would run
// into one and the comparison would fail. A category added to a document needs a row here, or
// NoCategoryBeyondTheTable fails.
const Category_ categories[] = {
    {Doc::System, "Root", "Standard", "Root", "Beginner", "", "SystemInformation,InterfaceEnumeration"},
    {Doc::System, "SystemInformation", "Standard", "System Information", "Beginner", "",
     "TLID,TLVendorName,TLModelName,TLVersion,TLFileName,TLPath,TLType,GenTLVersionMajor,GenTLVersionMinor,"
     "GenTLSFNCVersionMajor,GenTLSFNCVersionMinor"},
    {Doc::System, "InterfaceEnumeration", "Standard", "Interface Enumeration", "Beginner", "",
     "InterfaceUpdateList,InterfaceUpdateTimeout,InterfaceSelector,InterfaceID"},
    {Doc::Interface, "Root", "Standard", "Root", "Beginner", "", "InterfaceInformation,DeviceEnumeration"},
    {Doc::Interface, "InterfaceInformation", "Standard", "Interface Information", "Expert", "",
     "InterfaceID,InterfaceType,InterfaceTLVersionMajor,InterfaceTLVersionMinor"},
    {Doc::Interface, "DeviceEnumeration", "Standard", "Device Enumeration", "Expert", "",
     "DeviceUpdateList,DeviceUpdateTimeout,DeviceSelector,DeviceID,DeviceVendorName,DeviceModelName,"
     "DeviceAccessStatus,DeviceSerialNumber,DeviceUserID,DeviceTLVersionMajor,DeviceTLVersionMinor"},
    {Doc::Device, "Root", "Standard", "Root", "Beginner", "",
     "DeviceInformation,StreamEnumeration,DeviceEventsEngineControl"},
    {Doc::Device, "DeviceInformation", "Standard", "Device Information", "Beginner", "",
     "DeviceID,DeviceSerialNumber,DeviceUserID,DeviceVendorName,DeviceModelName,DeviceVersion,"
     "DeviceManufacturerInfo,DeviceType,DeviceAccessStatus"},
    {Doc::Device, "StreamEnumeration", "Standard", "Stream Enumeration", "Beginner", "", "StreamSelector,StreamID"},
    {Doc::Device, "DeviceEventsEngineControl", "Custom", "Device Events Engine Control", "Guru", "",
     "DeviceEventsThreadSchedulingPolicy,DeviceEventsThreadPriority,DeviceEventsThreadApplyPriority"},
    {Doc::DataStream, "Root", "Standard", "Root", "Beginner", "",
     "StreamInformation,BufferHandlingControl,StreamEngineControl"},
    {Doc::DataStream, "StreamInformation", "Standard", "Stream Information", "Expert", "", "StreamID,StreamType"},
    {Doc::DataStream, "BufferHandlingControl", "Standard", "Buffer Handling Control", "Beginner", "",
     "StreamAnnouncedBufferCount,StreamBufferHandlingMode,StreamAnnounceBufferMinimum,PayloadSize"},
    {Doc::DataStream, "StreamEngineControl", "Custom", "Stream Engine Control", "Guru", "",
     "StreamThreadSchedulingPolicy,StreamThreadPriority,StreamThreadApplyPriority,StreamAuxiliaryBufferCount"},
    {Doc::Remote, "Root", "Standard", "Root", "Beginner", "",
     "TransportLayerControl,DeviceControl,AcquisitionControl,ChunkDataControl,FrameModes,Registers,LibParams"},
    {Doc::Remote, "TransportLayerControl", "Standard", "Transport Layer Control", "Beginner", "",
     "TLParamsLocked,PayloadSize"},
    {Doc::Remote, "DeviceControl", "Standard", "Device Control", "Beginner", "",
     "DeviceVersion,DeviceFirmwareVersion,DeviceTLVersionMajor,DeviceTLVersionMinor,DeviceTLVersionSubMinor,"
     "DeviceConnectionStatus,DeviceReset,DeviceTemperatureSelector,DeviceTemperature,WriteCurrentConfigToNvm,"
     "RestoreDefaultConfig,GrabbingFilename,StartGrabbing,StopGrabbing"},
    {Doc::Remote, "AcquisitionControl", "Standard", "Acquisition Control", "Beginner", "RW",
     "AcquisitionMode,AcquisitionStart,AcquisitionStop,AcquisitionFrameRate,ExposureTime,ModulationFrequency,"
     "GlobalOffset"},
    {Doc::Remote, "ChunkDataControl", "Standard", "Chunk Data Control", "Expert", "RO",
     "ChunkModeActive,ChunkComponentSelector,ChunkComponentIDValue"},
    {Doc::Remote, "FrameModes", "Custom", "FrameModes", "Beginner", "", "FrameMode"},
    {Doc::Remote, "Registers", "Custom", "Registers", "Beginner", "RW", "RegisterSelector,RegisterValue"},
    {Doc::Remote, "LibParams", "Custom", "LibParams", "Beginner", "RW", "LibParamSelector,LibParamValue"},
};

struct Feature_
{
    Doc doc;
    const char* kind;
    const char* name;
    const char* name_space;
    const char* display; // "" for none
    const char* visibility;
    const char* imposed; // "" for none
    const char* value;   // see ValueSource
};

// Rows are not limited to what the categories list: ChannelSelector and ChannelSelected are here
// although FrameModes holds only FrameMode. Value nodes are written out because their names need
// not follow the feature, as ExposureTime with IntegrationTime_Val shows. Some rows form a chain:
// ChunkComponentIDValue takes its value from ChunkComponentIDValue_ValCalc, which is indexed by
// ChunkComponentSelector_Val, the same node ChunkComponentSelector uses, and that node holds 0.
// Renaming a node in such a chain means changing the rows that refer to it as well.
const Feature_ features[] = {
    {Doc::System, "String", "TLID", "Standard", "TLID", "Expert", "RO", "TLID_Val"},
    {Doc::System, "String", "TLVendorName", "Standard", "TL Vendor Name", "Beginner", "RO", "TLVendorName_Val"},
    {Doc::System, "String", "TLModelName", "Standard", "TL Model Name", "Beginner", "RO", "TLModelName_Val"},
    {Doc::System, "String", "TLVersion", "Standard", "TL Version", "Beginner", "RO", "TLVersion_Val"},
    {Doc::System, "String", "TLFileName", "Standard", "TL Name", "Expert", "RO", "TLFileName_Val"},
    {Doc::System, "String", "TLPath", "Standard", "TL Path", "Expert", "RO", "TLPath_Val"},
    {Doc::System, "Enumeration", "TLType", "Standard", "TL Type", "Expert", "RO", "=0"},
    {Doc::System, "Integer", "GenTLVersionMajor", "Standard", "Gen TL Version Major", "Expert", "RO",
     "GenTLVersionMajor_Val"},
    {Doc::System, "Integer", "GenTLVersionMinor", "Standard", "Gen TL Version Minor", "Expert", "RO",
     "GenTLVersionMinor_Val"},
    {Doc::System, "Integer", "GenTLSFNCVersionMajor", "Standard", "GenTL SFNC Version Major", "Expert", "RO", "=1"},
    {Doc::System, "Integer", "GenTLSFNCVersionMinor", "Standard", "GenTL SFNC Version Minor", "Expert", "RO", "=1"},
    {Doc::System, "Command", "InterfaceUpdateList", "Standard", "Interface Update List", "Beginner", "WO",
     "InterfaceUpdateList_Val"},
    {Doc::System, "Integer", "InterfaceUpdateTimeout", "Standard", "Interface Update Timeout", "Expert", "",
     "InterfaceUpdateTimeout_Val"},
    {Doc::System, "Integer", "InterfaceSelector", "Standard", "Interface Selector", "Beginner", "",
     "InterfaceSelector_Val"},
    {Doc::System, "String", "InterfaceID", "Standard", "Interface ID", "Beginner", "RO", "InterfaceID_Val"},
    {Doc::System, "Integer", "InterfaceSelector_ValDisp", "Custom", "", "Invisible", "", "[AnyInterfaceExists_Calc]"},

    {Doc::Interface, "String", "InterfaceID", "Standard", "Interface ID", "Expert", "RO", "InterfaceID_Val"},
    {Doc::Interface, "Enumeration", "InterfaceType", "Standard", "Interface Type", "Expert", "RO", "=0"},
    {Doc::Interface, "Integer", "InterfaceTLVersionMajor", "Standard", "Interface TL Version Major", "Expert", "RO",
     "InterfaceTLVersionMajor_Val"},
    {Doc::Interface, "Integer", "InterfaceTLVersionMinor", "Standard", "Interface TL Version Minor", "Expert", "RO",
     "InterfaceTLVersionMinor_Val"},
    {Doc::Interface, "Command", "DeviceUpdateList", "Standard", "Device Update List", "Expert", "WO",
     "DeviceUpdateList_Val"},
    {Doc::Interface, "Integer", "DeviceUpdateTimeout", "Standard", "Device Update Timeout", "Expert", "",
     "DeviceUpdateTimeout_Val"},
    {Doc::Interface, "Integer", "DeviceSelector", "Standard", "Device Selector", "Expert", "", "DeviceSelector_Val"},
    {Doc::Interface, "String", "DeviceID", "Standard", "Device ID", "Expert", "RO", "DeviceID_Val"},
    {Doc::Interface, "String", "DeviceVendorName", "Standard", "Device Vendor Name", "Expert", "RO",
     "DeviceVendorName_Val"},
    {Doc::Interface, "String", "DeviceModelName", "Standard", "Device Model Name", "Expert", "RO",
     "DeviceModelName_Val"},
    {Doc::Interface, "Enumeration", "DeviceAccessStatus", "Standard", "Device Access Status", "Expert", "RO",
     "DeviceAccessStatus_Val"},
    {Doc::Interface, "String", "DeviceSerialNumber", "Standard", "Device Serial Number", "Expert", "RO",
     "DeviceSerialNumber_Val"},
    {Doc::Interface, "String", "DeviceUserID", "Standard", "Device User ID", "Expert", "RO", "DeviceUserID_Val"},
    {Doc::Interface, "Integer", "DeviceTLVersionMajor", "Standard", "Device TL Version Major", "Expert", "RO",
     "DeviceTLVersionMajor_Val"},
    {Doc::Interface, "Integer", "DeviceTLVersionMinor", "Standard", "Device TL Version Minor", "Expert", "RO",
     "DeviceTLVersionMinor_Val"},
    {Doc::Interface, "Integer", "DeviceSelector_ValDisp", "Custom", "", "Invisible", "", "[AnyDeviceExists_Calc]"},
    {Doc::Interface, "Integer", "DeviceUserID_AvailCalc", "Custom", "", "Invisible", "", "[SelectedDeviceValid_Calc]"},

    {Doc::Device, "String", "DeviceID", "Standard", "Device ID", "Expert", "RO", "DeviceID_Val"},
    {Doc::Device, "String", "DeviceSerialNumber", "Standard", "Device Serial Number", "Expert", "RO",
     "DeviceSerialNumber_Val"},
    {Doc::Device, "String", "DeviceUserID", "Standard", "Device User ID", "Expert", "RO", "DeviceUserID_Val"},
    {Doc::Device, "String", "DeviceVendorName", "Standard", "Device Vendor Name", "Beginner", "RO",
     "DeviceVendorName_Val"},
    {Doc::Device, "String", "DeviceModelName", "Standard", "Device Model Name", "Beginner", "RO",
     "DeviceModelName_Val"},
    {Doc::Device, "String", "DeviceVersion", "Standard", "Device Version", "Beginner", "RO", "DeviceVersion_Val"},
    {Doc::Device, "String", "DeviceManufacturerInfo", "Standard", "Device Manufacturer Info", "Beginner", "RO",
     "DeviceManufacturerInfo_Val"},
    {Doc::Device, "Enumeration", "DeviceType", "Standard", "Device Type", "Expert", "RO", "=0"},
    {Doc::Device, "Enumeration", "DeviceAccessStatus", "Standard", "Device Access Status", "Expert", "RO",
     "DeviceAccessStatus_Val"},
    {Doc::Device, "Integer", "StreamSelector", "Standard", "Stream Selector", "Beginner", "", "StreamSelector_Val"},
    {Doc::Device, "String", "StreamID", "Standard", "Stream ID", "Beginner", "RO", "StreamID_Val"},
    {Doc::Device, "Integer", "DeviceEventsThreadSchedulingPolicy", "Custom", "Device Events Thread Scheduling Policy",
     "Guru", "", "DeviceEventsThreadSchedulingPolicy_Val"},
    {Doc::Device, "Integer", "DeviceEventsThreadPriority", "Custom", "Device Events Thread Priority", "Guru", "",
     "DeviceEventsThreadPriority_Val"},
    {Doc::Device, "Command", "DeviceEventsThreadApplyPriority", "Custom", "Device Events Thread Apply Priority", "Guru",
     "WO", "DeviceEventsThreadApplyPriority_Val"},
    {Doc::Device, "Integer", "StreamSelector_ValDisp", "Custom", "", "Invisible", "", "[AnyStreamExists_Calc]"},

    {Doc::DataStream, "String", "StreamID", "Standard", "Stream ID", "Expert", "RO", "StreamID_Val"},
    {Doc::DataStream, "Enumeration", "StreamType", "Standard", "Stream Type", "Expert", "RO", "=0"},
    {Doc::DataStream, "Integer", "StreamAnnouncedBufferCount", "Standard", "Stream Announced Buffer Count", "Expert",
     "RO", "StreamAnnouncedBufferCount_Val"},
    {Doc::DataStream, "Enumeration", "StreamBufferHandlingMode", "Standard", "Stream Buffer Handling Mode", "Beginner",
     "", "StreamBufferHandlingMode_Val"},
    {Doc::DataStream, "Integer", "StreamAnnounceBufferMinimum", "Standard", "Stream Announce Buffer Minimum", "Expert",
     "RO", "StreamAnnounceBufferMinimum_Val"},
    {Doc::DataStream, "Integer", "PayloadSize", "Standard", "Payload Size", "Expert", "RO", "PayloadSize_Val"},
    {Doc::DataStream, "Integer", "StreamThreadSchedulingPolicy", "Custom", "Stream Thread Scheduling Policy", "Guru",
     "", "StreamThreadSchedulingPolicy_Val"},
    {Doc::DataStream, "Integer", "StreamThreadPriority", "Custom", "Stream Thread Priority", "Guru", "",
     "StreamThreadPriority_Val"},
    {Doc::DataStream, "Command", "StreamThreadApplyPriority", "Custom", "Stream Thread Apply Priority", "Guru", "WO",
     "StreamThreadApplyPriority_Val"},
    {Doc::DataStream, "Integer", "StreamAuxiliaryBufferCount", "Custom", "Stream Auxiliary Buffer Count", "Guru", "",
     "StreamAuxiliaryBufferCount_Val"},

    {Doc::Remote, "Integer", "TLParamsLocked", "Standard", "", "Invisible", "", "=0"},
    {Doc::Remote, "Integer", "PayloadSize", "Standard", "Payload Size", "Expert", "RO", "PayloadSize_Val"},
    {Doc::Remote, "String", "DeviceVersion", "Standard", "Device version", "Beginner", "RO", "DeviceVersion_Val"},
    {Doc::Remote, "String", "DeviceFirmwareVersion", "Standard", "Device firmware version", "Beginner", "RO",
     "DeviceFirmwareVersion_Val"},
    {Doc::Remote, "Integer", "DeviceTLVersionMajor", "Standard", "TzaCamLib version (major)", "Beginner", "RO",
     "DeviceTLVersionMajor_Val"},
    {Doc::Remote, "Integer", "DeviceTLVersionMinor", "Standard", "TzaCamLib version (minor)", "Beginner", "RO",
     "DeviceTLVersionMinor_Val"},
    {Doc::Remote, "Integer", "DeviceTLVersionSubMinor", "Standard", "TzaCamLib version (non functional)", "Beginner",
     "RO", "DeviceTLVersionSubMinor_Val"},
    {Doc::Remote, "Enumeration", "DeviceConnectionStatus", "Standard", "Device connection status", "Expert", "RO",
     "DeviceConnectionStatus_Val"},
    {Doc::Remote, "Command", "DeviceReset", "Standard", "Device reset", "Guru", "WO", "DeviceReset_Val"},
    {Doc::Remote, "Enumeration", "DeviceTemperatureSelector", "Standard", "Device temperature selector", "Expert", "",
     "DeviceTemperatureSelector_Val"},
    {Doc::Remote, "Float", "DeviceTemperature", "Standard", "Device temperature value", "Expert", "RO",
     "DeviceTemperature_Val"},
    {Doc::Remote, "Command", "WriteCurrentConfigToNvm", "Custom", "Write current config to nvm", "Beginner", "WO",
     "WriteCurrentConfigToNvm_Val"},
    {Doc::Remote, "Command", "RestoreDefaultConfig", "Custom", "Restore default config", "Beginner", "WO",
     "RestoreDefaultConfig_Val"},
    {Doc::Remote, "String", "GrabbingFilename", "Custom", "Grabbing filename", "Beginner", "", "GrabbingFilename_Val"},
    {Doc::Remote, "Command", "StartGrabbing", "Custom", "Start grabbing", "Beginner", "WO", "StartGrabbing_Val"},
    {Doc::Remote, "Command", "StopGrabbing", "Custom", "Stop grabbing", "Beginner", "WO", "StopGrabbing_Val"},
    {Doc::Remote, "Enumeration", "AcquisitionMode", "Standard", "Acquisition Mode", "Beginner", "",
     "AcquisitionMode_Val"},
    {Doc::Remote, "Command", "AcquisitionStart", "Standard", "Acquisition Start", "Beginner", "WO",
     "AcquisitionStart_Val"},
    {Doc::Remote, "Command", "AcquisitionStop", "Standard", "Acquisition Stop", "Beginner", "WO",
     "AcquisitionStop_Val"},
    {Doc::Remote, "Float", "AcquisitionFrameRate", "Standard", "Acquisition Frame Rate", "Beginner", "",
     "AcquisitionFrameRate_Val"},
    {Doc::Remote, "Float", "ExposureTime", "Standard", "Integration time", "Beginner", "", "IntegrationTime_Val"},
    {Doc::Remote, "Integer", "ModulationFrequency", "Custom", "Modulation frequency", "Beginner", "",
     "ModulationFrequency_Val"},
    {Doc::Remote, "Float", "GlobalOffset", "Custom", "Global offset", "Beginner", "", "GlobalOffset_Val"},
    {Doc::Remote, "Boolean", "ChunkModeActive", "Standard", "Chunk Mode Active", "Expert", "", "ChunkModeActive_Val"},
    {Doc::Remote, "Enumeration", "ChunkComponentSelector", "Standard", "Chunk Component Selector", "Expert", "",
     "ChunkComponentSelector_Val"},
    {Doc::Remote, "Integer", "ChunkComponentSelector_Val", "Custom", "", "Invisible", "", "=0"},
    {Doc::Remote, "Integer", "ChunkComponentIDValue", "Standard", "Chunk Component ID Value", "Expert", "RO",
     "ChunkComponentIDValue_ValCalc"},
    {Doc::Remote, "Integer", "ChunkComponentIDValue_ValCalc", "Custom", "", "Invisible", "",
     "[ChunkComponentSelector_Val]"},
    {Doc::Remote, "Enumeration", "FrameMode", "Custom", "Frame Mode", "Beginner", "", "FrameMode_Val"},
    {Doc::Remote, "Enumeration", "ChannelSelector", "Custom", "Channel Selector", "Beginner", "", "=0"},
    {Doc::Remote, "Boolean", "ChannelSelected", "Custom", "Channel selected", "Expert", "", "ChannelSelected_ValDisp"},
    {Doc::Remote, "Integer", "ChannelSelected_ValDisp", "Custom", "", "Invisible", "", "[ChannelSelector]"},
    {Doc::Remote, "Integer", "RegisterSelector", "Custom", "Register address select", "Beginner", "",
     "RegisterSelector_Val"},
    {Doc::Remote, "Integer", "RegisterValue", "Custom", "Register value", "Beginner", "", "RegisterValue_Val"},
    {Doc::Remote, "Integer", "LibParamSelector", "Custom", "LibParam select", "Beginner", "", "LibParamSelector_Val"},
    {Doc::Remote, "Float", "LibParamValue", "Custom", "LibParam value", "Beginner", "", "LibParamValue_Val"},
};
} // namespace

// Goes from the table to the documents: each row's node is looked up and compared field by field.
// The opposite direction, from the documents to the table, is left to NoCategoryBeyondTheTable,
// and the two together make the table match the documents' categories exactly.
TEST(XmlFeatures, CategoriesHoldTheirFeatures)
{
    for (const Category_& row : categories)
    {
        // Declared inside the loop so that the trace ends with its row, and a failure is labelled
        // for example "System/Root". The label is turned into a std::string first because two C
        // strings cannot be added with +.
        SCOPED_TRACE(std::string(Info(row.doc).label) + "/" + row.name);
        const XmlElement& node = Parsed(row.doc).Node(row.name);
        // node.name is the element name, not the node's own name. This catches a node that has the
        // right name but is of another type.
        EXPECT_EQ(node.name, "Category");
        EXPECT_EQ(node.Attribute("NameSpace"), row.name_space);
        EXPECT_EQ(ChildTextOrEmpty(node, "DisplayName"), row.display);
        EXPECT_EQ(ChildTextOrEmpty(node, "Visibility"), row.visibility);
        EXPECT_EQ(ChildTextOrEmpty(node, "ImposedAccessMode"), row.imposed);
        // For the StreamEnumeration row the two pFeature children give "StreamSelector,StreamID".
        // A category without any pFeature would give "" and fail, since no row expects an empty
        // list.
        EXPECT_EQ(Joined(node, "pFeature"), row.features);
    }
}

// Every category of a document is in the table, so no category goes unchecked.
TEST(XmlFeatures, NoCategoryBeyondTheTable)
{
    for (const DocumentInfo_& document : documents)
    {
        // Each entry pairs the node's name (first) with a pointer to its element (second).
        for (const auto& node : Parsed(document.doc).Nodes())
        {
            if (node.second->name != "Category")
                continue;
            // Starts again at false for each category node, so a match found for an earlier node
            // cannot carry over.
            bool listed = false;
            // Both parts of the key must match in the same row. With the name alone, a Root
            // missing from one document's rows would still be found through another document's
            // Root.
            for (const Category_& row : categories)
                listed = listed || (row.doc == document.doc && node.first == row.name);
            // A non-fatal check, so one run reports all unlisted categories. There is no trace in
            // this loop, hence the document and node name in the message.
            EXPECT_TRUE(listed) << document.label << "/" << node.first;
        }
    }
}

// Checks the table's rows and does not walk the documents, so a new feature is compared here only
// once it has a row. A Command's CommandValue has no field in Feature_;
// CommandsWriteOneAndPortsAreInvisible covers it.
TEST(XmlFeatures, FeaturesHaveTheirTypeNamesAccessAndValue)
{
    for (const Feature_& row : features)
    {
        SCOPED_TRACE(std::string(Info(row.doc).label) + "/" + row.name);
        const XmlElement& node = Parsed(row.doc).Node(row.name);
        EXPECT_EQ(node.name, row.kind);
        EXPECT_EQ(node.Attribute("NameSpace"), row.name_space);
        EXPECT_EQ(ChildTextOrEmpty(node, "DisplayName"), row.display);
        // Every row expects a visibility, so a node without the element reads as "" and fails
        // here, although ChildTextOrEmpty itself accepts the absence.
        EXPECT_EQ(ChildTextOrEmpty(node, "Visibility"), row.visibility);
        EXPECT_EQ(ChildTextOrEmpty(node, "ImposedAccessMode"), row.imposed);
        // Compares where the value comes from, not a value read from a device. TLType, for
        // example, has no pValue but a Value of 0, which gives "=0"; adding a pValue to it would
        // change the result to that node's name.
        EXPECT_EQ(ValueSource(node), row.value);
    }
}

// The four persistence and streaming commands of each module document, outside the tree.
TEST(XmlFeatures, ModuleDocumentsHavePersistenceCommands)
{
    // These names appear in no pFeature list and in no row of the features table, so their type,
    // access and value node are checked here instead.
    const char* commands[] = {"DeviceFeaturePersistenceStart", "DeviceFeaturePersistenceEnd",
                              "DeviceRegistersStreamingStart", "DeviceRegistersStreamingEnd"};
    // The Remote document is left out, as the test expects these commands in the four module
    // documents only. Remote's own commands are covered by the features table and by the scan in
    // the next test.
    for (Doc doc : {Doc::System, Doc::Interface, Doc::Device, Doc::DataStream})
    {
        for (const char* command : commands)
        {
            SCOPED_TRACE(std::string(Info(doc).label) + "/" + command);
            const XmlElement& node = Parsed(doc).Node(command);
            EXPECT_EQ(node.name, "Command");
            EXPECT_EQ(node.Attribute("NameSpace"), "Standard");
            EXPECT_EQ(node.ChildText("Visibility"), "Invisible");
            EXPECT_EQ(node.ChildText("ImposedAccessMode"), "WO");
            // The value node is the command's name with "_Val" added, so
            // DeviceFeaturePersistenceStart must point to DeviceFeaturePersistenceStart_Val. A
            // command that breaks this naming cannot simply be added to the list above.
            EXPECT_EQ(node.ChildText("pValue"), std::string(command) + "_Val");
            // Compared as text, so an equal number in another notation, such as "0x1", would fail.
            EXPECT_EQ(node.ChildText("CommandValue"), "1");
        }
    }
}

// Commands write 1; each port node is invisible and standard.
TEST(XmlFeatures, CommandsWriteOneAndPortsAreInvisible)
{
    // Scans every node of all five documents rather than a list of names, so a newly added Command
    // or Port is held to these rules without any change to the tables.
    for (const DocumentInfo_& document : documents)
    {
        for (const auto& node : Parsed(document.doc).Nodes())
        {
            // Set before the checks because they carry no message of their own; the trace is what
            // tells which node of which document failed.
            SCOPED_TRACE(std::string(document.label) + "/" + node.first);
            if (node.second->name == "Command")
            {
                EXPECT_EQ(node.second->ChildText("CommandValue"), "1");
            }
            if (node.second->name == "Port")
            {
                EXPECT_EQ(node.second->ChildText("Visibility"), "Invisible");
                // The expected namespace depends on the node's name: TestEventPort must be
                // "Custom", and a port of any other name must be "Standard". Another custom port
                // would need its own exception here.
                EXPECT_EQ(node.second->Attribute("NameSpace"), node.first == "TestEventPort" ? "Custom" : "Standard");
            }
        }
        // The scan above would also pass for a document with no Port at all. This line requires
        // the port named in the documents table to exist as a Port element. The name is not always
        // an obvious one: for Remote it is "Device".
        EXPECT_EQ(Parsed(document.doc).Node(document.port).name, "Port");
    }
}
