// The camera producer's fixed names, switches and ID rules, asked of the branding itself
// and, where a consumer sees them, through the loaded LyrTL.cti.
#include "EmbeddedXmlLYR.h"
#include "GenTLBrandingLYR.h"
#include "LyrProducerSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using namespace GenTL;
using GenTLCore::IDKeyList;
using GenTLCore::Lyr::GenTLBrandingLYR;
using GenTLCore::Lyr::XmlDocument;

// Asks a branding object directly, with no producer loaded. Several of these values come back
// through the library in the last test, so a change to one of them has to be made in both places.
TEST(BrandingLyrTest, NamesSwitchesAndNumbersAreTheProducersOwn)
{
    const GenTLBrandingLYR b;
    EXPECT_EQ(b.TLTypeName(), "Custom");
    EXPECT_EQ(b.ChunkDataLayout(), 1);
    EXPECT_EQ(b.EventDataLayout(), 1);
    EXPECT_TRUE(b.MultiPartAware());
    EXPECT_FALSE(b.CompositeBufferAware());
    EXPECT_TRUE(b.AcquisitionEngineControlFeatures());
    EXPECT_FALSE(b.EventsEngineControlFeatures());
    EXPECT_EQ(b.TLSpecVersionMajor(), 0u);
    EXPECT_EQ(b.TLSpecVersionMinor(), 0u);
    EXPECT_EQ(b.EnvvarGenTLLogging(), "LYRTL_GENTL_LOGGING");
    EXPECT_EQ(b.EnvvarLogLevel(), "LYRTL_LOG_LEVEL");
    EXPECT_EQ(b.TLVendorName(), "VARNO Systems GmbH");
    EXPECT_EQ(b.TLModelName(), "lyr");
    EXPECT_EQ(b.TLVersionString(), "0.1");
    EXPECT_EQ(b.ModIDPrefix(), "LyrTL");
    EXPECT_EQ(b.SysDisplayName(), "LYR, a TzaCamLib based GenTL Producer");
    // Empty although arguments are given, yet a consumer does get an interface display name, as
    // the last test shows.
    EXPECT_EQ(b.ItfDisplayName("TZA-GenTL-IF", "info"), "");
    EXPECT_EQ(b.DevDisplayName("M-000042", "v", "m"), "");
    EXPECT_EQ(b.SingleInstLockName(), "LyrTL.lock");
    EXPECT_FALSE(b.RelaxedErrorHandling());
    EXPECT_FALSE(b.CleanupOrphannedLibInstance());
    EXPECT_TRUE(b.AllowAnnounceDuringAcq());
    EXPECT_FALSE(b.TolerateDoubleStopAcq());
    EXPECT_EQ(b.DefaultDiscoveryTimeout(), GENTL_INFINITE);
    // With 0 as the default, a stream test that relies on an auxiliary buffer writes the count
    // itself.
    EXPECT_EQ(b.DefaultNumAuxBuffers(), 0u);
    // These three numbers, 0, 1 and 0, come back as _0_1_0_ in the names of the XML files.
    EXPECT_EQ(b.XMLVersionMajor(), 0u);
    EXPECT_EQ(b.XMLVersionMinor(), 1u);
    EXPECT_EQ(b.XMLVersionSubminor(), 0u);
    EXPECT_EQ(b.AlternativeIDSeparator(), '#');
    // The flag decides the list: true gives no key, false the single key RGB.
    EXPECT_EQ(b.AlternativeDeviceIDKeys(true), IDKeyList{});
    EXPECT_EQ(b.AlternativeDeviceIDKeys(false), IDKeyList{"RGB"});
    EXPECT_EQ(b.AlternativeInterfaceIDKeys(), IDKeyList{});
    EXPECT_EQ(b.AlternativeDataStreamIDKeys(), IDKeyList{});
}

// Vendor and model have no influence on the device ID, so it stays the same with both empty. The
// stream ID puts the blank in even between two empty parts, which leaves a string of length 1.
TEST(BrandingLyrTest, DeviceIdIsTheUniqueStringAndStreamIdJoinsWithOneBlank)
{
    const GenTLBrandingLYR b;
    EXPECT_EQ(b.DevID("M-000042", "any vendor", "any model"), "M-000042");
    EXPECT_EQ(b.DevID("M-000042", "", ""), "M-000042");
    EXPECT_EQ(b.StmID("data stream", "0"), "data stream 0");
    EXPECT_EQ(b.StmID("", ""), " ");
}

