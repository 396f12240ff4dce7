// The identity a device record gives: the unique ID (which is also the device's ID and
// serial number), the description the wrapper opens the device with, and rediscovery.
#include "DeviceTagLYR.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using GenTLCore::Lyr::DeviceTagLYR;

// The record keeps the text pointers it is given, so model and file must outlive its use.
// Zero-initialising leaves addresses null and ports 0 for the tests that don't set them.
TZA_DeviceInfo Record(const char* model, uint32_t type, uint32_t serial, const char* file = nullptr)
{
    TZA_DeviceInfo info{};
    info.model = model;
    info.deviceType = type;
    info.serialNumber = serial;
    info.streamFileName = file;
    info.firmwareMajor = 1;
    info.firmwareMinor = 4;
    info.firmwareNonFunctional = 2;
    return info;
}

TEST(DeviceTagTest, TheUniqueIdIsModelOrTypeThenTheSerialPaddedToSixDigitsThenTheStreamFile)
{
    struct Case
    {
        const char* model;
        uint32_t type;
        uint32_t serial;
        const char* file;
        std::string id;
    };
    // Serial 42 is padded to 000042, while the seven digits of 1234567 stay whole. Only a null
    // model falls back to the type: an empty one counts as a model and leaves just the dash and
    // the serial. The signed serial -1 is two characters, so four zeros go before its sign.
    const Case cases[] = {
        {"M", 0x2A, 42, nullptr, "M-000042"},
        {nullptr, 0x2A, 123, nullptr, "0x2a #000123"},
        {nullptr, 0x2A, 123, "a.vlkstream", "0x2a #000123 (a.vlkstream)"},
        {nullptr, 0xFF, 7, nullptr, "0xff #000007"},
        {"TZA-Q160", 0x0201, 1234567, nullptr, "TZA-Q160-1234567"},
        {"", 0x0201, 1, nullptr, "-000001"},
        {nullptr, 0x12345, 5, nullptr, "0x2345 #000005"}, // the low 16 bits of the type
        {"M", 1, 0xFFFFFFFF, nullptr, "M-0000-1"},        // the serial is read as signed
    };
    for (const Case& c : cases)
    {
        const DeviceTagLYR tag(Record(c.model, c.type, c.serial, c.file));
        EXPECT_EQ(tag.GetUniqueString(), c.id);
        // The serial number is the whole ID text, not the digits alone.
        EXPECT_EQ(tag.GetSerialNumber(), c.id);
    }
}

