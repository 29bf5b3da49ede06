/*
 * Turns the rules into one preset's writes, in rule order, skipping parameters left alone.
 */
#include "state/FactoryPresetWrites.h"

#ifdef JUCE_AUDIO_PROCESSORS_H_INCLUDED
    #error "a preset's writes are applied by programs that do not host processors"
#endif

namespace FactoryPresetWrites
{
std::array<Write, writeCount> writesOf (const VeskFactoryPreset& preset)
{
    std::array<Write, writeCount> writes {};
    std::size_t next = 0;
    // next ends at writeCount, which counts exactly the rules that are not leaveAlone, so every
    // slot gets filled.
    for (const auto& rule : rules)
    {
        switch (rule.action)
        {
            case Action::setFromPreset: writes[next++] = { rule.parameter, rule.presetValue (preset) }; break;
            case Action::resetToDefault: writes[next++] = { rule.parameter, rule.parameter.defaultValue() }; break;
            case Action::leaveAlone: break;
        }
    }
    return writes;
}
} // namespace FactoryPresetWrites
