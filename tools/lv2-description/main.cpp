// Mends the LV2 description that JUCE generated (the bundle's dsp.ttl): writes the scale points in
// each parameter's own units and marks the key's ports as a side chain. Runs after JUCE's
// juce_lv2_helper, as a step of the LV2 plug-in's build.
// Usage: lv2-description <path to dsp.ttl>
#include "Lv2ScalePoints.h"
#include "Lv2SideChainPorts.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: lv2-description <dsp.ttl>\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        std::cerr << "lv2-description: cannot read " << path << "\n";
        return 1;
    }
    std::stringstream original;
    original << in.rdbuf();
    in.close();

    const auto scalePoints = scalePointsInOwnUnits (original.str());
    const auto rewrite = scalePoints.ok ? sideChainPortsMarked (scalePoints.text, "Key") : scalePoints;
    if (! rewrite.ok)
    {
        std::cerr << "lv2-description: " << path << ": " << rewrite.error << "\n";
        return 1;
    }
    if (scalePoints.rewritten == 0 && rewrite.rewritten == 0)
        return 0;

    // Written beside the original and renamed over it, so a failed write never leaves half a file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << rewrite.text;
        if (! out.flush())
        {
            std::cerr << "lv2-description: cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }
    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "lv2-description: cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }
    return 0;
}
