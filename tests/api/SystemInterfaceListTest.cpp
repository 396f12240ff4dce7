// The System's interface list from the consumer's side: discovery from the producer's
// tags, publishing, open by ID and alternative ID, interfaces that vanish and return,
// failures of the listing and of the Interface factory, and closing with interfaces open.

#include "SystemTestSupport.h"

#include <string>
#include <vector>

namespace
{
using namespace SystemTest;
using Ids = std::vector<std::string>;

// Changes the scripted interface list step by step and checks which interfaces the System knows,
// publishes, considers dead or holds open. Lists sets what the producer answers next, Update
// discovers and publishes, and an open by ID discovers without publishing. An interface that is no
// longer listed becomes dead; an update erases it if it is closed and keeps it unpublished while
// it is open. The order of listing, discovery, update and close therefore decides what a test may
// expect, seen through Published, script.interfaces_alive and the last error.
class SystemInterfaceListTest : public SystemFixture
{
protected:
    // Returns the code instead of checking it, so callers can test for refusals. The handle is
    // reset first, which keeps a value from an earlier open from being taken for this one's
    // result.
    GC_ERROR TryOpen(const char* id, IF_HANDLE* handle)
    {
        *handle = GENTL_INVALID_HANDLE;
        return api.TLOpenInterface(system, id, handle);
    }

    // An open by an ID nobody lists: it runs a discovery without publishing, which marks
    // every interface the producer no longer lists dead but keeps it in the list.
    void DiscoverWithoutPublishing()
    {
        IF_HANDLE handle = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpen("LyrTL_ITF_nobody", &handle), GC_ERR_INVALID_ID);
    }

    // The buffer starts zeroed, so a refused query that writes nothing returns an empty string.
    // Callers compare with that to see that no partial answer came back.
    std::string InterfaceInfo(const std::string& id, INTERFACE_INFO_CMD cmd, GC_ERROR expected = GC_ERR_SUCCESS)
    {
        char text[512] = {};
        size_t size = sizeof text;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        EXPECT_EQ(api.TLGetInterfaceInfo(system, id.c_str(), cmd, &type, text, &size), expected) << id;
        return text;
    }
};

TEST_F(SystemInterfaceListTest, UpdatesPublishInTheExistingOrderAndReportWhetherTheListChanged)
{
    EXPECT_EQ(Published(), Ids{}) << "nothing is published before the first update";
    Lists({"eth0", "eth1"});
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth0"), InterfaceID("eth1")}));
    EXPECT_EQ(Update(), 0) << "the same interfaces again";

    Lists({"eth1", "eth0"});
    EXPECT_EQ(Update(), 0) << "a new listing order does not reorder the published list";
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth0"), InterfaceID("eth1")}));

    // Entries that stay keep their relative order and new ones go to the end: eth0 drops out, eth1
    // moves up to index 0 and usb0 follows it.
    Lists({"eth1", "usb0"});
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth1"), InterfaceID("usb0")})) << "eth0 is gone";
    // Two objects remain, eth1 and usb0. The count would be 3 if eth0 had merely been taken off
    // the published list.
    EXPECT_EQ(script.interfaces_alive, 2) << "the vanished closed interface was released";

    EXPECT_EQ(api.TLUpdateInterfaceList(system, nullptr, 1234), GC_ERR_SUCCESS) << "the changed flag is optional";
    // 1234 is a value the producer can only have got from this call.
    EXPECT_EQ(script.last_list_interfaces_timeout, 1234u) << "the timeout reaches the producer unchanged";
}

TEST_F(SystemInterfaceListTest, AnInterfaceReplacedByANewOneCountsAsAChangeEvenAtTheSameAddress)
{
    Lists({"eth0"});
    ASSERT_EQ(Update(), 1);
    Lists({});
    DiscoverWithoutPublishing(); // eth0 is dead and closed now, still published
    ASSERT_EQ(Published(), Ids{InterfaceID("eth0")});

    // The update releases eth0 before it creates eth1, whose object may well take over
    // eth0's memory: only the objects themselves tell the two apart.
    Lists({"eth1"});
    // One interface was published before and one is published after, so neither the number of
    // entries nor an address that is used again may be taken to mean "unchanged".
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), Ids{InterfaceID("eth1")});
}

