// The older edition's recognition pass: its table, each check's phrases
// arriving whole or a character at a time, the fields it reads and the
// commands it answers with.
#include "older/checks2.h"

#include <cstring>

#include "older/cipher.h"
#include "platform/clock.h"
#include "recognition2_fixture.h"

namespace {

// Closes a ship's header line in the reports below. The ship line followed by this rule is enough
// for a check to act; no report title has to follow.
const std::string kRule = "\r\n" + std::string(38, '-') + "\r\n";

// An ENDS_WITH_MORE row acts once c.more further characters have followed its phrase, so that many
// fillers are added. For the other kinds the string is empty, and the phrase's own last character
// has to trigger the check.
std::string MoreFor(const Check& c) { return c.kind == ENDS_WITH_MORE ? std::string(c.more, 'x') : ""; }

// Every phrase of every "ends with" row that needs no further condition,
// arriving alone in an emptied buffer, is taken by its own check at its
// last character: no guard refuses its own phrase (the "!" two places and
// the "p" eight places before the end among them), and no earlier check
// takes it.
TEST_F(Recognition2Test, EveryPhraseAloneInAnEmptiedBuffer) {
  for (int row = 0; row < kCheckRows2; row++) {
    const Check& c = checkTable2[row];
    // A CONTAINS row or one with an "also" condition depends on more than its phrase, so feeding
    // the phrase alone would fail the single-reaction assertion below.
    if (c.kind == CONTAINS || c.also) continue;
    for (int i = 0; i < c.phrases.count; i++) {
      std::string text = std::string(c.phrases.list[i]) + MoreFor(c);
      SCOPED_TRACE("check " + std::to_string(c.number) + " " + c.name);
      // A new start for each phrase empties the capture buffer and sets charsFed back to 0.
      // Without it afterChars would count earlier phrases too, and state left by an earlier
      // reaction could change which check acts.
      FreshRecognition2();
      Feed(text);
      // Asserted rather than expected, because reactions[0] is read next and must exist.
      ASSERT_EQ(reactions.size(), 1u);
      const Check& taker = checkTable2[reactions[0].row];
      // Handlers are compared before numbers: a phrase may be taken by a different row as long as
      // that row runs the same reaction.
      EXPECT_EQ(taker.react, c.react);
      if (taker.number == c.number) {
        // Equality catches a check that acts too early as well as one that needs a character more
        // than its phrase.
        EXPECT_EQ(reactions[0].afterChars, static_cast<int>(text.size()));
      } else {
        // The report's cloak line is the cloak check's at its carriage
        // return already; its line-feed form here never comes to act.
        EXPECT_EQ(taker.number, 15);
        // One less than the text's length: the carriage return, next to last, has already
        // triggered check 15, and the line feed comes after the reaction.
        EXPECT_EQ(reactions[0].afterChars, static_cast<int>(text.size()) - 1);
      }
    }
  }
}

// Passed as a case's given2, so it runs before the expected state is copied. The letter therefore
// counts as part of the starting state and not as a change the check must make.
void ShipLetterC() { ship2.shipLetter = 'C'; }
void InSector250() { ship2.currentSector = 250; }

// A boarding text is accepted when the name after "Commander" in the transport line is the one in
// the welcome, and the text has reached a question mark. "Alexandro", nine characters, still fits
// with its line end; "Maximilian", ten, does not.
TEST_F(Recognition2Test, BoardingAndTheGameMenu) {
  const std::string transported = "\r\nYou are being transported to your waiting ship, Commander ";
  // Check number 0 marks a text that no check may take; such cases expect no change and nothing
  // sent. The third string is text that arrived before the one under test.
  const OlderCase cases[] = {
      {{"boarding, welcome back",
        nullptr, "",
        transported + "Zorba\r\n\r\nWelcome back Commander Zorba, the con is yours...\r\nOrders?", 1,
        [](ShipState& s) { std::strcpy(s.commanderName, "Zorba"); }, "", true},
       nullptr, nullptr},
      {{"boarding, welcome aboard, a name already known is replaced",
        [] { std::strcpy(ship.commanderName, "Old"); }, "",
        transported + "Alexandro\r\n\r\nWelcome aboard Commander Alexandro, the con is yours.\r\nOrders?", 1,
        [](ShipState& s) { std::strcpy(s.commanderName, "Alexandro"); }, "", true},
       nullptr, nullptr},
      {{"a name of ten characters fills the field: no line end, no name", nullptr, "",
        transported + "Maximilian\r\n\r\nWelcome back Commander Maximilian, the con is yours...\r\nOrders?", 0,
        nullptr, "", false},
       nullptr, nullptr},
      {{"the welcome names another commander", nullptr, "",
        transported + "Zorba\r\n\r\nWelcome back Commander Zarbo, the con is yours...\r\nOrders?", 0, nullptr,
        "", false},
       nullptr, nullptr},
      {{"taken only at a question mark", nullptr, "",
        transported + "Zorba\r\n\r\nWelcome back Commander Zorba, the con is yours...\r\nOrders.\r\n", 0,
        nullptr, "", false},
       nullptr, nullptr},
      {{"game menu: the ship is forgotten, the commander kept",
        [] {
          // Both names are filled in so that the case can tell the one that is erased from the one
          // that is kept.
          std::strcpy(ship.commanderName, "Kirk");
          std::strcpy(ship.shipName, "Enterprise");
          // Starts false so that the menu's switching it on shows as a change.
          ship.autoOrbit = false;
        },
        "", "\r\n   Vantarion Menu\r\n", 2,
        [](ShipState& s) {
          s.shipName[0] = 0;
          s.autoOrbit = true;
        },
        "", true},
       ShipLetterC, [](OlderShipState& s) { s.shipLetter = 0; }},
  };
  // Each case runs twice, fed byte by byte and through the port, so a check that depends on how
  // the characters are grouped fails in one of the runs.
  RunOlderCases(cases);
}

// The first report after the game menu teaches the ship's letter, the
// next its name; the panel's frame titles follow from them.
TEST_F(Recognition2Test, ShipLetterThenShipName) {
  // The letter is the last character, which lets the test below swap in another ship's letter by
  // replacing just that one.
  const std::string shipLine = "\r\nCommander James T. Kirk of the Federation: The Enterprise / C";
  Feed("\r\n   Vantarion Menu\r\n");
  Feed(shipLine + kRule + "Navigational Report\r\n");
  EXPECT_EQ(ship2.shipLetter, 'C');
  // One ship line teaches one thing: while the letter is unknown it is stored and the name is left
  // alone, even though the same line carries both.
  EXPECT_STREQ(ship.shipName, "");
  Feed(shipLine + kRule + "Systems Report\r\n");
  EXPECT_STREQ(ship.shipName, "Enterprise");
  // Check 2 took the menu, 10 the first ship line and 9 the second. The report titles after the
  // rules add no reactions of their own.
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{2, 10, 9}));

  // A name longer than 19 is cut; a report of another ship's letter, or
  // one whose ship line is not wholly held, teaches nothing.
  Feed(std::string(60, ' ') + "\r\nShip: The Indefatigable Enterprise / C" + kRule);
  // "Indefatigable" (13), a space and "Enter" (5) make the 19 characters that are kept.
  EXPECT_STREQ(ship.shipName, "Indefatigable Enter");
  // Emptied so that the two feeds below can be shown to cause no reaction at all; the unchanged
  // name alone would not prove that.
  reactions.clear();
  Feed(shipLine.substr(0, shipLine.size() - 1) + "D" + kRule);
  // Drops the text held so far, so that the next feed is a ship line whose beginning is really
  // absent and not one preceded by leftovers of the refused line.
  CaptureClear();
  Feed("\r\n: The Short / C" + kRule);
  EXPECT_EQ(ReactedChecks(), std::vector<int>{});
  EXPECT_STREQ(ship.shipName, "Indefatigable Enter");
}

