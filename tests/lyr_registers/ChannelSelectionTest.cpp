// The channel selection of the camera through the 13 selection flags of the remote port:
// sequences of selections and deselections and the channels they leave selected. The
// camera's list holds 8 entries and starts as distance and amplitude.

#include "CameraPortSupport.h"

#include <set>

using namespace CameraPortTest;

namespace
{
// Channel indexes of the flags.
enum Channel
{
    // The values double as the codes in the camera's list, where 0 stands for an emptied slot, so
    // counting has to start at 1. They run on without a gap up to Amplitude8bit = 13, which lets
    // SelectedChannels walk them as a range.
    Distance = 1,
    Amplitude,
    X,
    Y,
    Z,
    Confidence,
    HeightMap,
    Stdev,
    Color0,
    Overlay0,
    Color1,
    Overlay1,
    Amplitude8bit
};

struct Step_
{
    int channel;
    uint32_t selected;
    // A refusal can be the expected answer; the steps after it still run.
    GC_ERROR expected;
};

struct Sequence_
{
    const char* name;
    std::vector<Step_> steps;
    std::set<int> selected_after;
    const char* last_list_written; // by the sequence's last TZAsetChannelSelection
};

constexpr GC_ERROR OK = GC_ERR_SUCCESS;
// A selection that finds no room in the list.
constexpr GC_ERROR FULL = GC_ERR_NOT_AVAILABLE;

// clang-format off
const Sequence_ SEQUENCES[] = {
    {"the camera's own selection", {}, {Distance, Amplitude}, ""},
    {"X comes with Y and Z", {{X, 1, OK}}, {Distance, Amplitude, X, Y, Z}, "count=5 codes=1,2,3,4,5"},
    {"Y comes with X and Z", {{Y, 1, OK}}, {Distance, Amplitude, X, Y, Z}, "count=5 codes=1,2,4,3,5"},
    {"any non-zero value selects", {{Confidence, 7, OK}}, {Distance, Amplitude, Confidence}, "count=3 codes=1,2,6"},
    {"deselecting Y drops X and Y but keeps Z", {{X, 1, OK}, {Y, 0, OK}}, {Distance, Amplitude, Z},
     "count=5 codes=1,2,0,0,5"},
    {"Z goes on its own", {{X, 1, OK}, {Y, 0, OK}, {Z, 0, OK}}, {Distance, Amplitude}, "count=5 codes=1,2,0,0,0"},
    {"deselecting Z keeps X and Y", {{X, 1, OK}, {Z, 0, OK}}, {Distance, Amplitude, X, Y}, "count=5 codes=1,2,3,4,0"},
    {"deselecting what is not selected changes nothing", {{Amplitude8bit, 0, OK}}, {Distance, Amplitude},
     "count=2 codes=1,2"},
    {"a selected channel is not listed twice",
     {{Distance, 1, OK}, {Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {Color0, 1, OK},
      {Overlay0, 1, OK}, {Color1, 1, OK}},
     {Distance, Amplitude, Confidence, HeightMap, Stdev, Color0, Overlay0, Color1}, "count=8 codes=1,2,6,7,8,9,10,11"},
    {"a full list refuses one more",
     {{Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {Color0, 1, OK}, {Overlay0, 1, OK},
      {Color1, 1, OK}, {Overlay1, 1, FULL}},
     {Distance, Amplitude, Confidence, HeightMap, Stdev, Color0, Overlay0, Color1}, "count=8 codes=1,2,6,7,8,9,10,11"},
    {"a deselected slot is taken again",
     {{Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {Color0, 1, OK}, {Overlay0, 1, OK},
      {Color1, 1, OK}, {Amplitude, 0, OK}, {Overlay1, 1, OK}},
     {Distance, Confidence, HeightMap, Stdev, Color0, Overlay0, Color1, Overlay1}, "count=8 codes=1,12,6,7,8,9,10,11"},
    {"X without room for Y and Z selects nothing",
     {{Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {Color0, 1, OK}, {X, 1, FULL}},
     {Distance, Amplitude, Confidence, HeightMap, Stdev, Color0}, "count=6 codes=1,2,6,7,8,9"},
    {"X with Z present needs room for X and Y only",
     {{Z, 1, OK}, {Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {X, 1, OK}},
     {Distance, Amplitude, X, Y, Z, Confidence, HeightMap, Stdev}, "count=8 codes=1,2,5,6,7,8,3,4"},
    {"emptied slots take X, Y and Z before the list grows",
     {{Distance, 0, OK}, {Amplitude, 0, OK}, {X, 1, OK}, {Distance, 1, OK}, {Amplitude, 1, OK},
      {Confidence, 1, OK}, {HeightMap, 1, OK}, {Stdev, 1, OK}, {Color0, 1, FULL}},
     {Distance, Amplitude, X, Y, Z, Confidence, HeightMap, Stdev}, "count=8 codes=3,4,5,1,2,6,7,8"},
};
// clang-format on

std::set<int> SelectedChannels(RemotePort& port)
{
    std::set<int> selected;
    for (int k = Distance; k <= Amplitude8bit; ++k)
    {
        const uint32_t flag = port.Value<uint32_t>(Addr::Channel(k));
        // A flag reads back as 0 or 1 whatever was written: Confidence selected with 7 must still
        // read 1.
        EXPECT_LE(flag, 1u) << k;
        if (flag != 0)
            selected.insert(k);
    }
    return selected;
}

// Turns a set into text such as "1 2 6 ", so that a failed comparison prints the channels. The set
// is sorted, hence equal sets give equal texts.
std::string Describe(const std::set<int>& channels)
{
    std::string text;
    for (int k : channels)
        text += std::to_string(k) + " ";
    return text;
}

// The list of the last TZAsetChannelSelection call since the log was cleared, or empty.
std::string LastListWritten()
{
    const std::string call = "TZAsetChannelSelection ";
    std::string last;
    for (const std::string& line : CallLog())
    {
        // Compares the start of the line only, and a line shorter than the prefix simply differs.
        // A matching line must contain "count=", since substr throws when find comes back with
        // npos.
        if (line.compare(0, call.size(), call) == 0)
            last = line.substr(line.find("count="));
    }
    return last;
}

class ChannelSelection : public ::testing::Test
{
protected:
    ChannelSelection() : device(USB_CAMERA) {}
    OneDevice device;
};

// Each sequence starts from the camera's own selection: the list is put back between
// sequences through the library's reset of the stored configuration.
TEST_F(ChannelSelection, SequencesLeaveTheExpectedChannelsSelected)
{
    RemotePort& port = device.Port();
    for (const Sequence_& sequence : SEQUENCES)
    {
        SCOPED_TRACE(sequence.name);
        port.Put32(Addr::DeviceReset, 1);
        // Stops the test if the reset did not bring the list back, because the later sequences
        // would then be judged from a wrong start.
        ASSERT_EQ(SelectedChannels(port), (std::set<int>{Distance, Amplitude}));
        // Cleared after the reset and the check, so the log holds nothing but the calls of the
        // steps. The sequence without steps relies on this to find no list written.
        ASSERT_EQ(TzaSimClearCallLog(), 0);
        for (size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const Step_& step = sequence.steps[i];
            EXPECT_EQ(port.Set(Addr::Channel(step.channel), step.selected), step.expected)
                << "step " << i << ": channel " << step.channel << " := " << step.selected;
        }
        EXPECT_EQ(LastListWritten(), sequence.last_list_written);
        EXPECT_EQ(Describe(SelectedChannels(port)), Describe(sequence.selected_after));
    }
}

// A camera that claims more than 8 entries: only the 8 that exist are read and written.
TEST_F(ChannelSelection, ACameraClaimingMoreEntriesThanTheListHoldsIsClampedToIt)
{
    ASSERT_EQ(TzaSimSetMalformations(0, TzaSimMalformSelectionCount), 0);
    RemotePort& port = device.Port();
    EXPECT_EQ(SelectedChannels(port), (std::set<int>{Distance, Amplitude}));
    ASSERT_EQ(TzaSimClearCallLog(), 0);
    EXPECT_EQ(port.Set<uint32_t>(Addr::Channel(Confidence), 1), GC_ERR_SUCCESS) << "an empty slot of the 8";
    // The clamped list comes back as 8 entries with zeros after 1 and 2. Confidence therefore
    // takes the third slot instead of being appended, and all 8 entries are written back.
    EXPECT_EQ(LastListWritten(), "count=8 codes=1,2,6,0,0,0,0,0");
    // With the false count switched off, the next read shows what the camera really stored.
    ASSERT_EQ(TzaSimSetMalformations(0, 0), 0);
    EXPECT_EQ(SelectedChannels(port), (std::set<int>{Distance, Amplitude, Confidence}));
}

} // namespace
