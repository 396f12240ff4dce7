/*
 * Drives the framework's library hooks from the script: each hook reads its knob when called, so a
 * test can change the answer between calls. Init can return a result or throw, and the System
 * factory can create, return empty or throw.
 */
#include "TestLibrary.h"

#include "GenTLBranding.h"
#include "TestProducerScript.h"
#include "TestSystem.h"

#include <new>
#include <stdexcept>

namespace TestProducer
{

TestLibrary::TestLibrary()
{
    Script& script = GetScript();
    ++script.libraries_created;
    // The library object is built before the producer's branding is injected.
    if (GenTLCore::GetBranding()->ModIDPrefix().empty())
        ++script.branding_default_at_library_creation;
}

bool TestLibrary::SingleProducerInstanceEnforced() const
{
    return GetScript().single_instance_enforced;
}

bool TestLibrary::TLSpecificInit()
{
    ++GetScript().tl_specific_init_calls;
    // The call is already counted here, so an init that throws shows up in the counter as well.
    // The scripted result is reached only with Throw::Nothing.
    switch (GetScript().init_throws.load())
    {
    case Script::Throw::Nothing: break;
    case Script::Throw::BadAlloc: throw std::bad_alloc();
    case Script::Throw::LengthError: throw std::length_error("test");
    case Script::Throw::RuntimeError: throw std::runtime_error("test");
    }
    return GetScript().tl_specific_init_result;
}

bool TestLibrary::TLSpecificUninit()
{
    ++GetScript().tl_specific_uninit_calls;
    return GetScript().tl_specific_uninit_result;
}

GenTLCore::SharedPointer<GenTLCore::GenTLSystem> TestLibrary::CreateSystem()
{
    // The two failures differ for the caller: one is an empty pointer, the other an exception.
    switch (GetScript().create_system.load())
    {
    case Script::SystemFactory::Create: break;
    case Script::SystemFactory::ReturnEmpty: return GenTLCore::SharedPointer<GenTLCore::GenTLSystem>();
    case Script::SystemFactory::ThrowBadAlloc: throw std::bad_alloc();
    }
    return GenTLCore::MakeSharedPointer<TestSystem>();
}

} // namespace TestProducer
