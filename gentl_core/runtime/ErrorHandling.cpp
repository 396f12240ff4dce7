/*
 * Keeps the last error code and text of each thread and turns failures into return codes.
 * RetErrMsg passes through SetTLErrorInfo, which logs the error and then has the single TLSControl
 * store it in the calling thread's record. A pthread key finds that record, while the set
 * tls_slots lists the records of all threads so that they can be reset or deleted together. The
 * controller is created on first use, and the record functions do nothing once PrepareForShutdown
 * has set the stop flag.
 */
#include "ErrorHandling.h"

#include "Logger.h"

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>

namespace GenTLCore
{
namespace
{
// Set once at unload; from then on records are neither stored, read nor reset.
std::atomic<bool> error_handling_stopped{false};

// Read without a lock; the mutex only keeps two threads from each creating a controller.
std::atomic<TLSControl*> tls_ctrl{nullptr};
std::mutex tls_ctrl_creation;

struct ErrorName
{
    int code;
    const char* name;
    const char* text;
};

constexpr ErrorName error_names[] = {
    {GenTL::GC_ERR_SUCCESS, "GC_ERR_SUCCESS", "No error"},
    {GenTL::GC_ERR_ERROR, "GC_ERR_ERROR", "Unspecified runtime error."},
    {GenTL::GC_ERR_NOT_INITIALIZED, "GC_ERR_NOT_INITIALIZED", "Module not initialized."},
    {GenTL::GC_ERR_NOT_IMPLEMENTED, "GC_ERR_NOT_IMPLEMENTED", "Requested operation not implemented."},
    {GenTL::GC_ERR_RESOURCE_IN_USE, "GC_ERR_RESOURCE_IN_USE", "Requested resource is already in use."},
    {GenTL::GC_ERR_ACCESS_DENIED, "GC_ERR_ACCESS_DENIED", "Access denied, requested operation is not allowed."},
    {GenTL::GC_ERR_INVALID_HANDLE, "GC_ERR_INVALID_HANDLE",
     "Invalid handle or the handle does not support the operation"},
    {GenTL::GC_ERR_INVALID_ID, "GC_ERR_INVALID_ID", "ID could not be associated with a resource."},
    {GenTL::GC_ERR_NO_DATA, "GC_ERR_NO_DATA", "The function has no data to work on."},
    {GenTL::GC_ERR_INVALID_PARAMETER, "GC_ERR_INVALID_PARAMETER",
     "One of the parameter given was invalid or out of range."},
    {GenTL::GC_ERR_IO, "GC_ERR_IO", "Communication error has occurred (such as read/write operation failure)."},
    {GenTL::GC_ERR_TIMEOUT, "GC_ERR_TIMEOUT", "An operation's timeout time expired."},
    {GenTL::GC_ERR_ABORT, "GC_ERR_ABORT", "An operation has been aborted."},
    {GenTL::GC_ERR_INVALID_BUFFER, "GC_ERR_INVALID_BUFFER",
     "No buffer announced or one or more buffers had invalid buffer size."},
    {GenTL::GC_ERR_NOT_AVAILABLE, "GC_ERR_NOT_AVAILABLE",
     "Resource or information is not available at a given time in a current state."},
    {GenTL::GC_ERR_INVALID_ADDRESS, "GC_ERR_INVALID_ADDRESS",
     "A given address is out of range or invalid for internal reasons."},
    {GenTL::GC_ERR_BUFFER_TOO_SMALL, "GC_ERR_BUFFER_TOO_SMALL",
     "A provided buffer is too small to receive the expected amount of data."},
    {GenTL::GC_ERR_INVALID_INDEX, "GC_ERR_INVALID_INDEX",
     "A provided index referencing a producer internal object is out of bounds."},
    {GenTL::GC_ERR_PARSING_CHUNK_DATA, "GC_ERR_PARSING_CHUNK_DATA",
     "An error occurred parsing a buffer containing chunk data."},
    {GenTL::GC_ERR_INVALID_VALUE, "GC_ERR_INVALID_VALUE",
     "A register write function was trying to write an invalid value."},
    {GenTL::GC_ERR_RESOURCE_EXHAUSTED, "GC_ERR_RESOURCE_EXHAUSTED",
     "A requested resource is exhausted (refers to resources such as system handles)."},
    {GenTL::GC_ERR_OUT_OF_MEMORY, "GC_ERR_OUT_OF_MEMORY",
     "The system and/or other hardware in the system ran out of memory."},
    {GenTL::GC_ERR_BUSY, "GC_ERR_BUSY",
     "The required operation cannot be executed because the responsible entity is busy executing other "
     "actions."},
};

const ErrorName* FindErrorName(int code)
{
    for (const ErrorName& entry : error_names)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Thread-exit destructor of the key: the exiting thread's record leaves the set.
extern "C" void DestroyTlsErrorInfo(void* record)
{
    if (record == nullptr)
        return;
    // With the controller gone there is nothing to do here, since its destructor deletes the
    // records still in the set.
    if (TLSControl* control = tls_ctrl.load())
        control->ForgetAndDestroySlot(static_cast<ErrorInfo*>(record));
}
} // namespace

const char* ErrCodeToStr(int code)
{
    const ErrorName* entry = FindErrorName(code);
    return entry != nullptr ? entry->name : "Unknown error code";
}

const char* DefaultErrorString(int code)
{
    const ErrorName* entry = FindErrorName(code);
    return entry != nullptr ? entry->text : "Unknown error code";
}

TLSControl::TLSControl()
{
    // If no key can be created the object still exists, but Set and Get return false and no record
    // is ever made.
    valid = pthread_key_create(&key, &DestroyTlsErrorInfo) == 0;
}

TLSControl::~TLSControl()
{
    // Deleting the key first means no thread-exit destructor runs from here on.
    if (valid)
        pthread_key_delete(key);
    TLSControl* self = this;
    // Clears the global pointer only if it still names this object. A failed exchange overwrites
    // its first argument, hence the local copy of this.
    tls_ctrl.compare_exchange_strong(self, nullptr);
    ScopeLock<SimpleLock> guard(lock);
    for (ErrorInfo* record : tls_slots)
        delete record;
    tls_slots.clear();
}

void TLSControl::PrepareForShutdown()
{
    // Only raises the flag; the records stay allocated until the destructor runs or their threads
    // exit.
    error_handling_stopped.store(true);
}

// Null for a thread that has stored no error yet. The key must be valid, which Set and Get check
// first.
ErrorInfo* TLSControl::GetCurrentSlot() const
{
    return static_cast<ErrorInfo*>(pthread_getspecific(key));
}

bool TLSControl::SetCurrentSlot(ErrorInfo* record)
{
    GENTL_ASSERT_MSG(record != nullptr, "err_info");
    return pthread_setspecific(key, record) == 0;
}

bool TLSControl::Set(int code, const std::string& text)
{
    if (!valid)
        return false;
    // The record belongs to the calling thread, but ResetAll may change it from another one, so
    // even the owner needs the lock.
    ScopeLock<SimpleLock> guard(lock);
    try
    {
        ErrorInfo* record = GetCurrentSlot();
        if (record == nullptr)
        {
            // First error on this thread: the record goes into the key, then into the set, and
            // each failure undoes the steps before it.
            record = new ErrorInfo();
            if (!SetCurrentSlot(record))
            {
                delete record;
                return false;
            }
            try
            {
                tls_slots.insert(record);
            }
            catch (...)
            {
                // The key must not keep a record that is missing from the set: at thread exit
                // ForgetAndDestroySlot would assert on it, and it would already be deleted.
                pthread_setspecific(key, nullptr);
                delete record;
                // Caught by the outer handlers below, so running out of memory comes back as
                // false.
                throw;
            }
        }
        // The text first: a copy that fails leaves the record's previous pair whole, never
        // a new code with an old text.
        record->text = text;
        record->code = code;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
}

bool TLSControl::Get(ErrorInfo& out)
{
    if (!valid)
        return false;
    ScopeLock<SimpleLock> guard(lock);
    // Copying the text may run out of memory; the reader reports that as its own failure,
    // which must not be stored over the record it asked for.
    try
    {
        // A thread without a record reads a default ErrorInfo, and none is created for it.
        if (const ErrorInfo* record = GetCurrentSlot())
            out = *record;
        else
            out = ErrorInfo();
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    catch (const std::length_error&)
    {
        return false;
    }
    return true;
}

// Resets the records of all threads, not just the caller's. They are kept allocated because the
// other threads' keys still point to them.
void TLSControl::ResetAll()
{
    ScopeLock<SimpleLock> guard(lock);
    for (ErrorInfo* record : tls_slots)
        record->Reset();
}

// Called on the exiting thread. The record must be in the set; one that is not ends the process,
// as deleting it could be a double free.
void TLSControl::ForgetAndDestroySlot(ErrorInfo* record)
{
    if (!valid)
        return;
    GENTL_ASSERT_MSG(record != nullptr, "data");
    ScopeLock<SimpleLock> guard(lock);
    auto found = tls_slots.find(record);
    GENTL_ASSERT_MSG(found != tls_slots.end(), "tls_slots.find (data) != tls_slots.end ()");
    tls_slots.erase(found);
    delete record;
}

size_t TLSControl::SlotCount()
{
    ScopeLock<SimpleLock> guard(lock);
    return tls_slots.size();
}

TLSControl* GetTLSControlInst()
{
    if (TLSControl* control = tls_ctrl.load())
        return control;
    // The flag stops only the creation of a controller; one that already exists was returned
    // above.
    if (error_handling_stopped.load())
        return nullptr;
    std::lock_guard<std::mutex> guard(tls_ctrl_creation);
    // Another thread may have created the controller while this one waited for the mutex.
    if (TLSControl* control = tls_ctrl.load())
        return control;
    try
    {
        TLSControl* control = new TLSControl();
        tls_ctrl.store(control);
        return control;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // a later call tries again
    }
}

TLSControl* InitErrorHandling()
{
    return GetTLSControlInst();
}

GC_ERROR RetOK()
{
    return GenTL::GC_ERR_SUCCESS;
}

// Returns the code whether or not the record could be stored, so the caller can return the result
// directly.
GC_ERROR RetErrMsg(int code, const std::string& message)
{
    SetTLErrorInfo(code, message);
    return code;
}

// Passes on the code of a call that has already recorded its error: nothing is logged or stored,
// so the more detailed text of that call survives. No exception is thrown.
GC_ERROR RetRethrow(int code)
{
    return code;
}

GC_ERROR RetErrDirect(int code)
{
    return code;
}

// Building the string or storing the record may throw; the caller then still gets the code,
// without a new record being guaranteed.
GC_ERROR RetErrMsgNoThrow(int code, const char* message) noexcept
{
    try
    {
        return RetErrMsg(code, message);
    }
    catch (...)
    {
        return RetErrDirect(code);
    }
}

// Call only from inside a catch handler: it rethrows the current exception to find its type, and
// with none active the bare throw would terminate the process.
GC_ERROR RetCaughtException(const char* where) noexcept
{
    int code = GenTL::GC_ERR_ERROR;
    const char* reason = "unexpected internal failure";
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        code = GenTL::GC_ERR_OUT_OF_MEMORY;
        reason = "out of memory";
    }
    catch (const std::length_error&)
    {
        // A container or string asked to exceed its maximum size is reported like exhausted
        // memory.
        code = GenTL::GC_ERR_OUT_OF_MEMORY;
        reason = "out of memory";
    }
    catch (...)
    {
    }
    // The message needs memory too, which may be what just ran out; the code found above is
    // returned regardless.
    try
    {
        return RetErrMsg(code, std::string(where) + ": " + reason);
    }
    catch (...)
    {
        return RetErrDirect(code);
    }
}

// Logs the error but leaves the thread's record as it was.
GC_ERROR RetErrNoTLS(int code, const std::string& message)
{
    LogErrorInfo(code, message);
    return code;
}

// True only when the record was stored. Logging comes first, so an error that cannot be stored
// still reaches the log; after the stop flag it is not logged either.
bool SetTLErrorInfo(int code, const std::string& text)
{
    if (error_handling_stopped.load())
        return false;
    LogErrorInfo(code, text);
    TLSControl* control = GetTLSControlInst();
    return control != nullptr && control->Set(code, text);
}

// Uses the standard text, so GC_ERR_TIMEOUT stores "An operation's timeout time expired." and a
// code outside the table stores "Unknown error code".
bool SetTLErrorInfo(int code)
{
    return SetTLErrorInfo(code, DefaultErrorString(code));
}

bool GetTLErrorInfo(ErrorInfo& out)
{
    if (error_handling_stopped.load())
        return false;
    TLSControl* control = GetTLSControlInst();
    return control != nullptr && control->Get(out);
}

void ResetAllTLErrorInfo()
{
    if (error_handling_stopped.load())
        return;
    if (TLSControl* control = GetTLSControlInst())
        control->ResetAll();
}

// Code 0 is success and is not logged. The level is tested before any text is formatted.
void LogErrorInfo(int code, const std::string& text)
{
    if (code == 0 || !LogEnabled(TLLOG_ERROR))
        return;
    try
    {
        TLLogMessage("TLErr", TLLOG_ERROR).Stream()
            << "GenTL interface call failure: " << ErrCodeToStr(code) << ", " << text << std::endl;
    }
    catch (...)
    {
        // Logging never turns a failure into a different one.
    }
}

// Writes to the log only and stores no record. An unknown condition ends the process even when
// error logging is off.
void LogErrorCondition(ErrorCondition condition, const std::string& detail)
{
    GENTL_ASSERT_MSG(condition == ERRCOND_MEMORY_ALLOCATION_FAILED, "Unknown error condition");
    if (!LogEnabled(TLLOG_ERROR))
        return;
    TLLOG("TLErr", TLLOG_ERROR) << "Memory allocation failed" << (detail.empty() ? "" : ": ") << detail << std::endl;
}

} // namespace GenTLCore
