#pragma once

#include "dsp/swell/ReverbEngine.h"
#include "dsp/swell/SpectralBloom.h"
#include "dsp/swell/SwellShaper.h"

#include <array>
#include <vector>

/** The work a slot's event still needs before all its samples are final, with everything it depends
    on taken when its hit was built: the source segment, the engine's progress and the shaping. The
    engine's part must be complete before the first sample plays; shaping follows the playback. */
struct PendingSwell
{
    bool spectral = false;
    bool engineComplete = true;
    double workCredit = 0.0; // the part of an engine work unit owed by earlier blocks
    std::array<std::vector<float>, 2> segment; // the hit's source audio
    ReverbEngine reverb;
    SpectralBloom::Render spectralRender;
    SwellShaper shaper;
};
