// The game host simulator's own logic: geometry, motion, the helm, power
// and weapons, typed input, and the shapes of the texts the players'
// programs read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/sim.h"

namespace {

// A galaxy with one player aboard in the given scenario.
struct SimFixture : ::testing::Test {
  // Indexes into galaxy.players and galaxy.ships; -1 until Start has connected someone.
  int player = -1;
  int ship = -1;
  // SetUp has already run this with "autopilot" by the time a test body begins. A body that calls
  // it again gets a galaxy of another scenario, and player and ship are looked up afresh.
  void Start(const char* scenario = "autopilot") {
    SimOptions o{};
    o.seed = 7;
    o.scenario = scenario;
    o.quick = true;
    ASSERT_TRUE(SimInit(o));
    player = SimConnect();
    ASSERT_GE(player, 0);
    ship = galaxy.players[player].ship;
    ASSERT_GE(ship, 0);
    // Throws away the text of connecting, so that a test sees what its own orders and ticks
    // produce.
    Take();
  }
  void SetUp() override { Start(); }
  // Reading empties the buffer. A test that checks several parts of one answer has to keep the
  // returned string, and text from ticks piles up until the next call.
  std::string Take() {
    std::string out = galaxy.players[player].out;
    galaxy.players[player].out.clear();
    return out;
  }
  // Hands over a finished line through SimLine, without the echo and line splitting that SimInput
  // does. Text still waiting from earlier ticks comes back in front of the answer.
  std::string Type(const std::string& line) {
    SimLine(player, line);
    return Take();
  }
  Ship& Me() { return galaxy.ships[ship]; }
  // Coordinates are in units, 1000 to a sector, so 10500 is the middle of sector 10. Motion and
  // speed stay as they were.
  void PlaceAt(double x, double y, int heading) {
    Me().x = x;
    Me().y = y;
    Me().heading = heading;
  }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --- geometry ---

TEST(SimGeometry, SectorsHeadingsAndBearings) {
  // The division rounds down, not towards zero: -0.5 gives -1 and -1000.5 gives -2. Rounding
  // towards zero would make sector 0 two sectors wide.
  EXPECT_EQ(SectorOf(10500), 10);
  EXPECT_EQ(SectorOf(-0.5), -1) << "a sector runs from its coordinate up";
  EXPECT_EQ(SectorOf(-1000), -1);
  EXPECT_EQ(SectorOf(-1000.5), -2);
  // Turns come out above -180 and up to 180 inclusive. 181 - 360 is -179, 540 - 360 is 180, and
  // -180 becomes 180 so that a half turn has one form.
  struct Turn {
    int in, out;
  } turns[] = {{540, 180}, {-180, 180}, {181, -179}, {-179, -179}, {0, 0}, {-540, 180}};
  for (const Turn& t : turns) EXPECT_EQ(NormalizeTurn(t.in), t.out) << t.in;
  // 0 towards smaller Y, 90 towards larger X.
  struct Direction {
    // Headings are rounded to the nearest degree: for (-300, 400) the angle is 180 + 36.87 =
    // 216.87, read as 217, where cutting off the fraction would give 216.
    double dx, dy;
    int heading;
  } directions[] = {{0, -100, 0}, {100, 0, 90}, {0, 100, 180}, {-100, 0, 270}, {100, -100, 45}, {-300, 400, 217}};
  for (const Direction& d : directions) EXPECT_EQ(DirectionTo(0, 0, d.dx, d.dy), d.heading) << d.dx << "," << d.dy;
  // A bearing is the direction less the ship's own heading, normalized like a turn: 90 - 270 =
  // -180 becomes 180, 0 - 270 = -270 becomes 90, and 270 - 10 = 260 becomes -100.
  Ship s{};
  s.heading = 270;
  EXPECT_EQ(BearingTo(s, 100, 0), 180) << "dead astern";
  EXPECT_EQ(BearingTo(s, 0, -100), 90);
  s.heading = 10;
  EXPECT_EQ(BearingTo(s, -100, 0), -100);
}

// --- motion and the helm ---

TEST_F(SimFixture, WarpCrossesOneSectorEachTickAndReportsEachChange) {
  // Starting from the middle of a sector at heading 90, X grows by 1000 a tick at warp 1 and Y
  // stays put, so each tick crosses exactly one border.
  PlaceAt(10500, 10500, 90);
  std::string out = Type("war 1 0");
  EXPECT_TRUE(Has(out, "***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n")) << out;
  EXPECT_TRUE(Has(out, "***\r\nHelm reports WARP 1\r\n")) << out;
  // i is the sector being entered. The buffer is emptied on each pass, so a report that came a
  // tick late would not be found.
  for (int i = 11; i <= 13; i++) {
    SimTick();
    out = Take();
    std::string change = "***\r\nHelm reports leaving Sector " + std::to_string(i - 1) + " 10 and entering Sector " +
                         std::to_string(i) + " 10\r\n";
    EXPECT_TRUE(Has(out, change)) << out;
  }
  EXPECT_EQ(SectorOf(Me().x), 13);
  EXPECT_EQ(SectorOf(Me().y), 10);
  out = Type("war 0 0");
  EXPECT_TRUE(Has(out, "HELM reports we are leaving HYPERSPACE now, Sir!\r\n***\r\nHelm reports we are at a dead stop, Sir!\r\n"))
      << out;
  SimTick();
  EXPECT_EQ(SectorOf(Me().x), 13) << "stopped means stopped";
}

TEST_F(SimFixture, ImpulseMovesTwoUnitsPerCentAcrossNegativeSectors) {
  // Impulse 50 covers 100 units a tick, so X goes from 50 to -50, out of sector 0 into -1. Y at
  // -500 lies in sector -1 throughout.
  PlaceAt(50, -500, 270);
  Type("imp 50 0");
  SimTick();
  EXPECT_NEAR(Me().x, -50, 1e-9);
  EXPECT_TRUE(Has(Take(), "leaving Sector 0 -1 and entering Sector -1 -1\r\n"));
}

TEST_F(SimFixture, HelmCommandsAnswerAsTheGameDoes) {
  struct Case {
    const char* line;
    char motionBefore;
    double speedBefore;
    const char* says;  // "" for nothing but the prompt
    char motionAfter;
    double speedAfter;
    // Every case starts at heading 0, so this is the ordered turn brought into 0 to 359: -90 gives
    // 270 and 540 gives 180.
    int headingAfter;
  } cases[] = {
      {"war 5 -90", 'S', 0, "***\r\nHelm reports WARP 5\r\n", 'W', 5, 270},
      {"war 7 0", 'W', 5, "***\r\nHelm reports speed is now warp 7 point 0, Sir!\r\n", 'W', 7, 0},
      {"war 5 0", 'W', 5, "", 'W', 5, 0},
      {"imp 30 0", 'W', 5, "Sorry Sir! Impulse drives would be useless in Hyperspace!\r\n", 'W', 5, 0},
      {"imp 50 45",
       'S', 0, "\r\nHelm Reports Engines Firing - Ship coming to impulse 50, Sir.\r\n***\r\nHelm reports speed is now warp 0 point 500, Sir!\r\n",
       'I', 0.5, 45},
      {"imp 5 0", 'I', 0.5, "***\r\nHelm reports speed is now warp 0 point 50, Sir!\r\n", 'I', 0.05, 0},
      {"imp 0 0", 'I', 0.5, "***\r\nHelm reports we are at a dead stop, Sir!\r\n", 'S', 0, 0},
      {"imp 0 0", 'S', 0, "", 'S', 0, 0},
      {"rot 45", 'O', 0, "***\r\nHelm reports we are now heading 45 degrees, Sir.\r\n", 'O', 0, 45},
      {"imp 20 0", 'O', 0, "Leaving orbit Sir!\r\n", 'I', 0.2, 0},
      {"war 2", 'S', 0, "***\r\nHelm reports WARP 2\r\n", 'W', 2, 0},
      {"war 21 0", 'S', 0, "The engines will not take more than warp 20, Sir.\r\n", 'S', 0, 0},
      {"war", 'S', 0, "I do not understand that order, Sir.", 'S', 0, 0},
      {"war x 5", 'S', 0, "I do not understand that order, Sir.", 'S', 0, 0},
      {"imp 10 5 5", 'S', 0, "I do not understand that order, Sir.", 'S', 0, 0},
      {"war 1 540", 'S', 0, "***\r\nHelm reports we are now heading 180 degrees, Sir.\r\n", 'W', 1, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The state is written straight into the ship for each case, so no case depends on what the
    // one before it left behind.
    Me().motion = c.motionBefore;
    Me().speed = c.speedBefore;
    Me().heading = 0;
    std::string out = Type(c.line);
    // An empty string is found in any text, so Has would pass whatever was said; silence needs the
    // exact comparison below.
    if (*c.says)
      EXPECT_TRUE(Has(out, c.says)) << out;
    else
      EXPECT_EQ(out, "") << "a command that changes nothing gets no answer";
    EXPECT_EQ(Me().motion, c.motionAfter);
    EXPECT_DOUBLE_EQ(Me().speed, c.speedAfter);
    EXPECT_EQ(Me().heading, c.headingAfter);
  }
}

TEST_F(SimFixture, PerimeterStopsTheShipAtTheEdge) {
  // Half a sector short of the outer edge in X. Warp 3 would carry the ship about 3000 units, well
  // past it, in the single tick that follows.
  PlaceAt(kMaxCoordinate * 1000.0 + 500, 500, 90);
  Type("war 3 0");
  SimTick();
  std::string out = Take();
  EXPECT_TRUE(Has(out, "***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r\n")) << out;
  // The ship is held inside the last sector as well as stopped; a position beyond the edge would
  // fail here even with the warning given.
  EXPECT_EQ(SectorOf(Me().x), kMaxCoordinate);
  EXPECT_EQ(Me().motion, 'S');
  EXPECT_EQ(Me().speed, 0);
}

TEST_F(SimFixture, GravityCatchesAShipAtImpulseAndOrbitHoldsIt) {
  Start("gravity");  // planet 3 lies 650 units ahead
  std::string out;
  // Three ticks pass without a word and the fourth brings the report. Taking the text in between
  // is what separates the two.
  for (int i = 0; i < 3; i++) SimTick();
  EXPECT_FALSE(Has(Take(), "gravity")) << "not yet in the well";
  SimTick();
  out = Take();
  EXPECT_TRUE(Has(out, "***\r\nEntering gravity pull of planet 3\r\n")) << out;
  // The well is recorded as the planet's character, '3', not as the number 3.
  EXPECT_EQ(Me().gravity, '3');
  out = Type("orb 3");
  EXPECT_TRUE(Has(out, "\r\nWe are now in stationary orbit around planet 3\r\n")) << out;
  EXPECT_EQ(Me().motion, 'O');
  EXPECT_TRUE(Has(Type("orb 3"), "We are already in orbit, Sir!\r\n"));
  // Compared exactly afterwards: an orbiting ship must not drift even by a rounding error over the
  // five ticks.
  double x = Me().x, y = Me().y;
  for (int i = 0; i < 5; i++) SimTick();
  EXPECT_EQ(Me().x, x);
  EXPECT_EQ(Me().y, y);
  EXPECT_FALSE(Has(Take(), "escape horizon"));
}

TEST_F(SimFixture, OrbitNeedsThePlanetCloseAndNormalSpace) {
  EXPECT_TRUE(Has(Type("orb 3"), "Planet 3 is not within orbital range, Sir.")) << "planet 3 is 10 sectors off";
  EXPECT_TRUE(Has(Type("orb x"), "There is no planet x in our charts, Sir."));
  // No tick has run, so planet 3 is still out of range; the answer below shows that hyperspace is
  // checked before distance.
  Type("war 1 0");
  EXPECT_TRUE(Has(Type("orb 3"), "We cannot obtain an orbit from hyperspace Sir!\r\n"));
}

TEST_F(SimFixture, DockingAtTheBaseRepairsAndReportsCompletion) {
  PlaceAt(500, 1600, 0);  // planet 5, the Vantar base, 100 units ahead
  // Damage gives the base something to repair, so that the return to 100 below can be seen.
  Me().hull = 60;
  std::string out = Type("orb 5");
  EXPECT_TRUE(Has(out, "They are commencing the maintenance and repairs and should be\r\ncompleted in 20")) << out;
  // M is the state under repair. It refuses helm orders, as the impulse order below shows, and
  // gives way to O, not S, when the work is done.
  EXPECT_EQ(Me().motion, 'M');
  EXPECT_TRUE(Has(Type("imp 50 0"), "Not yet."));
  // As many ticks as the base announced in its answer.
  for (int i = 0; i < 20; i++) SimTick();
  out = Take();
  EXPECT_TRUE(Has(out, "***\r\nRepairs and general maintenance have been completed Sir!\r\n")) << out;
  EXPECT_EQ(Me().hull, 100);
  EXPECT_EQ(Me().motion, 'O');
}

// --- power ---

TEST_F(SimFixture, ShieldsDrainTheFluxAndDropWhenItRunsOut) {
  // Raised shields cost 20 a tick: 100 goes to 80 on the first tick and to 0 after four more.
  Me().flux = 100;
  EXPECT_TRUE(Has(Type("shi up"), "Shields energizing, Sir!\r\n"));
  SimTick();  // 80 left
  EXPECT_TRUE(Has(Take(), "***\r\nShields are now fully charged, Sir!\r\n"));
  for (int i = 0; i < 4; i++) SimTick();  // 0 left
  // Reaching 0 does not drop the shields; the next tick, which can no longer be paid for, does.
  EXPECT_TRUE(Me().shieldsUp);
  SimTick();
  std::string out = Take();
  EXPECT_TRUE(Has(out, " due to lack of power, Sir!!!\r\n")) << out;
  EXPECT_FALSE(Me().shieldsUp);
  EXPECT_TRUE(Has(Type("shi up"), "We don't have enough power to raise the shields, Sir!\r\n"));
  EXPECT_TRUE(Has(Type("flu"), "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r\n"));
  EXPECT_EQ(Me().flux, kFluxFull);
  // One pod is used for each loading, so the ship set out with 5.
  EXPECT_EQ(Me().fluxPods, 4);
  // The flux is full at this point, so the refusal depends on the pods alone.
  Me().fluxPods = 0;
  EXPECT_TRUE(Has(Type("flu"),
                  "\r\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r\n"));
}

TEST_F(SimFixture, ShieldsRechargeToAHundredPercentAndNoFurther) {
  Type("shi up");
  // Levels just under full show whether a step is cut off at 100. From 97, three points are needed
  // in two ticks, so some tick adds more than one, and from 99 such a step would overshoot.
  for (int level : {99, 98, 97}) {
    Me().shieldLevel = level;
    SimTick();
    Take();
    EXPECT_LE(Me().shieldLevel, 100) << level;
    SimTick();
    EXPECT_EQ(Me().shieldLevel, 100) << level;
  }
}

TEST_F(SimFixture, HyperspaceTakesShieldsAndCloakAndRefusesThem) {
  Type("shi up");
  // Going to warp lowers the shields by itself; no "shi down" is typed.
  Type("war 2 0");
  EXPECT_FALSE(Me().shieldsUp);
  EXPECT_TRUE(Has(Type("shi up"), "Shields are not functional in Hyper space, Sir!\r\n"));
  EXPECT_TRUE(Has(Type("clo on"), "We cannot operate the Cloaking device in hyperspace Sir!\r\n"));
  // No lock has been ordered in this test, yet the answer is about hyperspace: that check comes
  // before the one for a lock.
  EXPECT_TRUE(Has(Type("tor @"), "That would simply waste a torpedo in hyperspace Sir!\r\n"));
  EXPECT_TRUE(Has(Type("dec"), "We would simply waste the decoy while in hyperspace Sir!\r\n"));
}

// --- weapons ---

TEST_F(SimFixture, PhasersHitWhatLiesOnTheBearingWithinTheSpread) {
  Start("combat");  // the Kestrel at bearing 45, 424 units; the Tern at -143
  struct Case {
    const char* line;
    // With the target at 45, a spread of 1 reaches 5 degrees to either side (40 and 50 hit) but
    // not 6 (39 misses). A spread of 0 already misses at 5 degrees.
    bool hits;
  } cases[] = {{"pha 45 0", true}, {"pha 50 0", false}, {"pha 50 1", true}, {"pha 40 1", true}, {"pha 39 1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Refilled for each shot, so that a miss comes from the aim and not from what earlier shots
    // used up.
    Me().phaserCharge = 100;
    Me().flux = kFluxFull;
    std::string out = Type(c.line);
    EXPECT_TRUE(Has(out, "\r\nPhasers fired at bearing ")) << out;
    // A miss still fires and uses the same opening line, so the hit report alone tells the two
    // apart.
    EXPECT_EQ(Has(out, "Phaser hit on The Kestrel at 424, Sir!"), c.hits) << out;
  }
  Me().phaserCharge = 0;
  EXPECT_TRUE(Has(Type("pha 45 1"), "\r\nThere is insufficient phaser power to fire sir!\r\n"));
  Me().phaserCharge = 100;
  Type("shi up");
  // Leaving out the spread selects the hyper-phaser. It refuses to fire through raised shields,
  // whereas the torpedo order in the next test lowers them itself.
  EXPECT_TRUE(Has(Type("pha 45"), "Sorry Sir, we cannot fire with the shields up.\r\n")) << "hyper-phaser";
  Type("shi down");
  EXPECT_TRUE(Has(Type("pha 45"), "\r\nHyper-Phaser fired at bearing 45, Sir!\r\n"));
}

TEST_F(SimFixture, FiringDropsTheShieldsAndTorpedoesNeedALock) {
  Start("combat");
  // The @ stands for the locked target, so both weapon and scan orders that use it need a lock
  // first.
  EXPECT_TRUE(Has(Type("tor @"), "***\r\nFire Control has no lock set.\r\n"));
  EXPECT_TRUE(Has(Type("sca sh @"), "***\r\nFire Control has no lock set.\r\n"));
  EXPECT_TRUE(Has(Type("lock a"), "***\r\nFire Control locked on The Kestrel, Sir!\r\n"));
  // Raised so that the torpedo order has shields to drop.
  Type("shi up");
  std::string out = Type("tor @");
  EXPECT_TRUE(Has(out, "\r\nTorpedoes fired sir!\r\n")) << out;
  EXPECT_FALSE(Me().shieldsUp);
  SimTick();
  EXPECT_TRUE(Has(Take(), "Torpedo impact on The Kestrel, Sir!"));
  EXPECT_TRUE(Has(Type("mis @ 50000"), "\r\nMissile fired sir!\r\n"));
  // Out of reach when it arrives: the missile, not a torpedo, is lost.
  galaxy.ships[Me().lock].x += 10 * kSectorUnits;
  // Collects the text over many ticks, because Take empties the buffer each time.
  std::string flight;
  // Stops at the first sign of the loss; the limit of 40 ticks turns a missile that never reports
  // into a failure rather than an endless loop.
  for (int i = 0; i < 40 && !Has(flight, "lost its target"); i++) {
    SimTick();
    flight += Take();
  }
  EXPECT_TRUE(Has(flight, "***\r\nOur missile has lost its target, Sir.\r\n")) << flight;
  // The limit is inclusive: 50000 was accepted above.
  EXPECT_TRUE(Has(Type("mis @ 60000"), "A missile takes a loading of 1 to 50000"));
  EXPECT_TRUE(Has(Type("lock  "), "***\r\nFire control Lock removed!\r\n")) << "a blank letter takes the lock off";
  EXPECT_EQ(Me().lock, -1);
}

TEST_F(SimFixture, CloakBlocksWeaponsAndHidesTheShipFromLetters) {
  Start("combat");
  // Letters belong to the ship that looks: both functions take the viewer first and are each
  // other's inverse for ships in view.
  int kestrel = ShipByLetter(ship, 'A');
  ASSERT_GE(kestrel, 0);
  EXPECT_EQ(LetterOf(ship, kestrel), 'A');
  EXPECT_EQ(LetterOf(ship, ShipByLetter(ship, 'B')), 'B');
  galaxy.ships[kestrel].cloakOn = true;
  // A cloaked ship reads as a blank and the ships after it move up, so a letter must not be kept
  // as a lasting name for a ship.
  EXPECT_EQ(LetterOf(ship, kestrel), ' ');
  EXPECT_NE(ShipByLetter(ship, 'A'), kestrel) << "the Tern moves up to A";
  EXPECT_TRUE(Has(Type("clo on"), "Cloaking device is now activating, Sir!\r\n"));
  SimTick();
  EXPECT_TRUE(Has(Take(), "We are now completely invisible, Sir!\r\n"));
  EXPECT_TRUE(Has(Type("pha 45 1"), "We cannot do that while the cloaking device is on, Sir!\r\n"));
  EXPECT_TRUE(Has(Type("clo off"), "***\r\nCloaking device is now off, Sir!\r\n"));
  // Switching off a device that is already off gets a different, shorter answer.
  EXPECT_TRUE(Has(Type("clo off"), "***\r\nCloaking off, Sir.\r\n"));
}

TEST_F(SimFixture, HostileShipFiresOnAPlayerInRange) {
  Start("ambush");
  std::string out;
  // The text of all four ticks is taken together, so the test does not fix which of them brings
  // the shot.
  for (int i = 0; i < 4; i++) SimTick();
  out = Take();
  EXPECT_TRUE(Has(out, "***\r\nWe are under phaser fire from The Marauder, Sir!\r\n")) << out;
  EXPECT_TRUE(Has(out, "***\r\nHull damage, Sir! Hull integrity at ")) << "shields were down";
  EXPECT_LT(Me().hull, 100);
}

// --- typed input ---

TEST_F(SimFixture, TypedBytesAreEchoedAndMadeIntoLines) {
  // Holds a rubout and three kinds of line end: CR NUL, CR LF and a lone LF. The letters after
  // \x7f and \0 are not digits of those escapes, so each escape ends where it should.
  const char typed[] = "rep n\x7fnav\r\0sca lo\r\nxyz\n";
  // The length is passed because the text has a NUL inside it; the - 1 leaves off the one the
  // compiler adds at the end.
  SimInput(player, typed, sizeof typed - 1);
  std::string out = Take();
  // The rubout is echoed as back, blank, back, and the line that runs is "rep nav".
  EXPECT_TRUE(Has(out, "rep n\b \bnav\r\n\r\nNavigational Report\r\n")) << out;
  EXPECT_TRUE(Has(out, "> sca lo\r\n\r\nLong Range Scan around Sector 10 10\r\n")) << out;
  EXPECT_TRUE(Has(out, "> xyz\r\nI do not understand that order, Sir.")) << out;
  EXPECT_FALSE(Has(out, "> \r\n")) << "a line end of two characters made an empty line";
}

TEST_F(SimFixture, AsyncTextStartsItsOwnLineAndGivesBackWhatWasTyped) {
  PlaceAt(10500, 10500, 90);
  Type("war 1 0");
  // Three characters with no line end: they stay pending while the tick below produces a report.
  SimInput(player, "sca", 3);
  Take();
  SimTick();
  std::string out = Take();
  // rfind from position 0 tests how the text begins. The leading line end moves off the half-typed
  // line before the report.
  EXPECT_EQ(out.rfind("\r\n***\r\nHelm reports leaving Sector 10 10", 0), 0u) << out;
  // The size is tested first because size() - 5 would wrap round on a shorter text.
  EXPECT_TRUE(out.size() >= 5 && out.compare(out.size() - 5, 5, "> sca") == 0) << out;
}

TEST_F(SimFixture, RadioReachesOnlyTheSameFrequency) {
  Start("duel");
  int second = SimConnect();
  ASSERT_GE(second, 0);
  // Drops the second player's own connecting text, so that what is found there was sent by radio.
  galaxy.players[second].out.clear();
  EXPECT_TRUE(Has(Type("send A hello there"), "Message sent on channel A, Sir."));
  EXPECT_TRUE(Has(galaxy.players[second].out, "\r\n< hello there >\r\n> "));
  galaxy.players[second].out.clear();
  // Moves the sender's channel A while the other player stays on the old frequency, so the same
  // letter no longer joins them.
  EXPECT_TRUE(Has(Type("freq a hail"), "Channel A is now on frequency hail, Sir."));
  EXPECT_TRUE(Has(Type("send a VTRX V1.14 02/15/95"), "Nobody seems to be listening on channel A, Sir."));
  EXPECT_EQ(galaxy.players[second].out, "");
}

// --- the shapes of the texts the players' programs read ---

TEST_F(SimFixture, ScanTableHasItsFrameLinesAndRowsThatFitTheDisplay) {
  Start("combat");
  for (const char* line : {"sca se", "sca ra 3"}) {
    SCOPED_TRACE(line);
    std::string out = Type(line);
    // Two characters of line end, three blanks, a plus, 30 dashes and a plus make the 37 asserted
    // below.
    const std::string closing = "\r\n   +------------------------------+";
    ASSERT_EQ(closing.size(), 37u);
    size_t end = out.find(closing + "\r\n");
    ASSERT_NE(end, std::string::npos) << out;
    // Exactly three characters follow the closing line before anything
    // else can come: the line end and the prompt.
    EXPECT_EQ(out.substr(end + closing.size(), 3), "\r\n>");
    size_t top = out.find("   +");
    ASSERT_LT(top, end);
    std::string topLine = out.substr(top, out.find("\r\n", top) - top);
    // substr(2) leaves off the line end, so the two lines are compared by their visible text.
    EXPECT_NE(topLine, closing.substr(2)) << "the top line must not read as the closing line";
    // Rows: bar, 30 map cells, bar, then the ship list; what shows in
    // the display (after the opening bar) fits its 73 columns.
    int rows = 0;
    // When no further row exists, find returns npos, which is not below end, and the loop stops.
    for (size_t at = out.find("\r\n   |", top); at < end; at = out.find("\r\n   |", at + 1)) {
      size_t stop = out.find("\r\n", at + 2);
      std::string row = out.substr(at + 2, stop - at - 2);
      // Three blanks, the opening bar at index 3 and the cells at 4 to 33 put the closing bar at
      // 34.
      EXPECT_EQ(row[34], '|') << row;
      // The 4 taken off are the three blanks and the opening bar.
      EXPECT_LE(row.size() - 4, 73u) << row;
      rows++;
    }
    EXPECT_EQ(rows, 15);
  }
  EXPECT_TRUE(Has(Type("sca ra 3"), "\r\n   Range Scan Dist:3 (s:5 5)\r\n   +"));
  EXPECT_TRUE(Has(Type("sca se"), "\r\n   Sector Scan mag:1x (s:5 5)\r\n   +"));
}

TEST_F(SimFixture, NavigationalReportInOrbitGivesNoSpeedLine) {
  // A speed line of 0 after the orbit line would read as stopped.
  struct Case {
    // The motion is set directly, without flying there. Orbit is '3' in all three cases, but the
    // report names the planet under O alone.
    char motion;
    const char* line;
    bool speedLine;
  } cases[] = {{'S', "\r\nNavigating SS# 10 10\r\n", true},
               {'W', "\r\nNav Hyperspace (SS# 10 10)\r\n", true},
               {'O', "\r\nOrbiting Planet........  3   SS# 10  10\r\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.motion);
    Me().motion = c.motion;
    Me().orbit = '3';
    std::string out = Type("rep nav");
    EXPECT_TRUE(Has(out, "\r\nNavigational Report\r\n--------------------------------------\r\n"
                         "Commander Nova: The Dauntless\r\n"))
        << out;
    EXPECT_TRUE(Has(out, c.line)) << out;
    // Checks both ways: the speed line must be there for S and W and absent for O.
    EXPECT_EQ(Has(out, "\r\nSpeed..................Warp "), c.speedLine) << out;
    EXPECT_TRUE(Has(out, "\r\nGalactic Heading.......  0\r\n")) << out;
  }
}

TEST_F(SimFixture, SystemsReportLinesCarryTheirStates) {
  struct Case {
    bool shields, cloak;
    // A value other than 0 replaces the state line with an "out" line, for shields and cloak
    // alike.
    int broken;
    const char* shieldLine;
    // Spacing is part of what is checked: OFF has a blank after the dots and ON has none.
    const char* cloakLine;
  } cases[] = {{false, false, 0, "\r\nShields (Mark-IV)...... DOWN\r\n", "\r\nCloak.................. OFF\r\n"},
               {true, false, 0, "\r\nShields (Mark-IV)...... UP\r\n", "\r\nCloak.................. OFF\r\n"},
               {false, true, 0, "\r\nShields (Mark-IV)...... DOWN\r\n", "\r\nCloak..................ON\r\n"},
               {false, false, 5, "\r\n   Shields out\r\n", "\r\n   Cloaking system out\r\n"}};
  for (const Case& c : cases) {
    Me().shieldsUp = c.shields;
    Me().cloakOn = c.cloak;
    Me().shieldsBroken = Me().cloakBroken = c.broken;
    Me().flux = 4500;
    std::string out = Type("rep sys");
    EXPECT_TRUE(Has(out, c.shieldLine)) << out;
    EXPECT_TRUE(Has(out, c.cloakLine)) << out;
    EXPECT_TRUE(Has(out, "\r\nNeutron Flux............ 4500\r\n")) << out;
    EXPECT_TRUE(Has(out, "\r\nHeading.................... 0\r\n")) << out;
  }
}

TEST(SimTexts, SpeedReportKeepsItsNumbersWhereTheyAreRead) {
  // 14 characters follow "warp ": the whole number within the first four
  // ended by a space, the thousandths among six after " point " ended by ", ".
  struct Case {
    // The thousandths are printed without leading zeros: 1 and 5 give "1 point 5", which means
    // 1.005 and not 1.5.
    int whole, thousandths;
    const char* tail;
  } cases[] = {{3, 250, "3 point 250, S"}, {0, 500, "0 point 500, S"}, {12, 500, "12 point 500, "},
               {1, 5, "1 point 5, Sir"}, {20, 0, "20 point 0, Si"}};
  for (const Case& c : cases) {
    char buf[128];
    // The phrase itself is the format string, so its conversions must go on matching two int
    // arguments.
    snprintf(buf, sizeof buf, PhraseText(SAY_SPEED_NOW), c.whole, c.thousandths);
    std::string text = buf;
    const std::string label = "***\r\nHelm reports speed is now warp ";
    ASSERT_EQ(text.rfind(label, 0), 0u);
    EXPECT_EQ(text.substr(label.size(), 14), c.tail);
  }
}

TEST(SimTexts, LongLinesAreLongEnoughToBeSeenAlone) {
  // Some lines are looked for only once the text holds more than a given
  // length: each must reach it by itself, up to the carriage return that
  // ends what is looked for.
  char change[128], wormhole[128];
  // Variadic arguments are not converted to what the format asks for, so the phrase and these long
  // values have to agree. The sentence has 59 characters and its carriage return makes 60, so it
  // passes the limit only with something like the "***" line in front.
  snprintf(change, sizeof change, PhraseText(SAY_SECTOR_CHANGE), 10L, 10L, 11L, 10L);
  snprintf(wormhole, sizeof wormhole, PhraseText(SAY_WORMHOLE), "Styx");
  struct Case {
    std::string text, endsWith;
    size_t moreThan;
  } cases[] = {
      {change, "entering Sector 11 10\r", 60},
      {PhraseText(SAY_PERIMETER), "Engines\r", 75},
      {wormhole, "Wormhole Styx\r", 75},
  };
  for (const Case& c : cases) {
    size_t at = c.text.find(c.endsWith);
    ASSERT_NE(at, std::string::npos) << c.text;
    // The sum is the length of the text up to and including the carriage return, which must exceed
    // the limit, not just equal it.
    EXPECT_GT(at + c.endsWith.size(), c.moreThan) << c.text;
  }
}

TEST(SimTexts, BoardingNamesTheCommanderWithinReachOfALaterLineEnd) {
  // The boarding text is only looked at when the last 180 characters are
  // more than 160: whatever came before it, some line end must come when
  // that holds with "Welcome" still among the last 180.
  SimOptions o{};
  o.scenario = "autopilot";
  o.commander = "Rhea Solano";
  o.quick = true;
  // Tries different amounts of earlier text, since that shifts where each line end falls in the
  // 180-character window.
  for (size_t before = 0; before <= 200; before += 5) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(SimInit(o));
    int p = SimConnect();
    // The menu line empties what the client holds.
    const std::string& out = galaxy.players[p].out;
    size_t menu = out.find("\n   Vantarion Menu\r");
    ASSERT_NE(menu, std::string::npos);
    // 19 is the length of the menu line searched for above, from its line feed to its carriage
    // return; the x characters stand for whatever came before.
    std::string all = std::string(before, 'x') + out.substr(menu + 19);
    size_t welcome = all.find("\r\nWelcome aboard Commander Rhea Solano, the con");
    ASSERT_NE(welcome, std::string::npos);
    bool seen = false;
    for (size_t at = welcome; at < all.size() && !seen; at++) {
      if (all[at] != '\r') continue;
      // The window holds all the text so far until there are 180 characters. At index 299 it holds
      // 180 and its oldest character is at 120, so the welcome must start at 120 or later.
      size_t held = at + 1 < 180 ? at + 1 : 180;
      size_t oldest = at + 1 - held;
      // All three must hold at the same carriage return: enough text held, the start of the
      // welcome not yet pushed out, and the words after the name already received.
      seen = held > 160 && welcome >= oldest && all.find(", the con", welcome) <= at;
    }
    EXPECT_TRUE(seen);
  }
}

TEST(SimTexts, EveryPhraseHasOneRow) {
  int rows[PHRASE_COUNT] = {};
  // Counts by id, so the order of the table does not matter; a missing phrase shows as 0 and a
  // duplicate as 2.
  for (int i = 0; i < kPhraseRows; i++) rows[kPhraseTable[i].id]++;
  for (int id = 0; id < PHRASE_COUNT; id++) EXPECT_EQ(rows[id], 1) << "phrase " << id;
}

TEST(SimScenarios, UnknownScenarioIsRefusedAndEveryListedOneStarts) {
  SimOptions o{};
  o.scenario = "nowhere";
  EXPECT_FALSE(SimInit(o));
  // A scenario added to the simulator is not covered until its name is added here.
  for (const char* name : {"demo", "autopilot", "gravity", "combat", "lowflux", "duel", "ambush"}) {
    o.scenario = name;
    EXPECT_TRUE(SimInit(o)) << name;
    EXPECT_TRUE(strstr(SimScenarioList(), name)) << name;
  }
}

}  // namespace
