#ifndef TEST_SUPPORT_MISUSE_CASE_H
#define TEST_SUPPORT_MISUSE_CASE_H

// A call that fails and what the consumer must see afterwards: the call's code, and the
// same code with a text from GCGetLastError on the calling thread. GenApi implementations
// and consumers build their exception texts from the last error, so a failure that leaves
// an older record behind shows the user the wrong reason. GCGetLastError itself is no
// case here: its own failures are reported without being stored, since storing them would
// replace the very record the consumer asks for.

#include "GenTLApi.h"

#include <functional>
#include <string>

namespace TestSupport
{

// A call a consumer gets wrong (or one the camera makes fail) and the code it is answered
// with; `text_start`, when set, is how the recorded text begins: the operation's name.
struct MisuseCase
{
    const char* name;
    std::function<GenTL::GC_ERROR()> call;
    GenTL::GC_ERROR expected;
    const char* text_start = nullptr;
};

// An error recorded on purpose before a call, so that a call which records nothing of its
// own leaves this one behind, where it shows.
struct PlantedError
{
    GenTL::GC_ERROR code = GenTL::GC_ERR_SUCCESS;
    std::string text;
};

// Records an error whose code is not `avoid`, through a call that needs no handle.
PlantedError PlantLastError(const GenTLApi& api, GenTL::GC_ERROR avoid);

// After a call answered `answer` with `planted` recorded before it: a failure must have
// left its own code and a non-empty text (beginning with `text_start` when set) as the
// last error. A success checks nothing: success never clears the last error.
void ExpectOwnLastError(const GenTLApi& api, GenTL::GC_ERROR answer, const PlantedError& planted,
                        const std::string& label, const char* text_start = nullptr);

// Plants an error, makes the call and expects its code, then its own last error.
void ExpectAnsweredWithOwnLastError(const GenTLApi& api, const MisuseCase& c, const std::string& context = "");

} // namespace TestSupport

#endif