TEST_F(SystemInterfaceListTest, InterfacesWithoutIdentityAreSkipped)
{
    script.SetInterfaces({{"", "00:01"}, {"eth0", ""}});
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), Ids{InterfaceID("eth0")});
    // The skipped entry is not merely unpublished: no interface object exists for it either.
    EXPECT_EQ(script.interfaces_alive, 1);
}

TEST_F(SystemInterfaceListTest, OpenByIDFindsUnlistedInterfacesWithoutPublishingThem)
{
    Lists({"eth0"});
    // No update has run yet. The open's own discovery finds eth0 and creates the module.
    const IF_HANDLE itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_EQ(Published(), Ids{}) << "an open by ID discovers without publishing";
    EXPECT_EQ(InterfaceInfoString(itf, INTERFACE_INFO_ID), InterfaceID("eth0"));
    // This query looks at the published interfaces, so eth0 is unknown to it even though it is
    // open.
    EXPECT_EQ(InterfaceInfo(InterfaceID("eth0"), INTERFACE_INFO_ID, GC_ERR_INVALID_ID), "");
    EXPECT_EQ(GetLastError(api).text, "GetInterfaceInfo: invalid interface ID, no such interface exists");

    IF_HANDLE again = GENTL_INVALID_HANDLE;
    // The open handle blocks a second one until IFClose, with a code that differs from that for an
    // unknown ID.
    EXPECT_EQ(TryOpen(InterfaceID("eth0").c_str(), &again), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(GetLastError(api).text, "Open/Register: requested object is already in use");
    IF_HANDLE parent = GENTL_INVALID_HANDLE;
    EXPECT_EQ(api.IFGetParentTL(itf, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, system);
}

TEST_F(SystemInterfaceListTest, OpenByAlternativeIDAsksTheInterfacesForAllowedKeysOnly)
{
    script.SetInterfaces({{"eth0", "00:0a"}, {"eth1", "00:0b"}});
    ASSERT_EQ(Update(), 1);
    // The first character is the separator, followed by the key MAC and the value 00:0b. The
    // interfaces are asked for that value in place of an ID comparison, and eth1 accepts it.
    const IF_HANDLE itf = OpenInterface("#MAC#00:0b");
    EXPECT_EQ(InterfaceInfoString(itf, INTERFACE_INFO_ID), InterfaceID("eth1"));

    // The rows fail for different reasons, at the value, the key, the form or the plain ID, yet a
    // consumer gets the same code and text for them.
    const struct
    {
        const char* id;
        const char* why;
    } refused[] = {
        {"#MAC#00:0c", "no interface accepts the value"},
        {"#IP#00:0a", "a key the branding does not allow"},
        {"#MAC", "no second separator: empty key and value"},
        {"LyrTL_ITF_ETH0", "IDs compare case-sensitively"},
    };
    for (const auto& c : refused)
    {
        IF_HANDLE handle = GENTL_INVALID_HANDLE;
        EXPECT_EQ(TryOpen(c.id, &handle), GC_ERR_INVALID_ID) << c.why;
        EXPECT_EQ(GetLastError(api).text, "ItfOpen: invalid interface ID, no such interface exists") << c.why;
        EXPECT_EQ(handle, nullptr) << c.why;
    }
    IF_HANDLE handle = GENTL_INVALID_HANDLE;
    // A null ID is an error of the call and gets another code than an ID that matches nothing.
    EXPECT_EQ(TryOpen(nullptr, &handle), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(api).text, "ItfOpen: invalid interface ID pointer");
}

TEST_F(SystemInterfaceListTest, AnOpenInterfaceThatVanishesStaysUsableAndIsAliveAgainAfterItsClose)
{
    Lists({"eth0", "eth1"});
    ASSERT_EQ(Update(), 1);
    const IF_HANDLE eth0 = OpenInterface(InterfaceID("eth0"));

    Lists({"eth1"});
    // The published list shrinks from two entries to one, which counts as a change although eth0
    // still exists.
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), Ids{InterfaceID("eth1")}) << "dead, kept behind the published ones";
    EXPECT_EQ(InterfaceInfoString(eth0, INTERFACE_INFO_ID), InterfaceID("eth0")) << "still works while open";
    IF_HANDLE handle = GENTL_INVALID_HANDLE;
    // The System still knows eth0, so the answer is GC_ERR_ACCESS_DENIED for a dead interface and
    // not GC_ERR_INVALID_ID for an unknown one.
    EXPECT_EQ(TryOpen(InterfaceID("eth0").c_str(), &handle), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(GetLastError(api).text,
              "ItfOpen: the requested interface exists in the list, but is marked as inaccessible");

    Lists({"eth0", "eth1"});
    EXPECT_EQ(Update(), 1);
    // eth0 comes back behind eth1 because it had left the published part of the list; the
    // producer's order, with eth0 first, does not count.
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth1"), InterfaceID("eth0")}));
    // Listed and published again, but the handle from before the loss is still open, and until it
    // is closed eth0 stays dead for new opens.
    EXPECT_EQ(TryOpen(InterfaceID("eth0").c_str(), &handle), GC_ERR_ACCESS_DENIED) << "alive only once closed";

    ASSERT_EQ(api.IFClose(eth0), GC_ERR_SUCCESS);
    const IF_HANDLE reopened = OpenInterface(InterfaceID("eth0"));
    // An equal handle shows that the kept object was revived and not replaced.
    EXPECT_EQ(reopened, eth0) << "the same module object";
}

TEST_F(SystemInterfaceListTest, AClosedInterfaceThatVanishesIsErasedByTheNextUpdate)
{
    Lists({"eth0", "eth1"});
    ASSERT_EQ(Update(), 1);
    // Opened and closed once, so the test covers an interface that has been in use and not just
    // one that was listed.
    ASSERT_EQ(api.IFClose(OpenInterface(InterfaceID("eth0"))), GC_ERR_SUCCESS);

    Lists({"eth1"});
    DiscoverWithoutPublishing();
    // The discovery marked eth0 dead but did not touch the published list. A consumer walking the
    // indices between two updates sees no entry move.
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth0"), InterfaceID("eth1")})) << "indices stay stable";
    EXPECT_EQ(InterfaceInfo(InterfaceID("eth0"), INTERFACE_INFO_ID), InterfaceID("eth0")) << "dead still answers";
    EXPECT_EQ(script.interfaces_alive, 2);

    IF_HANDLE handle = GENTL_INVALID_HANDLE;
    EXPECT_EQ(TryOpen(InterfaceID("eth0").c_str(), &handle), GC_ERR_ACCESS_DENIED)
        << "discovered again without it: still dead";
    // Only now does eth0 go, both from the published list and as an object: interfaces_alive falls
    // from 2 to 1.
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), Ids{InterfaceID("eth1")});
    EXPECT_EQ(script.interfaces_alive, 1) << "erased and released";
}

