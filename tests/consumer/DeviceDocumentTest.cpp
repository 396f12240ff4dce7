// Features followed from their nodes to their registers, in a document of every node
// shape the consumer meets, and in the camera producer's own remote-device document.
#include "DeviceDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using GenTLTools::DeviceDocument;
using GenTLTools::Feature;
using GenTLTools::FeatureKind;
using GenTLTools::FeatureLookup;

namespace
{
// Width sits inside a Group and reaches its register in one step, OffsetX takes two steps through
// OffsetX_Chain, and Height is a register itself, its address decimal and padded with blanks.
// AcquisitionStart and AcquisitionStop share Start_Val, so what sets the stop command apart is its
// pCommandValue. LoopA and LoopB name each other and lead to no register. The case tables below
// look nodes up by these names, so a node changed here needs its row changed too.
const char* const shapes_document = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Shapes" VendorName="Test" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="Device"/>
  <Port Name="Chunks"><ChunkID>1</ChunkID></Port>
  <Group Comment="image format">
    <Integer Name="Width"><pValue>Width_Val</pValue></Integer>
    <IntReg Name="Width_Val">
      <Address>0x1000</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
      <Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>
    </IntReg>
  </Group>
  <IntReg Name="Height"><Address> 4100 </Address><Length>2</Length><pPort>Device</pPort></IntReg>
  <Integer Name="OffsetX"><pValue>OffsetX_Chain</pValue></Integer>
  <Integer Name="OffsetX_Chain"><pValue>OffsetX_Val</pValue></Integer>
  <IntReg Name="OffsetX_Val"><Address>0x1008</Address><Length>8</Length><pPort>Device</pPort><Sign>Signed</Sign></IntReg>
  <Enumeration Name="PixelFormat">
    <EnumEntry Name="Mono8"><Value>0x01080001</Value></EnumEntry>
    <EnumEntry Name="Mono16"><Value>0x01100007</Value></EnumEntry>
    <pValue>PixelFormat_Val</pValue>
  </Enumeration>
  <IntReg Name="PixelFormat_Val"><Address>0x1010</Address><Length>4</Length><pPort>Device</pPort></IntReg>
  <Float Name="AcquisitionFrameRate"><pValue>Rate_Val</pValue></Float>
  <FloatReg Name="Rate_Val"><Address>0x2000</Address><Length>8</Length><pPort>Device</pPort></FloatReg>
  <Command Name="AcquisitionStart"><pValue>Start_Val</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="Start_Val"><Address>0x2008</Address><Length>4</Length><pPort>Device</pPort></IntReg>
  <Command Name="AcquisitionStop"><pValue>Start_Val</pValue><pCommandValue>Width</pCommandValue></Command>
  <Float Name="ExposureTime"><pValue>Exposure_Conv</pValue></Float>
  <Converter Name="Exposure_Conv"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><pValue>Width_Val</pValue></Converter>
  <Integer Name="Gain"><pValue>Gain_Calc</pValue></Integer>
  <IntSwissKnife Name="Gain_Calc"><pVariable Name="W">Width_Val</pVariable><Formula>W*2</Formula></IntSwissKnife>
  <Integer Name="Selected"><pIndex>Width</pIndex><pValueIndexed Index="0">Width_Val</pValueIndexed></Integer>
  <IntReg Name="Indirect"><pAddress>Width</pAddress><Length>4</Length><pPort>Device</pPort></IntReg>
  <IntReg Name="Summed"><Address>0x10</Address><Address>0x20</Address><Length>4</Length><pPort>Device</pPort></IntReg>
  <IntReg Name="Motorola"><Address>0x10</Address><Length>4</Length><pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="ChunkWidth"><Address>0</Address><Length>4</Length><pPort>Chunks</pPort></IntReg>
  <IntReg Name="Portless"><Address>0</Address><Length>4</Length></IntReg>
  <IntReg Name="Wide"><Address>0</Address><Length>16</Length><pPort>Device</pPort></IntReg>
  <FloatReg Name="Half"><Address>0</Address><Length>2</Length><pPort>Device</pPort></FloatReg>
  <IntReg Name="Unsized"><Address>0</Address><pPort>Device</pPort></IntReg>
  <Integer Name="Fixed"><Value>5</Value></Integer>
  <Integer Name="Dangling"><pValue>Nowhere</pValue></Integer>
  <Integer Name="LoopA"><pValue>LoopB</pValue></Integer>
  <Integer Name="LoopB"><pValue>LoopA</pValue></Integer>
  <Float Name="Ratio"><pValue>Width_Val</pValue></Float>
  <Integer Name="Narrow"><pValue>Rate_Val</pValue></Integer>
</RegisterDescription>
)";

// A feature that must resolve: name and kind are what Find is asked for, the rest is what the
// register in its answer must hold.
struct Found_
{
    const char* name;
    FeatureKind kind;
    uint64_t address;
    size_t length;
    bool is_float;
    bool is_signed;
};

