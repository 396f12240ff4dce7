// Bends a frame's channel layouts the way a faulty camera would (TzaSimSetMalformations),
// so that a receiver's checks of untrusted frames can be tested.
#pragma once

#include <cstdint>
#include <vector>

#include "ChannelLayout.h"

namespace tzasim {

constexpr uint32_t kManyChannelsCount = 40;
constexpr uint32_t kExtraDiscoveryCount = 44;
constexpr uint32_t kBadSelectionCount = 12;

void applyFrameMalformations(uint32_t mask, std::vector<ChannelLayout>& channels);

}  // namespace tzasim
