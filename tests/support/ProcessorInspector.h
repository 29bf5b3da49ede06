#pragma once

#include "PluginProcessor.h"

/** What tests read inside a processor that its public face keeps to itself (the engines), and the
    telemetry it writes, which editor tests stage directly instead of playing audio. */
struct ProcessorInspector
{
    static VolumeShape& volumeShape (VeskAudioProcessor& processor) noexcept { return processor.volumeShape; }
    static ReverseSwell& reverseSwell (VeskAudioProcessor& processor) noexcept { return processor.reverseSwell; }
    static ProcessorTelemetry& telemetry (VeskAudioProcessor& processor) noexcept { return processor.report; }
};
