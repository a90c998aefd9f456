// The helm's reports: speed, hyperspace, orbit, repairs, heading, sector
// and hazards, and the autopilot's answers to them.
#include "recognition/helm_messages.h"

#include "recognition_fixture.h"

namespace {

// The reacting cases add exactly 14 characters to this prefix, whatever the digits: "3 point 250,
// S", "12 point 500, " and "1 point 5, Sir" all have that length. The case one character short has
// 13 and gets no reaction, so count again when changing a text here.
const std::string kSpeedIs = "***\r\nHelm reports speed is now warp ";
// Completed by three characters in the cases below: "5\r\n", "0\r\n" and "ab\r" are equally long,
// so the unreadable number still reaches the check and fails only when it is read.
const std::string kWarp = "***\r\nHelm reports WARP ";
// Followed by five characters where check 36 reacts: "270 d" has a blank after the number,
// "270\r\n" has none and reads as heading -1.
const std::string kHeading = "***\r\nHelm reports we are now heading ";
// Stops before the punctuation because the check accepts different marks there: the table ends the
// line with "!", the arrival test with ".".
const std::string kDeadStop = "***\r\nHelm reports we are at a dead stop, Sir";

// Raises both first, so that a case expecting them down shows a real change.
void ShieldsAndCloak() {
  ship.shieldsUp = true;
  ship.cloakOn = true;
}
// Start state for reports whose effect depends on being at warp: engines firing is ignored in this
// state, and leaving hyperspace has to change it to 'I'.
void AtWarp() { ship.motionState = 'W'; }
void Impulse() { ship.motionState = 'I'; }

// The expected result of a report that puts the ship at warp. Besides speed and state it takes
// down shields and cloak. It writes to the state it is given, while the setup functions above
// write to the global ship.
void Warp(ShipState& s, float speed) {
  s.speed = speed;
  s.motionState = 'W';
  s.shieldsUp = false;
  s.cloakOn = false;
}

const CheckCase kSpeedCases[] = {
    {"speed change: 3 point 250", ShieldsAndCloak, "", kSpeedIs + "3 point 250, S", 25,
     [](ShipState& s) { Warp(s, 3.25f); }, "", true},
    {"speed change: 0 point 500", nullptr, "", kSpeedIs + "0 point 500, S", 25,
     [](ShipState& s) {
       // Below warp 1 the expected state is 'I', not 'W': 0 + 500/1000 is 0.5. The WARP report
       // further down differs, since it gives 'W' even for a speed of 0.
       s.speed = 0.5f;
       s.motionState = 'I';
     },
     "", true},
    {"speed change: 12 point 500", nullptr, "", kSpeedIs + "12 point 500, ", 25, [](ShipState& s) { Warp(s, 12.5f); },
     "", true},
    {"speed change: the fraction is thousandths whatever its digits", nullptr, "", kSpeedIs + "1 point 5, Sir", 25,
     [](ShipState& s) { Warp(s, 1.005f); }, "", true},
    {"speed change without \", \" after the fraction", Impulse, "", kSpeedIs + "1 point 500000", 25,
     [](ShipState& s) { s.speed = -0.1f; }, "", true},
    {"speed change whose whole number cannot be read", Impulse, "", kSpeedIs + "x point 250, S", 25,
     [](ShipState& s) { s.speed = -1.0f; }, "", true},
    {"speed change one character short", nullptr, "", kSpeedIs + "3 point 250, ", 0, nullptr, "", false},
    {"warp report", ShieldsAndCloak, "", kWarp + "5\r\n", 26, [](ShipState& s) { Warp(s, 5.0f); }, "", true},
    {"warp report of 0 is still warp", nullptr, "", kWarp + "0\r\n", 26, [](ShipState& s) { Warp(s, 0.0f); }, "",
     true},
    {"warp report that cannot be read is still warp", nullptr, "", kWarp + "ab\r", 26,
     [](ShipState& s) { Warp(s, -1.0f); }, "", true},
    // 48 characters, the shortest refusal: its "!" is 2 places before the end.
    {"hyperspace refusal alone in an emptied buffer", ShieldsAndCloak, "",
     "We cannot obtain an orbit from hyperspace Sir!\r\n", 27, [](ShipState& s) { Warp(s, 0.0f); }, "", true},
    {"entering hyperspace", ShieldsAndCloak, "", "***\r\nHELM reports we are entering HYPERSPACE now, Sir!\r\n", 27,
     [](ShipState& s) { Warp(s, 1.0f); }, "", true},
};

TEST(HelmChecks, Speed) { RunCases(kSpeedCases); }

// Puts the ship in its destination sector with the lock still on, the condition under which a dead
// stop counts as an arrival. Speed and desired speed are left for the caller to set.
void ArrivedAt34() {
  ship.sectorLock = true;
  ship.sectorKnown = true;
  ship.sectorX = ship.destinationX = 3;
  ship.sectorY = ship.destinationY = 4;
}

// An expected function names just the fields that differ after the setup, so a setup often gives a
// field another value first to make the change visible. The strings after the functions are the
// commands the autopilot must send, in that order.
const CheckCase kMotionCases[] = {
    {"engines firing", nullptr, "", "\r\nHelm Reports Engines Firing - Ship coming to ", 28,
     [](ShipState& s) { s.motionState = 'I'; }, "", true},
    {"engines firing at warp keeps the phrase", AtWarp, "", "\r\nHelm Reports Engines Firing - Ship coming to ", 0,
     nullptr, "", false},
    {"leaving hyperspace: shields and the desired speed", [] { ship.speed = 4; ship.autoOrbit = false; AtWarp(); }, "",
     "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n", 29,
     [](ShipState& s) {
       // Auto orbit was switched off in the setup and must come back on. Speed falls from 4 to 0,
       // and with no desired speed or locked heading the command is "imp 0 0".
       s.motionState = 'I';
       s.speed = 0;
       s.autoOrbit = true;
     },
     "shi up\rimp 0 0\r", true},
    {"leaving hyperspace, other wording, heading lock on",
     [] {
       // These values give "imp 50 45": impulse is sent in hundredths, so 0.5 becomes 50, and the
       // turn is the locked heading less the one held, 90 - 45 = 45.
       AtWarp();
       ship.desiredHeading = 90;
       ship.heading = 45;
       ship.desiredSpeed = 0.5f;
     },
     "", "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n", 29,
     [](ShipState& s) {
       s.motionState = 'I';
       s.speed = 0;
     },
     "shi up\rimp 50 45\r", true},
    {"leaving orbit", [] { ship.motionState = 'O'; }, "", "Leaving orbit Sir!\r\n", 30,
     [](ShipState& s) { s.motionState = 'I'; }, "", true},
    {"already in orbit", [] { ship.speed = 0.3f; ship.desiredSpeed = 0.3f; Impulse(); }, "",
     "We are already in orbit, Sir!\r\n", 31,
     [](ShipState& s) {
       // Desired speed is cleared along with speed. The next case starts from 'M' and expects that
       // state to survive the same message.
       s.motionState = 'O';
       s.speed = s.desiredSpeed = 0;
     },
     "", true},
    {"already in orbit under repair stays under repair",
     [] { ship.speed = ship.desiredSpeed = 0.3f; ship.motionState = 'M'; }, "", "We are already in orbit, Sir!\r\n", 31,
     [](ShipState& s) { s.speed = s.desiredSpeed = 0; }, "", true},
    {"repairs completed", [] { ship.motionState = 'M'; }, "",
     "***\r\nRepairs and general maintenance have been completed Sir!\r\n", 32,
     [](ShipState& s) { s.motionState = 'O'; }, "shi up\r", true},
    {"stationary orbit", [] { ship.speed = ship.desiredSpeed = 0.2f; }, "",
     "\r\nWe are now in stationary orbit around planet Q.", 33,
     [](ShipState& s) {
       // The planet is the single character before the full stop, here 'Q'.
       s.motionState = 'O';
       s.speed = s.desiredSpeed = 0;
       s.planet = 'Q';
     },
     "", true},
    {"maintenance begun", [] { ship.motionState = 'O'; ship.desiredSpeed = 2; }, "",
     "They are commencing the maintenance and repairs and should be\r\ncompleted in ", 34,
     [](ShipState& s) {
       // Only the desired speed is cleared here; the setup leaves the actual speed alone.
       s.motionState = 'M';
       s.desiredSpeed = 0;
     },
     "", true},
    {"dead stop", [] { ship.speed = 0.4f; Impulse(); }, "", kDeadStop + "!\r\n", 35,
     [](ShipState& s) {
       s.motionState = 'S';
       s.speed = 0;
     },
     "", true},
    {"dead stop at the destination ends the sector lock", [] { ArrivedAt34(); ship.desiredSpeed = 0.5f; }, "",
     kDeadStop + "!\r\n", 35,
     [](ShipState& s) {
       // State 'S' and speed 0 are already the start values, so the lock and the desired speed are
       // what changes. The plain dead stop above has no sector lock and sends no command.
       s.sectorLock = false;
       s.desiredSpeed = 0;
     },
     "imp 0 0\r", true},
};

TEST(HelmChecks, Motion) { RunCases(kMotionCases); }

// Turns sent are the wanted course less the heading held, brought into a half circle: locked on 90
// while heading 270 gives -180, which is sent as 180.
const CheckCase kCourseCases[] = {
    {"new heading", nullptr, "", kHeading + "270 d", 36, [](ShipState& s) { s.heading = 270; }, "", true},
    {"new heading corrects toward the locked heading", [] { ship.desiredHeading = 90; ship.desiredSpeed = 3; }, "",
     kHeading + "270 d", 36, [](ShipState& s) { s.heading = 270; }, "war 3 180\r", true},
    {"new heading without a blank reads as none", [] { ship.heading = 10; }, "", kHeading + "270\r\n", 36,
     [](ShipState& s) { s.heading = -1; }, "", true},
    {"sector change", nullptr, "", "***\r\nHelm reports leaving Sector 1 2 and entering Sector 3 4\r", 37,
     [](ShipState& s) {
       // The new position comes from the second pair of numbers; the sector being left, 1 2, is
       // not stored.
       s.sectorX = 3;
       s.sectorY = 4;
       s.sectorKnown = true;
     },
     "", true},
    {"sector change steers to the destination",
     [] {
       // Headings run clockwise with x growing at 90 and y growing at 180. From 3 4 to 3 10 the
       // course is therefore 180, and with 90 held the turn is 90.
       ship.sectorLock = true;
       ship.destinationX = 3;
       ship.destinationY = 10;
       ship.desiredSpeed = 2;
       ship.speed = 2;
       ship.heading = 90;
     },
     "", "***\r\nHelm reports leaving Sector 1 2 and entering Sector 3 4\r", 37,
     [](ShipState& s) {
       s.sectorX = 3;
       s.sectorY = 4;
       s.sectorKnown = true;
     },
     "war 2 90\r", true},
    {"sector change into the destination at warp slows down, lock kept",
     [] {
       // The sector entered is the destination itself, so no course is worked out; the ship is
       // slowed instead.
       ship.sectorLock = true;
       ship.destinationX = 3;
       ship.destinationY = 4;
       ship.desiredSpeed = ship.speed = 5;
     },
     "", "***\r\nHelm reports leaving Sector 1 2 and entering Sector 3 4\r", 37,
     [](ShipState& s) {
       s.sectorX = 3;
       s.sectorY = 4;
       s.sectorKnown = true;
       // Just under warp 1. The actual speed stays 5 until the helm reports a change, and the lock
       // stays on because the dead stop report is what ends it.
       s.desiredSpeed = 0.99f;
     },
     "war 0 0\r", true},
    {"sector change with a bad number", [] { ship.sectorKnown = true; }, "",
     "***\r\nHelm reports leaving Sector 1 2 and entering Sector 3x 4\r", 37,
     [](ShipState& s) {
       // "3x" is read as 0 while the 4 after it is still taken. One bad number is enough to mark
       // the sector as unknown, which is why the setup marks it known first.
       s.sectorX = 0;
       s.sectorY = 4;
       s.sectorKnown = false;
     },
     "", true},
};

TEST(HelmChecks, Course) { RunCases(kCourseCases); }

// The name that follows must be exactly four characters and then a carriage return; the cases with
// three and five characters get no reaction.
const std::string kWormhole = "***\r\n\r\n\r\nWARNING! WARNING! WARNING!\r\nWe are being pulled into Wormhole ";

const CheckCase kHazardCases[] = {
    {"energy cloud", nullptr, "",
     "Our ship has entered a strange energy cloud Sir!\r\n\r\nNavigation systems are acting erratically.\r", 38,
     nullptr, "rep nav\rsca lo\r", true},
    {"galactic perimeter", nullptr, "",
     "***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r", 39, nullptr,
     "rep nav\rsca lo\r", true},
    {"wormhole: four characters and the carriage return", nullptr, "", kWormhole + "A-17\r", 39, nullptr,
     "rep nav\rsca lo\r", true},
    {"wormhole with three characters", nullptr, "", kWormhole + "A-1\r", 0, nullptr, "", false},
    {"wormhole with five characters", nullptr, "", kWormhole + "A-170\r", 0, nullptr, "", false},
    {"gravity of a new planet", [] { ship.autoOrbit = false; }, "", "\r\nEntering gravity pull of planet 3\r", 44,
     [](ShipState& s) {
       // A planet other than the stored one turns auto orbit back on and orders the orbit. For the
       // same planet, the later cases leave the switch as it was and send "orb" only when it is
       // on.
       s.planet = '3';
       s.autoOrbit = true;
       s.motionState = 'I';
     },
     "orb 3\r", true},
    // 29 characters: the "p" of "planet" is 8 places before the end.
    {"gravity pull alone in an emptied buffer", [] { ship.motionState = 'W'; }, "", "\nIn gravity pull of planet 2.",
     44,
     [](ShipState& s) {
       s.planet = '2';
       s.motionState = 'I';
     },
     "orb 2\r", true},
    {"gravity of the same planet with auto orbit off", [] { ship.planet = '3'; ship.autoOrbit = false; }, "",
     "\r\nIn gravity pull of planet 3\r", 44, [](ShipState& s) { s.motionState = 'I'; }, "", true},
    {"gravity of the same planet with auto orbit on", [] { ship.planet = '3'; }, "", "\r\nIn gravity pull of planet 3\r",
     44, [](ShipState& s) { s.motionState = 'I'; }, "orb 3\r", true},
    {"escape horizon", [] { ship.planet = '5'; ship.autoOrbit = false; }, "",
     "***\r\nCaptain, we are dangerously close\r\nto the escape horizon of planet 5!", 44,
     [](ShipState& s) {
       // The planet is unchanged and auto orbit was off, yet the escape horizon turns it on and
       // orders the orbit, unlike a plain gravity message about the same planet.
       s.autoOrbit = true;
       s.motionState = 'I';
     },
     "orb 5\r", true},
};

TEST(HelmChecks, Hazards) { RunCases(kHazardCases); }

TEST_F(RecognitionTest, PerimeterSweepsDownThenUp) {
  Feed("***\r\nWARNING! Navagation beyond the Galactic Perimeter is not permitted. Engines\r");
  ASSERT_EQ(ToneRecordCount(), 2);
  // The starting frequency tells the two sweeps apart: the one from 4500 must be recorded before
  // the one from 200.
  EXPECT_EQ(ToneRecordAt(0).fromHz, 4500);
  EXPECT_EQ(ToneRecordAt(1).fromHz, 200);
}

// The case table compares state and commands; the tones of an arrival are counted here.
TEST_F(RecognitionTest, ArrivalBeepsThreeTimes) {
  ArrivedAt34();
  Feed(kDeadStop + ".\r\n");
  EXPECT_EQ(ToneRecordCount(), 3);
  EXPECT_FALSE(ship.sectorLock);
}

// Ends in "\r\n" although the check already reacts at the carriage return, so the line feed
// arrives after the reaction, as it would between real lines.
std::string SectorChange(int fromX, int fromY, int toX, int toY) {
  return "***\r\nHelm reports leaving Sector " + std::to_string(fromX) + " " + std::to_string(fromY) +
         " and entering Sector " + std::to_string(toX) + " " + std::to_string(toY) + "\r\n";
}

// The check reacts five characters after the prefix, within "degrees" for these headings; the rest
// of the line arrives afterwards and must cause nothing.
std::string NewHeading(int heading) { return kHeading + std::to_string(heading) + " degrees, Sir.\r\n"; }

// Always starts from sector 10 10, so the destination alone fixes the first course and the heading
// passed in decides how large a turn is needed. Speed and desired speed agree, which keeps the
// sent commands at "war 3".
void FlyingAtWarp3To(int toX, int toY, int heading) {
  ship.sectorLock = true;
  ship.sectorKnown = true;
  ship.sectorX = 10;
  ship.sectorY = 10;
  ship.destinationX = toX;
  ship.destinationY = toY;
  ship.heading = static_cast<int16_t>(heading);
  ship.desiredSpeed = 3;
  ship.speed = 3;
  ship.motionState = 'W';
}

// One tick at warp 3 on a course of 127 degrees brings four sector changes
// before the answer to the first turn: each steering against the 127 held
// would send a turn on top of the one not yet carried out.
TEST_F(RecognitionTest, SectorChangesWaitForTheAnswerToTheTurnSent) {
  // From 10 10 the target is 24 across and 18 down: 90 + atan(18/24) is about 127, the heading
  // held, so the ship starts on course.
  FlyingAtWarp3To(34, 28, 127);
  Feed(SectorChange(10, 10, 11, 10));  // 128 from here
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 1\r");
  Feed(SectorChange(11, 10, 11, 11) + SectorChange(11, 11, 12, 11) + SectorChange(12, 11, 12, 12));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  // Holding back the turn must not hold back the position: the three silent changes are still
  // recorded.
  EXPECT_EQ(ship.sectorX, 12);
  // The answer steers from where the ship is now: 126 from 12 12.
  Feed(NewHeading(128));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 -2\r");
  Feed(NewHeading(126));
  // A turn of 0 is still sent as a command, but no answer to it is awaited, as the next sector
  // change shows.
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 0\r");
  // Nothing awaited: the next sector change steers at once.
  Feed(SectorChange(12, 12, 13, 12));
  // From 13 12 the course is 90 + atan(16/21), about 127, against 126 held.
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 1\r");
}

TEST_F(RecognitionTest, OnlyTheLastAnswerSteersWhenSeveralTurnsAreAwaited) {
  // The sector lock is switched off next, so the destination has no effect and the heading lock of
  // 90 steers.
  FlyingAtWarp3To(40, 10, 0);
  ship.sectorLock = false;
  ship.desiredHeading = 90;
  TurnBy(15);  // the lock to 105, the turn from the 0 held
  TurnBy(15);  // to 120, still from 0
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 105\rwar 3 120\r");
  Feed(NewHeading(105));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  // The heading lines of a navigational report answer no turn.
  Feed("\nGalactic Heading.......  225\r");
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  // The second of the two answers awaited, so this one steers: 120 - 225 = -105. That correction
  // is itself a turn to be answered.
  Feed(NewHeading(225));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 -105\r");
  // The player's speed change does not wait: it steers from the heading
  // held, and the answer to the last turn brings the ship back.
  Faster();
  EXPECT_EQ(UartLoopbackTakeSent(), "war 4 -105\r");
  // Answers the first -105 turn, from 225. The one sent with the speed change is still awaited, so
  // nothing goes out.
  Feed(NewHeading(120));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  // The second -105 turn took the ship from 120 to 15. No further answer is awaited, and 120 - 15
  // = 105 brings it back to the lock.
  Feed(NewHeading(15));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 4 105\r");
}

TEST_F(RecognitionTest, ArrivalDoesNotWaitForAnAwaitedTurn) {
  FlyingAtWarp3To(12, 10, 90);
  // Ten degrees off the course of 90, so the first sector change sends a turn that is never
  // answered in this test.
  ship.heading = 80;
  Feed(SectorChange(10, 10, 11, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 10\r");
  Feed(SectorChange(11, 10, 12, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 0 0\r");
  // Slowing down is not yet the arrival; the lock waits for the dead stop report.
  EXPECT_TRUE(ship.sectorLock);
}

// A turn the host refuses gets no heading report; after enough sector
// changes without one the autopilot steers by the heading held again.
TEST_F(RecognitionTest, AnUnansweredTurnIsGivenUpAfterManySectorChanges) {
  // The destination lies far off in the same row, so the course stays 90 in every sector and the
  // turn is 10 each time. It must stay beyond the last sector this test reaches.
  FlyingAtWarp3To(1000, 10, 80);
  Feed(SectorChange(10, 10, 11, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 10\r");
  // Feeds one change fewer than the limit, all of them unanswered and silent.
  for (int x = 11; x < 11 + kSectorsUnansweredLimit - 1; x++) Feed(SectorChange(x, 10, x + 1, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  int x = 11 + kSectorsUnansweredLimit - 1;
  // This change reaches the limit and is still silent; the one after it is the first to steer
  // again.
  Feed(SectorChange(x, 10, x + 1, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  Feed(SectorChange(x + 1, 10, x + 2, 10));
  EXPECT_EQ(UartLoopbackTakeSent(), "war 3 10\r");
}

}  // namespace
