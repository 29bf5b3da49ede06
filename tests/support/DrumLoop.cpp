/*
 * Builds stereo drum test audio by mixing hits from a drumkit's sample files at given positions.
 * Each drum's file is read and resampled to the requested rate once, then cached, and the list of
 * hits is kept next to the audio it produced.
 */
#include "support/DrumLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>

namespace
{
#ifndef VESK_DRUMKIT_DIR
 // Used when the build does not name a drumkit folder.
 #define VESK_DRUMKIT_DIR "/usr/share/hydrogen/data/drumkits"
#endif

juce::File kitFolder() { return juce::File (VESK_DRUMKIT_DIR).getChildFile ("ColomboAcousticDrumkit"); }

const char* fileFor (DrumLoop::Drum drum)
{
    switch (drum)
    {
        case DrumLoop::Drum::kick: return "bassdrum-4mics-br-stereo-normal3.flac";
        case DrumLoop::Drum::snare: return "snare-opaque-normal-mic-normal_shot2.flac";
        case DrumLoop::Drum::hat: return "hihat-closed-1.flac";
    }
    // Reached only by a value outside the enum; the empty name then finds no file.
    return "";
}

/** Loads one hit as stereo at `sampleRate` (linear resampling is plenty for test material). */
juce::AudioBuffer<float> loadHit (DrumLoop::Drum drum, double sampleRate)
{
    // Keyed by drum and rate, so one file read and one resampling serve every later call. Failed
    // loads return before they are stored, so a missing file is looked for again each time.
    static std::map<std::pair<int, double>, juce::AudioBuffer<float>> cache;
    const auto key = std::make_pair ((int) drum, sampleRate);
    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (kitFolder().getChildFile (fileFor (drum))));
    // A missing or unreadable file gives an empty buffer; addHit then copies zero samples.
    if (reader == nullptr)
        return {};

    // The read's last two flags fill both channels from a mono file.
    juce::AudioBuffer<float> source (2, (int) reader->lengthInSamples);
    reader->read (&source, 0, (int) reader->lengthInSamples, 0, true, true);

    const double ratio = reader->sampleRate / sampleRate;
    // The length keeps i0 + 1 inside the source. For 1001 samples at 48000 Hz read at 44100 Hz,
    // ratio ≈ 1.0884 and length = floor(1000 / 1.0884) = 918; the last i, 917, reads sample 998
    // and its neighbour 999.
    const int length = (int) std::floor ((source.getNumSamples() - 1) / ratio);
    juce::AudioBuffer<float> hit (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double position = i * ratio;
            const int i0 = (int) position;
            const float f = (float) (position - i0);
            // Linear interpolation between the two source samples around the fractional position.
            hit.setSample (ch, i, source.getSample (ch, i0) * (1.0f - f) + source.getSample (ch, i0 + 1) * f);
        }
    cache[key] = hit;
    return hit;
}

void addHit (juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& hit, int position, float gain)
{
    // The hit is cut off at the end of the audio. A position at or past the end gives n ≤ 0, and
    // nothing is added.
    const int n = juce::jmin (hit.getNumSamples(), audio.getNumSamples() - position);
    for (int ch = 0; ch < 2 && n > 0; ++ch)
        audio.addFrom (ch, position, hit, ch, 0, n, gain);
}
} // namespace

// Only the kick's file is checked for.
bool DrumLoop::isAvailable() { return kitFolder().getChildFile (fileFor (Drum::kick)).existsAsFile(); }

DrumLoop DrumLoop::rockPattern (double sampleRate, double seconds, double bpm, float hatGain)
{
    DrumLoop loop;
    const int length = (int) (seconds * sampleRate);
    loop.audio.setSize (2, length);
    loop.audio.clear();

    // An eighth note lasts 30 / bpm seconds, half a beat. At 120 bpm and 48000 Hz that is 12000
    // samples.
    const double eighth = 30.0 / bpm * sampleRate;
    for (int step = 0;; ++step)
    {
        const int position = (int) std::round (step * eighth);
        if (position >= length)
            break;
        // With four eighths per step cycle, the kick falls on the first eighth and the snare on
        // the third, while the hat plays every eighth.
        if (step % 4 == 0)
            loop.hits.push_back ({ Drum::kick, position });
        if (step % 4 == 2)
            loop.hits.push_back ({ Drum::snare, position });
        loop.hits.push_back ({ Drum::hat, position });
    }

    for (const auto& hit : loop.hits)
        addHit (loop.audio, loadHit (hit.drum, sampleRate), hit.position, hit.drum == Drum::hat ? hatGain : 1.0f);
    return loop;
}

DrumLoop DrumLoop::singleHits (double sampleRate, const std::vector<Hit>& hits, int length)
{
    DrumLoop loop;
    loop.audio.setSize (2, length);
    loop.audio.clear();
    loop.hits = hits;
    for (const auto& hit : hits)
        addHit (loop.audio, loadHit (hit.drum, sampleRate), hit.position, 1.0f);
    return loop;
}

DrumLoop DrumLoop::fastSnares (double sampleRate, int count)
{
    // 0.09 s apart, which is 4320 samples at 48000 Hz. The buffer is one spacing longer than the
    // hits, so the last snare has room to ring.
    const int spacing = (int) std::lround (0.09 * sampleRate);
    std::vector<Hit> hits;
    for (int i = 0; i < count; ++i)
        hits.push_back ({ Drum::snare, i * spacing });
    return singleHits (sampleRate, hits, (count + 1) * spacing);
}

// Copies each channel into its own vector, in the channel-major form the harnesses take.
std::vector<std::vector<float>> DrumLoop::channels() const
{
    std::vector<std::vector<float>> result;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        result.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + audio.getNumSamples());
    return result;
}
