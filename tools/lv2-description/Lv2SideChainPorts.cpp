/*
 * Finds the input group whose lv2:name is groupName, then every line joining a port to it through
 * "pg:group plug:<id> ;". After each such line it inserts, at the same indentation, a line giving
 * the port the side-chain and optional-connection properties. The output is built in order from
 * spans of the input. It stops with an error when the group is missing or no line joins it.
 */
#include "Lv2SideChainPorts.h"

#include <regex>

Lv2Rewrite sideChainPortsMarked (const std::string& ttl, const std::string& groupName)
{
    Lv2Rewrite result;
    const std::regex group (R"((^|\n)plug:(\S+)\n\s*a pg:InputGroup ;\n\s*lv2:name ")" + groupName + R"(" ;)");
    std::smatch found;
    if (! std::regex_search (ttl, found, group))
    {
        result.error = "no input group named \"" + groupName + "\"";
        return result;
    }

    const std::string membership = "pg:group plug:" + found[2].str() + " ;\n";
    const std::string marking = "lv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n";
    std::string text;
    size_t copied = 0;
    int ports = 0;
    for (auto at = ttl.find (membership); at != std::string::npos; at = ttl.find (membership, at + 1))
    {
        ++ports;
        // The port's own brackets: its properties lie between the last "[" before and the next "]" after.
        const auto open = ttl.rfind ('[', at), close = ttl.find (']', at);
        // A port that is already marked is still counted, so a second run does not report the
        // group as empty.
        if (open == std::string::npos || close == std::string::npos || ttl.substr (open, close - open).find ("lv2:isSideChain") != std::string::npos)
            continue;
        // On the first line rfind returns npos, and adding 1 wraps to 0.
        const auto lineStart = ttl.rfind ('\n', at) + 1;
        const auto lineEnd = at + membership.size();
        text.append (ttl, copied, lineEnd - copied);
        text.append (ttl, lineStart, at - lineStart); // the same indentation
        text += marking;
        copied = lineEnd;
        ++result.rewritten;
    }
    if (ports == 0)
    {
        result.error = "the input group \"" + groupName + "\" has no ports";
        return result;
    }
    text.append (ttl, copied, std::string::npos);
    result.ok = true;
    result.text = std::move (text);
    return result;
}
