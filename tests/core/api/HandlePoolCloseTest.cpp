// Closing handles through the pool: a closed handle takes every handle below it along,
// children before parents and siblings in ascending handle order; GCCloseLib closes the
// whole tree and leaves every old handle unknown.

#include "HandlePoolTestSupport.h"

#include "GenTLEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace PoolTest;
using namespace GenTL;

namespace
{

// The handles of a test tree with their children, as the test opened them.
class TreeShape
{
public:
    // Children are kept in the order they were opened; CloseOrder does the sorting, so the order
    // of the Add calls does not matter.
    void Add(GENTL_HANDLE parent, GENTL_HANDLE child) { children[parent].push_back(child); }

    // The close order the consumer is promised for `root`: every subtree before its root,
    // siblings by ascending handle value.
    std::vector<GENTL_HANDLE> CloseOrder(GENTL_HANDLE root) const
    {
        std::vector<GENTL_HANDLE> order;
        // A std::function gives the lambda a name it can call itself by. It captures itself by
        // reference, which holds because it runs only inside this method.
        std::function<void(GENTL_HANDLE)> visit = [&](GENTL_HANDLE node) {
            // A leaf has no entry in the map. The lookup uses find because this method is const
            // and operator[] would insert an empty entry.
            const auto found = children.find(node);
            if (found != children.end())
            {
                std::vector<GENTL_HANDLE> sorted = found->second;
                std::sort(sorted.begin(), sorted.end(), std::less<GENTL_HANDLE>());
                for (GENTL_HANDLE child : sorted)
                    visit(child);
            }
            // A node is added after its children, which puts every subtree before its root. A
            // stream with buffers at 0x20 and 0x10 gives 0x10, 0x20, then the stream.
            order.push_back(node);
        };
        visit(root);
        return order;
    }

private:
    std::map<GENTL_HANDLE, std::vector<GENTL_HANDLE>> children;
};

// System - two interfaces; the first with three devices, each with a stream and a remote
// device, the first stream with two buffers.
class HandleTreeTest : public HandlePoolTest
{
protected:
    void SetUp() override
    {
        HandlePoolTest::SetUp();
        hsys = OpenSystem();
        iface = Add(hsys, "iface");
        other_iface = Add(hsys, "other iface");
        for (int d = 0; d < 3; ++d)
        {
            const std::string device = "device " + std::to_string(d);
            devices.push_back(Add(H(iface), device));
            streams.push_back(Add(H(devices.back()), device + " stream"));
            Add<FakeRemote>(H(devices.back()), device + " remote");
        }
        // Only the first stream gets children, so the branches differ in depth. The device under
        // the other interface belongs to a part of the tree that closing the first interface must
        // not touch.
        Add(H(streams[0]), "buffer 0");
        Add(H(streams[0]), "buffer 1");
        Add(H(other_iface), "other device");
    }

    // Opens the object in the pool and records it in the shape under the same parent, so the two
    // trees cannot drift apart. The reference kept in objects lets a test read an object's
    // counters after the pool has dropped it.
    template <class T = FakeModule>
    SharedPointer<FakeModule> Add(GENTL_HANDLE parent, const std::string& name)
    {
        SharedPointer<FakeModule> object = OpenUnder<T>(parent, name);
        shape.Add(parent, H(object));
        objects.push_back(object);
        return object;
    }

    // Looks the handle up as GenTLHandle, so it also works for the System, which is not a
    // FakeModule.
    bool Pooled(GENTL_HANDLE handle) { return LookUpAs<GenTLHandle>(library, handle).code == GC_ERR_SUCCESS; }

