// The simulator's older release: sector numbers in a square galaxy, its
// edges and wrap, the neutral zone, fixed ship letters, and the shapes of
// the texts the older client reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/sim.h"

namespace {

// Holds one simulated galaxy and one connected player. The galaxy is global, so the fixture keeps
// only the player's and the ship's index and looks both up when needed.
struct OlderFixture : ::testing::Test {
  int player = -1;
  int ship = -1;
  SimOptions Options() {
    SimOptions o{};
    o.seed = 3;
    o.scenario = "autopilot";
    o.quick = true;
    o.older = true;
    // Sectors 100 to 499 are 400 in number, which makes a square of 20 by 20.
    o.lowestSector = 100;
    o.highestSector = 499;
    o.neutralZone = 290;
    o.startSector = -1;
    return o;
  }
  // A test calls this again to change the options. The simulation is then set up anew and the
  // player connects again, so indexes and text from before the call no longer count.
  void Start(const SimOptions& o) {
    ASSERT_TRUE(SimInit(o));
    player = SimConnect();
    ASSERT_GE(player, 0);
    ship = galaxy.players[player].ship;
    ASSERT_GE(ship, 0);
  }
  void SetUp() override { Start(Options()); }
  // Returns the text waiting for a player and empties it, so the next call holds only what came
  // later. A negative p means the fixture's own player.
  std::string Take(int p = -1) {
    Player& pl = galaxy.players[p < 0 ? player : p];
    std::string out = pl.out;
    pl.out.clear();
    return out;
  }
  // Text already waiting is dropped first, so the result is the answer to this line alone. No tick
  // is run, so whatever the simulation sends on a tick needs SimTick and Take afterwards.
  std::string Type(const std::string& line) {
    Take();
    SimLine(player, line);
    return Take();
  }
  Ship& Me() { return galaxy.ships[ship]; }
  // Sets place and heading only; speed and motion stay as they were, so a ship under way keeps
  // flying from its new place.
  void PlaceIn(long sector, int heading = 0) {
    OlderPlace(sector, &Me().x, &Me().y);
    Me().heading = heading;
  }
  // Ticks at warp until the text holds what is looked for, at most n.
  std::string FlyUntil(const std::string& what, int n = 60) {
    // The text of all ticks is joined before each search. When the limit is reached, what was
    // gathered is returned all the same, so the caller has to check for the phrase itself.
    std::string all;
    for (int i = 0; i < n && all.find(what) == std::string::npos; i++) {
      SimTick();
      all += Take();
    }
    return all;
  }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sector's number is 100 + 20 * column + row: one down from 100 is 101, one column to the right
// is 120. Sector 480 is the top of the last column, so its right-hand neighbour does not exist and
// gives -1.
TEST_F(OlderFixture, SectorsRunDownOneColumnAfterTheOther) {
  EXPECT_EQ(OlderSide(), 20);
  struct Case {
    long sector;
    long dx, dy;  // the neighbour
    long expected;
  } cases[] = {{100, 0, 1, 101}, {100, 1, 0, 120}, {119, 1, 0, 139}, {499, 0, -1, 498}, {480, 1, 0, -1}};
  for (const Case& c : cases) {
    PlaceIn(c.sector);
    EXPECT_EQ(ShipSector(Me()), c.sector);
    EXPECT_EQ(SectorNumber(SectorOf(Me().x) + c.dx, SectorOf(Me().y) + c.dy), c.expected) << c.sector;
  }
}

TEST_F(OlderFixture, TheEdgeStopsTheShipUnlessTheGalaxyWraps) {
  // Heading 90 is towards larger X: from column 19 there is no further one.
  for (bool wraps : {false, true}) {
    SCOPED_TRACE(wraps);
    SimOptions o = Options();
    o.wraps = wraps;
    Start(o);
    // 485 is 100 + 19 * 20 + 5, which is column 19, row 5. With wrapping, the next column is 0 in
    // the same row, hence sector 105.
    PlaceIn(485, 90);
    Take();
    Type("war 1 0");
    std::string all = FlyUntil(wraps ? "entering Sector" : "dead stop", 5);
    if (wraps) {
      EXPECT_TRUE(Has(all, "***\r\nHelm reports leaving Sector 485 and entering Sector 105\r\n")) << all;
      EXPECT_EQ(Me().motion, 'W');
    } else {
      EXPECT_TRUE(Has(all, "edge of the galaxy")) << all;
      EXPECT_TRUE(Has(all, "***\r\nHelm reports we are at a dead stop, Sir!\r\n"));
      EXPECT_EQ(Me().motion, 'S');
      EXPECT_EQ(ShipSector(Me()), 485);
    }
  }
}

TEST_F(OlderFixture, WeaponsAreRefusedInTheNeutralZoneOnly) {
  SimOptions o = Options();
  o.scenario = "combat";  // ships close by to shoot at
  Start(o);
  long here = ShipSector(Me());
  int other = -1;
  // Takes the last ship in use that is not the player's own; its index gives the letter used in
  // the orders, 'A' for 0.
  for (int i = 0; i < kMaxShips; i++)
    if (i != ship && galaxy.ships[i].used) other = i;
  ASSERT_GE(other, 0);
  std::string letter(1, (char)('A' + other));
  Type("shi down");
  for (const char* order : {"pha 10 2", "pha 10"}) {
    // The zone is moved onto the ship instead of the ship into the zone, so the distance to the
    // target is the same for the refused and the allowed shot.
    galaxy.options.neutralZone = here;
    EXPECT_TRUE(Has(Type(order), "Neutral Zone")) << order;
    galaxy.options.neutralZone = 290;
    EXPECT_FALSE(Has(Type(order), "Neutral Zone")) << order;
  }
  for (std::string order : {"tor " + letter, "mis " + letter + " 50000"}) {
    galaxy.options.neutralZone = here;
    int torpedoes = Me().torpedoes, missiles = Me().missiles;
    EXPECT_TRUE(Has(Type(order), "Neutral Zone")) << order;
    // A refused shot must cost nothing, while the allowed one below must use up ammunition. Adding
    // both stocks lets one check serve the torpedo and the missile order.
    EXPECT_EQ(Me().torpedoes + Me().missiles, torpedoes + missiles) << order;
    galaxy.options.neutralZone = 290;
    Type(order);
    EXPECT_LT(Me().torpedoes + Me().missiles, torpedoes + missiles) << order;
  }
}

TEST_F(OlderFixture, ShipsKeepTheirLettersAndTheSwitchesNeedNoWord) {
  SimOptions o = Options();
  o.scenario = "combat";
  Start(o);
  char mine = (char)('A' + ship);
  std::string report = Type("rep nav");
  EXPECT_TRUE(Has(report, std::string(" / ") + mine + "\r\n")) << report;
  for (int i = 0; i < kMaxShips; i++) {
    if (i == ship || !galaxy.ships[i].used) continue;
    std::string scan = Type(std::string("sca sh ") + (char)('A' + i));
    EXPECT_TRUE(Has(scan, std::string("\r\nScanning Ship ") + (char)('A' + i) + " (The " + galaxy.ships[i].name + ")"))
        << scan;
  }
  bool up = Me().shieldsUp;
  // Without a word the order reverses the shields, so the test compares with the state before
  // rather than expecting up or down.
  Type("shi");
  EXPECT_NE(Me().shieldsUp, up);
  Type("clo");
  // The cloak may still be starting up right after the order, so either flag will do.
  EXPECT_TRUE(Me().cloakOn || Me().cloakActivating);
}

// The report's first lines, as the older client looks for them: the ship
// letter 50 places before the title's eighth character, "/" 52 before.
TEST_F(OlderFixture, ReportsLeadWithTheShipLineAndTheRule) {
  const std::string rule(38, '-');
  struct Case {
    const char* order;
    const char* title;
  } cases[] = {{"rep nav", "Navigati"}, {"rep sys", "Systems "}, {"rep acc", "Accounti"}};
  for (const Case& c : cases) {
    std::string text = Type(c.order);
    size_t at = text.find("\r\n" + rule + "\r\n" + c.title);
    ASSERT_NE(at, std::string::npos) << text;
    // From the line end before the rule, 2 + 38 + 2 leads to the title and 7 more to its eighth
    // character, at + 49. Going back 52 and 50 gives at - 3 and at - 1, the "/" and the letter
    // that close the ship line.
    size_t last = at + 2 + rule.size() + 2 + 7;
    EXPECT_EQ(text[last - 52], '/') << text;
    EXPECT_EQ(text[last - 50], 'A' + ship) << text;
    std::string ship_line = ": The " + std::string(Me().name) + " / " + (char)('A' + ship) + "\r\n";
    EXPECT_TRUE(Has(text, ship_line)) << text;
    // The sum is the place where the title begins; it has to lie more than 71 characters into the
    // text.
    EXPECT_GT(text.find(ship_line) + ship_line.size() + rule.size() + 2, 71u) << "too short to be seen";
  }
  PlaceIn(345);
  std::string nav = Type("rep nav");
  EXPECT_TRUE(Has(nav, "\r\nNavigating in SS# 345\r\n")) << nav;
  EXPECT_TRUE(Has(nav, "\nSpeed..................Warp 0.000\r\n")) << nav;
  EXPECT_TRUE(Has(nav, "\nGalactic Heading...........  ")) << nav;
  Me().flux = 4200;
  std::string sys = Type("rep sys");
  for (const char* line : {"\r\nNeutron Flux................  4200\r", "elds (Mark-V).......... DOWN\r\n",
                           "\nCloak...................... OFF\r\n", "\nHeading.................... "})
    EXPECT_TRUE(Has(sys, line)) << line << sys;
}

// Each header is followed by exactly the characters the older client
// counts; each table row holds 30 characters between its bars; the
// closing frame follows the last row's bar at once.
TEST_F(OlderFixture, ScanHeadersAndFramesHaveTheirExactShapes) {
  PlaceIn(345);
  const std::string plus = "+" + std::string(30, '-') + "+";
  const std::string box = "\xC8" + std::string(30, '\xCD') + "\xBC";
  // more counts the characters from the end of header through the line end. For the sector scan "
  // 345)\r\n" makes 7; the range scan also has its magnification and "(s:" there, which makes 13.
  struct Case {
    const char* order;
    std::string header;
    size_t more;
    char bar;
    std::string closing;
  } cases[] = {
      {"sca se", "   Sector Scan mag:1x (s:", 7, '|', plus},
      {"sca ra 3", "   Range Scan mag:", 13, '|', plus},
      {"sca lo", "   Long Range Scan  (s:", 7, '\xBA', box},
      {"sca hy", "   Hyperspace Scan  (s:", 7, '\xBA', box},
  };
  Type("war 2 0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    // Motion and speed are set directly, because the hyperspace scan is answered only at warp; the
    // other scans are taken at rest in sector 345.
    bool hyper = strcmp(c.order, "sca hy") == 0;
    if (!hyper) {
      Me().motion = 'S';
      Me().speed = 0;
      PlaceIn(345);
    } else {
      Me().motion = 'W';
      Me().speed = 2;
    }
    std::string text = Type(c.order);
    size_t at = text.find(c.header);
    ASSERT_NE(at, std::string::npos) << text;
    size_t end = text.find("\r\n", at) + 2;
    EXPECT_EQ(end - (at + c.header.size()), c.more) << text.substr(at, end - at);
    if (c.more == 13) {
      // The bracket must be the fourth character after "mag:".
      EXPECT_EQ(text[at + c.header.size() + 3], '(');
    }
    size_t close = text.find(std::string(1, c.bar) + "\r\n   " + c.closing + "\r\n", end);
    ASSERT_NE(close, std::string::npos) << text;
    int rows = 0;
    // p stands at the three blanks before a row's left bar. Each step searches for the next line
    // end followed by such a row and adds 2 to pass over the line end.
    for (size_t p = text.find(std::string("   ") + c.bar, end); p < close; p = text.find("\r\n   " + std::string(1, c.bar), p) + 2) {
      size_t open = p + 3;
      EXPECT_EQ(text[open + 31], c.bar) << text.substr(open, 40);
      rows++;
      // Leaves after the last row, before the loop's step runs: npos + 2 would wrap to 1 and the
      // search would start again near the top of the text.
      if (text.find("\r\n   " + std::string(1, c.bar), p) == std::string::npos) break;
    }
    EXPECT_EQ(rows, 15);
    EXPECT_TRUE(Has(text.substr(at, 40), hyper ? "(s: 345)\r\n" : "345)\r\n"));
  }
  Me().motion = 'S';
  EXPECT_TRUE(Has(Type("sca hy"), "only in hyperspace"));
}

TEST_F(OlderFixture, BoardingNamesTheCommanderBeforeAQuestion) {
  // The older client reads the boarding text when a "?" ends more than
  // 110 of its last 160 characters, all of it still among them.
  for (const char* name : {"Al", "Rhea", "Solanovich"}) {
    SimOptions o = Options();
    o.commander = name;
    ASSERT_TRUE(SimInit(o));
    int p = SimConnect();
    const std::string out = galaxy.players[p].out;
    const std::string n = name;
    size_t from = out.find("\r\nYou are being transported to your waiting ship, Commander " + n + "\r\n");
    ASSERT_NE(from, std::string::npos) << out;
    EXPECT_TRUE(Has(out, "\r\nWelcome aboard Commander " + n + ", the con is yours."));
    size_t ask = out.find('?', from);
    ASSERT_NE(ask, std::string::npos);
    // Both ends are counted, from the line end before "You are" through the "?", so the allowed
    // lengths are 111 to 160.
    EXPECT_GT(ask + 1 - from, 110u) << name;
    EXPECT_LE(ask + 1 - from, 160u) << name;
  }
}

TEST_F(OlderFixture, RadioReachesTheOthersEndedForTheCipherCheck) {
  int other = SimConnect();
  ASSERT_GE(other, 0);
  // Drops the second player's boarding text, so that the later Take holds only what arrives by
  // radio.
  Take(other);
  std::string block(100, 'k');
  Type("send A {*}" + block);
  // The message reaches the other player on a tick, not while the sender's line is handled.
  SimTick();
  std::string heard = Take(other);
  size_t marker = heard.find("{*}");
  ASSERT_NE(marker, std::string::npos) << heard;
  EXPECT_TRUE(Has(heard, ">\r\n>")) << heard;
  // Cuts out what lies between the 3-character marker and the ">" that ends the message, without
  // either of them.
  std::string after = heard.substr(marker + 3, heard.find(">\r\n>") - marker - 3);
  EXPECT_TRUE(Has(after, "\r\n")) << "a long line is broken by the board";
  // The line breaks put into the 100 characters are removed again before comparing, so the block
  // must arrive complete and in order wherever it was broken.
  std::string joined;
  for (char c : after)
    if (c != '\r' && c != '\n') joined += c;
  EXPECT_EQ(joined, block);
  EXPECT_TRUE(Has(Type("set a hail"), "hail"));
}

}  // namespace
