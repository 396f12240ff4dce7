#ifndef GENTL_CORE_ERROR_HANDLING_H
#define GENTL_CORE_ERROR_HANDLING_H

// Results of every GenTL operation, and the per-thread "last error" that GCGetLastError
// reports. A failure with a reason goes through RetErrMsg, which logs it under "TLErr" and
// stores code and text for the calling thread; success never clears what is stored.

#include "GenTL_v1_6.h"
#include "StaticInitializationHelper.h"
#include "SyncObjects.h"

#include <pthread.h>

#include <set>
#include <string>

namespace GenTLCore
{

using GenTL::GC_ERROR;

// One thread's last error; a fresh or reset record holds 0 and "No Error".
struct ErrorInfo
{
    ErrorInfo() = default;
    ErrorInfo(GC_ERROR c, std::string t) : code(c), text(std::move(t)) {}
    void Reset()
    {
        code = GenTL::GC_ERR_SUCCESS;
        text = "No Error";
    }

    GC_ERROR code = GenTL::GC_ERR_SUCCESS;
    std::string text = "No Error";
};

enum ErrorCondition
{
    ERRCOND_MEMORY_ALLOCATION_FAILED = 0
};

// Keeper of every thread's record: a thread-specific key points at the record of each
// thread, and `tls_slots` owns them all so that GCInitLib can reset every thread's error.
class TLSControl : public StaticInitializationHelper
{
public:
    TLSControl();
    ~TLSControl() override;
    void PrepareForShutdown() override;

    bool Valid() const { return valid; }
    bool Set(int code, const std::string& text);
    bool Get(ErrorInfo& out);
    void ResetAll();
    void ForgetAndDestroySlot(ErrorInfo* record);
    // Number of threads that hold a record (diagnostics and tests).
    size_t SlotCount();

private:
    ErrorInfo* GetCurrentSlot() const;
    bool SetCurrentSlot(ErrorInfo* record);

    pthread_key_t key{};
    bool valid = false;
    std::set<ErrorInfo*> tls_slots;
    SimpleLock lock; // leaf lock: guards tls_slots and the contents of every record
};

TLSControl* InitErrorHandling();
TLSControl* GetTLSControlInst();

// Return helpers; each returns the code its caller is to return. RetOK, RetRethrow and
// RetErrDirect only return their code and record and log nothing: they are markers for
// the reader, saying a success (which leaves the last error as it is), a code passed up
// from a callee that has already recorded it, and a code deliberately given without a
// text. RetErrMsg records and logs the code with its text; RetErrNoTLS only logs it.
GC_ERROR RetOK();
GC_ERROR RetErrMsg(int code, const std::string& message);
GC_ERROR RetRethrow(int code);
GC_ERROR RetErrDirect(int code);
GC_ERROR RetErrNoTLS(int code, const std::string& message);
// For boundaries that must answer with a code whatever happens; neither throws. The code
// with `message`, or the code alone when not even the text can be stored.
GC_ERROR RetErrMsgNoThrow(int code, const char* message) noexcept;
// Only inside a catch handler: the caught exception as the answer of `where`, -1021
// "<where>: out of memory" for std::bad_alloc and std::length_error, else -1001
// "<where>: unexpected internal failure".
GC_ERROR RetCaughtException(const char* where) noexcept;

bool SetTLErrorInfo(int code, const std::string& text);
bool SetTLErrorInfo(int code);
bool GetTLErrorInfo(ErrorInfo& out);
void ResetAllTLErrorInfo();
void LogErrorInfo(int code, const std::string& text);
void LogErrorCondition(ErrorCondition condition, const std::string& detail);

// The standard name ("GC_ERR_INVALID_HANDLE") and text of a GenTL error code.
const char* ErrCodeToStr(int code);
const char* DefaultErrorString(int code);

} // namespace GenTLCore

#endif