TEST_F(Recognition2Test, WeaponsAndShields) {
  // When power runs short, a fresh state answers with "flu" and then the lost command. With
  // fluxPodsAvailable false, or podsAsked already at 2, nothing is sent, so the program does not
  // keep asking for pods that never come. The shieldsUp or cloakOn flag drops as the command goes
  // out and rises again on the host's own confirmation.
  const OlderCase cases[] = {
      {{"missile volley at the locked ship",
        [] {
          // The volley needs both fields: the scanned letter must equal the target and the volley
          // must be armed. The two refusing cases below each take away one of them.
          ship.target = 'C';
          ship.missileVolleyArmed = true;
        },
        "", "\r\nScanning Ship C (", 5, [](ShipState& s) { s.missileVolleyArmed = false; },
        "flu\rmis C 50000\rflu\rmis C 50000\rflu\rmis C 50000\rflu\rshi\r", true},
       nullptr, nullptr},
      {{"missile volley, cloaked",
        [] {
          ship.target = 'C';
          ship.missileVolleyArmed = true;
          // While cloaked, the same volley is wrapped in "clo" at both ends, dropping the cloak
          // before firing and raising it again last.
          ship.cloakOn = true;
        },
        "", "\r\nScanning Ship C (", 5, [](ShipState& s) { s.missileVolleyArmed = false; },
        "clo\rflu\rmis C 50000\rflu\rmis C 50000\rflu\rmis C 50000\rflu\rshi\rclo\r", true},
       nullptr, nullptr},
      {{"another ship scanned",
        [] {
          ship.target = 'C';
          ship.missileVolleyArmed = true;
        },
        "", "\r\nScanning Ship D (", 0, nullptr, "", false},
       nullptr, nullptr},
      {{"the volley not armed", [] { ship.target = 'C'; }, "", "\r\nScanning Ship C (", 0, nullptr, "", false},
       nullptr, nullptr},
      {{"phasers on a bearing",
        [] {
          ship.fireMode = 'P';
          // The spread becomes the second number of the phaser command, "pha 45 3". The
          // hyper-phaser case sends the bearing alone, "pha -9".
          ship.phaserSpread = '3';
        },
        "", "\r\nBearing: 45 H\r\n", 6,
        [](ShipState& s) {
          // Firing disarms: the mode returns to 'D', so a second bearing line does not fire again
          // until a key arms the weapon.
          s.fireMode = 'D';
          s.lastBearing = 45;
        },
        "pha 45 3\rshi\r", true},
       nullptr, nullptr},
      {{"hyper-phaser on a bearing, cloaked",
        [] {
          ship.fireMode = 'H';
          ship.cloakOn = true;
        },
        "", "\r\nBearing: -9 H\r\n", 6,
        [](ShipState& s) {
          s.fireMode = 'D';
          s.lastBearing = -9;
        },
        "clo\rpha -9\rclo\r", true},
       nullptr, nullptr},
      {{"shields energizing", nullptr, "", "Shields energizing, Sir!\r\n", 7,
        [](ShipState& s) {
          s.shieldsUp = true;
          // Raised shields imply impulse, so the motion state follows them. The reports' shields
          // and cloak lines apply the same rule.
          s.motionState = 'I';
        },
        "", true},
       nullptr, nullptr},
      {{"shields energizing, carriage return alone", nullptr, "", "Shields energizing, Sir!\rx", 0, nullptr, "",
        false},
       nullptr, nullptr},
      {{"shields knocked down and restored", [] { ship.shieldsUp = true; }, "",
        "The last hit knocked the shields down Sir, restoring them now.\r\n", 8, nullptr, "", true},
       nullptr, nullptr},
      {{"shields repaired", [] { ship.shieldsUp = true; }, "",
        "Damage Control reports the shields have been repaired, Sir.\r\n", 8,
        [](ShipState& s) { s.shieldsUp = false; }, "shi\r", true},
       nullptr, nullptr},
      {{"shields lost for power: a pod", [] { ship.shieldsUp = true; }, "",
        "We don't have enough power to raise the shields, Sir!\r\n", 8,
        [](ShipState& s) { s.shieldsUp = false; }, "flu\rshi\r", true},
       nullptr, nullptr},
      {{"shields lost for power, no pods left", [] { ship.fluxPodsAvailable = false; }, "",
        "We don't have enough power to raise the shields, Sir!\r\n", 8, nullptr, "", true},
       nullptr, nullptr},
      {{"shields lost for power, two pods asked for and neither reported", [] { ship.podsAsked = 2; }, "",
        "We don't have enough power to raise the shields, Sir!\r\n", 8, nullptr, "", true},
       nullptr, nullptr},
      {{"cloak lost for power, no pods left", [] { ship.cloakOn = true; ship.fluxPodsAvailable = false; }, "",
        "We don't have enough power for cloaking, Sir!\r\n", 35, [](ShipState& s) { s.cloakOn = false; }, "",
        true},
       nullptr, nullptr},
      {{"out of flux pods", [] { ship.podsAsked = 1; }, "",
        "\r\nWe are out of Flux Pods Sir!, we will have to \"limp\" to a base on\r\nminimal power only!\r\n", 38,
        [](ShipState& s) { s.fluxPodsAvailable = false; }, "", true},
       nullptr, nullptr},
      {{"a pod loaded: pods again", [] { ship.fluxPodsAvailable = false; ship.podsAsked = 2; }, "",
        "***\r\nFlux Pod loaded sir, Neutron Flux levels back to normal.\r\n", 37,
        [](ShipState& s) { s.fluxPodsAvailable = true; }, "", true},
       nullptr, nullptr},
      {{"phaser power short", nullptr, "", "\r\nThere is insufficient phaser power to fire, Sir!\r\n", 11, nullptr,
        "shi\r", true},
       nullptr, nullptr},
      {{"cloak lost for power", [] { ship.cloakOn = true; }, "", "We don't have enough power for cloaking, Sir!\r\n",
        35, [](ShipState& s) { s.cloakOn = false; }, "flu\rclo\r", true},
       nullptr, nullptr},
  };
  RunOlderCases(cases);
}

