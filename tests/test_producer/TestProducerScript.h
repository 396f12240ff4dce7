#ifndef TEST_PRODUCER_SCRIPT_H
#define TEST_PRODUCER_SCRIPT_H

// Knobs and counters of the test producer. The test producer's module and the tests both
// link this library, so a test sets a knob and the loaded producer sees it.

#include <atomic>

namespace TestProducer
{

struct Script
{
    enum class Throw
    {
        Nothing,
        BadAlloc,
        LengthError,
        RuntimeError
    };

    // Counted by the producer's factories and hooks.
    std::atomic<int> brandings_created{0};
    std::atomic<int> libraries_created{0};
    std::atomic<int> branding_default_at_library_creation{0};
    std::atomic<int> tl_specific_init_calls{0};
    std::atomic<int> tl_specific_uninit_calls{0};

    // Answers of the library hooks.
    std::atomic<bool> tl_specific_init_result{true};
    std::atomic<bool> tl_specific_uninit_result{true};
    std::atomic<bool> single_instance_enforced{false};
    // What TLSpecificInit throws, to exercise the export boundary.
    std::atomic<Throw> init_throws{Throw::Nothing};

    // How CreateSystem answers: with a System, with nothing (out of memory), or by throwing.
    enum class SystemFactory
    {
        Create,
        ReturnEmpty,
        ThrowBadAlloc
    };
    std::atomic<SystemFactory> create_system{SystemFactory::Create};
    // Test Systems in existence, and closes of their handles.
    std::atomic<int> systems_alive{0};
    std::atomic<int> system_closes{0};
};

Script& GetScript();

} // namespace TestProducer

#endif
