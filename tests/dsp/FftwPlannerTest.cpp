// FFTW's planner is shared by every plug-in in a host that uses the system's FFTW; Vesk makes it
// thread-safe, once, before its first plan. The call is observed by standing in for FFTW's own
// function: this executable's definition takes precedence over the library's and hands on to it.
#include "dsp/OnsetDetector.h"
#include "dsp/RealFft.h"
#include "dsp/swell/ReverseSwell.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>

namespace
{
std::atomic<int> threadSafeCalls { 0 };
std::atomic<bool> handedOn { false };
} // namespace

extern "C" void fftwf_make_planner_thread_safe()
{
    ++threadSafeCalls;
    // The library itself, opened by name: the linker may have left it out of this executable, whose
    // own definition satisfied the only reference to it.
    using Function = void (*)();
    if (auto* library = dlopen ("libfftw3f_threads.so.3", RTLD_NOW))
        if (auto* fftws = reinterpret_cast<Function> (dlsym (library, "fftwf_make_planner_thread_safe")))
        {
            fftws();
            handedOn = true;
        }
}

TEST (FftwPlanner, MadeThreadSafeOnceBeforeVeskPlans)
{
    const auto first = std::make_unique<RealFft<10>>();
    // The detector and the swell's spectral engine plan too, one instance after another as a host
    // makes plug-ins.
    const auto detectorA = std::make_unique<OnsetDetector>();
    const auto swellA = std::make_unique<ReverseSwell>();
    const auto detectorB = std::make_unique<OnsetDetector>();
    const auto swellB = std::make_unique<ReverseSwell>();
    const auto last = std::make_unique<RealFft<11>>();

    EXPECT_EQ (threadSafeCalls.load(), 1);
    EXPECT_TRUE (handedOn.load()) << "FFTW's own thread-safe planner was not reached";
}
