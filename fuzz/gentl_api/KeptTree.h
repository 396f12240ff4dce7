#ifndef FUZZ_GENTL_API_KEPT_TREE_H
#define FUZZ_GENTL_API_KEPT_TREE_H

// The camera producer's device discovery listens for at least a second per device-list
// update, so an input that opened its own System and discovered anew would take seconds.
// With it the fuzzer opens the System and its Interfaces and discovers their devices once
// per process; each input then opens, uses and closes what lies below the Interfaces, and
// afterwards every Device it left open is closed again.

#include "Consumer.h"

namespace GenTLApiFuzz
{

// Initialises the library, opens the System and every Interface, discovers their devices
// and learns each device's stream IDs. Ends the process when the producer finds no device.
KeptTree OpenTree(const GenTLApi& api);

// Closes every Device the input opened (with its streams, buffers, events and remote
// port), unregisters the events it registered on the System and the Interfaces, and
// checks that the Interfaces still list what they discovered, every device closed.
void CloseBelowInterfaces(Consumer& consumer, const KeptTree& tree);

} // namespace GenTLApiFuzz

#endif
