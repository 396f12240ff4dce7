// A camera's register space: 4096 registers of 32 bits. Identity, version and
// temperature registers are read-only for the camera's users; everything else is
// storage that reads back what was written (the camera's own reactions to register 1
// live with the camera).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "TzaCamLib.h"

namespace tzasim {

class RegisterFile {
 public:
  static bool isReadOnly(uint32_t address);

  TZA_Status read(uint32_t address, uint32_t& value) const;
  TZA_Status write(uint32_t address, uint32_t value);
  // Stores without the read-only rule: factory set-up, stream-file snapshots, tests.
  void store(uint32_t address, uint32_t value) { values_[address % TZA_REGISTER_COUNT] = value; }
  uint32_t value(uint32_t address) const { return values_[address % TZA_REGISTER_COUNT]; }

  // The registers that are not zero, in address order: what a stream file keeps.
  std::vector<std::pair<uint16_t, uint32_t>> nonZero() const;

 private:
  std::array<uint32_t, TZA_REGISTER_COUNT> values_{};
};

}  // namespace tzasim