    GENTL_HANDLE hsys = nullptr;
    SharedPointer<FakeModule> iface, other_iface;
    std::vector<SharedPointer<FakeModule>> devices, streams, objects;
    TreeShape shape;
};

TEST_F(HandleTreeTest, ClosingAHandleClosesItsSubtreeChildrenFirstAndReturnsItsOwnResult)
{
    struct Case
    {
        const char* what;
        // The first value of an answer is the code the close returns, the second tells whether it
        // throws instead.
        HookAnswer children_answer;
        HookAnswer own_answer;
        GC_ERROR expected;
    };
    const Case cases[] = {
        {"all closes succeed", {}, {}, GC_ERR_SUCCESS},
        {"failing children do not change the result", {GC_ERR_IO, false}, {}, GC_ERR_SUCCESS},
        {"throwing children do not change the result", {GC_ERR_SUCCESS, true}, {}, GC_ERR_SUCCESS},
        {"the closed handle's own failure is returned", {}, {GC_ERR_BUSY, false}, GC_ERR_BUSY},
        {"the closed handle's own exception is an error", {}, {GC_ERR_SUCCESS, true}, GC_ERR_OUT_OF_MEMORY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand for each case. The framework's own SetUp comes before the
        // first TearDown here and its TearDown after the last SetUp, so the calls stay paired. The
        // containers, the shape and the log are emptied in between because SetUp only appends to
        // them, and old handles would end up in the expected order.
        TearDown();
        objects.clear();
        devices.clear();
        streams.clear();
        shape = TreeShape();
        log.Clear();
        SetUp();
        // The interface is itself in objects, so its own answer has to be set after this loop, or
        // the children's answer would replace it.
        for (const SharedPointer<FakeModule>& object : objects)
            object->close_answer = c.children_answer;
        iface->close_answer = c.own_answer;

        EXPECT_EQ(library.CloseConsumerHandle<FakeModule>(H(iface)), c.expected);
        const std::vector<GENTL_HANDLE> expected_order = shape.CloseOrder(H(iface));
        EXPECT_EQ(log.Closed(), expected_order);
        for (GENTL_HANDLE closed : expected_order)
            EXPECT_FALSE(Pooled(closed)) << "closed handles leave the pool, whatever their close answered";
        EXPECT_TRUE(Pooled(H(other_iface)));
        EXPECT_TRUE(Pooled(hsys));
        // An object is closed once if it left the pool and not at all if it stayed. Of the 14
        // objects, the 12 in the interface's subtree are closed, while the other interface and its
        // device are not.
        for (const SharedPointer<FakeModule>& object : objects)
            EXPECT_EQ(object->closes, Pooled(H(object)) ? 0 : 1);
    }
}

TEST_F(HandleTreeTest, RefusedClosesCloseNothing)
{
    // The object exists but was never opened, so its handle is a real one that the pool does not
    // know.
    SharedPointer<FakeModule> stranger = Make<FakeModule>("stranger");
    struct Case
    {
        const char* what;
        std::function<GC_ERROR()> close;
        GC_ERROR code;
        const char* text;
    };
    // The class asked for takes part in choosing the code: the same unknown handle gives
    // GC_ERR_INVALID_HANDLE when closed as a GenTLHandle and GC_ERR_NOT_INITIALIZED when closed as
    // an event, with the same text.
    const Case cases[] = {
        {"wrong class", [&] { return library.CloseConsumerHandle<FakeRemote>(H(iface)); }, GC_ERR_INVALID_HANDLE,
         "Close/Unregister: requested handle is of unexpected type"},
        {"the System as a module", [&] { return library.CloseConsumerHandle<FakeModule>(hsys); }, GC_ERR_INVALID_HANDLE,
         "Close/Unregister: requested handle is of unexpected type"},
        {"never opened", [&] { return library.CloseConsumerHandle<GenTLHandle>(H(stranger)); }, GC_ERR_INVALID_HANDLE,
         "Close/Unregister: requested handle not found in the pool"},
        {"null handle", [&] { return library.CloseConsumerHandle<GenTLHandle>(nullptr); }, GC_ERR_INVALID_HANDLE,
         "Close/Unregister: requested handle not found in the pool"},
        {"an event that is not registered", [&] { return library.CloseConsumerHandle<GenTLEvent>(H(stranger)); },
         GC_ERR_NOT_INITIALIZED, "Close/Unregister: requested handle not found in the pool"},
        {"a module as an event", [&] { return library.CloseConsumerHandle<GenTLEvent>(H(iface)); },
         GC_ERR_INVALID_HANDLE, "Close/Unregister: requested handle is of unexpected type"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.close(), c.code) << c.what;
        // The text is read directly after the close, before another pool call can replace the last
        // error.
        EXPECT_EQ(LastError().text, c.text) << c.what;
    }
    EXPECT_TRUE(log.Closed().empty());
    for (const SharedPointer<FakeModule>& object : objects)
        EXPECT_TRUE(Pooled(H(object)));
}

TEST_F(HandleTreeTest, UninitializeClosesEveryHandleAndReleasesEveryObject)
{
    // Every close is made to fail, the System's included, to show that a failure neither stops the
    // walk through the tree nor keeps an object in the pool.
    for (const SharedPointer<FakeModule>& object : objects)
        object->close_answer = {GC_ERR_IO, false};
    system->close_result = GC_ERR_ERROR;
    const std::vector<GENTL_HANDLE> expected_order = shape.CloseOrder(hsys);
    // The count of 1 checked below means something only if this is the test's sole reference, so
    // the two other pointers to the System are cleared before the library is closed.
    const SharedPointer<FakeSystem> old_system = system;
    system.reset();
    library.last_system.reset();
    const int uninit_calls = library.uninit_calls;

    EXPECT_EQ(library.Uninitialize(), GC_ERR_SUCCESS) << "failing closes do not fail GCCloseLib";
    EXPECT_EQ(log.Closed(), expected_order);
    EXPECT_EQ(library.uninit_calls, uninit_calls + 1);
    EXPECT_EQ(old_system.UseCount(), 1) << "the library let go of the System";
    // These members are second references to objects that are also in objects. Without dropping
    // them, the counts below would be 2 for the interfaces, devices and streams even though the
    // pool had let go.
    devices.clear();
    streams.clear();
    iface.reset();
    other_iface.reset();
    for (const SharedPointer<FakeModule>& object : objects)
        EXPECT_EQ(object.UseCount(), 1) << object->GetSimpleID() << ": the pool let go of it";
}

TEST_F(HandleTreeTest, OldHandlesAreUnknownAfterCloseLibUntilInitLibThenNotFound)
{
    const GENTL_HANDLE device = H(devices[0]);
    struct Operation
    {
        const char* what;
        std::function<GC_ERROR()> call;
        const char* uninitialized_text;
        // Null marks an operation that takes no handle from the old tree, so it has no not-found
        // answer and is skipped after the library is initialized again.
        const char* not_found_text;
    };
    const Operation operations[] = {
        {"lookup", [&] { return LookUpAs<FakeModule>(library, device).code; },
         "Attempt to perform operations on an uninitialized library.", "Requested handle not found in the pool"},
        {"close", [&] { return library.CloseConsumerHandle<FakeModule>(device); },
         "Close/Unregister: attempt to use a close handle operation with uninitialized library.",
         "Close/Unregister: requested handle not found in the pool"},
        {"get parent",
         [&] {
             void* parent = nullptr;
             return library.GetParentHandle(device, &parent);
         },
         "GetParent: attempt to use a get-parent opreration with uninitialized library.",
         "GetParent: requested handle not found in the pool"},
        {"open below",
         [&] {
             // The operation runs once in each phase and makes a new object each time, so the
             // second call does not depend on what the first did with its object.
             void* handle = nullptr;
             return library.OpenConsumerHandle(Make<FakeModule>("late"), device, &handle);
         },
         "Open/Register: attempt to use an open handle operation with uninitialized library.",
         "Open/Register: parent handle not found in the pool"},
        {"system to open",
         [&] {
             SharedPointer<GenTLSystem> candidate;
             return library.GetSystemToOpen(candidate);
         },
         "SysOpen: attempt to open a system handle with uninitialized library.", nullptr},
        {"library info", [&] { return library.GetLibInfo(TL_INFO_ID, nullptr, nullptr, nullptr); },
         "GetLibInfo: the library is not initialized.", nullptr},
    };

    ASSERT_EQ(library.Uninitialize(), GC_ERR_SUCCESS);
    // While the library is closed, its state decides the answer before any handle is looked up,
    // which is why even the operations on a known old handle give GC_ERR_NOT_INITIALIZED.
    for (const Operation& op : operations)
    {
        EXPECT_EQ(op.call(), GC_ERR_NOT_INITIALIZED) << op.what;
        EXPECT_EQ(LastError().text, op.uninitialized_text) << op.what;
    }

    // Initializing brings back a working library but not the old tree: the same calls now get as
    // far as the lookup and fail there.
    ASSERT_EQ(library.Initialize(), GC_ERR_SUCCESS);
    for (const Operation& op : operations)
    {
        if (op.not_found_text == nullptr)
            continue;
        EXPECT_EQ(op.call(), GC_ERR_INVALID_HANDLE) << op.what;
        EXPECT_EQ(LastError().text, op.not_found_text) << op.what;
    }
    EXPECT_EQ(library.CloseConsumerHandle<GenTLHandle>(hsys), GC_ERR_INVALID_HANDLE)
        << "the new System is not open yet";
}

} // namespace
