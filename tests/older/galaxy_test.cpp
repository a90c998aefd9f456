#include "older/galaxy.h"

#include <gtest/gtest.h>

namespace {

GalaxySettings Galaxy(uint16_t lowest, uint16_t highest, uint8_t wraps = 0) {
  GalaxySettings g{};
  g.lowestSector = lowest;
  g.highestSector = highest;
  g.neutralZone = lowest;
  g.lastShipLetter = 'Z';
  g.galaxyWraps = wraps;
  return g;
}

TEST(Galaxy, DefaultGalaxyPlacesSectorsDownEachColumn) {
  GalaxyDefaults();
  EXPECT_EQ(GalaxySide(galaxy), 20);
  struct Case {
    int32_t sector;
    int x, y;
    bool border;
  };
  const Case cases[] = {
      {100, 1, 1, true},    {101, 1, 2, true},   {119, 1, 20, true}, {120, 2, 1, true},
      {121, 2, 2, false},   {290, 10, 11, false}, {480, 20, 1, true}, {499, 20, 20, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(InGalaxy(galaxy, c.sector)) << c.sector;
    GridPoint p = SectorPoint(galaxy, c.sector);
    EXPECT_EQ(p.x, c.x) << c.sector;
    EXPECT_EQ(p.y, c.y) << c.sector;
    EXPECT_EQ(OnBorder(galaxy, c.sector), c.border) << c.sector;
  }
  for (int32_t outside : {-1, 0, 99, 500, 32767}) EXPECT_FALSE(InGalaxy(galaxy, outside)) << outside;
  EXPECT_EQ(SectorDigits(galaxy), 3);
}

TEST(Galaxy, SideRoundsToTheNearestSquare) {
  EXPECT_EQ(GalaxySide(Galaxy(1, 1)), 1);
  EXPECT_EQ(GalaxySide(Galaxy(0, 6)), 3);   // 7 sectors: sqrt 2.65
  EXPECT_EQ(GalaxySide(Galaxy(0, 5)), 2);   // 6 sectors: sqrt 2.45
  EXPECT_EQ(GalaxySide(Galaxy(100, 500)), 20);
}

// With no usable geometry every sector is outside: nothing divides by the
// side, no heading, no border.
TEST(Galaxy, UnusableGalaxiesHoldNoSector) {
  const GalaxySettings unusable[] = {
      Galaxy(100, 99),     // two equal sectors in the two-sector method
      Galaxy(300, 100),    // highest below lowest
      Galaxy(0, 65535),    // 65536 sectors: the 16-bit count is 0
      Galaxy(65535, 65534),
  };
  for (const GalaxySettings& g : unusable) {
    EXPECT_FALSE(GalaxyUsable(g)) << g.lowestSector << ".." << g.highestSector;
    for (int32_t s : {-1, 0, 99, 100, 200, 300, 32767}) {
      EXPECT_FALSE(InGalaxy(g, s));
      EXPECT_FALSE(OnBorder(g, s));
      int heading = 7;
      EXPECT_FALSE(HeadingToSector(g, s, 150, &heading));
      EXPECT_EQ(heading, 7);
    }
  }
  // A galaxy above the signed range is usable, but no sector number
  // reaches it.
  GalaxySettings high = Galaxy(40000, 40399);
  EXPECT_TRUE(GalaxyUsable(high));
  EXPECT_FALSE(InGalaxy(high, static_cast<int16_t>(40000)));
}

TEST(Galaxy, NearestCopyTiesGoToTheEarliest) {
  // (1,1) to (20,20) in a side of 20: the copy up and left, at (0,0).
  GridPoint p = NearestCopy({1, 1}, {20, 20}, 20);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // Side 2, from (1,1) to (2,2): the copies at (0,0), (2,0), (0,2) and
  // (2,2) all lie 1.41 away; the first in the order wins.
  p = NearestCopy({1, 1}, {2, 2}, 2);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // The copy itself when it is nearest.
  p = NearestCopy({5, 5}, {7, 6}, 20);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 6);
}

TEST(Galaxy, HeadingToSector) {
  struct Case {
    uint8_t wraps;
    int32_t from, to;
    int heading;
  };
  const Case cases[] = {
      {1, 101, 499, -27},  // through the corner: dX 1, dY 2, up and left
      {0, 101, 499, 133},  // across: dX 19, dY 18, down and right
      {0, 100, 105, 180},  // same column, larger Y
      {0, 105, 100, 0},    // same column, smaller Y
      {0, 100, 140, 90},   // same row, larger X
      {0, 140, 100, -90},
      {1, 100, 119, 0},    // wrapping: row 20 is just above row 1
      {1, 100, 480, -90},  // column 20 is just left of column 1
      // The four quadrants between (2,2) 121, (3,4) 143, (3,2) 141 and
      // (2,4) 123: round(26.57) = 27.
      {0, 121, 143, 153},
      {0, 143, 121, -27},
      {0, 141, 123, -153},
      {0, 123, 141, 27},
  };
  GalaxySettings g = Galaxy(100, 499);
  for (const Case& c : cases) {
    g.galaxyWraps = c.wraps;
    int heading;
    ASSERT_TRUE(HeadingToSector(g, c.from, c.to, &heading)) << c.from << " to " << c.to;
    EXPECT_EQ(heading, c.heading) << c.from << " to " << c.to << " wrap " << int(c.wraps);
  }
  int heading;
  EXPECT_FALSE(HeadingToSector(g, 200, 200, &heading));  // already there
  EXPECT_FALSE(HeadingToSector(g, -1, 200, &heading));   // sector unknown
  EXPECT_FALSE(HeadingToSector(g, 200, 500, &heading));  // outside
}

}  // namespace
