// The test producer driven through its 64 exports by a hostile or careless consumer. An
// input is a sequence of ops (Ops.h): an opcode byte, then the op's arguments. Besides
// what the sanitizers catch, the fuzzer checks what a consumer relies on (sizes reported
// within its buffers, pointers handed back as announced, parents it was given) and, after
// each input, that GCCloseLib released every module and the library initialises again.
// Against the camera producer the System and its Interface stay open from one input to the
// next (KeptTree.h), and each input ends with every Device it opened closed again.
//
// GENTL_API_FUZZ_TRACE=1 prints each call with its arguments and result, the readable form
// of a reproducer. LYR_TEST_PRODUCER names another producer module to load.

#include "Consumer.h"
#include "FuzzInput.h"
#include "GenTLModuleLoader.h"
#include "KeptTree.h"
#include "Ops.h"
#include "TestProducerScript.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace GenTLApiFuzz;

namespace
{
// Enough for every path the seeds walk several times over, few enough that an input stays
// quick.
constexpr size_t MAX_OPS_PER_INPUT = 256;

std::string ProducerPath()
{
    const char* path = std::getenv("LYR_TEST_PRODUCER");
    return path != nullptr ? path : LYR_TEST_PRODUCER_PATH;
}

// Loaded once and never unloaded: the fuzzer exits without telling anyone.
const GenTLApi& Api()
{
    static const GenTLTools::GenTLModuleLoader* const module = new GenTLTools::GenTLModuleLoader(ProducerPath());
    return module->Api();
}

// Another producer than the test producer is the camera producer, whose discovery listens
// for a second or more: its tree is opened once and kept (KeptTree.h). The test producer
// discovers at once, so each of its inputs goes through the library's whole life.
const KeptTree* Tree(const GenTLApi& api)
{
    static const KeptTree* const tree = [&]() -> const KeptTree* {
        if (ProducerPath() == LYR_TEST_PRODUCER_PATH)
            return nullptr;
        const KeptTree* const opened = new KeptTree(OpenTree(api));
        // A library still initialised at unload is kept alive for good, which the leak
        // check would report: the fuzzer closes it at exit, before the module unloads.
        std::atexit([] { Api().GCCloseLib(); });
        return opened;
    }();
    return tree;
}

const std::vector<Op>& AllOps()
{
    static const std::vector<Op> all = [] {
        std::vector<Op> ops;
        for (const OpList& list : {LibraryOps(), PortOps(), EventOps(), StreamOps(), ProducerOps()})
            ops.insert(ops.end(), list.ops, list.ops + list.count);
        return ops;
    }();
    return all;
}

void CheckNoneAlive(const char* what, int alive)
{
    if (alive != 0)
        Fault(std::to_string(alive) + " " + what + " outlived GCCloseLib");
}

void CheckNoneCounted(const char* what, std::atomic<int>& counter)
{
    const int count = counter.exchange(0);
    if (count != 0)
        Fault(std::to_string(count) + " " + what);
}

// Whatever the input left open, GCCloseLib closes it all and the next input starts from an
// uninitialised library, as a freshly loaded one.
void CloseLibraryAndCheck(const GenTLApi& api)
{
    ResetProducerScript();
    api.GCCloseLib();
    if (api.GCCloseLib() != GC_ERR_NOT_INITIALIZED)
        Fault("the library is still initialised after GCCloseLib");

    TestProducer::Script& script = TestProducer::GetScript();
    CheckNoneAlive("Systems", script.systems_alive);
    CheckNoneAlive("Interfaces", script.interfaces_alive);
    CheckNoneAlive("Devices", script.devices_alive);
    CheckNoneAlive("remote devices", script.remote_devices_alive);
    CheckNoneAlive("data streams", script.streams_alive);
    CheckNoneCounted("breaches of the stream engine contract", script.engine_contract_breaches);
    CheckNoneCounted("streams opened after their device connection ended", script.streams_opened_without_connection);
    CheckNoneCounted("buffers opened unknown to their stream", script.buffers_opened_unknown_to_their_stream);

    TL_HANDLE system = nullptr;
    if (api.GCInitLib() != GC_ERR_SUCCESS || api.TLOpen(&system) != GC_ERR_SUCCESS)
        Fault("the library cannot be initialised and used again after GCCloseLib");
    if (api.GCCloseLib() != GC_ERR_SUCCESS)
        Fault("GCCloseLib of a library with only its System open failed");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const GenTLApi& api = Api();
    const std::vector<Op>& ops = AllOps();
    const KeptTree* const tree = Tree(api);
    ResetProducerScript();
    Consumer consumer(api, tree);
    FuzzInput in(data, size);
    for (size_t n = 0; n < MAX_OPS_PER_INPUT && !in.Empty(); ++n)
    {
        ops[in.Byte() % ops.size()].run(consumer, in);
        consumer.RaisePendingBreach();
    }
    if (tree != nullptr)
        CloseBelowInterfaces(consumer, *tree);
    else
        CloseLibraryAndCheck(api);
    // The consumer's memory goes with `consumer`, after the library has let go of it.
    return 0;
}
