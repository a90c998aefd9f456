// The replay of an older game's session: the older ship fields among the
// changes, each with the check of the older table that made it.
#include "older/replay2.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/replay.h"
#include "state/edition.h"

namespace {

// Drops the first word of each line, so the wanted texts need not name byte offsets. A line
// without a space stays whole: find gives npos, and npos + 1 wraps to 0.
std::vector<std::string> WithoutOffsets(const std::string& report) {
  std::vector<std::string> v;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) v.push_back(line.substr(line.find(' ') + 1));
  return v;
}

TEST(Replay2, OlderSession) {
  const std::string rule = std::string(38, '-') + "\r\n";
  const std::string session =
      "\r\n   Vantarion Menu\r\n"
      "\r\nCommander Jim Kirk of the Federation: The Enterprise / C\r\n" + rule + "Navigational Report\r\n"
      "Navigating in SS# 250\r\n"
      "\r\nCommander Jim Kirk of the Federation: The Enterprise / C\r\n" + rule + "Systems Report\r\n"
      "Neutron Flux................ 4200\r\n"
      "***\r\nHelm reports leaving Sector 250 and entering Sector 251\r\n"
      "   Long Range Scan  (s: 251)\r\n   +------------------------------+\r\n   +------------------------------+\r\n>";
  ReplayStart2();
  std::vector<std::string> want = {
      "check 10 first report's ship letter: ship letter none -> 'C'",
      "check 16 navigation line: current sector -1 -> 250",
      "check 9 report ship line: ship name \"\" -> \"Enterprise\"",
      "check 13 neutron flux line: neutron flux 0 -> 4200",
      "check 13 neutron flux line: sent \"flu\\r\"",
      "check 31 sector change: current sector 250 -> 251",
  };
  EXPECT_EQ(WithoutOffsets(ReplayBytes(session)), want);
  // The edition is shared by the whole test program, so it is set back for the tests that run
  // after this one. EXPECT_EQ does not leave the test when it fails, so this line is reached even
  // when the reports differ.
  UseEdition(kEdition3);
}

}  // namespace
