/*
 * Allocates the records handed to callers and keeps one table per kind, keyed by address, all
 * guarded by one mutex. Freeing starts with a lookup by address, so an unknown pointer is refused
 * before it is dereferenced. What has to be freed is taken from the tables rather than from the
 * public records, whose fields a caller can change. Frames and channels are linked by the owner
 * noted for each channel.
 */
#include "ObjectRegistry.h"

#include <cstring>
#include <memory>
#include <new>

namespace tzasim {

ObjectRegistry& ObjectRegistry::instance() {
  // Never destroyed: a producer may still free frames from its threads while the
  // process exits.
  static ObjectRegistry* registry = new ObjectRegistry;
  return *registry;
}

TZA_Frame* ObjectRegistry::newFrame(uint8_t capacity) {
  // The unique_ptrs keep ownership until the frame is registered, so a throwing emplace leaks
  // neither the frame nor its list.
  auto frame = std::make_unique<TZA_Frame>();
  std::memset(frame.get(), 0, sizeof(TZA_Frame));
  std::unique_ptr<TZA_Channel*[]> list(capacity ? new TZA_Channel*[capacity]() : nullptr);
  frame->channels = list.get();
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.emplace(frame.get(), FrameBook{list.get(), capacity});
  list.release();
  return frame.release();
}

TZA_Channel* ObjectRegistry::addChannel(TZA_Frame* frame, uint32_t dataLength) {
  auto channel = std::make_unique<TZA_Channel>();
  std::memset(channel.get(), 0, sizeof(TZA_Channel));
  // Raw storage without an object type: the channel's samples are written into it
  // with their own types.
  void* data = dataLength ? ::operator new(dataLength) : nullptr;
  channel->data = data;
  channel->dataLength = dataLength;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame);
  // The lookup is tested first, so an unregistered frame is never read. The capacity test keeps
  // the append below inside the allocated list.
  if (it == frames_.end() || frame->channelCount >= it->second.capacity) {
    ::operator delete(data);
    return nullptr;  // programming error of the builder; it sized the frame
  }
  try {
    channels_.emplace(channel.get(), ChannelBook{frame, data});
  } catch (...) {
    ::operator delete(data);
    throw;
  }
  // Appends through the booked list, which is the original array even if frame->channels has been
  // changed.
  it->second.list[frame->channelCount++] = channel.get();
  return channel.release();
}

// Frees the booked data pointer, not channel->data. The table entry is left for the caller to
// erase afterwards, because book may refer into it.
void ObjectRegistry::releaseChannel(TZA_Channel* channel, const ChannelBook& book) {
  ::operator delete(book.data);
  delete channel;
}

TZA_Status ObjectRegistry::freeFrame(TZA_Frame* frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(frame);
  if (it == frames_.end()) return TZA_StatusInvalidParameter;
  const FrameBook book = it->second;
  // channelCount is writable by the caller, so it is capped: a count of 9 on a frame with capacity
  // 4 walks 4 entries.
  const uint8_t listed = frame->channelCount < book.capacity ? frame->channelCount : book.capacity;
  for (uint8_t i = 0; i < listed; ++i) {
    TZA_Channel* c = book.list[i];
    auto ci = channels_.find(c);
    // Entries are compared by address only, so null and dangling ones do no harm. A channel listed
    // twice is gone from the table at its second turn, and one that belongs to another frame is
    // kept.
    if (ci == channels_.end() || ci->second.owner != frame) continue;  // already freed or foreign
    releaseChannel(c, ci->second);
    channels_.erase(ci);
  }
  // Clearing the owner matters because a later frame may be allocated at the same address and
  // would otherwise pass for the owner of these channels.
  for (auto& [c, cb] : channels_)
    if (cb.owner == frame) cb.owner = nullptr;  // left out of the list: stays with the caller
  delete[] book.list;
  frames_.erase(it);
  delete frame;
  return TZA_StatusOk;
}

TZA_Status ObjectRegistry::freeChannel(TZA_Channel* channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = channels_.find(channel);
  if (it == channels_.end()) return TZA_StatusInvalidParameter;
  releaseChannel(channel, it->second);
  channels_.erase(it);
  return TZA_StatusOk;
}

TZA_DeviceInfo* ObjectRegistry::newDeviceInfo(const DeviceInfoData& d) {
  // One block: the record, then the addresses and texts it points to.
  const size_t modelSize = d.model ? d.model->size() + 1 : 0;
  const size_t nameSize = d.streamFileName ? d.streamFileName->size() + 1 : 0;
  // The 8 bytes are two IPv4 addresses of 4 bytes each, reserved even when an address is absent,
  // so the texts start at a fixed offset.
  const size_t total = sizeof(TZA_DeviceInfo) + 8 + modelSize + nameSize;
  auto* block = static_cast<uint8_t*>(::operator new(total));
  std::memset(block, 0, total);
  auto* info = new (block) TZA_DeviceInfo;
  std::memset(info, 0, sizeof *info);
  uint8_t* tail = block + sizeof(TZA_DeviceInfo);
  info->deviceType = d.deviceType;
  info->interfaceKind = d.interfaceKind;
  info->serialNumber = d.serialNumber;
  info->firmwareMajor = d.firmware[0];
  info->firmwareMinor = d.firmware[1];
  info->firmwareNonFunctional = d.firmware[2];
  std::memcpy(info->macAddress, d.macAddress.data(), 6);
  info->controlPort = d.controlPort;
  info->dataPort = d.dataPort;
  info->eventPort = d.eventPort;
  if (d.ipAddress) {
    std::memcpy(tail, d.ipAddress->data(), 4);
    info->ipAddress = tail;
    info->ipAddressLength = 4;
  }
  if (d.hostAddress) {
    std::memcpy(tail + 4, d.hostAddress->data(), 4);
    info->hostAddress = tail + 4;
    info->hostAddressLength = 4;
  }
  tail += 8;
  if (d.model) {
    std::memcpy(tail, d.model->c_str(), modelSize);
    info->model = reinterpret_cast<const char*>(tail);
    tail += modelSize;
  }
  if (d.streamFileName) {
    std::memcpy(tail, d.streamFileName->c_str(), nameSize);
    info->streamFileName = reinterpret_cast<const char*>(tail);
  }
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    infos_.insert(info);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
  return info;
}

TZA_Status ObjectRegistry::freeDeviceInfo(TZA_DeviceInfo* info) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (infos_.erase(info) == 0) return TZA_StatusInvalidParameter;
  info->~TZA_DeviceInfo();
  ::operator delete(static_cast<void*>(info));
  return TZA_StatusOk;
}

TZA_IPv4Addr* ObjectRegistry::newAddressList(size_t count) {
  // A count of 0 still yields a distinct non-null pointer, which is registered and must be given
  // back like the others.
  std::unique_ptr<TZA_IPv4Addr[]> list(new TZA_IPv4Addr[count]());
  std::lock_guard<std::mutex> lock(mutex_);
  addressLists_.insert(list.get());
  return list.release();
}

TZA_Status ObjectRegistry::freeAddressList(TZA_IPv4Addr* list) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (addressLists_.erase(list) == 0) return TZA_StatusInvalidParameter;
  delete[] list;
  return TZA_StatusOk;
}

LiveCounts ObjectRegistry::counts() const {
  // One lock covers the four sizes, so they describe the same moment.
  std::lock_guard<std::mutex> lock(mutex_);
  return {static_cast<uint32_t>(frames_.size()), static_cast<uint32_t>(channels_.size()),
          static_cast<uint32_t>(infos_.size()), static_cast<uint32_t>(addressLists_.size())};
}

}  // namespace tzasim
