#ifndef GENTL_CORE_GENTL_SRV_LOGGED_LINE_H
#define GENTL_CORE_GENTL_SRV_LOGGED_LINE_H

// The two lines the call tracer writes for one call, and the texts of the argument
// kinds that only the tracer uses (handles, size pointers).

#include "GenTL_v1_6.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace GenTLCore
{

// The size a caller declared before a call. A buffer the call filled is dumped no
// further than the smaller of the sizes before and after the call: a call that reports
// a larger size than the buffer has (a size query's answer, a failure) must not make the
// trace read past the buffer's end.
class DeclaredSize
{
public:
    explicit DeclaredSize(const size_t* size) : present(size != nullptr), before(size != nullptr ? *size : 0) {}

    // Null when the caller gave no size; `after` is the same size pointer, after the call.
    const size_t* Within(const size_t* after)
    {
        if (!present)
            return nullptr;
        bound = *after < before ? *after : before;
        return &bound;
    }

private:
    bool present;
    size_t before;
    size_t bound = 0;
};

// One trace line: "Called <function> (<items>)" before a call, "...returned <rc> [<name>]"
// followed by ", <item>" for each output after it. Written as one log message.
class TraceLine
{
public:
    static TraceLine Call(const char* function);
    static TraceLine Return(GenTL::GC_ERROR rc);

    TraceLine& Item(const char* label, const std::string& value);
    // The three trailing arguments every get-info call has.
    TraceLine& InfoArguments(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize);
    // Their values after the call, the buffer read within the size `declared` before it.
    TraceLine& InfoResults(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize,
                           DeclaredSize& declared);

    void Write();

private:
    TraceLine(std::string start, bool is_call);
    // Items that carry their own labels, as the get-info outputs do.
    TraceLine& Items(const std::string& labelled_items);

    std::string text;
    bool is_call;
    bool separate; // an item written before needs ", " after it
};

std::string HandleValue(const void* handle);
// The pointer and, in brackets, the size it points to.
std::string SizePointerValue(const size_t* size);

} // namespace GenTLCore

#endif