// Height is an IntReg asked for as an Integer, so a register node counts as a feature of that
// kind; its 4100 is decimal in the document and equals 0x1004. Registers without a Sign element,
// such as PixelFormat_Val, are expected to come out unsigned, while OffsetX_Val says Signed.
const Found_ found_cases[] = {
    {"Width", FeatureKind::Integer, 0x1000, 4, false, false},
    {"Height", FeatureKind::Integer, 4100, 2, false, false},
    {"OffsetX", FeatureKind::Integer, 0x1008, 8, false, true},
    {"PixelFormat", FeatureKind::Enumeration, 0x1010, 4, false, false},
    {"AcquisitionFrameRate", FeatureKind::Float, 0x2000, 8, true, false},
    {"AcquisitionStart", FeatureKind::Command, 0x2008, 4, false, false},
};

// A feature that must not resolve when it is asked for as this kind.
struct Skipped_
{
    const char* name;
    FeatureKind kind;
    // A part of the reason, enough to tell the cases apart.
    const char* why;
};

// Width is in found_cases too: asked for as a Float it is refused, since the kind must match the
// node. Ratio and Narrow pass that check and fail a step later, where a Float ends at the IntReg
// Width_Val and an Integer at the FloatReg Rate_Val. Wide and Half fail by their length: 16 bytes
// do not fit a 64-bit value, and 2 bytes are neither a 4-byte nor an 8-byte float. The LoopA row
// needs Find to give up after a bounded number of steps, or the test would not end.
const Skipped_ skipped_cases[] = {
    {"Gamma", FeatureKind::Integer, "not in the device's document"},
    {"Width", FeatureKind::Float, "not a Float in the device's document (Integer \"Width\")"},
    {"AcquisitionStop", FeatureKind::Command, "no fixed CommandValue"},
    {"ExposureTime", FeatureKind::Float, "reached through Converter \"Exposure_Conv\""},
    {"Gain", FeatureKind::Integer, "reached through IntSwissKnife \"Gain_Calc\""},
    {"Selected", FeatureKind::Integer, "picked by a selector"},
    {"Indirect", FeatureKind::Integer, "computed address"},
    {"Summed", FeatureKind::Integer, "computed address"},
    {"Motorola", FeatureKind::Integer, "big-endian"},
    {"ChunkWidth", FeatureKind::Integer, "not on the device's port"},
    {"Portless", FeatureKind::Integer, "not on the device's port"},
    {"Wide", FeatureKind::Integer, "16 bytes long"},
    {"Half", FeatureKind::Float, "2 bytes long"},
    {"Unsized", FeatureKind::Integer, "no fixed Address and Length"},
    {"Fixed", FeatureKind::Integer, "holds no register"},
    {"Dangling", FeatureKind::Integer, "\"Nowhere\" is missing"},
    {"LoopA", FeatureKind::Integer, "go on beyond"},
    {"Ratio", FeatureKind::Float, "is not a FloatReg"},
    {"Narrow", FeatureKind::Integer, "is not an IntReg"},
};

class DeviceDocumentShapes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string problem;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests below can
        // rely on a parsed document.
        ASSERT_TRUE(document.Parse(shapes_document, problem)) << problem;
    }

    DeviceDocument document;
};

TEST_F(DeviceDocumentShapes, FollowsPlainValueNodesToTheirRegister)
{
    for (const Found_& c : found_cases)
    {
        SCOPED_TRACE(c.name);
        const FeatureLookup lookup = document.Find(c.name, c.kind);
        // ASSERT and not EXPECT, since the lines below dereference the optional. A row that fails
        // here also ends the test before the later rows.
        ASSERT_TRUE(lookup.feature.has_value()) << lookup.why_not;
        EXPECT_EQ(lookup.feature->reg.address, c.address);
        EXPECT_EQ(lookup.feature->reg.length, c.length);
        EXPECT_EQ(lookup.feature->reg.is_float, c.is_float);
        EXPECT_EQ(lookup.feature->reg.is_signed, c.is_signed);
    }
}

TEST_F(DeviceDocumentShapes, TakesCommandValuesAndEnumerationEntries)
{
    const FeatureLookup start = document.Find("AcquisitionStart", FeatureKind::Command);
    ASSERT_TRUE(start.feature.has_value()) << start.why_not;
    // The 1 comes from the CommandValue of the Command node; no register is read for it.
    EXPECT_EQ(start.feature->command_value, 1);

    const FeatureLookup format = document.Find("PixelFormat", FeatureKind::Enumeration);
    ASSERT_TRUE(format.feature.has_value()) << format.why_not;
    // The keys are the numbers behind the hexadecimal Value texts, 0x01080001 being 17301505.
    // Comparing whole maps also catches an entry too many.
    const std::map<int64_t, std::string> entries = {{0x01080001, "Mono8"}, {0x01100007, "Mono16"}};
    EXPECT_EQ(format.feature->entries, entries);
}

