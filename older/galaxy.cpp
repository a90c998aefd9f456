/*
 * Turns sector numbers into columns and rows of a square grid, and pairs of those into headings.
 * GalaxySide supplies the edge length the other steps rest on; OnBorder and HeadingToSector check
 * InGalaxy first, so SectorPoint never divides by a side of zero on their behalf.
 */
#include "older/galaxy.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

GalaxySettings galaxy;

void GalaxyDefaults() {
  galaxy.lowestSector = 100;
  galaxy.highestSector = 499;
  galaxy.neutralZone = 290;
  galaxy.lastShipLetter = 'Z';
  galaxy.galaxyWraps = 0;
  std::memset(galaxy.reserved, 0, sizeof galaxy.reserved);
}

int GalaxySide(const GalaxySettings& g) {
  // The count is cut to 16 bits: 0 to 65535 makes 65536, which becomes 0, and GalaxyUsable refuses
  // the side of 0.
  uint16_t count = static_cast<uint16_t>(g.highestSector - g.lowestSector + 1);
  return static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(count))));
}

bool GalaxyUsable(const GalaxySettings& g) {
  return g.highestSector >= g.lowestSector && GalaxySide(g) >= 1;
}

bool InGalaxy(const GalaxySettings& g, int32_t s) {
  return GalaxyUsable(g) && s >= g.lowestSector && s <= g.highestSector;
}

GridPoint SectorPoint(const GalaxySettings& g, int32_t s) {
  int side = GalaxySide(g);
  int offset = s - g.lowestSector;
  // With lowest 100 and side 20, sector 290 has offset 190: column 190 / 20 + 1 = 10, row 190 % 20
  // + 1 = 11.
  return GridPoint{offset / side + 1, offset % side + 1};
}

bool OnBorder(const GalaxySettings& g, int32_t s) {
  if (!InGalaxy(g, s)) return false;
  int side = GalaxySide(g);
  GridPoint p = SectorPoint(g, s);
  return p.x == 1 || p.x == side || p.y == 1 || p.y == side;
}

GridPoint NearestCopy(GridPoint from, GridPoint to, int side) {
  GridPoint best = to;
  long bestDistance = 32767;
  for (int j = -1; j <= 1; j++) {
    for (int i = -1; i <= 1; i++) {
      GridPoint c{to.x + i * side, to.y + j * side};
      double dx = from.x - c.x, dy = from.y - c.y;
      // Distances are rounded before they are compared, so copies less than a unit apart can tie.
      long d = std::lround(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
      // Only a strictly nearer copy wins, so ties go to the earliest.
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
  }
  return best;
}

bool HeadingToSector(const GalaxySettings& g, int32_t from, int32_t to, int* heading) {
  if (!InGalaxy(g, from) || !InGalaxy(g, to) || from == to) return false;
  GridPoint c = SectorPoint(g, from);
  GridPoint t = SectorPoint(g, to);
  if (g.galaxyWraps == 1) t = NearestCopy(c, t, GalaxySide(g));
  int dx = std::abs(c.x - t.x), dy = std::abs(c.y - t.y);
  int a;
  if (dx == 0) {
    a = c.y < t.y ? 180 : 0;
  } else if (dy == 0) {
    a = c.x < t.x ? 90 : -90;
  } else {
    // The arctangent gives the angle off the vertical, 0 to 90, and the signs place it: for dx =
    // dy it is 45 up right, 135 down right, -135 down left and -45 up left.
    a = static_cast<int>(std::nearbyint(std::atan(static_cast<double>(dx) / dy) * 180 / std::numbers::pi));
    if (c.x > t.x && c.y > t.y) a = -a;
    else if (c.x > t.x && c.y < t.y) a = a - 180;
    else if (c.x < t.x && c.y < t.y) a = 180 - a;
  }
  *heading = a;
  return true;
}

int SectorDigits(const GalaxySettings& g) {
  int v = g.highestSector, digits = 1;
  while (v >= 10 && digits < 5) {
    v /= 10;
    digits++;
  }
  return digits;
}
