#pragma once

/** Runs a hot DSP function in one of two versions compiled from the same body, for baseline x86-64
    and for AVX2 (x86-64-v3), picked at each call by a check of the processor made once, while the
    library loads. A function is dispatched by handing its body, as a lambda, to `run`:

        void SwellShaper::shape (int from, int to) noexcept
        {
            VectorDispatch::run ([&] { ... });
        }

    Each version inlines the body and everything it calls (`flatten`), so loops in shared helpers
    widen too. The sources are compiled with -ffp-contract=off, so neither version fuses a multiply
    and an add: both give the same floats. (An AVX-512 version measured only a few per cent faster,
    and on some processors AVX-512 code lowers the clock for everything that runs after it, the host
    included.)

    The pick is an ordinary branch, the same on Linux and Windows: GCC's target_clones, and two
    functions of one name that differ only in their target, are picked by an ELF ifunc while the
    program loads, which Windows has no equivalent of. So the versions have names of their own.

    Other compilers and processors get the one plain version, and so do sanitizer builds: their suite
    then runs every test through the plain version, which the optimised build's tests (on a
    processor with AVX2) reach only where they ask for it with `withPlainVersions`. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define VESK_VECTOR_VERSIONS 1
#else
    #define VESK_VECTOR_VERSIONS 0
#endif

#include <atomic>

namespace VectorDispatch
{
/** Whether this processor can run the AVX2 versions (never where they are not built). */
bool processorRunsWide() noexcept;

namespace detail
{
extern std::atomic<bool> widePicked; // the processor's answer, unless withPlainVersions holds it off

#if VESK_VECTOR_VERSIONS
template <typename Body>
__attribute__ ((target ("arch=x86-64-v3"), flatten)) void runWide (const Body& body) noexcept
{
    body();
}

template <typename Body>
__attribute__ ((flatten)) void runPlain (const Body& body) noexcept
{
    body();
}
#endif
} // namespace detail

/** Runs `body` (a lambda returning nothing) in the version picked for this processor. */
template <typename Body>
void run (const Body& body) noexcept
{
#if VESK_VECTOR_VERSIONS
    if (detail::widePicked.load (std::memory_order_relaxed))
        detail::runWide (body);
    else
        detail::runPlain (body);
#else
    body();
#endif
}

/** Runs `work` with every dispatched function in its plain version, whatever the processor: for
    comparing the versions on the same input. Process-wide, so only where no audio is running. */
template <typename Work>
void withPlainVersions (const Work& work)
{
    const bool picked = detail::widePicked.exchange (false);
    work();
    detail::widePicked.store (picked);
}
} // namespace VectorDispatch