TEST_F(DeviceDocumentShapes, SkipsWhatIsNotAPlainRegisterAndSaysWhy)
{
    for (const Skipped_& c : skipped_cases)
    {
        SCOPED_TRACE(c.name);
        const FeatureLookup lookup = document.Find(c.name, c.kind);
        EXPECT_FALSE(lookup.feature.has_value());
        // A result of npos means that the feature was skipped for another reason than the one this
        // row is about.
        EXPECT_NE(lookup.why_not.find(c.why), std::string::npos) << lookup.why_not;
    }
}

TEST(DeviceDocument, RefusesTextThatIsNoRegisterDescription)
{
    // The first three are not well-formed: nothing at all, elements left open, and bare text
    // without an element. The last is well-formed with a different root element, so it must get
    // past the XML step and fail on the root.
    const std::pair<const char*, const char*> texts[] = {
        {"", "not XML"},
        {"<RegisterDescription><IntReg Name=\"A\">", "not XML"},
        {"RegisterDescription", "not XML"},
        {"<Other/>", "not a GenICam register description"},
    };
    for (const auto& [text, why] : texts)
    {
        SCOPED_TRACE(text);
        // A new document for each text, so that nothing from an earlier row can influence the
        // lookup below.
        DeviceDocument document;
        std::string problem;
        EXPECT_FALSE(document.Parse(text, problem));
        EXPECT_NE(problem.find(why), std::string::npos) << problem;
        // After a refused Parse, Find must still be callable and answer without a feature.
        EXPECT_FALSE(document.Find("Width", FeatureKind::Integer).feature.has_value());
    }
}

// The camera producer's document, as the consumer reads it: its acquisition features at
// the camera's registers; the channel flag behind a selector and the image format it
// does not describe are skipped.
TEST(DeviceDocument, FindsTheCameraFeaturesAtTheCameraRegisters)
{
    // Opened as binary so that the text reaches Parse byte for byte, line ends included.
    std::ifstream file(std::string(LYR_XML_SOURCE_DIR) + "/VarnoSystemsGmbH_lyr_Remotedevice_0_1_0_220304143240.xml",
                       std::ios::binary);
    // Ends the test when the file cannot be opened; otherwise an empty text would go to Parse and
    // the failure would look like a parsing problem.
    ASSERT_TRUE(file);
    std::ostringstream text;
    text << file.rdbuf();
    DeviceDocument document;
    std::string problem;
    ASSERT_TRUE(document.Parse(text.str(), problem)) << problem;

    // The frame rate is a 4-byte float here, against 8 bytes in the shapes document, and start and
    // stop have registers of their own, 4 bytes apart.
    const Found_ camera_features[] = {
        {"AcquisitionFrameRate", FeatureKind::Float, 0x50000010, 4, true, false},
        {"PayloadSize", FeatureKind::Integer, 0x50000020, 4, false, false},
        {"AcquisitionMode", FeatureKind::Enumeration, 0x50000024, 4, false, false},
        {"AcquisitionStart", FeatureKind::Command, 0x50000028, 4, false, false},
        {"AcquisitionStop", FeatureKind::Command, 0x5000002C, 4, false, false},
    };
    for (const Found_& c : camera_features)
    {
        SCOPED_TRACE(c.name);
        const FeatureLookup lookup = document.Find(c.name, c.kind);
        ASSERT_TRUE(lookup.feature.has_value()) << lookup.why_not;
        EXPECT_EQ(lookup.feature->reg.address, c.address);
        EXPECT_EQ(lookup.feature->reg.length, c.length);
        EXPECT_EQ(lookup.feature->reg.is_float, c.is_float);
    }
    // The optional can be dereferenced at once here and for AcquisitionMode below: the loop above
    // has ended the test if either was not found.
    EXPECT_EQ(document.Find("AcquisitionStart", FeatureKind::Command).feature->command_value, 1);
    const std::map<int64_t, std::string> modes = {{0, "SingleFrame"}, {1, "Continuous"}};
    EXPECT_EQ(document.Find("AcquisitionMode", FeatureKind::Enumeration).feature->entries, modes);

    // The node exists but is of another kind, so the reason must name the kind and not an absence.
    EXPECT_NE(document.Find("ChannelSelected", FeatureKind::Integer).why_not.find("not an Integer"), std::string::npos);
    EXPECT_NE(document.Find("ChannelSelected_ValDisp", FeatureKind::Integer).why_not.find("selector"),
              std::string::npos);
    // Compared as a whole text, since these names must be missing altogether. PixelFormat is asked
    // for as an Integer too: without a node, the kind plays no part in the answer.
    for (const char* absent : {"Width", "Height", "PixelFormat"})
        EXPECT_EQ(document.Find(absent, FeatureKind::Integer).why_not, "not in the device's document") << absent;
}
} // namespace
