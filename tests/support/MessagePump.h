#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE 7 builds without modal loops leave out MessageManager::runDispatchLoopUntil; the function it is
// made of is still part of the library.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message loop on the calling (message) thread for `milliseconds`, or until `done` says so.
    With `waitForMessages` the thread sleeps until the next message rather than polling. */
template <typename Done>
void pumpMessagesUntil (double milliseconds, Done done, bool waitForMessages = false)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end && ! done())
        if (! juce::dispatchNextMessageOnSystemQueue (! waitForMessages))
            juce::Thread::sleep (1);
}

inline void pumpMessagesFor (double milliseconds, bool waitForMessages = false)
{
    pumpMessagesUntil (milliseconds, [] { return false; }, waitForMessages);
}