TEST_F(Recognition2Test, ReportLines) {
  // A number that cannot be read replaces the old value instead of leaving it: flux and heading
  // become 0, the sector -1. Flux 4500 asks for a pod and 5000 does not, while the 0 from an
  // unreadable line asks for none, so a garbled report costs no pod.
  const OlderCase cases[] = {
      {{"neutron flux low", nullptr, "", "\r\nNeutron Flux................ 4500\r\n", 13,
        [](ShipState& s) { s.neutronFlux = 4500; }, "flu\r", true},
       nullptr, nullptr},
      {{"neutron flux enough", nullptr, "", "\r\nNeutron Flux................ 5000\r\n", 13,
        [](ShipState& s) { s.neutronFlux = 5000; }, "", true},
       nullptr, nullptr},
      {{"neutron flux unreadable", [] { ship.neutronFlux = 7; }, "", "\r\nNeutron Flux................ 4x00\r\n", 13,
        [](ShipState& s) { s.neutronFlux = 0; }, "", true},
       nullptr, nullptr},
      {{"shields line down", [] { ship.shieldsUp = true; }, "", "\r\nShields (Mark-2).......... DOWN\r", 14,
        [](ShipState& s) { s.shieldsUp = false; }, "", true},
       nullptr, nullptr},
      {{"shields line up", nullptr, "", "\r\nShields (Mark-2).......... UP\r", 14,
        [](ShipState& s) {
          s.shieldsUp = true;
          s.motionState = 'I';
        },
        "", true},
       nullptr, nullptr},
      {{"shields line without its mark", [] { ship.shieldsUp = true; }, "", "\r\nShield strength.......... DOWN\r", 0,
        nullptr, "", false},
       nullptr, nullptr},
      {{"cloak line off", [] { ship.cloakOn = true; }, "", "\r\nCloak...................... OFF\r", 15,
        [](ShipState& s) { s.cloakOn = false; }, "", true},
       nullptr, nullptr},
      {{"cloak line on", nullptr, "", "\r\nCloak......................ON\r", 15,
        [](ShipState& s) {
          s.cloakOn = true;
          s.motionState = 'I';
        },
        "", true},
       nullptr, nullptr},
      {{"navigation line", nullptr, "", "\r\nNavigating in SS# 250\r", 16, nullptr, "", true}, nullptr,
       [](OlderShipState& s) { s.currentSector = 250; }},
      {{"navigation line unreadable", nullptr, "", "\r\nNavigating in SS# 2S0\r", 16, nullptr, "", true},
       InSector250, [](OlderShipState& s) { s.currentSector = -1; }},
      {{"orbit line",
        [] {
          // Both speeds start above zero so that the orbit line's clearing of them is visible.
          ship.speed = 0.5f;
          ship.desiredSpeed = 0.5f;
        },
        "", "\r\nOrbiting Planet........... 3 SS# 312\r", 16,
        [](ShipState& s) {
          s.planet = '3';
          s.speed = 0;
          s.desiredSpeed = 0;
          s.motionState = 'O';
        },
        "", true},
       nullptr, [](OlderShipState& s) { s.currentSector = 312; }},
      {{"hyperspace navigation line", [] { ship.shieldsUp = ship.cloakOn = true; }, "",
        "\r\nNavigating Hyperspace (SS# 401)", 16,
        [](ShipState& s) {
          s.motionState = 'W';
          // The reverse of the impulse rule: in hyperspace neither shields nor cloak can be up, so
          // both flags are cleared without any line about them.
          s.shieldsUp = s.cloakOn = false;
        },
        "", true},
       nullptr, [](OlderShipState& s) { s.currentSector = 401; }},
      {{"speed line reading 0 alone", [] { ship.speed = 3; }, "", "\nSpeed..................Warp 0\r", 17,
        [](ShipState& s) {
          s.speed = 0;
          // A reading of 0 means stopped, although the line says "Warp"; the word alone must not
          // set the state to 'W'.
          s.motionState = 'S';
        },
        "", true},
       nullptr, nullptr},
      {{"heading line", nullptr, "", "\nHeading.................... 123\r\n", 18,
        [](ShipState& s) { s.heading = 123; }, "", true},
       nullptr, nullptr},
      {{"galactic heading unreadable: 0, and the held heading steers from it",
        [] {
          // Turns are sent relative to the present heading. After the unreadable line that heading
          // is 0, so the held 90 gives 90 - 0 = 90; had the old 200 been kept, the turn would have
          // been -110.
          ship.heading = 200;
          ship.desiredHeading = 90;
        },
        "", "\nGalactic Heading...........  1x3\r\n", 18, [](ShipState& s) { s.heading = 0; }, "imp 0 90\r", true},
       nullptr, nullptr},
  };
  RunOlderCases(cases);
}

