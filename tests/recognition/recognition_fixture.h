// Recognition tests: a fresh program with the start screens drawn and the
// loopback line as the host, and a runner for tables of cases in which
// host text arrives and a check's reaction is expected.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/send.h"
#include "frame/replay.h"
#include "frame/start_screens.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "recognition/checks.h"
#include "recognition/recognise.h"
#include "recognition/sensor_display.h"
#include "screen/capture.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"

// Check numbers of the reactions that ran, oldest first, and the number
// of characters that had arrived when each ran.
struct Reaction {
  int check;
  int row;
  int afterChars;
};
inline std::vector<Reaction> reactions;
inline int charsFed = 0;

inline void NoteReaction(int row) { reactions.push_back({edition->recognition.rows[row].number, row, charsFed}); }

inline std::vector<int> ReactedChecks() {
  std::vector<int> v;
  for (const Reaction& r : reactions) v.push_back(r.check);
  return v;
}

// s filled up with dots to n characters.
inline std::string PadTo(std::string s, size_t n) {
  if (s.size() < n) s += std::string(n - s.size(), '.');
  return s;
}

inline std::string Captured() { return std::string(CaptureText(), CaptureLength()); }

// One character at a time, counting them.
inline void Feed(const std::string& text) {
  for (char c : text) {
    charsFed++;
    HostFeed(std::string(1, c));
  }
}

// The same text as the main loop takes it: into the receive ring, then
// one host stream step per byte.
inline void FeedThroughPort(const std::string& text) {
  UartLoopbackInject(text);
  while (PortByteWaiting()) {
    charsFed++;
    HostStreamStep();
  }
}

inline void FreshRecognition() {
  FreshScreen(50);
  UartUseLoopback(true);
  PortOpen(1);
  DrawStartScreens();
  UartLoopbackTakeSent();
  ToneRecordClear();
  reactions.clear();
  charsFed = 0;
  reactionObserver = NoteReaction;
}

class RecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshRecognition(); }
  void TearDown() override { reactionObserver = nullptr; }
};

// A row of a check's table: the ship and the buffer before, the text that
// arrives, and what must follow.
struct CheckCase {
  const char* what;
  void (*given)();              // ship state before; may be null
  std::string before;           // already in the buffer; nothing reacts to it
  std::string text;             // arrives
  int check;                    // whose reaction runs at the last character; 0 none
  void (*expect)(ShipState& s); // the changes to the ship state; may be null
  std::string sent;             // bytes typed to the host
  bool emptied;                 // the buffer is empty after; else it holds all the text
};

enum Arrival { BYTE_BY_BYTE, THROUGH_PORT };

inline std::string LastOf(const std::string& s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }

// The program a case starts from; an edition's tests may set their own.
inline void (*freshProgram)() = FreshRecognition;

inline void RunCase(const CheckCase& c, Arrival how) {
  SCOPED_TRACE(std::string(c.what) + (how == BYTE_BY_BYTE ? " (byte by byte)" : " (through the port)"));
  freshProgram();
  if (c.given) c.given();
  Feed(c.before);
  ASSERT_TRUE(reactions.empty()) << "the text before the case reacted";
  std::string buffer = LastOf(Captured() + c.text, edition->screen.captureLength);
  ShipState want = ship;
  if (c.expect) c.expect(want);
  charsFed = 0;
  if (how == BYTE_BY_BYTE)
    Feed(c.text);
  else
    FeedThroughPort(c.text);
  if (c.check) {
    ASSERT_EQ(ReactedChecks(), std::vector<int>{c.check});
    EXPECT_EQ(reactions[0].afterChars, static_cast<int>(c.text.size())) << "reacted before the last character";
  } else {
    EXPECT_EQ(ReactedChecks(), std::vector<int>{});
  }
  EXPECT_EQ(ShipDifferences(want, ship), "");
  EXPECT_EQ(UartLoopbackTakeSent(), c.sent);
  EXPECT_EQ(Captured(), c.emptied ? std::string() : buffer);
}

template <size_t N>
void RunCases(const CheckCase (&cases)[N]) {
  for (const CheckCase& c : cases)
    for (Arrival how : {BYTE_BY_BYTE, THROUGH_PORT}) RunCase(c, how);
}