TEST_F(SystemInterfaceListTest, ADeadClosedInterfaceIsAliveAgainAsSoonAsItIsListed)
{
    Lists({"eth0"});
    ASSERT_EQ(Update(), 1);
    Lists({});
    DiscoverWithoutPublishing();
    Lists({"eth0"});
    // No update runs between the new listing and this open. As eth0 was closed when it vanished,
    // its discovery is enough to revive it, unlike an interface that was still open.
    const IF_HANDLE itf = OpenInterface(InterfaceID("eth0"));
    EXPECT_NE(itf, nullptr) << "the open's own discovery revived it";
    // eth0 kept its published place while it was dead, so there is nothing to report as changed.
    EXPECT_EQ(Update(), 0) << "the same object is still published";
}

TEST_F(SystemInterfaceListTest, AFailingListingChangesNothing)
{
    Lists({"eth0"});
    ASSERT_EQ(Update(), 1);
    Lists({"eth1"});
    // eth1 is already scripted, but the failing listing must keep the System from learning about
    // it.
    script.list_interfaces_error = GC_ERR_IO;
    bool8_t changed = 0; // a completed update would answer a change
    EXPECT_EQ(api.TLUpdateInterfaceList(system, &changed, 1000), GC_ERR_IO);
    EXPECT_EQ(GetLastError(api).text, "ListCurrentInterfaces: the test listing failed");
    EXPECT_FALSE(changed) << "the changed flag is left alone";

    IF_HANDLE handle = GENTL_INVALID_HANDLE;
    // The caller gets the code for an unknown ID and not GC_ERR_IO, because a failed discovery
    // leaves the open to search what is already known.
    EXPECT_EQ(TryOpen(InterfaceID("eth1").c_str(), &handle), GC_ERR_INVALID_ID)
        << "an open ignores the failure of its discovery";
    script.list_interfaces_error = GC_ERR_SUCCESS;
    // Neither the failed update nor the open with its failed discovery removed eth0 or added eth1.
    EXPECT_EQ(Published(), Ids{InterfaceID("eth0")});
}

