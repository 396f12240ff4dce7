#ifndef GENTL_PRODUCERS_LYR_CACHED_LOGGER_LYR_H
#define GENTL_PRODUCERS_LYR_CACHED_LOGGER_LYR_H

#include "CachedLogger.h"

#include <cstddef>

namespace GenTLCore
{
namespace Lyr
{

// The producer keeps no cached log: constructing one is a programming error.
class CachedLoggerLYR : public CachedLogger
{
public:
    CachedLoggerLYR(bool enabled, size_t queue_size);
    ~CachedLoggerLYR() override = default;
};

} // namespace Lyr
} // namespace GenTLCore

#endif
