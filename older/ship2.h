// What the older edition keeps of the ship beyond the shared ship state:
// it is placed by one sector number instead of a coordinate pair.
#pragma once
#include <cstdint>

constexpr int16_t kNoSector = -1;

struct OlderShipState {
  int16_t currentSector;      // as last reported; -1 unknown or unreadable
  int16_t destinationSector;  // the autopilot's goal; -1 sector lock off
  bool atEdge;                // on the border of a galaxy that does not wrap
  char shipLetter;            // the player's ship letter; 0 until a report gives it
};

extern OlderShipState ship2;

// Sectors unknown, no destination, not at the edge, no letter.
void OlderShipInit();
