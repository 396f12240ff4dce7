/*
 * Lists the scripted interfaces as tags and creates a TestInterface for a tag handed back,
 * counting its own instances, closes and listings in the script.
 */
#include "TestSystem.h"

#include "ErrorHandling.h"
#include "TestInterface.h"
#include "TestInterfaceTag.h"
#include "TestProducerScript.h"

namespace TestProducer
{

TestSystem::TestSystem()
{
    ++GetScript().systems_alive;
}

TestSystem::~TestSystem()
{
    --GetScript().systems_alive;
}

GenTL::GC_ERROR TestSystem::DoClose()
{
    // Counted before the base class closes, so the count does not depend on that result.
    ++GetScript().system_closes;
    return GenTLCore::GenTLSystem::DoClose();
}

GenTL::GC_ERROR TestSystem::ListCurrentInterfaces(std::vector<GenTLCore::SharedPointer<GenTLCore::InterfaceTag>>& tags,
                                                  uint64_t timeout)
{
    Script& script = GetScript();
    ++script.list_interfaces_calls;
    script.last_list_interfaces_timeout = timeout;
    // Checked after the call and its timeout are recorded, so a test can inspect both for a
    // failing listing; no tags are added then.
    if (const int32_t error = script.list_interfaces_error; error != GenTL::GC_ERR_SUCCESS)
        return GenTLCore::RetErrMsg(error, "ListCurrentInterfaces: the test listing failed");
    for (const Script::Interface& entry : script.Interfaces())
        tags.push_back(GenTLCore::MakeSharedPointer<TestInterfaceTag>(entry.unique, entry.mac));
    return GenTL::GC_ERR_SUCCESS;
}

GenTLCore::SharedPointer<GenTLCore::GenTLInterface> TestSystem::CreateInterface(
    const GenTLCore::SharedPointer<GenTLCore::InterfaceTag>& tag)
{
    // Read at each call, so interfaces can be listed normally and still fail to be created.
    if (GetScript().create_interface_returns_empty)
        return GenTLCore::SharedPointer<GenTLCore::GenTLInterface>();
    return GenTLCore::MakeSharedPointer<TestInterface>(tag);
}

} // namespace TestProducer