// A sector change is believed when the sector being left is the one held in currentSector. An
// unknown sector, another number, or one that merely begins with the same digits (290 against 29)
// is refused. With two such reports in the buffer, the newest must be the one read.
TEST_F(Recognition2Test, HelmReports) {
  const std::string leaving = "***\r\nHelm reports leaving Sector ";
  const OlderCase cases[] = {
      {{"speed change", nullptr, "", "***\r\nHelm reports speed is now warp 3 point 250, S", 19,
        [](ShipState& s) {
          // The digits after "point" are thousandths: 3 and 250 give 3.25.
          s.speed = 3.25f;
          s.motionState = 'W';
        },
        "", true},
       nullptr, nullptr},
      {{"leaving hyperspace", [] { ship.motionState = 'W'; }, "",
        "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n", 23,
        [](ShipState& s) { s.motionState = 'I'; }, "shi\rimp 0 0\r", true},
       nullptr, nullptr},
      {{"repairs completed", [] { ship.motionState = 'M'; }, "",
        "***\r\nRepairs and general maintenance have been completed Sir!\r\n", 26,
        [](ShipState& s) { s.motionState = 'O'; }, "shi\r", true},
       nullptr, nullptr},
      {{"new heading", nullptr, "", "***\r\nHelm reports we are now heading 45 de", 30,
        [](ShipState& s) { s.heading = 45; }, "", true},
       nullptr, nullptr},
      {{"new heading unreadable", [] { ship.heading = 45; }, "", "***\r\nHelm reports we are now heading ?? de",
        30, [](ShipState& s) { s.heading = 0; }, "", true},
       nullptr, nullptr},
      {{"leaving the sector held", nullptr, "", leaving + "250 and entering Sector 251\r\n", 31, nullptr, "", true},
       InSector250, [](OlderShipState& s) { s.currentSector = 251; }},
      {{"leaving another sector", nullptr, "", leaving + "249 and entering Sector 251\r\n", 0, nullptr, "", false},
       InSector250, nullptr},
      {{"leaving 290 is not leaving 29", nullptr, "", leaving + "290 and entering Sector 291\r\n", 0, nullptr, "",
        false},
       [] { ship2.currentSector = 29; }, nullptr},
      {{"the sector unknown", nullptr, "", leaving + "250 and entering Sector 251\r\n", 0, nullptr, "", false},
       nullptr, nullptr},
      {{"an earlier report of another sector still held", nullptr,
        leaving + "249 and entering Sector 250\r\n", leaving + "250 and entering Sector 251\r\n", 31, nullptr, "",
        true},
       InSector250, [](OlderShipState& s) { s.currentSector = 251; }},
      {{"the autopilot steers on from the new sector",
        [] { ship.desiredSpeed = 2; }, "", leaving + "250 and entering Sector 251\r\n", 31, nullptr,
        "war 2 180\r", true},
       [] {
         ship2.currentSector = 250;
         // The course is taken from sector 251, just entered. With the heading at 0 the turn is
         // the full 180, sent at the desired speed of 2.
         ship2.destinationSector = 255;  // four rows down the same column
       },
       [](OlderShipState& s) { s.currentSector = 251; }},
      {{"energy cloud", nullptr, "",
        "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r\n", 32,
        nullptr, "rep nav\rsca lo\r", true},
       nullptr, nullptr},
      {{"gravity pull of a new planet", [] { ship.autoOrbit = false; }, "",
        "\r\nEntering gravity pull of planet 4\r", 36,
        [](ShipState& s) {
          s.planet = '4';
          // Meeting a new planet turns automatic orbit back on even if it was off before, and "orb
          // 4" follows from that.
          s.autoOrbit = true;
          s.motionState = 'I';
        },
        "orb 4\r", true},
       nullptr, nullptr},
  };
  RunOlderCases(cases);
}

