/*
 * Binds each entry of allParameters, by index, to the tree's raw value and its default, so
 * values[i] always corresponds to allParameters[i].
 */
#include "params/ParameterValues.h"

ParameterValues::ParameterValues (const juce::AudioProcessorValueTreeState& tree)
{
    for (std::size_t i = 0; i < allParameters.size(); ++i)
    {
        const auto* id = allParameters[i].id();
        auto* parameter = tree.getParameter (id);
        jassert (parameter != nullptr); // the tree was built from allParameters
        values[i] = { tree.getRawParameterValue (id), parameterDefault (*parameter) };
    }
}
