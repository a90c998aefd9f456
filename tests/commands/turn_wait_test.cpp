// The wait for the answer to a turn sent: the host's reports hold their
// steering while a turn is awaited, the player's entries and keys never
// do, and a turn left unanswered is given up in time.
#include <gtest/gtest.h>

#include <string>

#include "commands/hotkeys.h"
#include "commands/send.h"
#include "older/older_fixture.h"
#include "older/ship2.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "recognition/recognition_fixture.h"

namespace {

constexpr uint8_t kAltW = 17, kAltA = 30, kLeft = 75, kRight = 77, kInsert = 82, kCtrlRight = 116;
constexpr long kStart = 1000000;  // the clock when the unanswered turn goes out

void ClockAt(long ms) { ClockMonotonicSetForTest(&ms); }
// The main loop's idle passes up to ms, each a look at the empty ring.
void IdleUntil(long ms) {
  ClockAt(ms);
  PortByteWaiting();
}

// An extended key (none: 0), then characters, one pass each.
std::string Keys(uint8_t scan, const std::string& chars) {
  if (scan) KeyPushExtended(scan);
  for (unsigned char c : chars) KeyPush(c);
  while (KeyQueueLength() > 0) HandleKey();
  return UartLoopbackTakeSent();
}

std::string Host(const std::string& text) {
  FeedThroughPort(text);
  return UartLoopbackTakeSent();
}

// One row: the locks on, then a key (scan, chars) or host text, and the
// bytes it sends with the turn still awaited and once the wait is given
// up (nullptr: the same).
struct Row {
  const char* what;
  void (*given)();
  uint8_t scan;
  const char* chars;
  const char* host;
  const char* sent;
  const char* sentOnceGivenUp;
};

struct TurnWaitTest : ::testing::Test {
  void TearDown() override {
    ClockMonotonicSetForTest(nullptr);
    reactionObserver = nullptr;
    UseEdition(kEdition3);
  }

