#include "GenTLBranding.h"

#include <atomic>
#include <new>

namespace GenTLCore
{
namespace
{
// Set when the control is deleted at unload, so that late callers get the default
// branding instead of a deleted one.
std::atomic<bool> branding_control_gone{false};

DefaultBranding& DefaultBrandingInst()
{
    // Built in static storage and never destroyed: a destroyed branding would answer
    // through its abstract base's table, and callers may still ask during the host's
    // exit-time destruction. No heap block either, which would outlive an unloaded module.
    alignas(DefaultBranding) static unsigned char storage[sizeof(DefaultBranding)];
    static DefaultBranding* const instance = new (storage) DefaultBranding();
    return *instance;
}
} // namespace

BrandingControl::~BrandingControl()
{
    branding_control_gone.store(true);
}

void BrandingControl::StartupConfigure(const SharedPointer<GenTLBranding>& brand)
{
    branding = brand;
}

GenTLBranding* BrandingControl::GetInjectedBranding() const
{
    return branding.get();
}

BrandingControl* GetBrandingControlInst()
{
    static BrandingControl* const instance = new BrandingControl();
    GENTL_ASSERT(instance != nullptr);
    return instance;
}

BrandingControl* InitBranding()
{
    return GetBrandingControlInst();
}

GenTLBranding* GetBranding()
{
    if (!branding_control_gone.load())
    {
        if (GenTLBranding* injected = GetBrandingControlInst()->GetInjectedBranding())
            return injected;
    }
    return &DefaultBrandingInst();
}

} // namespace GenTLCore
