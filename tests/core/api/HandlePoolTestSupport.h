#ifndef CORE_TESTS_HANDLE_POOL_TEST_SUPPORT_H
#define CORE_TESTS_HANDLE_POOL_TEST_SUPPORT_H

// Fake handle classes and a library object of the tests' own, for driving the handle pool
// directly. Only one library object may ever exist in a process, so every test of a
// process shares one; the fixture initialises it for each test and uninitialises it after.

#include "ErrorHandling.h"
#include "GenTLHandle.h"
#include "GenTLInterface.h"
#include "GenTLLibrary.h"
#include "GenTLSystem.h"
#include "SmartPointers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace PoolTest
{
using namespace GenTLCore;
using GenTL::GC_ERROR;

// What a fake object's open or close hook does.
struct HookAnswer
{
    GC_ERROR code = GenTL::GC_ERR_SUCCESS;
    bool throw_bad_alloc = false;
};

// The order in which objects ran their close hooks.
class CloseLog
{
public:
    void Add(GENTL_HANDLE handle)
    {
        std::lock_guard<std::mutex> guard(mutex);
        closed.push_back(handle);
    }
    std::vector<GENTL_HANDLE> Closed()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return closed;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        closed.clear();
    }

private:
    std::mutex mutex;
    std::vector<GENTL_HANDLE> closed;
};

// Overwritten by the destructor: a reference that outlives the object reads garbage (and
// ASan reports the read).
constexpr unsigned CANARY_ALIVE = 0xA11CE5u;

// A module-like object: counts its opens and instances and logs its closes.
class FakeModule : public GenTLHandle
{
public:
    explicit FakeModule(std::string name_, CloseLog* log_ = nullptr) : name(std::move(name_)), log(log_) { ++alive; }
    ~FakeModule() override
    {
        canary = 0;
        ++destroyed;
        --alive;
    }

    std::string GetID() const override { return "ID_" + name; }
    std::string GetSimpleID() const override { return name; }
    bool Intact() const { return canary == CANARY_ALIVE; }

    HookAnswer open_answer;
    HookAnswer close_answer;
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};

    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> destroyed{0};

protected:
    GC_ERROR DoOpen() override
    {
        ++opens;
        return Answer(open_answer, "Open");
    }
    GC_ERROR DoClose() override
    {
        ++closes;
        if (log != nullptr)
            log->Add(PointerToHandle(this));
        return Answer(close_answer, "Close");
    }

private:
    GC_ERROR Answer(const HookAnswer& answer, const std::string& operation)
    {
        if (answer.throw_bad_alloc)
            throw std::bad_alloc();
        if (answer.code != GenTL::GC_ERR_SUCCESS)
            return RetErrMsg(answer.code, operation + ": " + name + " refused");
        return GenTL::GC_ERR_SUCCESS;
    }

    const std::string name;
    CloseLog* const log;
    volatile unsigned canary = CANARY_ALIVE;
};

// Behaves as the remote device does: asking for it again hands out the same handle.
class FakeRemote : public FakeModule
{
public:
    using FakeModule::FakeModule;
    bool ReopenReturnsSameHandle() const override { return true; }
};

// The arguments GetSystemInfo received.
struct InfoCall
{
    GenTL::TL_INFO_CMD cmd{};
    GenTL::INFO_DATATYPE* type = nullptr;
    void* buffer = nullptr;
    size_t* size = nullptr;
    int count = 0;
};

class FakeSystem : public GenTLSystem
{
public:
    explicit FakeSystem(CloseLog* log_) : log(log_) {}
    std::string GetID() const override { return "LyrTL_SYSTEM"; }

    GC_ERROR close_result = GenTL::GC_ERR_SUCCESS;
    GC_ERROR info_result = GenTL::GC_ERR_SUCCESS;
    mutable InfoCall info_call;

protected:
    GC_ERROR DoClose() override
    {
        if (log != nullptr)
            log->Add(PointerToHandle(this));
        return close_result;
    }
    GC_ERROR GetSystemInfoCustom(GenTL::TL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                                 size_t* size) const override
    {
        info_call = {cmd, type, buffer, size, info_call.count + 1};
        return info_result;
    }
    GC_ERROR ListCurrentInterfaces(std::vector<SharedPointer<InterfaceTag>>&, uint64_t) override
    {
        return GenTL::GC_ERR_SUCCESS;
    }
    SharedPointer<GenTLInterface> CreateInterface(const SharedPointer<InterfaceTag>&) override
    {
        return SharedPointer<GenTLInterface>();
    }

private:
    CloseLog* const log;
};

