// Writes the scale points of the LV2 description that JUCE generated (the bundle's dsp.ttl) in each
// parameter's own units. Runs after JUCE's juce_lv2_helper, as a step of the LV2 plug-in's build.
// Usage: lv2-scale-points <path to dsp.ttl>
#include "Lv2ScalePoints.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: lv2-scale-points <dsp.ttl>\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        std::cerr << "lv2-scale-points: cannot read " << path << "\n";
        return 1;
    }
    std::stringstream original;
    original << in.rdbuf();
    in.close();

    const auto rewrite = scalePointsInOwnUnits (original.str());
    if (! rewrite.ok)
    {
        std::cerr << "lv2-scale-points: " << path << ": " << rewrite.error << "\n";
        return 1;
    }
    if (rewrite.rewrittenParameters == 0)
        return 0;

    // Written beside the original and renamed over it, so a failed write never leaves half a file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << rewrite.text;
        if (! out.flush())
        {
            std::cerr << "lv2-scale-points: cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }
    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "lv2-scale-points: cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }
    return 0;
}
