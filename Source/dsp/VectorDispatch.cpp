#include "dsp/VectorDispatch.h"

namespace VectorDispatch
{
bool processorRunsWide() noexcept
{
#if VESK_VECTOR_VERSIONS
    // The level stands for everything x86-64-v3 code may use (AVX2, FMA, BMI1 and 2, F16C, LZCNT, MOVBE
    // and the x86-64-v2 set), AVX counting only where the system saves its registers: the bit GCC's
    // own target_clones resolver tests. This runs while the program loads, maybe before the runtime's
    // own detection has, so the detection is started here.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("x86-64-v3");
#else
    return false;
#endif
}

// Picked once, while the program is loaded. Until then it reads false (zero-initialised): a dispatched
// function called from another file's static initialiser runs the plain version, which is always safe.
std::atomic<bool> detail::widePicked { processorRunsWide() };
} // namespace VectorDispatch
