#ifndef CORE_TESTS_EVENT_TEST_SUPPORT_H
#define CORE_TESTS_EVENT_TEST_SUPPORT_H

// Shared pieces of the event tests: a watchdog for tests that wait, the calling thread's
// last error, a small event kind whose entries keep an identity apart from their data,
// and a fake buffer module for the new-buffer event.

#include "ErrorHandling.h"
#include "GenTLEvent.h"
#include "GenTLHandle.h"
#include "GenTLOutputBuffer.h"

#include "Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace EventTest
{
using TestSupport::Watchdog;
using namespace std::chrono_literals;

inline GenTLCore::ErrorInfo LastError()
{
    GenTLCore::ErrorInfo info;
    EXPECT_TRUE(GenTLCore::GetTLErrorInfo(info));
    return info;
}

// Expects `code` as the result and as the thread's last error with `text`.
#define EXPECT_EVENT_ERROR(call, expected_code, expected_text)             \
    do                                                                     \
    {                                                                      \
        EXPECT_EQ((call), (expected_code));                                \
        const GenTLCore::ErrorInfo last_error_ = ::EventTest::LastError(); \
        EXPECT_EQ(last_error_.code, (expected_code));                      \
        EXPECT_EQ(last_error_.text, (expected_text));                      \
    } while (0)

// An entry whose identity (id) survives an overwrite of its data.
struct Tagged
{
    int id;
    int data;
};

inline bool operator==(const Tagged& a, const Tagged& b)
{
    return a.id == b.id && a.data == b.data;
}

inline std::ostream& operator<<(std::ostream& out, const Tagged& t)
{
    return out << "{" << t.id << ", " << t.data << "}";
}

// The smallest event kind: delivers the entry's bytes and counts what it discards.
class TaggedEvent : public GenTLCore::GenTLEventImpl<Tagged>
{
public:
    explicit TaggedEvent(bool queue_when_closed = false) : GenTLCore::GenTLEventImpl<Tagged>(queue_when_closed) {}
    ~TaggedEvent() override = default;

    GenTL::GC_ERROR GetDataInfo(const void*, size_t, GenTL::EVENT_DATA_INFO_CMD, GenTL::INFO_DATATYPE*, void*,
                                size_t*) const override
    {
        return GenTL::GC_ERR_NOT_IMPLEMENTED;
    }
    GenTL::EVENT_TYPE GetEventType() const override { return GenTL::EVENT_MODULE; }
    size_t GetMaxEventSize() const override { return sizeof(Tagged); }
    size_t GetMaxValueSize() const override { return 3; }

    // Read once no thread adds, takes or flushes any more.
    std::vector<int> flushed_ids;

protected:
    GenTL::GC_ERROR DoGetData(const Tagged& entry, void* buffer, size_t* size) override
    {
        if (*size < sizeof(entry))
            return GenTLCore::RetEventBufferTooSmall();
        std::memcpy(buffer, &entry, sizeof(entry));
        *size = sizeof(entry);
        return GenTL::GC_ERR_SUCCESS;
    }
    void DoFlushQueueEntry(const Tagged& entry) override { flushed_ids.push_back(entry.id); }
    void DeepOverwriteQueueEntry(Tagged& queued, const Tagged& new_entry) override { queued.data = new_entry.data; }
};

// Post-constructs an event and, when asked, registers it the way the handle pool does;
// closes it before it goes, as every event must be.
template <class Event>
class EventUnderTest
{
public:
    template <class... Args>
    explicit EventUnderTest(bool registered, Args&&... args) : event(std::forward<Args>(args)...)
    {
        event.PostConstruct();
        if (registered)
        {
            EXPECT_EQ(event.Open(), GenTL::GC_ERR_SUCCESS);
        }
    }
    ~EventUnderTest()
    {
        if (event.IsOpen())
            event.Close();
    }
    Event* operator->() { return &event; }
    Event& operator*() { return event; }

private:
    Event event;
};

// A buffer module as the new-buffer event sees it; records what the event does to it.
class FakeBuffer : public GenTLCore::GenTLHandle, public GenTLCore::GenTLOutputBuffer
{
public:
    explicit FakeBuffer(int data_ = 0) : data(data_) { PostConstruct(); }
    ~FakeBuffer() override = default;

    std::string GetID() const override { return "fake buffer"; }

    void SetQueuedStatus(bool queued_) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        queued = queued_;
        ++queued_status_calls;
    }
    void CopyFromAuxBuffer(GenTLCore::GenTLOutputBuffer* aux_buffer) override
    {
        FakeBuffer* aux = dynamic_cast<FakeBuffer*>(aux_buffer);
        ASSERT_NE(aux, nullptr);
        std::lock_guard<std::mutex> guard(mutex);
        data = aux->Data();
        ++copies;
    }

    GenTL::BUFFER_HANDLE Handle() { return GenTLCore::PointerToHandle(this); }
    bool Queued()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return queued;
    }
    int Data()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return data;
    }
    int QueuedStatusCalls()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return queued_status_calls;
    }
    int Copies()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return copies;
    }

private:
    std::mutex mutex;
    bool queued = true;
    int data;
    int queued_status_calls = 0;
    int copies = 0;
};

} // namespace EventTest

#endif
