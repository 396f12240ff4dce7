// Raw camera registers.
#include "ApiGuard.h"
#include "CallLog.h"
#include "TzaCamLib.h"

using namespace tzasim;

TZA_Status TZAreadRegister(TZA_Handle handle, uint32_t address, uint32_t* value, uint32_t* count) {
  logCall(Op::ReadRegister, [&] {
    return handleField(handle) + " address=" + std::to_string(address) +
           " count=" + (count ? std::to_string(*count) : std::string("null"));
  });
  return withSession(Op::ReadRegister, handle, Access::Control, [&](Session& s) {
    if (!value) return TZA_StatusInvalidParameter;
    uint32_t n = count ? *count : 1;
    TZA_Status st = s.device->readRegisters(s, address, value, n);
    if (count) *count = n;
    return st;
  });
}

TZA_Status TZAwriteRegister(TZA_Handle handle, uint32_t address, const uint32_t* value, uint32_t* count) {
  logCall(Op::WriteRegister, [&] {
    return handleField(handle) + " address=" + std::to_string(address) +
           " value=" + (value ? std::to_string(*value) : std::string("null")) +
           " count=" + (count ? std::to_string(*count) : std::string("null"));
  });
  return withSession(Op::WriteRegister, handle, Access::Control, [&](Session& s) {
    if (!value) return TZA_StatusInvalidParameter;
    uint32_t n = count ? *count : 1;
    TZA_Status st = s.device->writeRegisters(s, address, value, n);
    if (count) *count = n;
    return st;
  });
}
