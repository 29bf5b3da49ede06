#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

/** Runs `action` and ends the whole test program, naming `what`, when it is still running after
    `seconds`: a read that blocks on a pipe or never ends on a device then fails the run at once,
    rather than hanging it until the runner's timeout or filling the machine's memory. */
template <typename Action>
void runWithDeadline (const char* what, int seconds, Action&& action)
{
    std::atomic<bool> finished { false };
    std::thread guard ([&finished, what, seconds]
                       {
                           const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
                           while (! finished.load() && std::chrono::steady_clock::now() < end)
                               std::this_thread::sleep_for (std::chrono::milliseconds (20));
                           if (! finished.load())
                           {
                               std::fprintf (stderr, "\n%s: still running after %d s, ending the test program\n", what, seconds);
                               std::_Exit (EXIT_FAILURE);
                           }
                       });
    action();
    finished = true;
    guard.join();
}