TEST(BrandingLyrTest, EachDocumentComesWithItsNameAndDigest)
{
    struct Case
    {
        XmlDocument document;
        std::string text;
        GenTLCore::Sha1Digest sha1;
        std::string name;
        // The part of the file name that tells the documents apart; its spelling can differ from
        // the enumerator, as in Localdevice for LocalDevice.
        std::string word;
    };
    const GenTLBrandingLYR b;
    // Each row pairs one document with its own three getters, so a getter that returns another
    // document's text, digest or name fails under that row's trace.
    const Case cases[] = {
        {XmlDocument::System, b.XMLFileSystem(), b.XMLSha1System(), b.XMLNameSystem(), "System"},
        {XmlDocument::Interface, b.XMLFileInterface(), b.XMLSha1Interface(), b.XMLNameInterface(), "Interface"},
        {XmlDocument::LocalDevice, b.XMLFileLocalDevice(), b.XMLSha1LocalDevice(), b.XMLNameLocalDevice(),
         "Localdevice"},
        {XmlDocument::DataStream, b.XMLFileDataStream(), b.XMLSha1DataStream(), b.XMLNameDataStream(), "Datastream"},
        {XmlDocument::RemoteDevice, b.XMLFileRemoteDevice(), b.XMLSha1RemoteDevice(), b.XMLNameRemoteDevice(),
         "Remotedevice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.text, GenTLCore::Lyr::XmlText(c.document));
        EXPECT_EQ(c.sha1, GenTLCore::Lyr::XmlSha1(c.document));
        EXPECT_EQ(c.name, "VarnoSystemsGmbH_lyr_" + c.word + "_0_1_0_220304143240.xml");
    }
    // A backward search from position 0 can match only at the start, so a result of 0 means that
    // the name begins with the prefix.
    EXPECT_EQ(b.XMLNameRemoteDevice().rfind(b.XMLNamePrefixRemoteDevice(), 0), 0u);
    EXPECT_EQ(b.XMLNamePrefixRemoteDevice(), "VarnoSystemsGmbH_lyr_Remotedevice_");
}

TEST(BrandingLyrTest, AConsumerSeesTheProducersIdentity)
{
    struct Case
    {
        TL_INFO_CMD cmd;
        std::string text;
    };
    const Case cases[] = {
        {TL_INFO_VENDOR, "VARNO Systems GmbH"},
        {TL_INFO_MODEL, "lyr"},
        {TL_INFO_VERSION, "0.1"},
        {TL_INFO_DISPLAYNAME, "LYR, a TzaCamLib based GenTL Producer"},
        {TL_INFO_TLTYPE, "Custom"},
        {TL_INFO_NAME, "LyrTL.cti"},
    };
    TestSupport::ProducerModule module(LyrSupport::CameraProducerPath());
    ASSERT_EQ(module->GCInitLib(), GC_ERR_SUCCESS);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cmd);
        // The first call passes no buffer and asks for the size alone, which counts the closing
        // zero: lyr gives 3 + 1 = 4. The second call fills a string of exactly that size.
        size_t size = 0;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        ASSERT_EQ(module->GCGetInfo(c.cmd, &type, nullptr, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(size, c.text.size() + 1);
        std::string text(size, '\0');
        ASSERT_EQ(module->GCGetInfo(c.cmd, &type, text.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        // The string still holds the closing zero as a character, so == with the expected text
        // would fail; this comparison stops at the zero.
        EXPECT_STREQ(text.c_str(), c.text.c_str());
    }

    TL_HANDLE system = GENTL_INVALID_HANDLE;
    ASSERT_EQ(module->TLOpen(&system), GC_ERR_SUCCESS);
    char text[64] = {};
    size_t size = sizeof text;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // A command from the custom range that the producer does not know. The message is read before
    // another call can replace it.
    EXPECT_EQ(module->TLGetInfo(system, static_cast<TL_INFO_CMD>(TL_INFO_CUSTOM_ID + 1), &type, text, &size),
              GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(TestSupport::GetLastError(module.Api()).text, "GetTLInfo: unknown system info command requested");
    bool8_t changed = 0;
    // GenTL answers interface queries from the list of the last update, so the update has to come
    // first.
    ASSERT_EQ(module->TLUpdateInterfaceList(system, &changed, 0), GC_ERR_SUCCESS);
    char itf_name[128] = {};
    size = sizeof itf_name;
    ASSERT_EQ(module->TLGetInterfaceInfo(system, LyrSupport::INTERFACE_ID, INTERFACE_INFO_DISPLAYNAME, &type, itf_name,
                                         &size),
              GC_ERR_SUCCESS);
    EXPECT_STREQ(itf_name, "Varno System ToF camera (LyrTL_ITF_TZA-GenTL-IF)");
    EXPECT_EQ(module->GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