// A sector scan: the header opens its page with the header as the title,
// the rows between the bars fill the window, and the closing frame line
// with its 3 (plain) or 2 (box-drawn) more characters ends the scan.
TEST_F(Recognition2Test, ScanPagesAndTheirTables) {
  struct Case {
    const char* what;
    std::string header;
    int page;
    int16_t sector;
    std::string top, bar, closing;
    // Number of characters that must follow the closing line before the scan ends.
    int after;
  };
  // The long range scan's top line is the same text, so a dashed line before any row has arrived
  // must not close the page.
  const std::string plainClosing = "   +" + std::string(30, '-') + "+";
  const std::string boxClosing = "   \xC8" + std::string(30, '\xCD') + "\xBC";
  // The headers end in different numbers of blanks after the line feed, and the page has to be
  // open by the last of them. The hyperspace header's "3x" cannot be read as a sector and must
  // give -1.
  const Case cases[] = {
      {"long range", "   Long Range Scan  (s:1234)\r\n", 3, 1234, "   +" + std::string(30, '-') + "+", "|",
       plainClosing, 3},
      {"sector", "   Sector Scan mag:1x (s:250)\r\n ", 2, 250, "", "\xBA", boxClosing, 2},
      {"range", "   Range Scan mag:1x (s:7)\r\n   ", 1, 7, "", "|", plainClosing, 3},
      {"hyperspace", "   Hyperspace Scan  (s:3x)\r\n  ", 4, -1, "", "\xBA", boxClosing, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRecognition2();
    // Both are set so that the hyperspace page, number 4, can be seen to clear the shields while
    // the other three leave them up.
    ship.shieldsUp = ship.cloakOn = true;
    Feed("\r\n" + c.header);
    // Asserted, since without an open page the table would go to the terminal window and the
    // checks after it would mean nothing.
    ASSERT_EQ(currentWindow, edition->windows.sensor);
    EXPECT_EQ(sensorKind, c.page);
    EXPECT_EQ(ship2.currentSector, c.sector);
    EXPECT_EQ(ship.shieldsUp, c.page != 4);
    // The title: the header from the scan's name to its ")".
    std::string name = c.header.substr(3, c.header.find(')') - 2);
    std::string top = ScreenText(1, 49, 80);
    EXPECT_NE(top.find("\xB8" + name + "\xD5"), std::string::npos) << top;

    // Thirty characters fill a row of the page exactly, columns 50 to 79. Different letters show
    // that the rows keep their order.
    std::string row1(30, 'a'), row2(30, 'b');
    std::string table = c.top + "\r\n   " + c.bar + row1 + c.bar + "\r\n   " + c.bar + row2 + c.bar + "\r\n" +
                        c.closing + std::string("\r\n>").substr(0, c.after);
    // The last character is held back to prove that the page stays open until the full count after
    // the closing line has arrived.
    Feed(table.substr(0, table.size() - 1));
    EXPECT_EQ(currentWindow, edition->windows.sensor) << "ended before its last character";
    Feed(table.substr(table.size() - 1));
    EXPECT_EQ(currentWindow, edition->windows.terminal);
    // The scan's text must not stay in the buffer, where later checks could match it again.
    EXPECT_EQ(Captured(), "");
    EXPECT_EQ(ScreenText(2, 50, 79), row1);
    EXPECT_EQ(ScreenText(3, 50, 79), row2);
    // The closing line ends the scan without being drawn, so the row under the two data rows is
    // still blank.
    EXPECT_EQ(ScreenText(4, 50, 79), std::string(30, ' '));
  }
}

// The sensor window's last cell takes its character without scrolling.
TEST_F(Recognition2Test, TheLastRowOfAScanDoesNotScroll) {
  Feed("\r\n   Long Range Scan  (s:100)\r\n ");
  std::string rows;
  // Fifteen rows of 30 characters fill the page to its last cell, each in its own letter from 'A'
  // to 'O'.
  for (int r = 0; r < 15; r++) rows += "   |" + std::string(30, static_cast<char>('A' + r)) + "|\r\n";
  Feed(rows);
  // One scroll would move everything up a row and put 'B' where 'A' belongs on screen row 2.
  for (int r = 0; r < 15; r++) EXPECT_EQ(ScreenText(2 + r, 50, 79), std::string(30, static_cast<char>('A' + r)));
}

// A message after the marker, as the host shows another player's radio
// line, with the prompt after it.
std::string RadioLine(const std::string& message, bool tamperedCheck = false) {
  std::string line = "{*}" + message;
  char out[kEncipheredMax + 1];
  int n = Encipher(line.data(), static_cast<int>(line.size()), out);
  if (tamperedCheck) {
    // The check character's place varies from block to block: the code of out[5] less 32 is added
    // as an offset, then the message's length. With '%' (37) there and a 16-character message the
    // index is 3 + 3 + 5 + 16 = 27.
    char& check = out[3 + 3 + (out[5] - 32) + static_cast<int>(message.size())];
    // The replacement always differs from the original and stays printable: '~' goes to '!'
    // because one higher would be the delete code.
    check = check == '~' ? '!' : static_cast<char>(check + 1);
  }
  return "\r\n< " + std::string(out, n) + " >\r\n>";
}

TEST_F(Recognition2Test, RadioMessages) {
  // Enciphering draws random characters, and the lines are built as the table below is
  // initialised, so the seed must be set first to give the same blocks in each run.
  RandomSeed(99);
  // After "^" comes the addressee, '*' or a ship letter in either case, then for a single ship its
  // commander's name, then "ID". A query for another commander is still taken by check 3, but
  // nothing is answered.
  const OlderCase cases[] = {
      {{"version query to all", nullptr, "", RadioLine("^*ID"), 3, nullptr, "set a hail\rsend a VTRX V1.03\r", true},
       nullptr, nullptr},
      {{"version query to this ship and commander", [] { std::strcpy(ship.commanderName, "Kirk"); }, "",
        RadioLine("^cKirkID"), 3, nullptr, "set a hail\rsend a VTRX V1.03\r", true},
       ShipLetterC, nullptr},
      {{"version query to another commander", [] { std::strcpy(ship.commanderName, "Kirk"); }, "",
        RadioLine("^CSpockID"), 3, nullptr, "", true},
       ShipLetterC, nullptr},
      {{"a prompt line without the marker", nullptr, "", "\r\n< hello >\r\n>", 0, nullptr, "", false}, nullptr,
       nullptr},
  };
  RunOlderCases(cases);
}

// A message to this ship or to all is shown in light green; one to
// another ship is not shown at all.
TEST_F(Recognition2Test, RadioMessagesShownInGreen) {
  struct Case {
    std::string message;
    bool tampered;
    const char* shown;  // "" for none
  };
  // The addressee character is not part of what is shown, and '~' appears as a space. The last
  // message is addressed to this ship but has a damaged check character, which is enough to hide
  // it.
  const Case cases[] = {{"Cmeet at 250", false, "meet at 250"},
                        {"*to all~ships", false, "to all ships"},
                        {"Dnot ours", false, ""},
                        {"Cnot ours either", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FreshRecognition2();
    ship2.shipLetter = 'C';
    TextGotoXY(1, 20);
    Feed("\x1b[0;37m");  // the host's text in white
    Feed(RadioLine(c.message, c.tampered));
    // Hidden messages are taken from the buffer just as shown ones are.
    EXPECT_EQ(Captured(), "");
    std::string screen;
    // Each row adds 48 cells and a line feed, 49 characters, which the position arithmetic below
    // relies on.
    for (int row = 1; row <= 22; row++) screen += ScreenText(row, 1, 48) + "\n";
    size_t at = std::string(c.shown).empty() ? std::string::npos : screen.find(c.shown);
    if (std::string(c.shown).empty()) {
      // Both hidden messages contain these words, so one search serves for the two.
      EXPECT_EQ(screen.find("not ours"), std::string::npos);
      continue;
    }
    ASSERT_NE(at, std::string::npos) << screen;
    // Turns the index back into screen coordinates: 980 is 20 * 49, hence row 21, column 1.
    int row = static_cast<int>(at / 49) + 1, col = static_cast<int>(at % 49) + 1;
    EXPECT_EQ(ScreenAttr(col, row), 0x0A);
    EXPECT_EQ(ScreenText(row + 1, 1, 1), ">");
    // The green is for the message alone. If the reaction did not restore the colour, all the host
    // text after it would stay green.
    EXPECT_EQ(ScreenAttr(1, row + 1), 0x07) << "the host's colour again after the message";
  }
}

// A sector change while the turn for the one before is unanswered waits
// for the heading report, which steers from the sector the ship is in.
TEST_F(Recognition2Test, SectorChangesWaitForTheAnswerToTheTurnSent) {
  const std::string leaving = "***\r\nHelm reports leaving Sector ";
  ship.desiredSpeed = 2;
  // Ten degrees short of the course, so the first turn is 180 - 170 = 10 and differs from the
  // later turns of 0.
  ship.heading = 170;
  ship2.currentSector = 250;
  ship2.destinationSector = 255;  // down the same column: 180
  Feed(leaving + "250 and entering Sector 251\r\n");
  EXPECT_EQ(UartLoopbackTakeSent(), "war 2 10\r");
  Feed(leaving + "251 and entering Sector 252\r\n");
  // The heading held is still 170. A second turn worked out from it would be another 10, and the
  // ship would end at 190.
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  Feed("***\r\nHelm reports we are now heading 180 degrees, Sir.\r\n");
  // The report makes the heading 180, and the course from sector 252 is 180 too, so the turn is 0.
  // It is sent all the same.
  EXPECT_EQ(UartLoopbackTakeSent(), "war 2 0\r");
  Feed(leaving + "252 and entering Sector 253\r\n");
  // With the earlier turn answered, a sector change steers at once again.
  EXPECT_EQ(UartLoopbackTakeSent(), "war 2 0\r");
}

}  // namespace
