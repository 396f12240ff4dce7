#include "GenTLCore.h"

#include "CoreAssert.h"
#include "ErrorHandling.h"
#include "GenTLBranding.h"
#include "GenTLLibrary.h"
#include "GenTLSrvDirect.h"
#include "GenTLSrvLogged.h"
#include "Logger.h"

#include <cstdlib>
#include <new>

namespace GenTLCore
{
namespace
{
// Written during loading and cleared at unload; the exports only read it.
std::atomic<GenTLSrv*> srv{nullptr};

long nifty_counter = 0;
bool suppress_any_cleanup = false;

StaticInitializationHelper* branding_init_control = nullptr;
StaticInitializationHelper* logging_init_control = nullptr;
StaticInitializationHelper* error_handling_init_control = nullptr;
StaticInitializationHelper* client_init_control = nullptr;

GenTLSrvDirect* direct_gentl_srv = nullptr;
GenTLSrvLogged* logged_gentl_srv = nullptr;

void PrepareForShutdown(StaticInitializationHelper* control)
{
    if (control != nullptr)
        control->PrepareForShutdown();
}
} // namespace

GenTLSrv* GetPublicService()
{
    return srv.load(std::memory_order_acquire);
}

bool ValidateCoreConfig(const CoreConfig& config)
{
    return config.fn_create_branding != nullptr && config.fn_create_library != nullptr;
}

void SuppressGenTLCoreCleanup()
{
    suppress_any_cleanup = true;
}

GenTLSrv* ConfigureGenTLCore(const CoreConfig& config)
{
    static long config_counter = 0;
    GENTL_ASSERT_MSG(AtomicIncrement(&config_counter) == 1, "GenTL core configured more than once");

    GENTL_ASSERT(logging_init_control != nullptr && error_handling_init_control != nullptr &&
                 branding_init_control != nullptr);
    if (logging_init_control == nullptr || error_handling_init_control == nullptr || branding_init_control == nullptr)
        return nullptr;
    if (!ValidateCoreConfig(config))
        return nullptr;

    if (config.fn_create_client_init != nullptr)
    {
        try
        {
            client_init_control = config.fn_create_client_init();
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        if (client_init_control == nullptr)
            return nullptr;
    }

    GenTLSrv* public_srv = nullptr;
    try
    {
        // The library object is built while GetBranding() still answers with the defaults;
        // it reads the producer's branding only once GCInitLib runs.
        SharedPointer<GenTLBranding> brand = config.fn_create_branding();
        SharedPointer<GenTLLibrary> library = config.fn_create_library();
        const bool cleanup = brand->CleanupOrphannedLibInstance();
        direct_gentl_srv = new GenTLSrvDirect(library, cleanup);
        GENTL_ASSERT_MSG(brand, "brand");
        public_srv = direct_gentl_srv;
        // Tracing is chosen once, here: the variable's presence counts, even when empty.
        if (std::getenv(brand->EnvvarGenTLLogging().c_str()) != nullptr)
        {
            logged_gentl_srv = new GenTLSrvLogged(direct_gentl_srv);
            public_srv = logged_gentl_srv;
        }

        branding_init_control->StartupConfigure(brand);
        logging_init_control->StartupConfigure(brand);
        error_handling_init_control->StartupConfigure(brand);
        if (client_init_control != nullptr)
            client_init_control->StartupConfigure(brand);
    }
    catch (const std::bad_alloc&)
    {
        delete logged_gentl_srv;
        logged_gentl_srv = nullptr;
        delete direct_gentl_srv;
        direct_gentl_srv = nullptr;
        throw;
    }

    GENTL_ASSERT(public_srv != nullptr);
    return public_srv;
}

GenTLCoreInitializer::GenTLCoreInitializer()
{
    if (AtomicIncrement(&nifty_counter) != 1)
        return;
    try
    {
        branding_init_control = InitBranding();
        logging_init_control = InitLogging();
        error_handling_init_control = InitErrorHandling();
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    GENTL_ASSERT(branding_init_control != nullptr && logging_init_control != nullptr &&
                 error_handling_init_control != nullptr);
}

GenTLCoreInitializer::~GenTLCoreInitializer()
{
    if (AtomicDecrement(&nifty_counter) != 0 || suppress_any_cleanup)
        return;

    // Logging goes silent first, so nothing is logged from the tear-down.
    PrepareForShutdown(logging_init_control);
    PrepareForShutdown(error_handling_init_control);
    PrepareForShutdown(branding_init_control);
    PrepareForShutdown(client_init_control);

    // No export may reach a deleted service: a late call answers "not initialised".
    srv.store(nullptr, std::memory_order_release);
    delete logged_gentl_srv;
    logged_gentl_srv = nullptr;
    delete direct_gentl_srv;
    direct_gentl_srv = nullptr;

    delete client_init_control;
    client_init_control = nullptr;
    delete error_handling_init_control;
    error_handling_init_control = nullptr;
    delete logging_init_control;
    logging_init_control = nullptr;
    delete branding_init_control;
    branding_init_control = nullptr;
}

GenTLCoreConfigurator::GenTLCoreConfigurator()
{
    const CoreConfig config = CreateGenTLCoreConfig();
    GenTLSrv* configured = ConfigureGenTLCore(config);
    GENTL_ASSERT_MSG(configured != nullptr, "srv");
    srv.store(configured, std::memory_order_release);
}

} // namespace GenTLCore
