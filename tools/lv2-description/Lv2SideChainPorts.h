#pragma once

#include "Lv2Rewrite.h"

#include <string>

/** Marks the audio input ports of one input group of a JUCE-generated LV2 description as a side
    chain that a host may leave unconnected.

    JUCE 7.0.5 gives every bus a port group but never says that a second input bus is a side chain, so
    hosts offer its ports as plain extra inputs to be wired by hand. Each port of the group named
    `groupName` gains `lv2:portProperty lv2:isSideChain , lv2:connectionOptional`; a port already
    marked is left as it is, so the step may run twice on the same file. A description without that
    group, or with a group of no ports, is refused. `rewritten` counts the ports marked. */
Lv2Rewrite sideChainPortsMarked (const std::string& ttl, const std::string& groupName);
