#ifndef FUZZ_GENDC_FUZZ_CHECK_H
#define FUZZ_GENDC_FUZZ_CHECK_H

// A broken property ends the run as a crash, which libFuzzer reports with its input.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

#endif
