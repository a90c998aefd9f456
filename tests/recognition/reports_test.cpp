// The labelled lines of the game's reports.
#include "recognition/reports.h"

#include "recognition_fixture.h"

namespace {

// Checks that report lines update the ship state and, where needed, draw a command to the host.
// The tables take single lines, with the fields expected to change written out, so a side effect
// on another field fails the row as well. The last test feeds a whole navigational report in one
// run and shows the reactions following each other line by line.
const std::string kRule = "\r\n--------------------------------------\r\n";

// Sets the name on the live ship before a case runs, while ExpectShipName below writes to the
// expected copy. Both cut the text to the size of the field and end it with a null.
void SetShipName(const char* name) { std::snprintf(ship.shipName, sizeof ship.shipName, "%s", name); }
void ExpectShipName(ShipState& s, const char* name) { std::snprintf(s.shipName, sizeof s.shipName, "%s", name); }

// A report's ship line is stored from its start, up to 54 characters. A new name replaces only
// what follows ": The " in the stored line, so the commander stays; if the stored line has no ":
// The ", the new name stands alone. Without the ".\r" ending the new name comes out empty and only
// the front part is left.
const CheckCase kShipNameCases[] = {
    {"report ship line", nullptr, "", "\r\nSystems Report" + kRule + "Commander Kirk: The Enterprise\r", 13,
     [](ShipState& s) { ExpectShipName(s, "Commander Kirk: The Enterprise"); }, "", true},
    {"report ship line cut to 54 characters", nullptr, "",
     "\r\nNavigational Report" + kRule + "Fleet Admiral James Tiberius Kirk: The Starship Enterprise\r", 13,
     [](ShipState& s) { ExpectShipName(s, "Fleet Admiral James Tiberius Kirk: The Starship Enterp"); }, "", true},
    // Chatter holding ": The " ahead of the report is taken as the ship line.
    {"report ship line: the first \": The \" in the buffer", nullptr, "\r\nSpock: The odds are 3720 to 1.\r\n",
     "\r\nAccounting Division report" + kRule + "Commander Kirk: The Enterprise\r", 13,
     [](ShipState& s) { ExpectShipName(s, "Spock: The odds are 3720 to 1."); }, "", true},
    {"short report in a buffer of 75 characters or fewer", nullptr, "",
     "\r\nInventory Report" + kRule + "Kirk: The E\r", 0, nullptr, "", false},
    {"new ship name keeps the line up to \": The \"", [] { SetShipName("Commander Kirk: The Enterprise"); }, "",
     "\r\nYour ship is now named The Defiant.\r", 14,
     [](ShipState& s) { ExpectShipName(s, "Commander Kirk: The Defiant"); }, "", true},
    {"new ship name without a ship line before", [] { SetShipName("Kirk"); }, "",
     "\r\nYour ship is now named The Defiant.\r", 14, [](ShipState& s) { ExpectShipName(s, "Defiant"); }, "", true},
    {"new ship name without \".\\r\"", [] { SetShipName("Commander Kirk: The Enterprise"); }, "",
     "\r\nYour ship is now named The Defiant!\r", 14,
     [](ShipState& s) { ExpectShipName(s, "Commander Kirk: The "); }, "", true},
};

TEST(ReportChecks, ShipName) { RunCases(kShipNameCases); }

// Flux is kept as a 16-bit number before it is compared: 70000 - 65536 = 4464, which is below 5000
// and so sends "flu". A value that cannot be read also stores 0 but sends nothing, so a failed
// read is not mistaken for low flux.
const CheckCase kSystemsCases[] = {
    {"neutron flux below 5000 loads a pod", nullptr, "", "\r\nNeutron Flux............ 4500\r", 17,
     [](ShipState& s) { s.neutronFlux = 4500; }, "flu\r", true},
    {"neutron flux below 5000 loads a pod even with none thought left", [] { ship.fluxPodsAvailable = false; }, "",
     "\r\nNeutron Flux............ 4500\r", 17, [](ShipState& s) { s.neutronFlux = 4500; }, "flu\r", true},
    {"neutron flux of 5000", nullptr, "", "\r\nNeutron Flux............ 5000\r", 17,
     [](ShipState& s) { s.neutronFlux = 5000; }, "", true},
    {"neutron flux behind an unrecognised line", nullptr, "\r\nStardate 4523.3, all decks report.\r",
     "\nNeutron Flux............ 4500\r", 17, [](ShipState& s) { s.neutronFlux = 4500; }, "flu\r", true},
    {"neutron flux that is not a number", [] { ship.neutronFlux = 9000; }, "", "\r\nNeutron Flux............ n/a\r",
     17, [](ShipState& s) { s.neutronFlux = 0; }, "", true},
    {"neutron flux keeps the low 16 bits", nullptr, "", "\r\nNeutron Flux............ 70000\r", 17,
     [](ShipState& s) { s.neutronFlux = 4464; }, "flu\r", true},
    {"shields out", [] { ship.shieldsUp = true; }, "", "\r\n   Shields out\r", 18,
     [](ShipState& s) { s.shieldsUp = false; }, "", true},
    {"shields line down", [] { ship.shieldsUp = true; }, "", "\r\nShields (Mark-3)...... DOWN\r", 18,
     [](ShipState& s) { s.shieldsUp = false; }, "", true},
    {"shields line up", nullptr, "", "\r\nShields (Mark-3)...... UP\r", 18,
     [](ShipState& s) {
       // The fresh ship is at 'S', and shields reported up move it to 'I'. In orbit the state is
       // left alone, as the next row shows.
       s.shieldsUp = true;
       s.motionState = 'I';
     },
     "", true},
    {"shields line up in orbit", [] { ship.motionState = 'O'; }, "", "\r\nShields (Mark-3)...... UP\r", 18,
     [](ShipState& s) { s.shieldsUp = true; }, "", true},
    {"shields line with a percentage stays", nullptr, "", "\r\nShields (Mark-3)...... 75%\r", 0, nullptr, "", false},
    {"cloak line off", [] { ship.cloakOn = true; }, "", "\r\nCloak.................. OFF\r", 19,
     [](ShipState& s) { s.cloakOn = false; }, "", true},
    {"cloak line on", nullptr, "", "\r\nCloak..................ON\r", 19,
     [](ShipState& s) {
       // The cloak line has the same effect on a ship at 'S' as the shields line: cloak reported
       // on moves it to 'I'.
       s.cloakOn = true;
       s.motionState = 'I';
     },
     "", true},
    {"cloak line with neither", nullptr, "", "\r\nCloak.................. ???\r", 0, nullptr, "", false},
    {"cloaking system out", [] { ship.cloakOn = true; }, "", "\r\n   Cloaking system out\r", 19,
     [](ShipState& s) { s.cloakOn = false; }, "", true},
};

TEST(ReportChecks, Systems) { RunCases(kSystemsCases); }

// Works on the expected copy. A coordinate that could not be read is passed as 0 together with
// known set to false.
void Sector(ShipState& s, int x, int y, bool known) {
  s.sectorX = x;
  s.sectorY = y;
  s.sectorKnown = known;
}

// Sets only the destination and the lock; where the ship is comes from the message or from the
// case itself.
void LockedOnSector(int x, int y) {
  ship.sectorLock = true;
  ship.destinationX = x;
  ship.destinationY = y;
}

// The two coordinates are read separately, so "1a -7" gives 0 and -7, and the sector then counts
// as unknown. An orbit line also stops the ship in the state: both speeds become 0 and the motion
// state 'O'.
const CheckCase kNavigationCases[] = {
    {"navigation line", nullptr, "", "\r\nNavigating SS# 12 -7\r", 20, [](ShipState& s) { Sector(s, 12, -7, true); }, "",
     true},
    {"navigation line with a letter in X", [] { ship.sectorX = 5; }, "", "\r\nNavigating SS# 1a -7\r", 20,
     [](ShipState& s) { Sector(s, 0, -7, false); }, "", true},
    {"orbit line with its sector", [] { ship.speed = ship.desiredSpeed = 0.5f; }, "",
     "\r\nOrbiting Planet........  Q in SS# 12  -7\r", 21,
     [](ShipState& s) {
       s.planet = 'Q';
       Sector(s, 12, -7, true);
       s.speed = s.desiredSpeed = 0;
       s.motionState = 'O';
     },
     "", true},
    {"orbit line without a sector leaves it",
     [] {
       ship.sectorX = 5;
       ship.sectorY = 6;
     },
     "", "\r\nOrbiting Planet........  Q    Class M, habitable\r", 21,
     [](ShipState& s) {
       // With no "in SS#" on the line the sector keeps its 5 and 6; these are set beforehand so
       // that a stray overwrite would show.
       s.planet = 'Q';
       s.motionState = 'O';
     },
     "", true},
    {"orbit line steers to the destination: rotate in orbit",
     [] {
       // From 10 10 the destination 20 0 lies ten sectors toward larger X and ten toward smaller
       // Y, a bearing of 45. With 90 held the turn is -45, sent as "rot" because the ship is in
       // orbit.
       LockedOnSector(20, 0);
       ship.heading = 90;
     },
     "", "\r\nOrbiting Planet........  Q in SS# 10  10\r", 21,
     [](ShipState& s) {
       s.planet = 'Q';
       Sector(s, 10, 10, true);
       s.motionState = 'O';
     },
     "rot -45\r", true},
    {"hyperspace navigation line", [] { ship.shieldsUp = ship.cloakOn = true; }, "",
     "\r\nNav Hyperspace (SS# 12 -7)\r", 22,
     [](ShipState& s) {
       Sector(s, 12, -7, true);
       s.motionState = 'W';
       s.shieldsUp = s.cloakOn = false;
     },
     "", true},
    {"hyperspace navigation line without its \")\"", nullptr, "", "\r\nNav Hyperspace (SS# 12 -7\r", 22,
     [](ShipState& s) {
       // Y runs up to the ")", so without it nothing is read: Y becomes 0 and the sector unknown.
       // X, which ends at the blank, is still 12, and the ship still counts as at warp.
       Sector(s, 12, 0, false);
       s.motionState = 'W';
     },
     "", true},
};

TEST(ReportChecks, Navigation) { RunCases(kNavigationCases); }

// The speed read decides the motion state: 0 gives 'S', 0.5 gives 'I' and 2 gives 'W' with shields
// and cloak dropped. A speed that cannot be read becomes negative and leaves the state as it was.
// Headings keep their low 16 bits as a signed number, so 65536 becomes 0 and 40000 becomes 40000 -
// 65536 = -25536. With heading 0 locked and 350 reported the correction is 10, the short way
// round, not -350.
const CheckCase kSpeedAndHeadingCases[] = {
    // 31 characters: the label, one character and the carriage return.
    {"speed line reading 0, alone in an emptied buffer", [] { ship.motionState = 'I'; }, "",
     "\nSpeed..................Warp 0\r", 23, [](ShipState& s) { s.motionState = 'S'; }, "", true},
    {"speed line reading 0.5", nullptr, "", "\r\nSpeed..................Warp 0.5\r", 23,
     [](ShipState& s) {
       s.speed = 0.5f;
       s.motionState = 'I';
     },
     "", true},
    {"speed line reading 2, alone in an emptied buffer", [] { ship.shieldsUp = ship.cloakOn = true; }, "",
     "\nSpeed..................Warp 2\r", 23,
     [](ShipState& s) {
       s.speed = 2;
       s.motionState = 'W';
       s.shieldsUp = s.cloakOn = false;
     },
     "", true},
    {"speed line that cannot be read", [] { ship.motionState = 'I'; }, "", "\r\nSpeed..................Warp 3-\r", 23,
     [](ShipState& s) { s.speed = -2; }, "", true},
    {"galactic heading line", nullptr, "", "\r\nGalactic Heading.......  270\r", 24,
     [](ShipState& s) { s.heading = 270; }, "", true},
    {"heading line", nullptr, "", "\r\nHeading.................... 45\r", 24, [](ShipState& s) { s.heading = 45; },
     "", true},
    {"heading line keeps the low 16 bits", nullptr, "", "\r\nHeading.................... 65536\r", 24,
     [](ShipState& s) { s.heading = 0; }, "", true},
    {"heading line above 32767", nullptr, "", "\r\nHeading.................... 40000\r", 24,
     [](ShipState& s) { s.heading = -25536; }, "", true},
    {"heading line that cannot be read", [] { ship.heading = 45; }, "", "\r\nHeading.................... ---\r", 24,
     [](ShipState& s) { s.heading = -1; }, "", true},
    {"heading line corrects toward the locked heading", [] { ship.desiredHeading = 0; }, "",
     "\r\nGalactic Heading.......  350\r", 24, [](ShipState& s) { s.heading = 350; }, "imp 0 10\r", true},
    {"heading line at the destination stops the ship",
     [] {
       // The ship already stands in its destination sector, so a mere heading line is enough to
       // trigger the arrival: the lock is released and "imp 0 0" is sent in place of a correction.
       LockedOnSector(3, 4);
       ship.sectorX = 3;
       ship.sectorY = 4;
       ship.sectorKnown = true;
     },
     "", "\r\nHeading.................... 45\r", 24,
     [](ShipState& s) {
       s.heading = 45;
       s.sectorLock = false;
     },
     "imp 0 0\r", true},
};

TEST(ReportChecks, SpeedAndHeading) { RunCases(kSpeedAndHeadingCases); }

// A whole navigational report brings the ship state up to date, one line
// at a time: each line's reaction empties the buffer for the next.
TEST_F(RecognitionTest, NavigationalReportLineByLine) {
  // The reaction to each line comes at its carriage return, so the line feed left over becomes the
  // start of the next line's text.
  Feed("\r\nNavigational Report" + kRule +
       "Commander Kirk: The Enterprise\r\n"
       "Navigating SS# -120 33\r\n"
       "Speed..................Warp 4\r\n"
       "Heading.................... 135\r\n");
  // Ship line, sector, speed and heading, each reacting once and in the order of the report.
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{13, 20, 23, 24}));
  EXPECT_STREQ(ship.shipName, "Commander Kirk: The Enterprise");
  EXPECT_EQ(ship.sectorX, -120);
  EXPECT_EQ(ship.sectorY, 33);
  EXPECT_TRUE(ship.sectorKnown);
  EXPECT_EQ(ship.speed, 4.0f);
  EXPECT_EQ(ship.motionState, 'W');
  EXPECT_EQ(ship.heading, 135);
  // What remains is the line feed after the last carriage return, which arrived when the buffer
  // had already been emptied.
  EXPECT_EQ(Captured(), "\n");
}

}  // namespace
