// How a consumer caches each register: the register nodes that are not cached, polled or
// invalidated by others, and the kind of every remote-device register node. Addresses,
// lengths and access are checked against the live maps (XmlPortTest).
#include "XmlNodeText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

using namespace LyrXmlTest;

namespace
{
// Expected caching of one register node: the texts of its Cachable and PollingTime children, and
// of its pInvalidator children in order. Doc and name together form the key.
struct Caching_
{
    // Needed in the key because node names repeat across documents: PayloadSize_Val has one row
    // for DataStream and another for Remote.
    Doc doc;
    const char* name;
    const char* cachable;
    const char* polling;
    const char* invalidators; // joined by ","
};

// A register node needs a row as soon as it carries one of the three elements. Invalidation can
// run in steps: InterfaceUpdateList_Val invalidates InterfaceSelector_Val, which in turn
// invalidates InterfaceID_Val. Keep one row per node, since the lookup stops at the first match.
const Caching_ caching[] = {
    {Doc::System, "NrInterfaces_Val", "NoCache", "", "InterfaceUpdateList_Val"},
    {Doc::System, "InterfaceSelector_Val", "NoCache", "", "InterfaceUpdateList_Val,NrInterfaces_Val"},
    {Doc::System, "InterfaceID_Val", "NoCache", "", "InterfaceSelector_Val"},

    {Doc::Interface, "NrDevices_Val", "NoCache", "", "DeviceUpdateList_Val"},
    {Doc::Interface, "DeviceSelector_Val", "NoCache", "", "DeviceUpdateList_Val,NrDevices_Val"},
    {Doc::Interface, "DeviceAccessStatus_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceID_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceVendorName_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceModelName_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceSerialNumber_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceUserID_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceUserID_Avail", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceTLVersionMajor_Val", "NoCache", "", "DeviceSelector_Val"},
    {Doc::Interface, "DeviceTLVersionMinor_Val", "NoCache", "", "DeviceSelector_Val"},

    {Doc::Device, "StreamSelector_Val", "", "", "NrStreams_Val"},
    {Doc::Device, "StreamID_Val", "", "", "StreamSelector_Val"},
    {Doc::Device, "DeviceEventsThreadSchedulingPolicy_Val", "", "", "DeviceEventsThreadApplyPriority_Val"},
    {Doc::Device, "DeviceEventsThreadPriority_Val", "", "", "DeviceEventsThreadApplyPriority_Val"},

    {Doc::DataStream, "StreamAnnouncedBufferCount_Val", "NoCache", "10000", ""},
    {Doc::DataStream, "StreamAcquisitionActive_Val", "NoCache", "", ""},
    {Doc::DataStream, "PayloadSize_Val", "NoCache", "", ""},
    {Doc::DataStream, "StreamThreadSchedulingPolicy_Val", "", "", "StreamThreadApplyPriority_Val"},
    {Doc::DataStream, "StreamThreadPriority_Val", "", "", "StreamThreadApplyPriority_Val"},

    {Doc::Remote, "AcquisitionFrameRate_Val", "NoCache", "", ""},
    {Doc::Remote, "IntegrationTime_Val", "NoCache", "", ""},
    {Doc::Remote, "ModulationFrequency_Val", "NoCache", "", ""},
    {Doc::Remote, "GlobalOffset_Val", "NoCache", "", ""},
    {Doc::Remote, "PayloadSize_Val", "NoCache", "", ""},
    {Doc::Remote, "AcquisitionMode_Val", "NoCache", "", ""},
    {Doc::Remote, "FrameMode_Val", "NoCache", "", ""},
    {Doc::Remote, "DistanceSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "AmplitudeSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "XSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "YSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "ZSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "ConfidenceSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "HeightMapSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "StdevSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "Color0Selected_Val", "NoCache", "", ""},
    {Doc::Remote, "Overlay0Selected_Val", "NoCache", "", ""},
    {Doc::Remote, "Color1Selected_Val", "NoCache", "", ""},
    {Doc::Remote, "Overlay1Selected_Val", "NoCache", "", ""},
    {Doc::Remote, "Amplitude8bitSelected_Val", "NoCache", "", ""},
    {Doc::Remote, "RegisterValue_Val", "NoCache", "", ""},
    {Doc::Remote, "LibParamValue_Val", "NoCache", "", ""},
    {Doc::Remote, "DeviceConnectionStatus_Val", "NoCache", "", ""},
    {Doc::Remote, "DeviceTemperature_Val", "NoCache", "", ""},
    {Doc::Remote, "GrabbingFilename_Val", "NoCache", "", ""},
};

// Searches the table from the top and compares the name by content. A null result is normal: it
// marks a register node that is expected to have no caching elements.
const Caching_* Find(Doc doc, const std::string& name)
{
    for (const Caching_& row : caching)
        if (row.doc == doc && name == row.name)
            return &row;
    return nullptr;
}
} // namespace

// Register nodes outside the table carry no caching element and no invalidator.
TEST(XmlRegisterCaching, EachRegisterNodeIsCachedAsListed)
{
    // Counts over all documents, so it must live outside both loops to be comparable with the size
    // of the whole table.
    size_t listed = 0;
    for (const DocumentInfo_& document : documents)
    {
        for (const auto& node : Parsed(document.doc).Nodes())
        {
            if (!IsRegisterNode(*node.second))
                continue;
            SCOPED_TRACE(std::string(document.label) + "/" + node.first);
            const Caching_* row = Find(document.doc, node.first);
            // Adds one when a row was found. A row whose node is gone, renamed or no longer a
            // register node is never found, and only this count reveals it.
            listed += row != nullptr;
            // The helper gives an empty text for an absent element, so an unlisted node and an
            // empty field in a row are checked in the same way.
            EXPECT_EQ(ChildTextOrEmpty(*node.second, "Cachable"), row ? row->cachable : "");
            EXPECT_EQ(ChildTextOrEmpty(*node.second, "PollingTime"), row ? row->polling : "");
            // The order of the invalidators counts: "InterfaceUpdateList_Val,NrInterfaces_Val"
            // does not match the same two names swapped.
            EXPECT_EQ(Joined(*node.second, "pInvalidator"), row ? row->invalidators : "");
        }
    }
    // A second row for the same node also fails here, because the node is counted once while the
    // table has grown by two.
    EXPECT_EQ(listed, std::size(caching)) << "a listed register node is missing";
}

// The remote document's 42 register nodes and their kinds; the rest are integers.
TEST(XmlRegisterCaching, RemoteRegisterNodesHaveTheirKinds)
{
    // A float register left out of this set is expected to be an IntReg and fails the kind check,
    // so a new float or string register must be added to its set.
    const std::set<std::string> floats = {"AcquisitionFrameRate_Val", "IntegrationTime_Val", "GlobalOffset_Val",
                                          "LibParamValue_Val", "DeviceTemperature_Val"};
    const std::set<std::string> strings = {"DeviceVersion_Val", "DeviceFirmwareVersion_Val", "GrabbingFilename_Val"};
    size_t registers = 0;
    for (const auto& node : Parsed(Doc::Remote).Nodes())
    {
        if (!IsRegisterNode(*node.second))
            continue;
        ++registers;
        const char* kind = floats.count(node.first) ? "FloatReg" : strings.count(node.first) ? "StringReg" : "IntReg";
        EXPECT_EQ(node.second->name, kind) << node.first;
    }
    // The loop only sees nodes that exist, so a removed register shows up in this total alone. The
    // caching table lists 25 of the 42.
    EXPECT_EQ(registers, 42u);
    // Integer registers are not named in this test, so swapping one for another would keep the
    // total. This one is therefore asked for by name.
    EXPECT_TRUE(Parsed(Doc::Remote).HasNode("GenDCStreamingMode_Val"));
}