  // The ship at warp 3, heading 0; Left sends a turn the host leaves
  // unanswered. Then each row, within the bound and after it.
  void RunRows(void (*fresh)(), void (*placeShip)(), const Row* rows, int n) {
    for (int i = 0; i < n; i++) {
      const Row& r = rows[i];
      for (bool givenUp : {false, true}) {
        ClockAt(kStart);
        fresh();
        KeyQueueClear();
        ship.heading = 0;
        ship.speed = ship.desiredSpeed = 3;
        ship.motionState = 'W';
        placeShip();
        ASSERT_EQ(Keys(kLeft, ""), "war 3 -90\r");
        r.given();
        if (givenUp) IdleUntil(kStart + kTurnAnswerBoundMs);
        std::string sent = r.host ? Host(r.host) : Keys(r.scan, r.chars);
        const char* want = givenUp && r.sentOnceGivenUp ? r.sentOnceGivenUp : r.sent;
        EXPECT_EQ(sent, want) << r.what << (givenUp ? ", the wait given up" : ", the turn awaited");
      }
    }
  }
};

std::string SectorChange(int fromX, int fromY, int toX, int toY) {
  return "***\r\nHelm reports leaving Sector " + std::to_string(fromX) + " " + std::to_string(fromY) +
         " and entering Sector " + std::to_string(toX) + " " + std::to_string(toY) + "\r\n";
}

void At10x10() {
  ship.sectorX = ship.sectorY = 10;
  ship.sectorKnown = true;
}
void NoLock() {}
void LockOn(int32_t x, int32_t y) {
  ship.destinationX = x;
  ship.destinationY = y;
  ship.sectorLock = true;
}
void LockEast() { LockOn(20, 10); }       // heading 90 from 10 10
void LockHere() { LockOn(10, 10); }
void LockNextEast() { LockOn(11, 10); }
void HeadingLock45() { ship.desiredHeading = 45; }

const std::string kSector11x10 = SectorChange(10, 10, 11, 10);
const std::string kHyperspaceLeft = "***\r\nHELM reports we are leaving HYPERSPACE now, Sir!\r\n";

const Row kNewerRows[] = {
    {"heading entry", NoLock, kAltA, "h90\r", nullptr, "war 3 90\r", nullptr},
    {"sector entry", NoLock, kAltA, "s20\r10\r", nullptr, "war 3 90\r", nullptr},
    {"sector entry of the sector the ship is in: the arrival", NoLock, kAltA, "s10\r10\r", nullptr, "war 0 0\r",
     nullptr},
    {"ESC keeps the heading lock and steers", HeadingLock45, kAltA, "h\x1b", nullptr, "war 3 45\r", nullptr},
    {"ESC keeps the sector lock and steers", LockEast, kAltA, "s\x1b\x1b", nullptr, "war 3 90\r", nullptr},
    {"speed entry under the heading lock", HeadingLock45, kAltA, "w5\r", nullptr, "war 5 45\r", nullptr},
    {"Insert under the sector lock", LockEast, kInsert, "", nullptr, "war 4 90\r", nullptr},
    {"Alt-W under the sector lock", LockEast, kAltW, "", nullptr, "war 0 90\r", nullptr},
    {"Right with no lock", NoLock, kRight, "", nullptr, "war 3 90\r", nullptr},
    {"Ctrl-Right under the heading lock", HeadingLock45, kCtrlRight, "", nullptr, "war 3 60\r", nullptr},
    {"sector change under the sector lock", LockEast, 0, "", kSector11x10.c_str(), "", "war 3 90\r"},
    {"heading line of a navigational report", HeadingLock45, 0, "", "\nGalactic Heading.......  0\r", "",
     "war 3 45\r"},
    {"leaving hyperspace under the sector lock", LockEast, 0, "", kHyperspaceLeft.c_str(), "shi up\rwar 3 0\r",
     "shi up\rwar 3 90\r"},
    {"orbit line under the sector lock", LockEast, 0, "", "\r\nOrbiting Planet........  Q in SS# 10  10\r", "",
     "rot 90\r"},
    {"the answer to the turn", HeadingLock45, 0, "", "***\r\nHelm reports we are now heading 270 degrees, Sir.\r\n",
     "war 3 135\r", nullptr},
    {"sector change into the destination", LockNextEast, 0, "", kSector11x10.c_str(), "war 0 0\r", nullptr},
    {"dead stop at the destination", LockHere, 0, "", "***\r\nHelm reports we are at a dead stop, Sir.\r\n",
     "imp 0 0\r", nullptr},
};

TEST_F(TurnWaitTest, NewerEditionAfterOneUnansweredTurn) {
  RunRows(FreshRecognition, At10x10, kNewerRows, std::size(kNewerRows));
}

// The default galaxy: sectors 100 to 499 down 20 columns of 20. Sector
// 250 is column 8, row 11; 270 lies east of it, 255 south.
void In250() { ship2.currentSector = 250; }
void Destination(int16_t s) { ship2.destinationSector = s; }
void DestinationEast() { Destination(270); }
void DestinationSouth() { Destination(255); }
void AcrossTheCorner() {
  galaxy.galaxyWraps = 1;
  ship2.currentSector = 100;
  Destination(499);  // nearest by the wrap: up and to the left of 101
}
void FreshOlder() {
  FreshOlderScreen();
  reactions.clear();
}

const std::string kLeaving = "***\r\nHelm reports leaving Sector ";
const std::string kTo251 = kLeaving + "250 and entering Sector 251\r\n";
const std::string kTo101 = kLeaving + "100 and entering Sector 101\r\n";
const std::string kTo255 = kLeaving + "250 and entering Sector 255\r\n";
const std::string kOlderHyperspaceLeft = "***\r\nHELM reports we are now leaving HYPERSPACE, Sir!\r\n";

const Row kOlderRows[] = {
    {"heading entry", NoLock, kAltA, "h90\r", nullptr, "war 3 90\r", nullptr},
    {"destination entry", NoLock, kAltA, "s270", nullptr, "war 3 90\r", nullptr},
    {"destination entry of the sector the ship is in: the arrival", NoLock, kAltA, "s250", nullptr, "war 0 0\r",
     nullptr},
    {"ESC keeps the destination and steers", DestinationEast, kAltA, "s\x1b", nullptr, "war 3 90\r", nullptr},
    {"Insert under the destination", DestinationEast, kInsert, "", nullptr, "war 4 90\r", nullptr},
    {"Right with no lock", NoLock, kRight, "", nullptr, "war 3 90\r", nullptr},
    {"sector change it believes", DestinationEast, 0, "", kTo251.c_str(), "", "war 3 45\r"},
    {"sector change on the wrap course across the edge", AcrossTheCorner, 0, "", kTo101.c_str(), "", "war 3 -27\r"},
    {"heading line of a navigational report", DestinationEast, 0, "", "\nHeading....................   0\r\n", "",
     "war 3 90\r"},
    {"leaving hyperspace under the destination", DestinationEast, 0, "", kOlderHyperspaceLeft.c_str(),
     "shi\rwar 3 0\r", "shi\rwar 3 90\r"},
    {"the answer to the turn", DestinationEast, 0, "", "***\r\nHelm reports we are now heading 270 de",
     "war 3 180\r", nullptr},
    {"sector change into the destination", DestinationSouth, 0, "", kTo255.c_str(), "war 0 0\r", nullptr},
};

TEST_F(TurnWaitTest, OlderEditionAfterOneUnansweredTurn) {
  RunRows(FreshOlder, In250, kOlderRows, std::size(kOlderRows));
}

// On a course east at warp 3: the first sector change turns by 10, and
// the host does not answer.
void UnansweredOnACourse() {
  ClockAt(kStart);
  FreshRecognition();
  At10x10();
  LockOn(1000, 10);
  ship.heading = 80;
  ship.speed = ship.desiredSpeed = 3;
  ship.motionState = 'W';
  ASSERT_EQ(Host(SectorChange(10, 10, 11, 10)), "war 3 10\r");
}

TEST_F(TurnWaitTest, AnUnansweredTurnIsGivenUpAtTheBound) {
  UnansweredOnACourse();
  IdleUntil(kStart + kTurnAnswerBoundMs - 1);
  EXPECT_EQ(Host(SectorChange(11, 10, 12, 10)), "");
  IdleUntil(kStart + kTurnAnswerBoundMs);
  EXPECT_EQ(Host(SectorChange(12, 10, 13, 10)), "war 3 10\r");

  // An answer starts the bound again for the turns still awaited.
  UnansweredOnACourse();
  EXPECT_EQ(Keys(kInsert, ""), "war 4 10\r");
  long answered = kStart + kTurnAnswerBoundMs - 1;
  IdleUntil(answered);
  EXPECT_EQ(Host("***\r\nHelm reports we are now heading 90 degrees, Sir.\r\n"), "");
  IdleUntil(answered + kTurnAnswerBoundMs - 1);
  EXPECT_EQ(Host(SectorChange(11, 10, 12, 10)), "");
  IdleUntil(answered + kTurnAnswerBoundMs);
  EXPECT_EQ(Host(SectorChange(12, 10, 13, 10)), "war 4 0\r");
}

// While the program waits in an editor or a dialog it reads nothing: the
// answer that came meanwhile is still in the ring behind the reports
// before it, and the time the program did not read counts for nothing.
TEST_F(TurnWaitTest, TimeSpentNotReadingTheLineIsNotCounted) {
  UnansweredOnACourse();
  ClockAt(kStart + 3 * kTurnAnswerBoundMs);
  EXPECT_EQ(Host(SectorChange(11, 10, 12, 10) + "***\r\nHelm reports we are now heading 90 degrees, Sir.\r\n"),
            "war 3 0\r");
}

}  // namespace
