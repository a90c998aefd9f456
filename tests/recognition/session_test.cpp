// Boarding, commander name, game menu and version query.
#include "recognition/session.h"

#include "recognition_fixture.h"

namespace {

// More than 160 characters of the host's chatter that no check takes.
const std::string kChatter =
    "You are in the docking bay of Starbase 12. The repair crews look busy.\r\n"
    "A freighter captain waves at you from across the hangar floor, then\r\n"
    "turns away.\r\n" "......";

// The carriage return at the end matters: check 1 weighs the boarding text when one arrives, and
// takes the name between "Commander " and the comma.
const std::string kBoardingBack = "\r\nWelcome back Commander Kirk, the con is yours.\r";
const std::string kReply = "freq a hail\rsend a VTRX V1.14 02/15/95\r";

// With a name already set, check 1 passes over boarding and identification lines, so the cases
// expecting no reaction start from here.
void NameKnown() { std::snprintf(ship.commanderName, sizeof ship.commanderName, "Kirk"); }

// Each row holds a title, a setup, text already in the buffer, the text then fed, the check that
// reacts (0 for none), the expected ship change, the bytes sent, and a flag that is true in just
// the rows where a check reacts. Check 1 finds the name, 2 is the menu, 3 the version query. A
// reaction need not change the ship: in the row with the long title the comma is the 39th
// character after "ID:", beyond the 30 searched, so the line is taken but the name stays empty.
const CheckCase kSessionCases[] = {
    {"boarding text in a buffer past 160 characters", nullptr, kChatter, kBoardingBack, 1,
     [](ShipState& s) { std::snprintf(s.commanderName, sizeof s.commanderName, "Kirk"); }, "", true},
    {"boarding text of a new player", nullptr, kChatter,
     "\r\nWelcome aboard Commander Nova Drake, the con is yours.\r", 1,
     [](ShipState& s) { std::snprintf(s.commanderName, sizeof s.commanderName, "Nova Drake"); }, "", true},
    {"boarding text while the buffer holds 160 characters or fewer", nullptr, "", kBoardingBack, 0, nullptr, "",
     false},
    {"boarding text taken at a later carriage return once past 160", nullptr, "",
     PadTo(kBoardingBack + "\nThe bridge hums as the crew reports to stations", 161) + "\r", 1,
     [](ShipState& s) { std::snprintf(s.commanderName, sizeof s.commanderName, "Kirk"); }, "", true},
    {"boarding name cut to 29 characters", nullptr, kChatter,
     "\r\nWelcome back Commander Abcdefghijklmnopqrstuvwxyz0123456789, the con is yours.\r", 1,
     [](ShipState& s) { std::snprintf(s.commanderName, sizeof s.commanderName, "Abcdefghijklmnopqrstuvwxyz012"); },
     "", true},
    {"boarding text without the con stays in the buffer", nullptr, kChatter,
     "\r\nWelcome back Commander Kirk. Your ship awaits.\r", 0, nullptr, "", false},
    {"boarding text while the name is known", NameKnown, kChatter, kBoardingBack, 0, nullptr, "", false},
    {"identification line: the name starts after ID: and ends at the comma", nullptr, "",
     "\nID: Jean-Luc Picard, Captain\r", 1,
     [](ShipState& s) { std::snprintf(s.commanderName, sizeof s.commanderName, " Jean-Luc Picard"); }, "", true},
    {"identification line without a comma in its 30 characters", nullptr, "",
     "\nID:Nobody in particular with a long title, here\r", 1, nullptr, "", true},
    {"identification prompt ending in \" >\" is ignored", nullptr, "", "\nID:Kirk, enter your code >\r", 0, nullptr,
     "", false},
    {"identification line while the name is known", NameKnown, "", "\nID:Spock, Science\r", 0, nullptr, "", false},
    {"game menu line resets the visit",
     [] {
       // The four fields start at the opposite of what the menu line leaves, so a reset that
       // missed one of them would show up in the comparison.
       NameKnown();
       std::snprintf(ship.shipName, sizeof ship.shipName, "Commander Kirk: The Enterprise");
       ship.autoOrbit = false;
       ship.fluxPodsAvailable = false;
     },
     "", "\r\n   Vantarion Menu\r", 2,
     [](ShipState& s) {
       s.commanderName[0] = 0;
       s.shipName[0] = 0;
       s.autoOrbit = true;
       s.fluxPodsAvailable = true;
     },
     "", true},
    {"version query answered", nullptr, "", std::string(kVersionQueryLine), 3, nullptr, kReply, true},
    {"version query answered while the name is known", NameKnown, "", std::string(kVersionQueryLine), 3, nullptr,
     kReply, true},
    // The query ends in " >" before its carriage return, so an unfinished
    // identification line in front of it does not swallow it.
    {"version query behind an unfinished identification line", nullptr, "\nID:Kirk", std::string(kVersionQueryLine),
     3, nullptr, kReply, true},
};

TEST(SessionChecks, Table) { RunCases(kSessionCases); }

// Both queries come in one Feed. The second is answered like the first, so answering must leave
// nothing behind that blocks a repeat.
TEST_F(RecognitionTest, VersionQueryIsAnsweredEachTime) {
  Feed(std::string(kVersionQueryLine) + std::string(kVersionQueryLine));
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{3, 3}));
  EXPECT_EQ(UartLoopbackTakeSent(), kReply + kReply);
}

// While the name is unknown, any line that ends at a carriage return with
// "\nID:" earlier in the buffer is taken as identification first: a flux
// line behind it is lost.
TEST_F(RecognitionTest, IdentificationLineTakesTheBufferBeforeLaterChecks) {
  // No carriage return yet, so this stays in the buffer until the flux line brings one, and check
  // 1 then sees both together.
  Feed("\nID:Kirk");
  Feed("\nNeutron Flux............ 4500\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{1});
  EXPECT_STREQ(ship.commanderName, "");  // no comma in the 30 characters
  EXPECT_EQ(ship.neutronFlux, 0);
  EXPECT_EQ(UartLoopbackTakeSent(), "");

  NameKnown();
  Feed("\nID:Kirk\r\nNeutron Flux............ 4500\r");
  // The list runs on from the first half: the 1 is the earlier reaction, and the second
  // identification line adds none because the name is known. That leaves the flux line to check
  // 17.
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{1, 17}));
  EXPECT_EQ(ship.neutronFlux, 4500);
  EXPECT_EQ(UartLoopbackTakeSent(), "flu\r");
}

TEST_F(RecognitionTest, GameMenuLineMakesTheNameLookedForAgain) {
  Feed("\nID:Kirk, Captain\r");
  EXPECT_STREQ(ship.commanderName, "Kirk");
  // Emptying the name is what reopens check 1. If it stayed "Kirk", the Spock line would be passed
  // over.
  Feed("\r\n   Vantarion Menu\r");
  EXPECT_STREQ(ship.commanderName, "");
  Feed("\nID:Spock, Science\r");
  EXPECT_STREQ(ship.commanderName, "Spock");
}

}  // namespace
