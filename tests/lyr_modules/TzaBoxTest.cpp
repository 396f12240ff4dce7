// The camera wrapper on its own: status mapping, padding, open and close refusals, and a
// discovery whose infinite time-out ends.
#include "TzaBox.h"
#include "AbortableSleep.h"
#include "DeviceTagLYR.h"
#include "ErrorHandling.h"
#include "LyrProducerSupport.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace GenTL;
using GenTLCore::SharedPointer;
using GenTLCore::Lyr::TzaBox;

// Returns the text of the last recorded error. If none can be fetched, the expectation fails but
// the test goes on with whatever text the structure holds.
std::string LastErrorText()
{
    GenTLCore::ErrorInfo info;
    EXPECT_TRUE(GenTLCore::GetTLErrorInfo(info));
    return info.text;
}

TEST(TzaBoxTest, LibraryStatusesMapOntoGenTLCodes)
{
    struct Case
    {
        int32_t status;
        GC_ERROR code;
    };
    // The rows from -32768 to -32756 run without a gap. The values 7, -1 and INT32_MIN lie outside
    // them and must end in the general error, while 5 shares its code with -32768.
    const Case cases[] = {
        {0, GC_ERR_SUCCESS},
        {5, GC_ERR_INVALID_PARAMETER},
        {-32768, GC_ERR_INVALID_PARAMETER},
        {-32767, GC_ERR_ACCESS_DENIED},
        {-32766, GC_ERR_TIMEOUT},
        {-32765, GC_ERR_IO},
        {-32764, GC_ERR_NOT_AVAILABLE},
        {-32763, GC_ERR_INVALID_ID},
        {-32762, GC_ERR_RESOURCE_IN_USE},
        {-32761, GC_ERR_OUT_OF_MEMORY},
        {-32760, GC_ERR_NOT_IMPLEMENTED},
        {-32759, GC_ERR_PARSING_CHUNK_DATA},
        {-32758, GC_ERR_AMBIGUOUS},
        {-32757, GC_ERR_INVALID_BUFFER},
        {-32756, GC_ERR_ERROR},
        {7, GC_ERR_ERROR},
        {-1, GC_ERR_ERROR},
        {INT32_MIN, GC_ERR_ERROR},
    };
    // The raw numbers are cast so that values which may have no enumerator can be passed as well.
    for (const Case& c : cases)
        EXPECT_EQ(TzaBox::ToGcErr(static_cast<TZA_Status>(c.status)), c.code) << c.status;
}

TEST(TzaBoxTest, PaddingFillsAtTheFrontUpToTheLength)
{
    struct Case
    {
        std::string text;
        size_t length;
        std::string padded;
    };
    // "42" gets four zeros to reach length 6, while "1234567" is already longer and must not be
    // cut. A sign gets no special treatment: "-1" becomes "00-1".
    const Case cases[] = {{"42", 6, "000042"}, {"1234567", 6, "1234567"}, {"", 3, "000"}, {"-1", 4, "00-1"}};
    for (const Case& c : cases)
    {
        // padTo changes its argument in place, so it works on a copy of the constant row.
        std::string text = c.text;
        TzaBox::padTo(text, c.length, '0');
        EXPECT_EQ(text, c.padded);
    }
}

// A tag of another producer.
class ForeignTag : public GenTLCore::DeviceTag
{
public:
    std::string GetUniqueString() const override { return "foreign"; }
    bool IsSameDevice(const DeviceTag*) const override { return false; }
    std::string GetVendor() const override { return {}; }
    std::string GetModel() const override { return {}; }
    std::string GetVersion() const override { return {}; }
    std::string GetSerialNumber() const override { return {}; }
    bool SupportsUserID() const override { return false; }
    std::string GetUserID() const override { return {}; }
    std::string GetManufacturerInfo() const override { return {}; }
    int32_t GetTLSpecVersionMajor() const override { return 0; }
    int32_t GetTLSpecVersionMinor() const override { return 0; }
    bool IsMisconfigured() const override { return false; }
    bool IsControlReady() const override { return true; }
    bool IsMonitorReady() const override { return true; }
    void UpdateTag(const DeviceTag*) override {}
    bool VerifyAlternativeID(const std::string&, const std::string&) const override { return false; }
};

// Both refusals must come from the wrapper itself: the call log is cleared first and has to be
// empty at the end, so neither the open nor the close may reach the camera library.
TEST(TzaBoxTest, OpenRefusesAForeignTagAndCloseAnUnopenedWrapper)
{
    LyrSupport::ClearCallLog();
    TzaBox box;
    EXPECT_EQ(box.Open(GenTLCore::MakeSharedPointer<ForeignTag>()), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(LastErrorText(), "TzaBox c'tor using invalid device tag");
    // The refused open must leave the wrapper unopened, so closing it now gives an invalid handle.
    EXPECT_EQ(box.Close(), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(LastErrorText(), "Close was called, but is not even open");
    EXPECT_TRUE(LyrSupport::CallLog().empty());
}

TEST(TzaBoxTest, AClosedWrapperCannotBeClosedTwice)
{
    LyrSupport::ConfigureWorld("bus=usb,type=0x0201,delay=0", "");
    // The record is written by hand instead of coming from a discovery. The braces zero the fields
    // not set here, and the device type repeats the 0x0201 of the configured camera.
    TZA_DeviceInfo record{};
    record.model = "TZA-Q160";
    record.deviceType = 0x0201;
    record.serialNumber = 1001;
    TzaBox box;
    ASSERT_EQ(box.Open(GenTLCore::MakeSharedPointer<GenTLCore::Lyr::DeviceTagLYR>(record)), GC_ERR_SUCCESS);
    // The library's own count of open handles shows that the open and the close really took place,
    // beyond the codes they return.
    EXPECT_EQ(LyrSupport::Live().handles, 1u);
    EXPECT_EQ(box.Close(), GC_ERR_SUCCESS);
    EXPECT_EQ(LyrSupport::Live().handles, 0u);
    // After a successful close the wrapper answers like one that was never opened, and the handle
    // is not given to the library again.
    EXPECT_EQ(box.Close(), GC_ERR_INVALID_HANDLE);
}

TEST(TzaBoxTest, ADiscoveryWithTheInfiniteTimeoutEnds)
{
    TestSupport::Watchdog watchdog{std::chrono::seconds(30)};
    LyrSupport::ConfigureWorld("bus=usb,type=0x0201,delay=0", "");
    std::vector<SharedPointer<GenTLCore::DeviceTag>> tags;
    GenTLCore::AbortableSleep listening;
    ASSERT_EQ(TzaBox::discover(tags, GENTL_INFINITE, listening), GC_ERR_SUCCESS);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->GetUniqueString(), LyrSupport::USB_CAMERA_ID);
}

} // namespace
