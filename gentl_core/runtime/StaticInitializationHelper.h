#ifndef GENTL_CORE_STATIC_INITIALIZATION_HELPER_H
#define GENTL_CORE_STATIC_INITIALIZATION_HELPER_H

#include "SmartPointers.h"

namespace GenTLCore
{
class GenTLBranding;

// Base of every start-up control: created once while the library loads, handed the
// producer's branding once it exists, and told once before unloading tears anything down.
class StaticInitializationHelper
{
public:
    virtual ~StaticInitializationHelper() = 0;
    virtual void StartupConfigure(const SharedPointer<GenTLBranding>& brand) {}
    virtual void PrepareForShutdown() {}
};

inline StaticInitializationHelper::~StaticInitializationHelper() {}

} // namespace GenTLCore

#endif
