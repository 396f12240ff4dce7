// What a handle talks to: a simulated camera or a stream file played back as one.
// Every operation locks the device itself, so handles may be used from several
// threads at once; getFrame waits without holding the lock.
#pragma once

#include <cstdint>

#include "DeviceInfoData.h"
#include "Settings.h"
#include "StreamFormat.h"
#include "TzaCamLib.h"

namespace tzasim {

class Session;

class Device {
 public:
  virtual ~Device() = default;

  virtual DeviceInfoData info() const = 0;
  virtual bool isConnected(const Session& s) const = 0;

  // A handle opens (attach) and closes (detach) on the device; detach also wakes
  // the handle's waiting calls so that they see it closed.
  virtual TZA_Status attach(Session& s) = 0;
  virtual void detach(const Session& s) = 0;

  // The next frame, waiting up to timeoutMs; the frame is registered with the
  // ObjectRegistry and belongs to the caller.
  virtual TZA_Status getFrame(const Session& s, uint32_t timeoutMs, TZA_Frame*& frame) = 0;

  virtual TZA_Status getSetting(const Session& s, Setting which, SettingValue& value) = 0;
  virtual TZA_Status setSetting(const Session& s, Setting which, SettingValue value) = 0;
  // `count` is the capacity of codes on entry and the number of entries on return.
  virtual TZA_Status getSelection(const Session& s, int32_t* codes, uint32_t& count) = 0;
  virtual TZA_Status setSelection(const Session& s, const int32_t* codes, uint32_t count) = 0;
  virtual TZA_Status getLibParam(const Session& s, int32_t id, float& value) = 0;
  virtual TZA_Status setLibParam(const Session& s, int32_t id, float value) = 0;

  // `count` registers from `address`; on return the number accessed before the
  // first failure.
  virtual TZA_Status readRegisters(const Session& s, uint32_t address, uint32_t* values, uint32_t& count) = 0;
  virtual TZA_Status writeRegisters(const Session& s, uint32_t address, const uint32_t* values, uint32_t& count) = 0;

  virtual TZA_Status reset(const Session& s) = 0;
  virtual TZA_Status writeNvm(const Session& s) = 0;
  virtual TZA_Status restoreDefaults(const Session& s) = 0;

  // What a recording started now keeps about the device.
  virtual TZA_Status describe(const Session& s, RecordedDevice& out) const = 0;
};

}  // namespace tzasim
