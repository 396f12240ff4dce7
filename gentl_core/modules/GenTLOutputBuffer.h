#ifndef GENTL_CORE_GENTL_OUTPUT_BUFFER_H
#define GENTL_CORE_GENTL_OUTPUT_BUFFER_H

// What the new-buffer event needs from a buffer module while the buffer waits in the
// output queue. The buffer module implements it; the event finds it from a buffer handle,
// which is the address of the buffer's GenTLHandle part.

#include "GenTL_v1_6.h"

namespace GenTLCore
{

class GenTLOutputBuffer
{
public:
    virtual ~GenTLOutputBuffer() = default;

    // The event clears it when the consumer takes the entry or the entry is discarded:
    // from then on the buffer no longer counts as queued. Takes the buffer's lock.
    virtual void SetQueuedStatus(bool queued) = 0;

    // Takes over the data and transfer results of an auxiliary buffer when the engine
    // overwrites this buffer's waiting entry. Runs under the event's mutex and takes this
    // buffer's lock; the engine thread alone holds `aux_buffer` at that moment.
    virtual void CopyFromAuxBuffer(GenTLOutputBuffer* aux_buffer) = 0;
};

// The buffer module behind a buffer handle; null for a null handle or an object that is
// not a buffer module.
GenTLOutputBuffer* OutputBufferFromHandle(GenTL::BUFFER_HANDLE handle);

} // namespace GenTLCore

#endif
