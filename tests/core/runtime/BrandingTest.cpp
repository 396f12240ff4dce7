/*
 * Checks what GetBranding() answers before an injection, after it, and once the control object is
 * gone. The branding is shared by the whole process and the second test leaves its own in place,
 * so the first one depends on running before it.
 */
#include "GenTLBranding.h"

#include "BrandingTestSupport.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

using namespace GenTLCore;

namespace
{
TEST(BrandingTest, BeforeInjectionTheDefaultsAreNeutral)
{
    const GenTLBranding* brand = GetBranding();
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->ModIDPrefix(), "");
    EXPECT_EQ(brand->TLVendorName(), "");
    EXPECT_EQ(brand->DevID("unique", "vendor", "model"), "");
    EXPECT_EQ(brand->StmID("dev", "stm"), "");
    EXPECT_EQ(brand->ItfDisplayName("a", "b"), "");
    EXPECT_EQ(brand->AlternativeIDSeparator(), '\0');
    EXPECT_EQ(brand->DefaultDiscoveryTimeout(), 0u);
    EXPECT_FALSE(brand->MultiPartAware());
    EXPECT_TRUE(brand->AlternativeDeviceIDKeys(true).empty());
    EXPECT_TRUE(brand->AlternativeDeviceIDKeys(false).empty());
    // The default digests have the full SHA-1 length of 20 bytes, all zero, rather than being
    // empty.
    for (const Sha1Digest& sha1 : {brand->XMLSha1System(), brand->XMLSha1Interface(), brand->XMLSha1LocalDevice(),
                                   brand->XMLSha1DataStream(), brand->XMLSha1RemoteDevice()})
        EXPECT_EQ(sha1, Sha1Digest(20, 0));
}

TEST(BrandingTest, AfterInjectionEveryCallReturnsTheInjectedBranding)
{
    SharedPointer<GenTLBranding> brand = InjectProducerLikeBranding();
    EXPECT_EQ(GetBranding(), brand.get());
    EXPECT_EQ(GetBranding(), GetBranding());
    EXPECT_EQ(GetBranding()->ModIDPrefix(), "LyrTL");
}

TEST(BrandingTest, OnceTheControlIsDeletedTheDefaultsAnswerAgain)
{
    // Runs in a child process because deleting the control would take it away from the other tests
    // in this one.
    EXPECT_CHILD_PASSES([] {
        InjectProducerLikeBranding();
        delete GetBrandingControlInst(); // what unloading does
        ASSERT_NE(GetBranding(), nullptr);
        EXPECT_EQ(GetBranding()->ModIDPrefix(), "");
    });
}
} // namespace
