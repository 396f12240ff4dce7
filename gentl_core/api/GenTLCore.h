#ifndef GENTL_CORE_GENTL_CORE_H
#define GENTL_CORE_GENTL_CORE_H

// Process-wide start-up and shut-down of the framework. While the library loads, the
// counted initializer creates the branding, logging and error-handling controls; the
// configurator takes the producer's CoreConfig and builds the service the exports call.
// Unloading prepares the controls for shutdown, then deletes the services and controls.

#include "SmartPointers.h"
#include "StaticInitializationHelper.h"

#include <atomic>

namespace GenTLCore
{
class GenTLBranding;
class GenTLLibrary;
class GenTLSrv;

// The producer's core configuration: three factories, none taking an argument.
struct CoreConfig
{
    SharedPointer<GenTLBranding> (*fn_create_branding)();
    SharedPointer<GenTLLibrary> (*fn_create_library)();
    StaticInitializationHelper* (*fn_create_client_init)(); // optional
};

// Supplied by the producer; called exactly once, while the library loads.
CoreConfig CreateGenTLCoreConfig();

GenTLSrv* ConfigureGenTLCore(const CoreConfig& config);
bool ValidateCoreConfig(const CoreConfig& config);
void SuppressGenTLCoreCleanup();

// The service the exports call; null before configuration and after unload.
GenTLSrv* GetPublicService();

// Nifty counter: the first constructor creates the start-up controls, the last
// destructor tears everything down.
class GenTLCoreInitializer
{
public:
    GenTLCoreInitializer();
    ~GenTLCoreInitializer();
    GenTLCoreInitializer(const GenTLCoreInitializer&) = delete;
    GenTLCoreInitializer& operator=(const GenTLCoreInitializer&) = delete;
};

// Configures the core from the producer's CoreConfig when the library loads.
class GenTLCoreConfigurator
{
public:
    GenTLCoreConfigurator();
    GenTLCoreConfigurator(const GenTLCoreConfigurator&) = delete;
    GenTLCoreConfigurator& operator=(const GenTLCoreConfigurator&) = delete;
};

} // namespace GenTLCore

#endif