// The process's one library object.
// A System whose post-construction fails with something other than running out of memory.
class FailingPostConstructSystem : public FakeSystem
{
public:
    FailingPostConstructSystem() : FakeSystem(nullptr) {}

protected:
    void DoPostConstruct() override { throw std::runtime_error("the producer's System failed"); }
};

class FakeLibrary : public GenTLLibrary
{
public:
    static FakeLibrary& Instance()
    {
        static FakeLibrary library;
        return library;
    }

    enum class SystemFactory
    {
        Create,
        ReturnEmpty,
        ThrowBadAlloc,
        ThrowRuntimeError,
        PostConstructThrowsRuntimeError
    };
    std::atomic<SystemFactory> factory{SystemFactory::Create};
    CloseLog* system_log = nullptr;
    SharedPointer<FakeSystem> last_system;
    int uninit_calls = 0;

protected:
    bool SingleProducerInstanceEnforced() const override { return false; }
    bool TLSpecificInit() override { return true; }
    bool TLSpecificUninit() override
    {
        ++uninit_calls;
        return true;
    }
    void LogHostTLOverview() override {}
    SharedPointer<GenTLSystem> CreateSystem() override
    {
        switch (factory.load())
        {
        case SystemFactory::Create: break;
        case SystemFactory::ReturnEmpty: return SharedPointer<GenTLSystem>();
        case SystemFactory::ThrowBadAlloc: throw std::bad_alloc();
        case SystemFactory::ThrowRuntimeError: throw std::runtime_error("the producer's System failed");
        case SystemFactory::PostConstructThrowsRuntimeError: return MakeSharedPointer<FailingPostConstructSystem>();
        }
        last_system = MakeSharedPointer<FakeSystem>(system_log);
        return last_system;
    }
};

// An object as its creator hands it out: constructed and post-constructed.
template <class T, class... Args>
SharedPointer<T> Make(Args&&... args)
{
    SharedPointer<T> object = MakeSharedPointer<T>(std::forward<Args>(args)...);
    object->PostConstruct();
    return object;
}

inline ErrorInfo LastError()
{
    ErrorInfo info;
    EXPECT_TRUE(GetTLErrorInfo(info));
    return info;
}

// The result of a lookup as some class: the code, and the object's handle when one came back.
struct Lookup
{
    GC_ERROR code;
    GENTL_HANDLE found;
};

template <class T>
Lookup LookUpAs(GenTLLibrary& library, GENTL_HANDLE handle)
{
    SharedPointer<T> instance;
    const GC_ERROR code = library.ReserveHandleForUse<T>(handle, instance);
    return {code, instance ? PointerToHandle(static_cast<GenTLHandle*>(instance.get())) : nullptr};
}

class HandlePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library.factory = FakeLibrary::SystemFactory::Create;
        library.system_log = &log;
        ASSERT_EQ(library.Initialize(), GenTL::GC_ERR_SUCCESS);
        system = library.last_system;
    }

    void TearDown() override
    {
        if (library.IsInitialized())
        {
            EXPECT_EQ(library.Uninitialize(), GenTL::GC_ERR_SUCCESS);
        }
        library.last_system.reset();
        library.system_log = nullptr;
    }

    GENTL_HANDLE OpenSystem()
    {
        SharedPointer<GenTLSystem> candidate;
        EXPECT_EQ(library.GetSystemToOpen(candidate), GenTL::GC_ERR_SUCCESS);
        GENTL_HANDLE handle = nullptr;
        EXPECT_EQ(library.OpenConsumerHandle(candidate, nullptr, &handle), GenTL::GC_ERR_SUCCESS);
        return handle;
    }

    // A new object of class T opened under `parent`; its closes go to the fixture's log.
    template <class T = FakeModule>
    SharedPointer<T> OpenUnder(GENTL_HANDLE parent, const std::string& name)
    {
        SharedPointer<T> object = Make<T>(name, &log);
        void* handle = nullptr;
        EXPECT_EQ(library.OpenConsumerHandle(object, parent, &handle), GenTL::GC_ERR_SUCCESS) << name;
        EXPECT_EQ(handle, PointerToHandle(object.get())) << name;
        return object;
    }

    template <class T>
    static GENTL_HANDLE H(const SharedPointer<T>& object)
    {
        return PointerToHandle(static_cast<GenTLHandle*>(object.get()));
    }

    FakeLibrary& library = FakeLibrary::Instance();
    CloseLog log;
    SharedPointer<FakeSystem> system;
};

} // namespace PoolTest

#endif
