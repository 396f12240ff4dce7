// Every record the library hands out (frames, channels, device information, address
// lists) is registered here until it comes back. A pointer the library does not know
// (foreign, or already given back) is refused with a status instead of being freed,
// and tests can count what is still out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DeviceInfoData.h"
#include "TzaCamLib.h"

namespace tzasim {

struct LiveCounts {
  uint32_t frames = 0;
  uint32_t channels = 0;
  uint32_t deviceInfos = 0;
  uint32_t addressLists = 0;
};

class ObjectRegistry {
 public:
  static ObjectRegistry& instance();

  // A frame with room for `capacity` channels (all null, count 0).
  TZA_Frame* newFrame(uint8_t capacity);
  // A channel of `frame` with exactly `dataLength` bytes of data (null when 0), so
  // that a reader running past the length is caught by memory checkers. The channel
  // is appended to the frame's list.
  TZA_Channel* addChannel(TZA_Frame* frame, uint32_t dataLength);
  // Gives back a frame and the channels still in its list (up to its capacity);
  // channels taken out of the list without TZAfreeChannel stay out.
  TZA_Status freeFrame(TZA_Frame* frame);
  TZA_Status freeChannel(TZA_Channel* channel);

  TZA_DeviceInfo* newDeviceInfo(const DeviceInfoData& data);
  TZA_Status freeDeviceInfo(TZA_DeviceInfo* info);

  TZA_IPv4Addr* newAddressList(size_t count);
  TZA_Status freeAddressList(TZA_IPv4Addr* list);

  LiveCounts counts() const;

 private:
  struct FrameBook {
    TZA_Channel** list;  // the list as allocated, whatever the caller did to the pointer
    uint8_t capacity;
  };
  struct ChannelBook {
    const TZA_Frame* owner;  // null once the owner is gone
    void* data;
  };
  void releaseChannel(TZA_Channel* channel, const ChannelBook& book);

  mutable std::mutex mutex_;
  std::unordered_map<const TZA_Frame*, FrameBook> frames_;
  std::unordered_map<const TZA_Channel*, ChannelBook> channels_;
  std::unordered_set<const TZA_DeviceInfo*> infos_;
  std::unordered_set<const TZA_IPv4Addr*> addressLists_;
};

}  // namespace tzasim
