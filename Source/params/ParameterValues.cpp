#include "params/ParameterValues.h"

#include "params/ParameterIDs.h"

namespace
{
RawParameterValue rawValue (const juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* value = tree.getRawParameterValue (id);
    auto* parameter = tree.getParameter (id);
    jassert (value != nullptr && parameter != nullptr); // every ID of the layout exists
    return { *value, ParameterRead::defaultValue (*parameter) };
}
} // namespace

ParameterValues::ParameterValues (const juce::AudioProcessorValueTreeState& tree)
    : threshold (rawValue (tree, ParameterIDs::threshold)),
      sensitivity (rawValue (tree, ParameterIDs::sensitivity)),
      minInterval (rawValue (tree, ParameterIDs::minInterval)),
      knee (rawValue (tree, ParameterIDs::knee)),
      loHz (rawValue (tree, ParameterIDs::loHz)),
      hiHz (rawValue (tree, ParameterIDs::hiHz)),
      probability (rawValue (tree, ParameterIDs::probability)),
      mutation (rawValue (tree, ParameterIDs::mutation)),
      dynamics (rawValue (tree, ParameterIDs::dynamics)),
      rsEnable (rawValue (tree, ParameterIDs::rsEnable)),
      rsPreset (rawValue (tree, ParameterIDs::rsPreset)),
      rsMode (rawValue (tree, ParameterIDs::rsMode)),
      rsLength (rawValue (tree, ParameterIDs::rsLength)),
      rsReverb (rawValue (tree, ParameterIDs::rsReverb)),
      rsMix (rawValue (tree, ParameterIDs::rsMix)),
      rsColor (rawValue (tree, ParameterIDs::rsColor)),
      rsDirection (rawValue (tree, ParameterIDs::rsDirection)),
      rsPitch (rawValue (tree, ParameterIDs::rsPitch)),
      rsHarmony (rawValue (tree, ParameterIDs::rsHarmony)),
      rsLoHz (rawValue (tree, ParameterIDs::rsLoHz)),
      rsHiHz (rawValue (tree, ParameterIDs::rsHiHz)),
      vsEnable (rawValue (tree, ParameterIDs::vsEnable)),
      vsPreset (rawValue (tree, ParameterIDs::vsPreset)),
      vsLength (rawValue (tree, ParameterIDs::vsLength)),
      vsIntensity (rawValue (tree, ParameterIDs::vsIntensity)),
      vsMix (rawValue (tree, ParameterIDs::vsMix)),
      vsLoHz (rawValue (tree, ParameterIDs::vsLoHz)),
      vsHiHz (rawValue (tree, ParameterIDs::vsHiHz)),
      outputGain (rawValue (tree, ParameterIDs::outputGain)),
      bypass (rawValue (tree, ParameterIDs::bypass)),
      latencyMode (rawValue (tree, ParameterIDs::latencyMode))
{
}
