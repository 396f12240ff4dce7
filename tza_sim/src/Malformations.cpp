/*
 * Alters a frame's list of channel layouts according to the bits of a mask, editing layouts in
 * place or appending new ones. The steps run in a fixed order on the same vector, so a later one
 * sees what an earlier one left. small() supplies consistent layouts, and some steps then bend
 * them before appending.
 */
#include "Malformations.h"

#include "TzaSimControl.h"

namespace tzasim {
namespace {

// Computes dataLength from the 8 by 8 size set just above it. A caller that changes width or
// height afterwards has to set dataLength again.
ChannelLayout small(uint32_t id, uint32_t format, uint32_t pixelSize, Fill fill) {
  ChannelLayout c;
  c.id = id;
  c.width = 8;
  c.height = 8;
  c.dataFormat = format;
  c.pixelSize = pixelSize;
  c.dataLength = c.naturalLength();
  c.lensIndex = 1;
  c.fill = fill;
  return c;
}

}  // namespace

void applyFrameMalformations(uint32_t mask, std::vector<ChannelLayout>& channels) {
  // Wins over the other bits: returning here keeps later steps from appending to the emptied list.
  if (mask & TzaSimMalformEmptyFrame) {
    channels.clear();
    return;
  }
  if (mask & TzaSimMalformShortData) {
    for (ChannelLayout& c : channels) {
      // A length of 1 would halve to 0, so such channels are passed over and the first longer one
      // is cut.
      if (c.naturalLength() > 1) {
        c.dataLength = c.naturalLength() / 2;
        break;
      }
    }
  }
  if (mask & TzaSimMalformZeroSizedChannel) {
    ChannelLayout empty = small(TZA_ChannelIdAmplitude, TZA_DataFormatUInt16, 2, Fill::Nothing);
    empty.width = empty.height = 0;
    empty.dataLength = 0;
    channels.push_back(empty);
    ChannelLayout flat = small(TZA_ChannelIdDistance, TZA_DataFormatUInt16, 2, Fill::Nothing);
    flat.width = 0;
    flat.height = 5;
    flat.dataLength = 0;
    channels.push_back(flat);
  }
  if (mask & TzaSimMalformUnknownChannelId) {
    channels.push_back(small(0x40, TZA_DataFormatUInt16, 2, Fill::Pattern));
    channels.push_back(small(0x2000, TZA_DataFormatUInt16, 2, Fill::Pattern));
  }
  if (mask & TzaSimMalformColorLength) {
    bool bent = false;
    for (ChannelLayout& c : channels) {
      if (c.id == TZA_ChannelIdColor && c.dataFormat == TZA_DataFormatYuv444 && c.naturalLength() >= 3) {
        // Replaces the length even if the step for short data has already halved this channel.
        c.dataLength = c.naturalLength() - 1;
        bent = true;
      }
    }
    // With no suitable colour channel in the frame, one is added so that the bit still has an
    // effect.
    if (!bent) {
      ChannelLayout color = small(TZA_ChannelIdColor, TZA_DataFormatYuv444, 3, Fill::Color);
      color.width = color.height = 4;
      color.dataLength = color.naturalLength() - 1;
      color.lensIndex = 2;
      color.flags = 1;
      channels.push_back(color);
    }
  }
  if (mask & TzaSimMalformOpenChannels) {
    channels.push_back(small(TZA_ChannelIdX, TZA_DataFormatFloat32, 4, Fill::Pattern));
    channels.push_back(small(TZA_ChannelIdY, TZA_DataFormatUInt16, 2, Fill::Pattern));
    channels.push_back(small(TZA_ChannelIdZ, TZA_DataFormatSInt32, 4, Fill::Pattern));
    channels.push_back(small(TZA_ChannelIdConfidence, TZA_DataFormatUInt16, 2, Fill::Pattern));
    channels.push_back(small(TZA_ChannelIdConfidence, TZA_DataFormatFloat32, 4, Fill::Pattern));
    ChannelLayout color = small(TZA_ChannelIdColor, TZA_DataFormatYuv444, 3, Fill::Color);
    color.lensIndex = 3;
    color.flags = 1;
    channels.push_back(color);
  }
  if (mask & TzaSimMalformManyChannels) {
    // Runs last so that channels appended above count too: a frame with 3 channels gains 37, one
    // with 40 or more gains none.
    while (channels.size() < kManyChannelsCount)
      channels.push_back(small(TZA_ChannelIdAmplitude, TZA_DataFormatUInt16, 2, Fill::Pattern));
  }
}

}  // namespace tzasim
