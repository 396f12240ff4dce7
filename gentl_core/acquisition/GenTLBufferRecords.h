#ifndef GENTL_CORE_GENTL_BUFFER_RECORDS_H
#define GENTL_CORE_GENTL_BUFFER_RECORDS_H

// The plain records a buffer module is made of: where its memory lies, and what the
// producer reported after filling it (for the whole buffer and per segment or flow).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenTLCore
{

// One memory segment of a buffer.
struct SegmentInfo_
{
    uint8_t* base = nullptr;
    uint64_t size = 0;
};
using SegmentInfos = std::vector<SegmentInfo_>;

// What the producer reports for a filled buffer.
struct BufferTransferResults_
{
    BufferTransferResults_() = default;
    BufferTransferResults_(uint64_t size_filled_, uint64_t data_size_, bool is_complete_, bool data_overflow_)
        : size_filled(size_filled_), data_size(data_size_), is_complete(is_complete_), data_overflow(data_overflow_)
    {
    }
    void Reset() { *this = BufferTransferResults_(); }

    uint64_t size_filled = 0; // bytes the producer wrote
    uint64_t data_size = 0;   // length of the valid data
    bool is_complete = false;
    bool data_overflow = false; // the data did not fit into the buffer
};

// The same per segment of a composite buffer, or per flow or virtual segment of a
// contiguous one.
struct SegmentTransferResults_
{
    SegmentTransferResults_() = default;
    SegmentTransferResults_(uint64_t size_filled_, uint64_t data_size_, uint64_t segment_size_, bool is_complete_,
                            bool data_overflow_, bool completeness_unknown_)
        : size_filled(size_filled_), data_size(data_size_), segment_size(segment_size_), is_complete(is_complete_),
          data_overflow(data_overflow_), completeness_unknown(completeness_unknown_)
    {
    }
    void Reset() { *this = SegmentTransferResults_(); }

    uint64_t size_filled = 0;
    uint64_t data_size = 0;
    // Space the segment occupies; in a contiguous buffer the distance to the next
    // virtual segment.
    uint64_t segment_size = 0;
    bool is_complete = false;
    bool data_overflow = false;
    bool completeness_unknown = false;
};
using SegmentTransferResultsList = std::vector<SegmentTransferResults_>;

// The buffer's memory description, fixed at construction (an auxiliary buffer may grow).
struct FixedBufferInfo_
{
    SegmentInfos segments; // one for a contiguous buffer
    uint64_t total_size = 0;
    bool composite = false;
    void* user_ptr = nullptr;
    std::vector<uint8_t> own_memory; // empty for consumer memory
    bool auxiliary = false;
};

// What the last fill left in the buffer.
struct StreamingBufferInfo_
{
    // Results were stored since the buffer was last queued.
    bool new_data = false;
    BufferTransferResults_ global_results;
    SegmentTransferResultsList segment_results;
};

} // namespace GenTLCore

#endif
