// JUCE's LV2 instance copies every audio input port at the start of run() without checking that the
// host connected it, and the key's ports are ones a host may well leave unconnected. The plug-in's
// lv2_descriptor is this file's: the build renames JUCE's, and this one hands on to it with two calls
// wrapped. Every audio input is connected to a silent buffer as soon as an instance exists; a host's
// own connection replaces it, and a port the host disconnects (connects to null) goes back to it.
#undef lv2_descriptor

#include "PluginBuses.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);

namespace
{
constexpr int64_t silentSamples = 1 << 16;
// Shared by every instance and never written: JUCE only reads its inputs. Zero-initialised, so it
// costs no space in the library and no memory until read.
float silence[silentSamples];

const LV2_Descriptor& juceDescriptor() { return *juceLv2Descriptor (0); }

/** JUCE numbers the audio inputs first, from 0, in the order of the default layout's buses. */
bool isAudioInput (uint32_t port) { return port < (uint32_t) PluginBuses::defaultInputChannels; }

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; features != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

/** The longest block the host declares it will run, or -1 when it declares none that can be read. */
int64_t declaredMaxBlockLength (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return -1;
    const auto urid = [map] (const char* uri) { return map->map (map->handle, uri); };
    const LV2_URID key = urid (LV2_BUF_SIZE__maxBlockLength), intType = urid (LV2_ATOM__Int), longType = urid (LV2_ATOM__Long);
    for (const auto* option = options; option->key != 0; ++option)
    {
        if (option->key != key || option->value == nullptr)
            continue;
        if (option->type == intType && option->size == sizeof (int32_t))
            return *static_cast<const int32_t*> (option->value);
        if (option->type == longType && option->size == sizeof (int64_t))
            return *static_cast<const int64_t*> (option->value);
    }
    return -1;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    if (declaredMaxBlockLength (features) > silentSamples)
    {
        std::fprintf (stderr, "Vesk: blocks of more than %lld samples are not supported\n", (long long) silentSamples);
        return nullptr;
    }
    const auto& juce = juceDescriptor();
    LV2_Handle instance = juce.instantiate (&juce, sampleRate, bundlePath, features);
    if (instance != nullptr)
        for (uint32_t port = 0; isAudioInput (port); ++port)
            juce.connect_port (instance, port, silence);
    return instance;
}

void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    juceDescriptor().connect_port (instance, port, data == nullptr && isAudioInput (port) ? silence : data);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor guarded = []
    {
        auto descriptor = juceDescriptor();
        descriptor.instantiate = instantiate;
        descriptor.connect_port = connectPort;
        return descriptor;
    }();
    return &guarded;
}
