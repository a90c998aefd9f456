// The older edition's galaxy: a square of sectors numbered from the
// lowest to the highest, running down one column after another. Its
// shape lives in the settings; column and row are derived from them.
#pragma once
#include <cstdint>

constexpr int kGalaxyReservedSize = 75;

struct GalaxySettings {
  uint16_t lowestSector;
  uint16_t highestSector;
  uint16_t neutralZone;   // weapons may not be armed in this sector
  char lastShipLetter;    // ships 'A' up to this; '*' all 26 and the nine specials
  uint8_t galaxyWraps;    // 1: the edges join, 0: they do not
  uint8_t reserved[kGalaxyReservedSize];  // carried unchanged
};

extern GalaxySettings galaxy;

// Lowest 100, neutral zone 290, highest 499, no wrap, last ship 'Z'.
void GalaxyDefaults();

// A column and row of the galaxy, both counted from 1.
struct GridPoint {
  int x, y;
};

// round(sqrt(highest - lowest + 1)), the difference in 16 bits.
int GalaxySide(const GalaxySettings& g);
// A galaxy is usable only with a side of 1 or more and highest at or
// above lowest; in any other, no sector lies in it.
bool GalaxyUsable(const GalaxySettings& g);
// s taken as signed, so -1 (an unknown sector) is never in the galaxy.
bool InGalaxy(const GalaxySettings& g, int32_t s);
// Only for a sector in the galaxy.
GridPoint SectorPoint(const GalaxySettings& g, int32_t s);
// On the first or last column or row of the galaxy.
bool OnBorder(const GalaxySettings& g, int32_t s);
// Of the nine copies of `to` one side apart, the nearest to `from`; among
// equal distances the first in the order rows above, level, below, each
// from the left.
GridPoint NearestCopy(GridPoint from, GridPoint to, int side);
// The galactic heading from one sector to another (0 towards smaller Y,
// 90 towards larger X; -180..180), the nearest copy when the galaxy wraps.
// False when either sector is outside the galaxy or they are the same.
bool HeadingToSector(const GalaxySettings& g, int32_t from, int32_t to, int* heading);
// Decimal digits of the highest sector, at most 5.
int SectorDigits(const GalaxySettings& g);
