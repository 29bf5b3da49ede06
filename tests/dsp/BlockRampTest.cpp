#include "dsp/BlockRamp.h"

#include <gtest/gtest.h>

// A level first set, or set again before any block used one, applies at once; a change glides from
// the level the last block with samples used; an empty block (a host flushing parameters) plays
// nothing and leaves the glide for the next block.
TEST (BlockRamp, GlidesFromTheLevelTheLastBlockUsed)
{
    BlockRamp ramp (0.5f);
    ramp.setTarget (0.8f);
    ramp.setTarget (0.2f);
    auto glide = ramp.advance (64);
    EXPECT_TRUE (glide.isSteady());
    EXPECT_EQ (glide.at (63, 64), 0.2f);

    ramp.setTarget (1.0f);
    EXPECT_EQ (ramp.targetLevel(), 1.0f);
    glide = ramp.advance (0);
    EXPECT_EQ (glide.start, 0.2f);
    glide = ramp.advance (4);
    EXPECT_EQ (glide.start, 0.2f);
    EXPECT_EQ (glide.end, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (glide.at (i, 4), 0.2f + 0.2f * (float) i);
    EXPECT_TRUE (ramp.advance (4).isSteady());

    ramp.reset();
    ramp.setTarget (0.3f);
    glide = ramp.advance (4);
    EXPECT_TRUE (glide.isSteady()) << "after a reset no block has used a level yet";
    EXPECT_EQ (glide.start, 0.3f);
}
