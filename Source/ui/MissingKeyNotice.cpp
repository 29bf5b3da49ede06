/*
 * Chooses the notice. The quiet spell is fed on every call, before the early returns, with whether
 * the key is listened to, present and quiet.
 */
#include "ui/MissingKeyNotice.h"

juce::String MissingKeyNotice::update (bool listensToKey, bool keyArrived, float keyLevel, double nowMs)
{
    const double quietMs = silence.lasted (listensToKey && keyArrived && keyLevel < QuietSpell::quietestHeard(), nowMs);
    if (! listensToKey)
        return {};
    if (! keyArrived)
        return noKeyText;
    return quietMs >= silenceShownAfterMs ? silentKeyText : juce::String();
}
