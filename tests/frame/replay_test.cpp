// The replay of a recorded session: what changed and what was sent, in
// order, with the check that did it.
#include "frame/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "state/ship_state.h"

namespace {

// Reads the recording as raw bytes, since the report counts offsets in them. A file that cannot be
// opened gives "", which the caller must refuse before it replays anything.
std::string ReadSession() {
  std::string dir = __FILE__;
  // With no '/' in the path, npos + 1 wraps to 0 and dir becomes "", so the data is then looked
  // for relative to the working directory.
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  std::ifstream in(dir + "data/session.log", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// The report's lines without their byte offsets.
std::vector<std::string> WithoutOffsets(const std::vector<std::string>& lines) {
  std::vector<std::string> v;
  // Cuts through the first blank: "120 check 1 x" becomes "check 1 x". A line without a blank
  // stays whole, again because npos + 1 is 0.
  for (const std::string& l : lines) v.push_back(l.substr(l.find(' ') + 1));
  return v;
}

// The whole list is compared, so a missing, extra or reordered line fails. The entries build on
// each other: check 25 raises the speed from 0 to 4.5 and check 29 takes it from 4.5 back to 0.
TEST(Replay, RecordedSession) {
  std::string session = ReadSession();
  ASSERT_FALSE(session.empty());
  ReplayStart();
  std::vector<std::string> report = Lines(ReplayBytes(session));
  std::vector<std::string> want = {
      "check 1 identification line: commander name \"\" -> \"Jim Kirk\"",
      "check 13 report header and ship line: ship name \"\" -> \"Commander Jim Kirk: The Enterprise\"",
      "check 17 neutron flux line: neutron flux 0 -> 4200",
      "check 17 neutron flux line: sent \"flu\\r\"",
      "check 18 shields line: up: motion state 'S' -> 'I'; shields up false -> true",
      "check 25 speed change report: motion state 'I' -> 'W'; speed 0 -> 4.5; shields up true -> false",
      "check 29 leaving hyperspace: motion state 'W' -> 'I'; speed 4.5 -> 0",
      "check 29 leaving hyperspace: sent \"shi up\\rimp 0 0\\r\"",
      "check 44 gravity pull: planet '1' -> '3'",
      "check 44 gravity pull: sent \"orb 3\\r\"",
      "check 33 stationary orbit: motion state 'I' -> 'O'",
      "check 3 version query line: sent \"freq a hail\\rsend a VTRX V1.14 02/15/95\\r\"",
      "check 4 sector scan header: sector X 0 -> 120; sector Y 0 -> -45; sector known false -> true",
      "check 46 torpedoes fired: sent \"shi up\\r\"",
      "check 36 new heading: heading -1 -> 135",
      "check 38 energy cloud: sent \"rep nav\\rsca lo\\r\"",
  };
  EXPECT_EQ(WithoutOffsets(report), want);

  // The offset is that of the byte whose arrival made the change: the
  // carriage return that ends the identification line.
  ASSERT_FALSE(report.empty());
  // stoul reads the leading digits and stops at the blank after them.
  size_t offset = std::stoul(report[0]);
  std::string line = "\r\nID:Jim Kirk, Captain of the Fleet\r";
  // Both sides are unsigned; without this check the subtraction below could wrap to a huge
  // position. The line is 36 bytes long, so at the very start of a session its last byte would
  // have offset 35.
  ASSERT_GE(offset + 1, line.size());
  EXPECT_EQ(session.substr(offset + 1 - line.size(), line.size()), line);
}

// Floats are written with enough digits to tell neighbouring values apart, hence 0.99000001 for
// 0.99f. Quotes inside a name are escaped, and changes are joined by "; ".
TEST(Replay, ShipDifferencesNameEveryChangedField) {
  ShipStateInit();
  ShipState before = ship;
  EXPECT_EQ(ShipDifferences(before, ship), "");
  ship.speed = 0.99f;
  ship.target = 'C';
  std::snprintf(ship.shipName, sizeof ship.shipName, "x: The \"Q\"");
  EXPECT_EQ(ShipDifferences(before, ship),
            "speed 0 -> 0.99000001; target ' ' -> 'C'; ship name \"\" -> \"x: The \\\"Q\\\"\"");
}

}  // namespace
