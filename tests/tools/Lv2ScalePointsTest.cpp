#include "Lv2ScalePoints.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** One parameter statement as JUCE 7.0.5's LV2 helper writes it; `values` are the scale points'
    rdf:value texts, `labels` their labels. */
std::string parameter (const std::string& id, const std::string& minimum, const std::string& maximum,
                       const std::vector<std::string>& labels, const std::vector<std::string>& values, bool toggled = false)
{
    std::string text = "plug:" + id + "\n\ta lv2:Parameter ;\n\trdfs:label \"" + id + "\" ;\n\trdfs:range atom:Float ;\n"
                       "\tlv2:default " + minimum + " ;\n\tlv2:minimum " + minimum + " ;\n\tlv2:maximum " + maximum;
    if (labels.empty())
        return text + " .\n\n";
    text += "\t ;\n\tlv2:portProperty lv2:enumeration " + std::string (toggled ? ", lv2:toggled " : "") + ";\n\tlv2:scalePoint ";
    for (size_t i = 0; i < labels.size(); ++i)
        text += (i != 0 ? ", [\n" : "[\n") + ("\t\trdfs:label \"" + labels[i] + "\" ;\n\t\trdf:value " + values[i] + " ;\n\t]");
    return text + " .\n\n";
}

const std::string header = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n@prefix plug:  <urn:ostrelaudio:vesk:> .\n\n";
const std::string pluginStatement = "<urn:ostrelaudio:vesk>\n\ta lv2:Plugin ;\n\tpatch:writable\n\t\tplug:rsDirection ;\n\tlv2:port [\n"
                                    "\t\tlv2:index 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t] .\n";

/** What JUCE writes (normalised points) or the same description with every point in its parameter's
    units: a float, a three-way and a seven-way choice, a switch and a choice whose range does not start
    at 0 (JUCE's integer parameters are written the same way). */
std::string description (bool ownUnits)
{
    using Values = std::vector<std::string>;
    return header + parameter ("rsPitch", "-24", "24", {}, {})
           + parameter ("rsDirection", "0", "2", { "Before", "After", "Both" }, ownUnits ? Values { "0", "1", "2" } : Values { "0", "0.5", "1" })
           + parameter ("vsPreset", "0", "6", { "Duck", "Pump", "Fade In", "Fade Out", "Sine", "Sawtooth", "Reverse Saw" },
                        ownUnits ? Values { "0", "1", "2", "3", "4", "5", "6" }
                                 : Values { "0", "0.166667", "0.333333", "0.5", "0.666667", "0.833333", "1" })
           + parameter ("bypass", "0", "1", { "Off", "On" }, { "0", "1" }, true)
           + parameter ("offsetChoice", "-2", "2", { "Low", "Middle", "High" }, ownUnits ? Values { "-2", "0", "2" } : Values { "0", "0.5", "1" })
           + pluginStatement;
}
} // namespace

// Every point becomes its index in the parameter's range (exact integers, although JUCE rounded
// 1/6 to 0.166667), and nothing else in the description changes.
TEST (Lv2ScalePoints, WritesEveryPointInTheParametersUnits)
{
    const auto rewrite = scalePointsInOwnUnits (description (false));
    ASSERT_TRUE (rewrite.ok) << rewrite.error;
    EXPECT_EQ (rewrite.text, description (true));
    EXPECT_EQ (rewrite.rewritten, 3);
}

// The build step may meet a description it has already rewritten (a bundle built without relinking).
TEST (Lv2ScalePoints, LeavesAnAlreadyRewrittenDescriptionAsItIs)
{
    const auto rewrite = scalePointsInOwnUnits (description (true));
    ASSERT_TRUE (rewrite.ok) << rewrite.error;
    EXPECT_EQ (rewrite.text, description (true));
    EXPECT_EQ (rewrite.rewritten, 0);
}

// Anything else means JUCE's format changed: the build stops rather than write a wrong description.
TEST (Lv2ScalePoints, RefusesPointsItCannotPlace)
{
    const struct
    {
        const char* what;
        std::string statement;
    } cases[] = {
        { "uneven points", parameter ("odd", "0", "4", { "A", "B", "C" }, { "0", "0.25", "1" }) },
        { "a single point", parameter ("single", "0", "2", { "A" }, { "0" }) },
        { "no range", "plug:bare\n\ta lv2:Parameter ;\n\tlv2:scalePoint [\n\t\trdfs:label \"A\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                      "\t\trdfs:label \"B\" ;\n\t\trdf:value 1 ;\n\t] .\n\n" },
    };
    for (const auto& c : cases)
    {
        const auto rewrite = scalePointsInOwnUnits (header + c.statement);
        EXPECT_FALSE (rewrite.ok) << c.what;
        EXPECT_NE (rewrite.error.find ("plug:"), std::string::npos) << c.what << ": " << rewrite.error;
    }
}
