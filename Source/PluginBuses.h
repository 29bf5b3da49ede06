#pragma once

/** The plug-in's buses as hosts first see them: the track in and out, and the key, a second signal
    whose hits Vesk can follow instead of the track's. A host may narrow the track to mono, and the key
    to mono or switch it off. */
namespace PluginBuses
{
constexpr int trackChannels = 2;
constexpr int keyChannels = 2;
/** The key's index among the input buses (the track's is 0). */
constexpr int keyBus = 1;
/** The audio inputs of the default layout, the track's first: all an LV2 host ever sees. */
constexpr int defaultInputChannels = trackChannels + keyChannels;
} // namespace PluginBuses
