// Replaying a recorded session of the older game headless, as the replay
// of the newer edition does, with the older ship fields among the changes.
#pragma once
#include <string>

#include "older/ship2.h"

// The older ship fields that differ, as "name old -> new" joined by "; ".
std::string OlderShipDifferences(const OlderShipState& before, const OlderShipState& after);

// A fresh vtrx2 without a terminal: the older edition installed, its start
// values, an 80x25 screen with its windows and blank sensor pages, the
// loopback line as the host. Sound is off.
void ReplayStart2();
