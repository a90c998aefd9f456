// The older edition's recognition tests: a fresh vtrx2 with its 80x25
// windows, four blank sensor pages and the loopback line as the host, and
// a runner for tables of cases that also compares the older ship fields.
#pragma once
#include <cstdlib>

#include "frame/reset.h"
#include "older/checks2.h"
#include "older/frame2.h"
#include "older/galaxy.h"
#include "older/sensor2.h"
#include "older/ship2.h"
#include "recognition/recognition_fixture.h"
#include "state/edition.h"

inline void FreshRecognition2() {
  UseEdition(kEdition2);
  ResetProgram();
  settings.soundEnabled = 0;
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(25);
  DrawSensorPages2();
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
  UartLoopbackTakeSent();
  ToneRecordClear();
  reactions.clear();
  charsFed = 0;
  reactionObserver = NoteReaction;
}

class Recognition2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    freshProgram = FreshRecognition2;
    FreshRecognition2();
  }
  void TearDown() override {
    reactionObserver = nullptr;
    freshProgram = FreshRecognition;
    UseEdition(kEdition3);
  }
};

// A case of the older pass: as CheckCase, and the older ship fields.
struct OlderCase {
  CheckCase c;
  void (*given2)();                      // ship2 before; may be null
  void (*expect2)(OlderShipState& s2);   // its changes; may be null
};

inline std::string OlderDifferences(const OlderShipState& a, const OlderShipState& b) {
  std::string d;
  if (a.currentSector != b.currentSector)
    d += "current sector " + std::to_string(a.currentSector) + " -> " + std::to_string(b.currentSector) + "; ";
  if (a.destinationSector != b.destinationSector)
    d += "destination " + std::to_string(a.destinationSector) + " -> " + std::to_string(b.destinationSector) + "; ";
  if (a.shipLetter != b.shipLetter)
    d += std::string("ship letter '") + a.shipLetter + "' -> '" + b.shipLetter + "'; ";
  return d;
}

template <size_t N>
void RunOlderCases(const OlderCase (&cases)[N]) {
  for (const OlderCase& o : cases) {
    for (Arrival how : {BYTE_BY_BYTE, THROUGH_PORT}) {
      // The older fields' expectation is taken after the case's set-up.
      static const OlderCase* current;
      current = &o;
      CheckCase c = o.c;
      static OlderShipState want2;
      c.given = [] {
        if (current->c.given) current->c.given();
        if (current->given2) current->given2();
        want2 = ship2;
        if (current->expect2) current->expect2(want2);
      };
      RunCase(c, how);
      EXPECT_EQ(OlderDifferences(want2, ship2), "") << o.c.what;
    }
  }
}