TEST_F(SystemInterfaceListTest, AnUpdateThatRunsOutOfMemoryLeavesNoPublishedEntryBeyondTheList)
{
    Lists({"eth0", "eth1"});
    ASSERT_EQ(Update(), 1);
    Lists({});
    DiscoverWithoutPublishing(); // both dead and closed, both still published

    // The update erases both before the factory fails on the new interface.
    Lists({"usb0"});
    // A factory that returns no object is what the System reports as out of memory.
    script.create_interface_returns_empty = true;
    bool8_t changed = 0;
    ASSERT_EQ(api.TLGetNumInterfaces(system, nullptr), GC_ERR_INVALID_PARAMETER); // a known last error
    EXPECT_EQ(api.TLUpdateInterfaceList(system, &changed, 1000), GC_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(GetLastError(api).text, "Discovery: out of memory, the new interface could not be created");
    EXPECT_FALSE(changed) << "left alone";
    // The update failed halfway: two entries are erased and the new one does not exist. The count,
    // the ID by index and the two registers are separate ways to the published list, and each must
    // see it as empty instead of reaching for an erased entry. 99 makes sure that the count is
    // really written.
    uint32_t count = 99;
    ASSERT_EQ(api.TLGetNumInterfaces(system, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 0u);
    char id[128];
    size_t size = sizeof id;
    EXPECT_EQ(api.TLGetInterfaceID(system, 0, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(ReadU32(system, 0x10000004), 0u) << "NrInterfaces";
    EXPECT_EQ(ReadString(system, 0x10000010, 128), "") << "no selected interface";

    script.create_interface_returns_empty = false;
    // The failure leaves no lasting mark. With the factory working again, the next update creates
    // and publishes usb0 as a change.
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), Ids{InterfaceID("usb0")});
}

TEST_F(SystemInterfaceListTest, PublishedQueriesRefuseBadArguments)
{
    Lists({"eth0"});
    ASSERT_EQ(Update(), 1);
    EXPECT_EQ(api.TLGetNumInterfaces(system, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(api).text, "GetNumInterfaces: invalid num_interfaces pointer");

    char id[128] = "untouched";
    size_t size = sizeof id;
    // One interface is published, so 1 is the first index out of range.
    EXPECT_EQ(api.TLGetInterfaceID(system, 1, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(GetLastError(api).text, "GetInterfaceID: invalid interface index, exceeding number of interfaces");
    EXPECT_STREQ(id, "untouched");
    // A null buffer with size 0 asks for the length and is not refused as too small. For
    // "LyrTL_ITF_eth0" the answer is 14 characters plus the NUL, 15.
    size = 0;
    EXPECT_EQ(api.TLGetInterfaceID(system, 0, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, InterfaceID("eth0").size() + 1) << "a size query";

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // The size query left 15 here, so the full capacity is restored for the next call.
    size = sizeof id;
    EXPECT_EQ(api.TLGetInterfaceInfo(system, nullptr, INTERFACE_INFO_ID, &type, id, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GetLastError(api).text, "GetInterfaceInfo: invalid interface ID pointer");
    EXPECT_EQ(InterfaceInfo("#MAC#x", INTERFACE_INFO_ID, GC_ERR_INVALID_ID), "") << "no alternative IDs here";
}

TEST_F(SystemInterfaceListTest, InterfaceInfoIsTheSameThroughTheSystemAndTheInterfaceHandle)
{
    Lists({"eth0"});
    ASSERT_EQ(Update(), 1);
    const IF_HANDLE itf = OpenInterface(InterfaceID("eth0"));
    // The display name contains the ID in brackets: "Test interface eth0 (LyrTL_ITF_eth0)".
    const struct
    {
        INTERFACE_INFO_CMD cmd;
        std::string expected;
    } cases[] = {
        {INTERFACE_INFO_ID, InterfaceID("eth0")},
        {INTERFACE_INFO_DISPLAYNAME, "Test interface eth0 (" + InterfaceID("eth0") + ")"},
        {INTERFACE_INFO_TLTYPE, "Custom"},
    };
    // The first query finds the interface by its ID through the System, the second goes straight
    // to the open handle, and both must give the same text.
    for (const auto& c : cases)
    {
        EXPECT_EQ(InterfaceInfo(InterfaceID("eth0"), c.cmd), c.expected) << c.cmd;
        EXPECT_EQ(InterfaceInfoString(itf, c.cmd), c.expected) << c.cmd;
    }
    for (const INTERFACE_INFO_CMD cmd : std::initializer_list<INTERFACE_INFO_CMD>{3, -1, INTERFACE_INFO_CUSTOM_ID})
    {
        // The returned text is dropped because the helper itself compares the code.
        InterfaceInfo(InterfaceID("eth0"), cmd, GC_ERR_NOT_IMPLEMENTED);
        EXPECT_EQ(GetLastError(api).text, "GetInterfaceInfo: unknown interface info command requested") << cmd;
    }
}

TEST_F(SystemInterfaceListTest, TLCloseForgetsTheListAndTheReopenedSystemStartsEmpty)
{
    Lists({"eth0", "eth1"});
    ASSERT_EQ(Update(), 1);
    const IF_HANDLE itf = OpenInterface(InterfaceID("eth0"));
    // The interface is left open on purpose: closing the System has to close and release what lies
    // below it.
    ASSERT_EQ(api.TLClose(system), GC_ERR_SUCCESS);
    EXPECT_EQ(script.interfaces_alive, 0);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // The old handle is refused as unknown, which shows that it left the pool together with its
    // System.
    EXPECT_EQ(api.IFGetInfo(itf, INTERFACE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE)
        << "the interface was closed with its System";

    ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    // The script still lists both interfaces, but the reopened System has forgotten its list and
    // needs an update before it publishes them again.
    EXPECT_EQ(Published(), Ids{});
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Published(), (Ids{InterfaceID("eth0"), InterfaceID("eth1")}));
}

TEST_F(SystemInterfaceListTest, CloseLibWithEverythingOpenReleasesTheWholeTree)
{
    Lists({"eth0", "eth1"});
    ASSERT_EQ(Update(), 1);
    const IF_HANDLE eth0 = OpenInterface(InterfaceID("eth0"));
    // The handle is not kept, so nothing in this test could close eth1. GCCloseLib has to do it.
    OpenInterface(InterfaceID("eth1"));
    EVENT_HANDLE system_event = GENTL_INVALID_HANDLE;
    EVENT_HANDLE interface_event = GENTL_INVALID_HANDLE;
    // One event sits on the System and one on an interface, so the close has to clean up
    // registrations at both levels.
    ASSERT_EQ(api.GCRegisterEvent(system, EVENT_MODULE, &system_event), GC_ERR_SUCCESS);
    ASSERT_EQ(api.GCRegisterEvent(eth0, EVENT_ERROR, &interface_event), GC_ERR_SUCCESS);

    ASSERT_EQ(api.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(script.interfaces_alive, 0);
    EXPECT_EQ(script.systems_alive, 0);
    size_t size = 0;
    // With the library closed, calls are refused for that reason, whatever the handle they bring.
    EXPECT_EQ(api.EventGetData(system_event, nullptr, &size, 0), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(api.IFClose(eth0), GC_ERR_NOT_INITIALIZED);

    ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(api.TLOpen(&system), GC_ERR_SUCCESS);
    EXPECT_EQ(Published(), Ids{});
    // The library runs again, so the code is now about the handle: the event from before the close
    // has not survived the restart.
    EXPECT_EQ(api.EventGetData(interface_event, nullptr, &size, 0), GC_ERR_INVALID_HANDLE);
}

} // namespace
