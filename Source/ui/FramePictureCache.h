#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Pictures of a component at the levels of an animation that changes nothing else about it (a fade
    drawn frame by frame), so that a frame is painted once per level and copied after that.
    A copy stands in only where the context maps one component pixel onto one device pixel. There the
    picture, painted at the component's own origin, is what painting in place gives when the
    component is repainted on its own (the window's paint then starts at the component). Painted in
    place beside other dirty regions, a sub-pixel position is first offset by where the component sits
    and now and then rounds differently: for the curve editors at the design size, about 40 pixels,
    most on the rims of the point markers, by up to 10 levels of 255. Under a scale the frame is
    painted in place. The owner calls `forget` whenever anything else about its look changed. */
class FramePictureCache
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    /** Pictures kept at most; a level past them starts the collection again. */
    static constexpr int capacity = 16;

    /** Whether `g` maps one component pixel onto one device pixel, so that a copy can stand in. */
    static bool copiesInto (const juce::Graphics& g);

    /** Draws the picture of `level` for a component of `size`, painting it with `paintFrame` first when
        it is not kept. */
    void draw (juce::Graphics& g, juce::Rectangle<int> size, float level, const Painter& paintFrame);

    /** Drops every picture: the look they show is gone. */
    void forget() { frames.clear(); }

    int numberOfPictures() const noexcept { return (int) frames.size(); }

private:
    struct Frame
    {
        float level;
        juce::Image picture;
    };
    std::vector<Frame> frames;
};
