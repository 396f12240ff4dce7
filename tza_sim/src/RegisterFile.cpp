/*
 * Answers reads and writes on the register array by address: one past the end is refused before
 * the array is touched, and a write to an address on the fixed read-only list is refused too, so a
 * failed call changes neither the array nor the caller's value.
 */
#include "RegisterFile.h"

namespace tzasim {

bool RegisterFile::isReadOnly(uint32_t address) {
  switch (address) {
    case TZA_REG_MAP_VERSION:
    case TZA_REG_TEMP_ILLUMINATION:
    case TZA_REG_TEMP_SENSOR:
    case TZA_REG_TEMP_MAINBOARD:
    case TZA_REG_DEVICE_TYPE:
    case TZA_REG_SERIAL:
    case TZA_REG_VERSION_MAJOR:
    case TZA_REG_VERSION_MINOR_PATCH: return true;
    default: return false;
  }
}

TZA_Status RegisterFile::read(uint32_t address, uint32_t& value) const {
  if (address >= TZA_REGISTER_COUNT) return TZA_StatusInvalidParameter;
  value = values_[address];
  return TZA_StatusOk;
}

TZA_Status RegisterFile::write(uint32_t address, uint32_t value) {
  if (address >= TZA_REGISTER_COUNT) return TZA_StatusInvalidParameter;
  if (isReadOnly(address)) return TZA_StatusAccessDenied;
  values_[address] = value;
  return TZA_StatusOk;
}

std::vector<std::pair<uint16_t, uint32_t>> RegisterFile::nonZero() const {
  std::vector<std::pair<uint16_t, uint32_t>> out;
  // Registers left out here read as zero, so the list reproduces the contents only when stored
  // over an all-zero register file.
  for (uint32_t a = 0; a < TZA_REGISTER_COUNT; ++a)
    if (values_[a] != 0) out.emplace_back(static_cast<uint16_t>(a), values_[a]);
  return out;
}

}  // namespace tzasim
