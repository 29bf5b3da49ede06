// The built LV2 bundle as a plain LV2 host sees it: discovered and instantiated through Debian's lilv,
// with exactly the features JUCE's LV2 wrapper requires, ports connected by hand and parameters set
// with patch:Set messages.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 1024;
constexpr size_t atomCapacity = 65536;

/** URIDs are indices into a list of URIs, starting at 1. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) (i + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*> (self)->unmap (urid); } };

private:
    std::vector<std::string> uris;
};

/** The lilv world holding only the built bundle. */
struct World
{
    World()
    {
        const std::string bundlePath = std::string (VESK_LV2_BUNDLE) + "/";
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world, VESK_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~World() { lilv_world_free (world); }

    World (const World&) = delete;
    World& operator= (const World&) = delete;

    uint32_t portIndex (const char* symbol) const
    {
        LilvNode* node = lilv_new_string (world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
};

/** One running instance with its ports connected to buffers owned here. */
class Instance
{
public:
    /** With `connectKey`, the key's ports are connected too: run() then plays channels 2 and 3 of its
        input into them. */
    Instance (const World& w, bool withFeatures, bool connectKey = false) : world (w), keyConnected (connectKey)
    {
        const auto option = [this] (const char* key, const char* type, uint32_t size, const void* value) {
            return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, uridMap.map (key), size, uridMap.map (type), value };
        };
        options = { option (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, sizeof (int32_t), &maxBlock),
                    option (LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, sizeof (int32_t), &minBlockOption),
                    option (LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, sizeof (int32_t), &maxBlock),
                    option (LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, sizeof (int32_t), &sequenceSizeOption),
                    option (LV2_PARAMETERS__sampleRate, LV2_ATOM__Float, sizeof (float), &sampleRateOption),
                    LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

        const LV2_Feature mapFeature { LV2_URID__map, &uridMap.mapFeature };
        const LV2_Feature unmapFeature { LV2_URID__unmap, &uridMap.unmapFeature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
        const LV2_Feature* noFeatures[] = { nullptr };

        lv2_atom_forge_init (&forge, &uridMap.mapFeature);
        instance = lilv_plugin_instantiate (world.plugin, sampleRate, withFeatures ? features : noFeatures);
        if (instance == nullptr)
            return;

        for (auto& channel : audioIn)
            channel.assign (maxBlock, 0.0f);
        for (auto& channel : audioOut)
            channel.assign (maxBlock, 0.0f);
        const char* keyInputs[] = { "audio_in_3", "audio_in_4" };
        for (size_t ch = 0; ch < 2 && keyConnected; ++ch)
        {
            keyIn[ch].assign (maxBlock, 0.0f);
            lilv_instance_connect_port (instance, world.portIndex (keyInputs[ch]), keyIn[ch].data());
        }
        const char* inputs[] = { "audio_in_1", "audio_in_2" };
        const char* outputs[] = { "audio_out_1", "audio_out_2" };
        for (size_t ch = 0; ch < 2; ++ch)
        {
            lilv_instance_connect_port (instance, world.portIndex (inputs[ch]), audioIn[ch].data());
            lilv_instance_connect_port (instance, world.portIndex (outputs[ch]), audioOut[ch].data());
        }
        lilv_instance_connect_port (instance, world.portIndex ("in"), atomIn.get());
        lilv_instance_connect_port (instance, world.portIndex ("out"), atomOut.get());
        lilv_instance_connect_port (instance, world.portIndex ("latency"), &latency);
        lilv_instance_connect_port (instance, world.portIndex ("freeWheeling"), &freeWheeling);
        lilv_instance_connect_port (instance, world.portIndex ("enabled"), &enabled);
        lilv_instance_activate (instance);
        queue ({});
    }

    ~Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isLoaded() const { return instance != nullptr; }

    /** Messages for the next run: a patch:Set per (parameter ID, value in its own units), a time:Position
        with the tempo when `bpm` is above 0 (as a host sends one when its transport or tempo changes),
        and a note-on at each frame of `noteOns`. */
    void queue (const std::vector<std::pair<const char*, float>>& values, float bpm = 0.0f, const std::vector<uint32_t>& noteOns = {})
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.get()), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (bpm > 0.0f)
        {
            LV2_Atom_Forge_Frame position;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &position, 0, uridMap.map (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, uridMap.map (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, bpm);
            lv2_atom_forge_key (&forge, uridMap.map (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_pop (&forge, &position);
        }
        for (const uint32_t frame : noteOns)
        {
            const uint8_t noteOn[] = { 0x90, 60, 100 };
            lv2_atom_forge_frame_time (&forge, frame);
            lv2_atom_forge_atom (&forge, sizeof (noteOn), uridMap.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn));
        }
        for (const auto& [id, value] : values)
        {
            const std::string property = std::string (VESK_LV2_URI) + ":" + id;
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, uridMap.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, uridMap.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, uridMap.map (property.c_str()));
            lv2_atom_forge_key (&forge, uridMap.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    /** Runs one block of `input` (channel-major, starting at `start`) into `output`. */
    void run (const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output, size_t start, uint32_t length)
    {
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (input[ch].begin() + (long) start, input[ch].begin() + (long) (start + length), audioIn[ch].begin());
        for (size_t ch = 0; ch < 2 && keyConnected && input.size() >= 4; ++ch)
            std::copy (input[2 + ch].begin() + (long) start, input[2 + ch].begin() + (long) (start + length), keyIn[ch].begin());

        auto* out = reinterpret_cast<LV2_Atom*> (atomOut.get());
        out->size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
        out->type = uridMap.map (LV2_ATOM__Chunk);

        lilv_instance_run (instance, length);
        queue ({});

        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (audioOut[ch].begin(), audioOut[ch].begin() + length, output[ch].begin() + (long) start);
    }

    /** The state block the plug-in hands a host that saves it, decoded from the text it stores. */
    std::string savedState()
    {
        const auto* stateInterface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        if (stateInterface == nullptr)
            return {};
        std::string stored;
        const auto store = [] (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
            static_cast<std::string*> (handle)->assign (static_cast<const char*> (value), size);
            return LV2_STATE_SUCCESS;
        };
        const LV2_Feature* features[] = { nullptr };
        stateInterface->save (lilv_instance_get_handle (instance), store, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        return decodeStateText (stored.c_str());
    }

    float latency = -1.0f;

private:
    /** JUCE's text form of a memory block: the byte count, a dot, then six bits per character, least
        significant bits first, in JUCE's own alphabet. */
    static std::string decodeStateText (const char* text)
    {
        static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        char* digits = nullptr;
        const auto size = (size_t) std::strtoul (text, &digits, 10);
        if (digits == nullptr || *digits != '.')
            return {};
        std::string bytes (size, '\0');
        size_t bit = 0;
        for (const char* c = digits + 1; *c != '\0'; ++c)
            for (size_t sixBits = alphabet.find (*c), b = 0; b < 6; ++b, ++bit)
                if (bit / 8 < size && ((sixBits >> b) & 1) != 0)
                    bytes[bit / 8] = (char) (bytes[bit / 8] | (1 << (bit % 8)));
        return bytes;
    }

    const World& world;
    UridMap uridMap;
    LV2_Atom_Forge forge {};
    const int32_t minBlockOption = 1;
    const int32_t sequenceSizeOption = (int32_t) atomCapacity;
    const float sampleRateOption = (float) sampleRate;
    std::vector<LV2_Options_Option> options; // the plug-in may keep pointers into these
    LilvInstance* instance = nullptr;
    bool keyConnected;
    std::vector<float> audioIn[2], keyIn[2], audioOut[2];
    std::unique_ptr<uint64_t[]> atomIn { new uint64_t[atomCapacity / 8] }, atomOut { new uint64_t[atomCapacity / 8] };
    float freeWheeling = 0.0f;
    float enabled = 1.0f;
};

/** Bursts of noise, different on the two channels, separated by silence. */
std::vector<std::vector<float>> noiseBursts (size_t length)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
    std::vector<std::vector<float>> signal (2, std::vector<float> (length, 0.0f));
    for (size_t i = 0; i < length; ++i)
        if (i % 12000 < 1500)
            for (auto& channel : signal)
                channel[i] = noise (generator);
    return signal;
}

/** Runs `input` through the instance in blocks whose lengths cycle through `blockLengths`. */
std::vector<std::vector<float>> process (Instance& instance, const std::vector<std::vector<float>>& input, const std::vector<uint32_t>& blockLengths)
{
    const size_t length = input[0].size();
    std::vector<std::vector<float>> output (2, std::vector<float> (length, 0.0f));
    size_t next = 0;
    for (size_t start = 0; start < length;)
    {
        const auto n = (uint32_t) std::min<size_t> (blockLengths[next++ % blockLengths.size()], length - start);
        instance.run (input, output, start, n);
        start += n;
    }
    return output;
}

/** What the latency port shows once it shows `expected`, or after a second of trying. A latency mode set
    in run() is in force for that block's audio, but the plug-in tells the host from its message thread,
    so the port shows it some blocks later: meanwhile the host goes on running blocks, here silent ones. */
float latencyOnceReported (Instance& instance, float expected)
{
    const std::vector<std::vector<float>> silence (2, std::vector<float> (1, 0.0f));
    std::vector<std::vector<float>> ignored = silence;
    for (int attempt = 0; attempt < 100 && instance.latency != expected; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        instance.run (silence, ignored, 0, 1);
    }
    return instance.latency;
}

/** The choice parameters with their scale points as the bundle describes them: label and value. */
std::map<std::string, std::vector<std::pair<std::string, float>>> describedChoices (const World& world)
{
    const auto uri = [&] (const char* text) { return lilv_new_uri (world.world, text); };
    LilvNode* writable = uri (LV2_PATCH__writable);
    LilvNode* scalePoint = uri (LV2_CORE__scalePoint);
    LilvNode* portProperty = uri (LV2_CORE__portProperty);
    LilvNode* toggled = uri (LV2_CORE__toggled);
    LilvNode* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* value = uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");

    std::map<std::string, std::vector<std::pair<std::string, float>>> choices;
    lilv_world_load_resource (world.world, lilv_plugin_get_uri (world.plugin)); // the description, not just the manifest
    LilvNodes* parameters = lilv_world_find_nodes (world.world, lilv_plugin_get_uri (world.plugin), writable, nullptr);
    LILV_FOREACH (nodes, p, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, p);
        if (lilv_world_ask (world.world, parameter, portProperty, toggled))
            continue; // a switch
        LilvNodes* points = lilv_world_find_nodes (world.world, parameter, scalePoint, nullptr);
        std::string id = lilv_node_as_uri (parameter);
        id = id.substr (id.rfind (':') + 1);
        LILV_FOREACH (nodes, q, points)
        {
            const LilvNode* point = lilv_nodes_get (points, q);
            LilvNode* pointLabel = lilv_world_get (world.world, point, label, nullptr);
            LilvNode* pointValue = lilv_world_get (world.world, point, value, nullptr);
            if (pointLabel != nullptr && pointValue != nullptr)
                choices[id].emplace_back (lilv_node_as_string (pointLabel), lilv_node_as_float (pointValue));
            lilv_node_free (pointLabel);
            lilv_node_free (pointValue);
        }
        lilv_nodes_free (points);
    }
    lilv_nodes_free (parameters);
    for (LilvNode* node : { writable, scalePoint, portProperty, toggled, label, value })
        lilv_node_free (node);
    return choices;
}

/** The value of one parameter in a state block, as the plug-in saved it. */
float savedValue (const std::string& state, const std::string& id)
{
    const std::regex entry ("<PARAM id=\"" + id + "\" value=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search (state, match, entry) ? std::stof (match[1].str()) : NAN;
}

TEST (LilvHost, FindsThePluginAndItsPorts)
{
    World world;
    ASSERT_NE (world.plugin, nullptr) << "urn:ostrelaudio:vesk not found in " << VESK_LV2_BUNDLE;

    LilvNode* name = lilv_plugin_get_name (world.plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Vesk");
    lilv_node_free (name);

    for (const char* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out", "latency", "freeWheeling", "enabled" })
        EXPECT_NE (world.portIndex (symbol), UINT32_MAX) << symbol;
    EXPECT_TRUE (lilv_plugin_has_latency (world.plugin));
    EXPECT_EQ (lilv_plugin_get_latency_port_index (world.plugin), world.portIndex ("latency"));
}

TEST (LilvHost, RefusesHostWithoutRequiredFeatures)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    Instance instance (world, false);
    EXPECT_FALSE (instance.isLoaded());
}

TEST (LilvHost, ReportsLatencyOfDefaultMode)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    Instance instance (world, true);
    ASSERT_TRUE (instance.isLoaded());
    const auto input = noiseBursts (maxBlock);
    process (instance, input, { maxBlock });
    EXPECT_EQ (instance.latency, 72000.0f); // "High (1.5 s)" at 48 kHz
}

// With both modules off the plug-in is a pure delay of the reported latency, for any block lengths
// up to the announced maximum.
TEST (LilvHost, DelaysAudioByReportedLatency)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    const std::vector<std::vector<uint32_t>> blockPatterns { { maxBlock }, { 1, 37, maxBlock, 500, 2 } };
    for (const auto& blocks : blockPatterns)
    {
        Instance instance (world, true);
        ASSERT_TRUE (instance.isLoaded());
        instance.queue ({ { "rsEnable", 0.0f }, { "vsEnable", 0.0f }, { "latencyMode", 0.0f } });
        const auto input = noiseBursts (48000);
        const auto output = process (instance, input, blocks);

        ASSERT_EQ (latencyOnceReported (instance, 12000.0f), 12000.0f); // "Low (250 ms)"
        const size_t delay = 12000;
        size_t mismatches = 0;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                if (output[ch][i] != (i < delay ? 0.0f : input[ch][i - delay]))
                    ++mismatches;
        EXPECT_EQ (mismatches, 0u) << "first block length " << blocks[0];
    }
}

// Hosts route another track to the key only when its ports say they are a side chain; a host that
// does not may leave them unconnected.
TEST (LilvHost, TheKeysPortsAreASideChainAHostMayLeaveUnconnected)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    LilvNode* sideChain = lilv_new_uri (world.world, LV2_CORE_PREFIX "isSideChain");
    LilvNode* optional = lilv_new_uri (world.world, LV2_CORE__connectionOptional);
    for (const auto& [symbol, isKey] : { std::pair { "audio_in_1", false }, { "audio_in_2", false }, { "audio_in_3", true }, { "audio_in_4", true } })
    {
        LilvNode* node = lilv_new_string (world.world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (world.plugin, node);
        lilv_node_free (node);
        ASSERT_NE (port, nullptr) << symbol;
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, sideChain), isKey) << symbol;
        EXPECT_EQ (lilv_port_has_property (world.plugin, port, optional), isKey) << symbol;
    }
    lilv_node_free (sideChain);
    lilv_node_free (optional);
}

// With "Key Input", clicks on the key move the Volume Shape over a steady tone on the track; the
// track's own clicks move nothing, with the key silent or not connected at all.
TEST (LilvHost, KeyClicksFireHitsAndTheTracksOwnClicksDoNot)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    constexpr size_t length = 96000, delay = 12000;
    const std::vector<size_t> clicks { 20000, 50000 };
    const auto signal = [&] (bool tone, bool withClicks) {
        std::vector<float> channel (length, 0.0f);
        for (size_t i = 0; tone && i < length; ++i)
            channel[i] = 0.5f * (float) std::sin (2.0 * M_PI * 200.0 * (double) i / sampleRate);
        for (const size_t at : clicks)
            channel[at] = withClicks ? 0.9f : channel[at];
        return channel;
    };
    struct Case
    {
        const char* name;
        bool keyConnected, keyClicks, trackClicks, hits;
    };
    const Case cases[] = {
        { "clicks on the key", true, true, false, true },
        { "clicks on the track, the key silent", true, false, true, false },
        { "clicks on the track, the key not connected", false, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Instance instance (world, true, c.keyConnected);
        ASSERT_TRUE (instance.isLoaded());
        instance.queue ({ { "triggerSource", 1.0f }, { "rsEnable", 0.0f }, { "latencyMode", 0.0f } });
        const auto track = signal (true, c.trackClicks), key = signal (false, c.keyClicks);
        const std::vector<std::vector<float>> input { track, track, key, key };
        const auto output = process (instance, input, { 512 });
        ASSERT_EQ (latencyOnceReported (instance, (float) delay), (float) delay);

        // Where the output leaves the delayed track: around each hit, or nowhere.
        const auto changedBetween = [&] (size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (output[0][i] != track[i - delay])
                    return true;
            return false;
        };
        EXPECT_FALSE (changedBetween (delay, clicks[0] + delay - 4800)) << "before the first click";
        for (const size_t at : clicks)
            EXPECT_EQ (changedBetween (at + delay - 4800, at + delay + 4800), c.hits) << "around the click at " << at;
    }
}

// Hosts send the tempo in a time:Position only when the transport or the tempo changes, and JUCE's LV2
// wrapper forgets it at the next block: a synced length still follows the tempo sent once, blocks
// earlier. Measured on a steady 0.5 through "Fade Out", whose gain comes back to exactly 1 when the
// voice ends, with the hit a MIDI note-on.
TEST (LilvHost, ASyncedLengthFollowsATempoSentOnceBlocksBefore)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    constexpr uint32_t block = 512;
    constexpr size_t delay = 12000, hit = 20000, length = 118 * block;
    for (const float bpm : { 174.0f, 60.0f })
    {
        SCOPED_TRACE (testing::Message() << bpm << " BPM");
        Instance instance (world, true);
        ASSERT_TRUE (instance.isLoaded());
        instance.queue ({ { "triggerSource", 2.0f }, { "rsEnable", 0.0f }, { "vsPreset", 3.0f }, { "vsSync", 6.0f }, { "latencyMode", 0.0f } }, bpm);
        const std::vector<std::vector<float>> input (2, std::vector<float> (length, 0.5f));
        std::vector<std::vector<float>> output (2, std::vector<float> (length, 0.0f));
        for (size_t start = 0; start < length; start += block)
        {
            if (hit >= start && hit < start + block)
                instance.queue ({}, 0.0f, { (uint32_t) (hit - start) });
            instance.run (input, output, start, block);
        }
        ASSERT_EQ (latencyOnceReported (instance, (float) delay), (float) delay);
        size_t last = 0;
        for (size_t i = delay; i < length; ++i)
            if (output[0][i] != 0.5f)
                last = i;
        const auto eighth = (size_t) std::lround (30.0 / bpm * sampleRate); // "1/8"
        EXPECT_EQ (last + 1 - (hit + delay), eighth);
    }
}

TEST (LilvHost, DefaultSettingsGiveFiniteOutput)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    Instance instance (world, true);
    ASSERT_TRUE (instance.isLoaded());
    instance.queue ({ { "latencyMode", 0.0f } });
    const auto output = process (instance, noiseBursts (96000), { 256 });
    for (const auto& channel : output)
        for (const float sample : channel)
            ASSERT_TRUE (std::isfinite (sample));
}

// A host offering a choice parameter's scale points sends the chosen point's value; the plug-in must
// then hold the choice the point is labelled with, for every point of every choice.
TEST (LilvHost, EveryScalePointSelectsTheChoiceItNames)
{
    const std::map<std::string, std::vector<std::string>> choiceNames {
        { "rsPreset", { "Bloom", "Sigh", "Ghost", "Spear", "Wave", "Pulse" } },
        { "rsMode", { "Reverb", "Spectral" } },
        { "rsDirection", { "Before", "After", "Both" } },
        { "rsHarmony", { "Unison", "Octave", "Octave Down", "Fifth", "Power", "Major", "Minor", "Octave Stack", "Played (MIDI)" } },
        { "vsPreset", { "Duck", "Pump", "Fade In", "Fade Out", "Sine", "Sawtooth", "Reverse Saw" } },
        { "latencyMode", { "Low (250 ms)", "Medium (600 ms)", "High (1.5 s)" } },
        { "triggerSource", { "Input", "Key Input", "MIDI Notes" } },
        { "rsSync", { "Off", "1/32", "1/16 T", "1/16", "1/16 D", "1/8 T", "1/8", "1/8 D", "1/4 T", "1/4", "1/4 D", "1/2 T", "1/2", "1/2 D", "1/1" } },
        { "vsSync", { "Off", "1/32", "1/16 T", "1/16", "1/16 D", "1/8 T", "1/8", "1/8 D", "1/4 T", "1/4", "1/4 D", "1/2 T", "1/2", "1/2 D", "1/1" } },
    };

    World world;
    ASSERT_NE (world.plugin, nullptr);
    const auto choices = describedChoices (world);
    ASSERT_EQ (choices.size(), choiceNames.size());

    for (const auto& [id, points] : choices)
    {
        ASSERT_EQ (choiceNames.count (id), 1u) << id;
        const auto& names = choiceNames.at (id);
        EXPECT_EQ (points.size(), names.size()) << id;
        for (const auto& [label, value] : points)
        {
            Instance instance (world, true);
            ASSERT_TRUE (instance.isLoaded());
            instance.queue ({ { id.c_str(), value } });
            process (instance, noiseBursts (64), { 64 });

            const float held = savedValue (instance.savedState(), id);
            ASSERT_FALSE (std::isnan (held)) << id << ": no value in the saved state";
            const auto index = (size_t) std::clamp ((int) held, 0, (int) names.size() - 1);
            EXPECT_EQ (names[index], label) << id << ": the point \"" << label << "\" (value " << value << ") selected " << held;
        }
    }
}
} // namespace
