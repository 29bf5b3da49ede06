#include "Lv2SideChainPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** An audio input port as JUCE 7.0.5's LV2 helper writes it, with `extra` lines after its group. */
std::string port (int index, int group, const std::string& extra = {})
{
    return "\t] , [\n\t\ta lv2:InputPort , lv2:AudioPort ;\n\t\tlv2:index " + std::to_string (index) + " ;\n\t\tlv2:symbol \"audio_in_"
           + std::to_string (index + 1) + "\" ;\n\t\tpg:group plug:input_group_" + std::to_string (group) + " ;\n" + extra
           + "\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#left> ;\n";
}

const std::string groups = "plug:input_group_1\n\ta pg:InputGroup ;\n\tlv2:name \"Input\" ;\n\tlv2:symbol \"input_group_1\" .\n\n"
                           "plug:input_group_2\n\ta pg:InputGroup ;\n\tlv2:name \"Key\" ;\n\tlv2:symbol \"input_group_2\" .\n\n";
const std::string marked = "\t\tlv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n";

/** The track's two ports and the key's two, the key's marked or not. */
std::string description (bool keyMarked)
{
    const std::string mark = keyMarked ? marked : "";
    return groups + "<urn:ostrelaudio:vesk>\n\tlv2:port [\n\t\tlv2:index 9 ;\n" + port (0, 1) + port (1, 1) + port (2, 2, mark) + port (3, 2, mark)
           + "\t] .\n";
}
} // namespace

TEST (Lv2SideChainPorts, MarksEveryPortOfTheKeyGroupAndNoOther)
{
    const auto rewrite = sideChainPortsMarked (description (false), "Key");
    ASSERT_TRUE (rewrite.ok) << rewrite.error;
    EXPECT_EQ (rewrite.text, description (true));
    EXPECT_EQ (rewrite.rewritten, 2);
}

TEST (Lv2SideChainPorts, LeavesMarkedPortsAsTheyAre)
{
    const auto rewrite = sideChainPortsMarked (description (true), "Key");
    ASSERT_TRUE (rewrite.ok) << rewrite.error;
    EXPECT_EQ (rewrite.text, description (true));
    EXPECT_EQ (rewrite.rewritten, 0);
}

// A description without the group or its ports means JUCE's format or the plug-in's buses changed.
TEST (Lv2SideChainPorts, RefusesADescriptionWithoutTheGroupOrItsPorts)
{
    EXPECT_FALSE (sideChainPortsMarked (description (false), "Sidechain").ok);
    const auto withoutKeyPorts = groups + "<urn:ostrelaudio:vesk>\n\tlv2:port [\n" + port (0, 1) + "\t] .\n";
    const auto rewrite = sideChainPortsMarked (withoutKeyPorts, "Key");
    EXPECT_FALSE (rewrite.ok);
    EXPECT_EQ (rewrite.error, "the input group \"Key\" has no ports");
}
