#pragma once

#include <string>

/** The outcome of one rewrite of a JUCE-generated LV2 description. */
struct Lv2Rewrite
{
    bool ok = false;
    std::string text;  // the rewritten description when ok
    std::string error; // why the description was refused otherwise
    int rewritten = 0; // how many statements or ports changed
};