TEST(DeviceTagTest, ACameraRecordGivesItsAddressesAndPortsAndAStreamFileNone)
{
    const uint8_t ip[4] = {192, 168, 1, 42};
    const uint8_t host[4] = {192, 168, 1, 10};
    TZA_DeviceInfo camera = Record("M", 0x0302, 2);
    camera.ipAddress = ip;
    camera.ipAddressLength = 4;
    camera.hostAddress = host;
    camera.hostAddressLength = 4;
    camera.controlPort = 10001;
    camera.dataPort = 10002;
    camera.eventPort = 10003;
    // The tag is a temporary that ends with this statement, so the description is kept by value
    // and not by reference.
    const DeviceTagLYR::Description_ d = DeviceTagLYR(camera).GetDescription();
    EXPECT_EQ(d.device_type, 0x0302);
    EXPECT_EQ(d.ipv4_address, (std::array<uint8_t, 4>{192, 168, 1, 42}));
    EXPECT_EQ(d.second_address, (std::array<uint8_t, 4>{192, 168, 1, 10}));
    EXPECT_EQ(d.first_port, 10001);
    EXPECT_EQ(d.second_port, 10002);
    EXPECT_EQ(d.third_port, 10003);
    EXPECT_TRUE(d.stream_file_name.empty());

    // At most four bytes are read, whatever length the record claims.
    camera.ipAddressLength = 16;
    // With a length of two, only 192.168 is taken and the other bytes stay zero, giving
    // 192.168.0.0. The length of 16 above must not lead to a read past the four-byte array.
    camera.hostAddressLength = 2;
    const DeviceTagLYR::Description_ odd = DeviceTagLYR(camera).GetDescription();
    EXPECT_EQ(odd.ipv4_address, (std::array<uint8_t, 4>{192, 168, 1, 42}));
    EXPECT_EQ(odd.second_address, (std::array<uint8_t, 4>{192, 168, 0, 0}));

    // The copy still carries the camera's addresses and ports, so the zeros expected below show
    // that a stream file name makes the tag leave them out.
    TZA_DeviceInfo file = camera;
    file.streamFileName = "a.vlkstream";
    const DeviceTagLYR::Description_ f = DeviceTagLYR(file).GetDescription();
    EXPECT_EQ(f.stream_file_name, "a.vlkstream");
    EXPECT_EQ(f.ipv4_address, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(f.second_address, (std::array<uint8_t, 4>{}));
    // One sum checks that all three ports are 0.
    EXPECT_EQ(f.first_port + f.second_port + f.third_port, 0);
}

TEST(DeviceTagTest, ARediscoveryUpdatesTheDescriptionButKeepsIdAndFirmware)
{
    DeviceTagLYR listed(Record("M", 0x0201, 42));
    // The same model, type and serial make this the same device. Address, port and firmware
    // differ, to tell what an update takes over from what it leaves.
    TZA_DeviceInfo fresh_record = Record("M", 0x0201, 42);
    const uint8_t ip[4] = {10, 0, 0, 9};
    fresh_record.ipAddress = ip;
    fresh_record.ipAddressLength = 4;
    fresh_record.controlPort = 7;
    fresh_record.firmwareMajor = 9;
    const DeviceTagLYR fresh(fresh_record);
    // One serial number further is already another device.
    const DeviceTagLYR other(Record("M", 0x0201, 43));
    ASSERT_TRUE(listed.IsSameDevice(&fresh));
    EXPECT_FALSE(listed.IsSameDevice(&other));
    // The address and port 7 come over from the fresh tag, but the major firmware version stays 1
    // although the fresh record says 9.
    listed.UpdateTag(&fresh);
    EXPECT_EQ(listed.GetDescription().ipv4_address, (std::array<uint8_t, 4>{10, 0, 0, 9}));
    EXPECT_EQ(listed.GetDescription().first_port, 7);
    EXPECT_EQ(listed.GetUniqueString(), "M-000042");
    EXPECT_EQ(listed.GetFirmwareText(), "v1.4.2");
    EXPECT_EQ(fresh.GetFirmwareText(), "v9.4.2");
}

TEST(DeviceTagTest, AnIdThatWouldNotFitTheRegistersIsShortenedStablyAndDistinctly)
{
    // The two file names differ only in their 151st character. Cutting the text off before it
    // would give both devices the same ID, so the shortened form has to depend on the whole name.
    const std::string common(150, 'n');
    const std::string first = common + "1.vlkstream";
    const std::string second = common + "2.vlkstream";
    const std::string a = DeviceTagLYR(Record("M", 1, 42, first.c_str())).GetUniqueString();
    const std::string b = DeviceTagLYR(Record("M", 1, 42, second.c_str())).GetUniqueString();
    EXPECT_LE(a.size(), DeviceTagLYR::MAX_ID_LENGTH);
    EXPECT_LE(b.size(), DeviceTagLYR::MAX_ID_LENGTH);
    EXPECT_NE(a, b);
    // A second tag from an equal record must give the same ID, or a shortened ID could not be used
    // to find the device again.
    EXPECT_EQ(a, DeviceTagLYR(Record("M", 1, 42, first.c_str())).GetUniqueString());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // model, serial and the beginning of the file name stay readable.
    EXPECT_EQ(a.rfind("M-000042 (nnn", 0), 0u) << a;
    EXPECT_EQ(a.back(), ')');

    // A model text far too long still gives an ID that fits.
    const std::string model(300, 'm');
    EXPECT_LE(DeviceTagLYR(Record(model.c_str(), 1, 42, "a.vlkstream")).GetUniqueString().size(),
              DeviceTagLYR::MAX_ID_LENGTH);
    // Without a stream file there is no bracketed part to shorten, so here the model text itself
    // has to give way.
    EXPECT_LE(DeviceTagLYR(Record(model.c_str(), 1, 42)).GetUniqueString().size(), DeviceTagLYR::MAX_ID_LENGTH);

    // An ID that fits exactly stays as it is.
    const std::string fitting(DeviceTagLYR::MAX_ID_LENGTH - std::string("M-000042 ()").size(), 'f');
    // The fixed part, "M-000042 ()", takes 11 characters and the name fills the rest, so the ID is
    // exactly MAX_ID_LENGTH long. One character less in the limit would change it.
    EXPECT_EQ(DeviceTagLYR(Record("M", 1, 42, fitting.c_str())).GetUniqueString(), "M-000042 (" + fitting + ")");
}

TEST(DeviceTagTest, NoAlternativeIdIsVerifiedAndNoUserIdOffered)
{
    const DeviceTagLYR tag(Record("M", 1, 42));
    // Even the tag's own unique ID is refused as an alternative one.
    EXPECT_FALSE(tag.VerifyAlternativeID("RGB", "M-000042"));
    EXPECT_FALSE(tag.VerifyAlternativeID("RGB", ""));
    EXPECT_FALSE(tag.SupportsUserID());
    // The user ID reads as empty text when it is not supported.
    EXPECT_EQ(tag.GetUserID(), "");
    EXPECT_EQ(tag.GetVersion(), "0.1");
    EXPECT_EQ(tag.GetManufacturerInfo(), "Manufactured by VARNO Systems GmbH");
    EXPECT_FALSE(tag.IsMisconfigured());
    EXPECT_TRUE(tag.IsControlReady());
    EXPECT_TRUE(tag.IsMonitorReady());
}

} // namespace
