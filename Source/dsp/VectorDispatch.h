#pragma once

/** Marks a hot DSP function to be compiled three times, for baseline x86-64, for AVX2 (x86-64-v3)
    and for AVX-512 (x86-64-v4), with the version for the running processor picked when the library
    loads. Everything the function calls is inlined into each version, so loops in shared helpers
    widen too. The sources are compiled with -ffp-contract=off, so no version fuses a multiply and an
    add: all three give the same floats. Other compilers and processors get the one plain version. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
    #define VESK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default"), flatten))
#else
    #define VESK_VECTOR_CLONES
#endif
