#ifndef GENTL_CORE_SMART_POINTERS_H
#define GENTL_CORE_SMART_POINTERS_H

// The framework's owning, reference-counted pointer. Every shared object of the library
// (branding, library object, modules, events, tags, camera wrapper) lives in one.
// The count sits in its own heap counter that all copies share and that changes only
// through atomic read-modify-write operations, so copies may be taken and dropped on any
// thread. There are no weak references.

#include "CoreAssert.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace GenTLCore
{

// Atomic fetch-and-add with a full barrier; each returns the new value. Used by the
// process-wide instance counters (start-up, library object, System, buffer numbers).
static inline long AtomicIncrement(long* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

static inline long AtomicDecrement(long* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

// The count shared by all SharedPointers of one object.
class AtomicCounter
{
public:
    explicit AtomicCounter(int64_t initial) : count(initial) {}
    AtomicCounter(const AtomicCounter&) = delete;
    AtomicCounter& operator=(const AtomicCounter&) = delete;

    int64_t operator++() { return count.fetch_add(1, std::memory_order_seq_cst) + 1; }
    int64_t operator--() { return count.fetch_sub(1, std::memory_order_seq_cst) - 1; }
    int64_t Value() const { return count.load(std::memory_order_seq_cst); }

private:
    std::atomic<int64_t> count;
};

// Selects the run-time-checked converting constructor of SharedPointer.
struct TagDispatchDynamicCast
{
};

// Selects the unchecked base-to-derived constructor, for callers that know the class.
struct TagDispatchStaticCast
{
};

template <class T>
class SharedPointer
{
    template <class U>
    friend class SharedPointer;

    using BoolType = void (SharedPointer::*)() const;

public:
    // Takes ownership of `object` (may be null). If the counter cannot be allocated, the
    // object is deleted before the allocation failure propagates, so nothing leaks.
    explicit SharedPointer(T* object = nullptr) : pointer(object), counter(nullptr)
    {
        try
        {
            counter = new AtomicCounter(1);
        }
        catch (...)
        {
            delete object;
            throw;
        }
    }

    SharedPointer(const SharedPointer& other) : pointer(other.pointer), counter(other.counter) { ++*counter; }

    // Derived-to-base conversion: shares the object and its count.
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    SharedPointer(const SharedPointer<U>& other) : pointer(other.pointer), counter(other.counter)
    {
        ++*counter;
    }

    // Run-time-checked conversion. A failed cast (or an empty source) yields an empty
    // pointer with a counter of its own; the source's count is left alone.
    template <class U>
    SharedPointer(const SharedPointer<U>& other, TagDispatchDynamicCast) : pointer(nullptr), counter(nullptr)
    {
        T* cast = nullptr;
        if (other.pointer != nullptr)
        {
            if constexpr (std::is_same<T, U>::value)
                cast = other.pointer;
            else
                cast = dynamic_cast<T*>(other.pointer);
        }
        if (cast != nullptr)
        {
            pointer = cast;
            counter = other.counter;
            ++*counter;
        }
        else
        {
            counter = new AtomicCounter(1);
        }
    }

    // Base-to-derived conversion of an object the caller knows to be a T: shares the
    // object and its count, and allocates nothing.
    template <class U>
    SharedPointer(const SharedPointer<U>& other, TagDispatchStaticCast)
        : pointer(static_cast<T*>(other.pointer)), counter(other.counter)
    {
        ++*counter;
    }

    ~SharedPointer() { Release(); }

    SharedPointer& operator=(const SharedPointer& other)
    {
        SharedPointer copy(other);
        Swap(copy);
        return *this;
    }

    void Swap(SharedPointer& other)
    {
        std::swap(pointer, other.pointer);
        std::swap(counter, other.counter);
    }

    void reset()
    {
        SharedPointer empty;
        Swap(empty);
    }

    T* get() const { return pointer; }

    T* operator->() const
    {
        GENTL_ASSERT_MSG(pointer != nullptr, "pointer != NULL");
        return pointer;
    }

    T& operator*() const
    {
        GENTL_ASSERT_MSG(pointer != nullptr, "pointer != NULL");
        return *pointer;
    }

    // Truth value without offering ordering or equality on the pointer object itself.
    operator BoolType() const
    {
        return pointer != nullptr ? &SharedPointer::this_type_does_not_support_comparisons : nullptr;
    }

    void this_type_does_not_support_comparisons() const {}

    // The number of SharedPointers sharing this counter (for diagnostics and tests).
    int64_t UseCount() const { return counter->Value(); }

private:
    void Release()
    {
        if (--*counter != 0)
            return;
        delete pointer;
        delete counter;
    }

    T* pointer;
    AtomicCounter* counter;
};

// Creates a T on the heap and hands it to a new SharedPointer. A constructor that throws
// leaves nothing behind.
template <class T, class... Args>
SharedPointer<T> MakeSharedPointer(Args&&... args)
{
    return SharedPointer<T>(new T(std::forward<Args>(args)...));
}

// An empty result means the object is not a T.
template <class T, class U>
SharedPointer<T> DynamicPointerCast(const SharedPointer<U>& source)
{
    return SharedPointer<T>(source, TagDispatchDynamicCast());
}

// `source` as a T, which its object must be (a wrong class is undefined behaviour).
template <class T, class U>
SharedPointer<T> StaticPointerCast(const SharedPointer<U>& source)
{
    static_assert(std::is_base_of<U, T>::value, "a static cast goes from a base to a derived class");
    return SharedPointer<T>(source, TagDispatchStaticCast());
}

// Whether two SharedPointers hold the same raw pointer (two empty ones are equal).
template <class T, class U>
bool operator==(const SharedPointer<T>& a, const SharedPointer<U>& b)
{
    return a.get() == b.get();
}

template <class T, class U>
bool operator!=(const SharedPointer<T>& a, const SharedPointer<U>& b)
{
    return !(a == b);
}

// Search predicate: whether `shared` holds `raw`.
template <class T>
bool CompareRawSharedPointer(const T* raw, const SharedPointer<T>& shared)
{
    return shared.get() == raw;
}

} // namespace GenTLCore

#endif
