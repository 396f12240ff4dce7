// Camera settings, the channel selection and library parameters.
#include <algorithm>
#include <type_traits>

#include "ApiGuard.h"
#include "CallLog.h"
#include "TzaCamLib.h"

using namespace tzasim;

namespace {

// Reads and writes camera settings, the channel selection and library parameters of an open
// handle. The setting functions are thin wrappers that name an Op and a Setting, and the type of
// their last argument picks T in two shared templates, which use the matching member of
// SettingValue. Limits on a setting's value are left to the device, whose status is returned
// unchanged. The log level is the exception among the parameters: it is kept in the session and
// checked here.
template <class T>
TZA_Status getSetting(Op op, TZA_Handle handle, Setting which, T* out) {
  logCall(op, [&] { return handleField(handle); });
  return withSession(op, handle, Access::Control, [&](Session& s) {
    if (!out) return TZA_StatusInvalidParameter;
    SettingValue v;
    // On failure the function leaves here and *out keeps what the caller had in it.
    if (TZA_Status st = s.device->getSetting(s, which, v)) return st;
    // The member is chosen at compile time from T, not from which. The wrappers must therefore
    // pair them correctly: float for FrameRate and GlobalOffset, uint32_t for the others. A wrong
    // pairing would still compile but use the wrong member.
    if constexpr (std::is_same_v<T, float>)
      *out = v.f;
    else
      *out = v.u;
    return TZA_StatusOk;
  });
}

template <class T>
TZA_Status setSetting(Op op, TZA_Handle handle, Setting which, T value) {
  logCall(op, [&] { return handleField(handle) + " value=" + std::to_string(value); });
  return withSession(op, handle, Access::Control, [&](Session& s) {
    SettingValue v;
    // Fills only the member that belongs to T, so the device has to read that same member for this
    // setting.
    if constexpr (std::is_same_v<T, float>)
      v.f = value;
    else
      v.u = value;
    return s.device->setSetting(s, which, v);
  });
}

// Highest log level a caller can set; the lowest is 0.
constexpr int kMaxLogLevel = 3;

}  // namespace

// clang-format off
TZA_Status TZAgetFrameMode(TZA_Handle h, uint32_t* mode) { return getSetting(Op::GetFrameMode, h, Setting::FrameMode, mode); }
TZA_Status TZAsetFrameMode(TZA_Handle h, uint32_t mode) { return setSetting(Op::SetFrameMode, h, Setting::FrameMode, mode); }
TZA_Status TZAgetFrameRate(TZA_Handle h, float* fps) { return getSetting(Op::GetFrameRate, h, Setting::FrameRate, fps); }
TZA_Status TZAsetFrameRate(TZA_Handle h, float fps) { return setSetting(Op::SetFrameRate, h, Setting::FrameRate, fps); }
TZA_Status TZAgetIntegrationTime(TZA_Handle h, uint32_t* us) {
  return getSetting(Op::GetIntegrationTime, h, Setting::IntegrationTime, us);
}
TZA_Status TZAsetIntegrationTime(TZA_Handle h, uint32_t us) {
  return setSetting(Op::SetIntegrationTime, h, Setting::IntegrationTime, us);
}
TZA_Status TZAgetModulationFrequency(TZA_Handle h, uint32_t* hz) {
  return getSetting(Op::GetModulationFrequency, h, Setting::ModulationFrequency, hz);
}
TZA_Status TZAsetModulationFrequency(TZA_Handle h, uint32_t hz) {
  return setSetting(Op::SetModulationFrequency, h, Setting::ModulationFrequency, hz);
}
TZA_Status TZAgetGlobalOffset(TZA_Handle h, float* mm) { return getSetting(Op::GetGlobalOffset, h, Setting::GlobalOffset, mm); }
TZA_Status TZAsetGlobalOffset(TZA_Handle h, float mm) { return setSetting(Op::SetGlobalOffset, h, Setting::GlobalOffset, mm); }
// clang-format on

TZA_Status TZAgetChannelSelection(TZA_Handle handle, int32_t* codes, uint32_t* count) {
  logCall(Op::GetChannelSelection,
          [&] { return handleField(handle) + " capacity=" + (count ? std::to_string(*count) : std::string("null")); });
  return withSession(Op::GetChannelSelection, handle, Access::Control, [&](Session& s) {
    if (!count) return TZA_StatusInvalidParameter;
    return s.device->getSelection(s, codes, *count);
  });
}

TZA_Status TZAsetChannelSelection(TZA_Handle handle, const int32_t* codes, uint32_t count) {
  logCall(Op::SetChannelSelection, [&] { return handleField(handle) + " " + describeCodes(codes, count); });
  return withSession(Op::SetChannelSelection, handle, Access::Control,
                     [&](Session& s) { return s.device->setSelection(s, codes, count); });
}

TZA_Status TZAgetLibParam(TZA_Handle handle, int32_t id, float* value) {
  logCall(Op::GetLibParam, [&] { return handleField(handle) + " id=" + std::to_string(id); });
  return withSession(Op::GetLibParam, handle, Access::Control, [&](Session& s) {
    if (!value) return TZA_StatusInvalidParameter;
    if (id == TZA_LibParamLogLevel) {  // belongs to the handle, not the device
      *value = static_cast<float>(s.logLevel.load());
      return TZA_StatusOk;
    }
    return s.device->getLibParam(s, id, *value);
  });
}

TZA_Status TZAsetLibParam(TZA_Handle handle, int32_t id, float value) {
  logCall(Op::SetLibParam,
          [&] { return handleField(handle) + " id=" + std::to_string(id) + " value=" + std::to_string(value); });
  return withSession(Op::SetLibParam, handle, Access::Control, [&](Session& s) {
    if (id == TZA_LibParamLogLevel) {
      if (!(value >= 0.0f && value <= static_cast<float>(kMaxLogLevel))) return TZA_StatusOutOfRange;
      s.logLevel.store(static_cast<int>(value));
      return TZA_StatusOk;
    }
    return s.device->setLibParam(s, id, value);
  });
}
