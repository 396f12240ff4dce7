/*
 * Checks the predicates that pick modules by ID out of a list of shared pointers, for use with
 * standard algorithms. TestModIDAltID also understands an alternative ID, written as separator,
 * key, separator, value, and leaves it to the module's VerifyAlternativeID to accept key and
 * value. The predicates are templates, so the small NamedModule is enough to drive them. The
 * fixture works with '#' as separator and a list that has a null entry in front.
 */
#include "GenTLModule.h"

#include "BrandingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace GenTLCore;

namespace
{
// Just enough of a module for the predicates: an ID and an alternative-ID check.
struct NamedModule
{
    std::string id;
    std::string accepted_key;
    std::string accepted_value;

    std::string GetID() const { return id; }
    bool VerifyAlternativeID(const std::string& key, const std::string& value) const
    {
        // The default key is empty, so without the first test a module made without a key would
        // accept an empty key and value.
        return !key.empty() && key == accepted_key && value == accepted_value;
    }
};

SharedPointer<NamedModule> Module(const std::string& id, const std::string& key = "", const std::string& value = "")
{
    return MakeSharedPointer<NamedModule>(NamedModule{id, key, value});
}

class ModuleIDPredicateTest : public ::testing::Test
{
protected:
    ScopedProducerLikeBranding branding; // separator '#'
    // Two IDs differ only in case, and two modules accept SN with value 2, so a wrong comparison
    // or search order shows.
    std::vector<SharedPointer<NamedModule>> list{SharedPointer<NamedModule>(), Module("cam", "SN", "1"),
                                                 Module("Cam", "SN", "2"), Module("other", "SN", "2")};

    const NamedModule* Find(const std::string& id) const
    {
        auto found = std::find_if(list.begin(), list.end(), TestModIDAltID<NamedModule>(id));
        return found == list.end() ? nullptr : found->get();
    }
};

TEST_F(ModuleIDPredicateTest, ExactIDsAreCaseSensitiveAndNullEntriesNeverMatch)
{
    EXPECT_EQ(Find("cam"), list[1].get());
    EXPECT_EQ(Find("Cam"), list[2].get());
    EXPECT_EQ(Find("CAM"), nullptr);
    EXPECT_FALSE(TestModID<NamedModule>("cam")(SharedPointer<NamedModule>()));
    EXPECT_FALSE(TestModIDSet<NamedModule>({"cam"})(SharedPointer<NamedModule>()));
}

TEST_F(ModuleIDPredicateTest, AlternativeIDsAreVerifiedByTheModulesInListOrder)
{
    EXPECT_EQ(Find("#SN#2"), list[2].get()) << "the first module that accepts wins";
    EXPECT_EQ(Find("#SN#3"), nullptr);
    EXPECT_EQ(Find("#SN"), nullptr) << "no second separator: empty key and value";

    // The first separator marks an alternative ID, the second ends the key, and later ones belong
    // to the value.
    TestModIDAltID<NamedModule> with_separators("#RGB#a#b");
    EXPECT_EQ(with_separators.GetAltIDKey(), "RGB");
    EXPECT_EQ(with_separators.GetAltIDValue(), "a#b");
    EXPECT_TRUE(with_separators.BelongsToAltIDGroup({"SN", "RGB"}));
    EXPECT_FALSE(with_separators.BelongsToAltIDGroup({"SN"}));
    EXPECT_FALSE(TestModIDAltID<NamedModule>("RGB").BelongsToAltIDGroup({"RGB"}));
}

TEST_F(ModuleIDPredicateTest, PublishingKeepsTheOrderWithinBothGroups)
{
    list = {Module("a"), Module("b"), Module("c"), Module("d")};
    // The order of the IDs in the set, d before b, has no effect; the list order decides.
    std::stable_partition(list.begin(), list.end(), TestModIDSet<NamedModule>({"d", "b"}));
    std::vector<std::string> order;
    for (const auto& m : list)
        order.push_back(m->GetID());
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
}

// The separator is read once per process, so this holds in a process that never saw a
// producer branding (each test runs in its own).
TEST(ModuleIDPredicateDefaultBrandingTest, WithANulSeparatorEveryLookupIsExact)
{
    // The ID looks like an alternative ID for SN with value 2, while the module accepts value 1.
    // Finding the first text but not the second shows that neither was split.
    std::vector<SharedPointer<NamedModule>> list{Module("#SN#2", "SN", "1")};
    EXPECT_NE(std::find_if(list.begin(), list.end(), TestModIDAltID<NamedModule>("#SN#2")), list.end());
    EXPECT_EQ(std::find_if(list.begin(), list.end(), TestModIDAltID<NamedModule>("#SN#1")), list.end());
}
} // namespace
