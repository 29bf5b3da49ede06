#pragma once

/** Marks a hot DSP function to be compiled twice, for baseline x86-64 and for AVX2 (x86-64-v3),
    with the version for the running processor picked when the library loads. Everything the function
    calls is inlined into each version, so loops in shared helpers widen too. The sources are compiled
    with -ffp-contract=off, so neither version fuses a multiply and an add: both give the same floats.
    (An AVX-512 version measured only a few per cent faster, and on some processors AVX-512 code
    lowers the clock for everything that runs after it, the host included.)

    Other compilers and processors get the one plain version, and so do sanitizer builds: the version
    picker runs while the program is being loaded, which a ThreadSanitizer build does not survive, and
    this way the sanitized test suite covers the plain version, which the optimised build's tests (run
    on a processor with AVX2) never reach. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define VESK_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default"), flatten))
#else
    #define VESK_VECTOR_CLONES
#endif
