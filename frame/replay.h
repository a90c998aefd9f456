// Replaying a recorded session headless: the host's bytes (or a log of
// the translated text) run through the host stream as the main loop would
// run them, and every change of the ship state and every command typed to
// the host is reported with the check whose reaction caused it.
#pragma once
#include <string>

#include "state/ship_state.h"

// The fields that differ, as "name old -> new" joined by "; ".
std::string ShipDifferences(const ShipState& before, const ShipState& after);

// Fields an edition keeps beyond the shared ship state: noted before each
// byte, their changes ("name old -> new; ...") reported after it.
struct ReplayWatch {
  void (*note)();
  std::string (*changes)();
};

// The trace starts afresh, byte offsets from 0; watch may be empty.
void ReplayReset(ReplayWatch watch);

// A fresh program: start values, a 50-row screen with the start screens,
// the loopback line as the host. Sound is off.
void ReplayStart();
// Feeds bytes and returns one line per change and per command sent:
//   <byte offset> check <n> <name>: <field> <old> -> <new>
//   <byte offset> check <n> <name>: sent "<text>"
// Offsets count from the first byte fed since ReplayStart.
std::string ReplayBytes(const std::string& bytes);
