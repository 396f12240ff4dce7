/*
 * Constructs the base logger from both arguments first, then asserts unconditionally in the
 * constructor body.
 */
#include "CachedLoggerLYR.h"

#include "CoreAssert.h"

namespace GenTLCore
{
namespace Lyr
{

CachedLoggerLYR::CachedLoggerLYR(bool enabled, size_t queue_size) : CachedLogger(enabled, queue_size)
{
    GENTL_ASSERT_MSG(false, "Not implemented");
}

} // namespace Lyr
} // namespace GenTLCore
