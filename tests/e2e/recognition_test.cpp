// The game read end to end: the test plays a scripted host on the COM
// line and watches the panel and the commands the program answers with.
#include "player.h"

namespace {

// Lines that match nothing, to grow the capture buffer past the lengths
// some checks wait for.
const char* const kChatter =
    "Kla: the fleet is hailing the starbase near the rim of the galaxy\r\n"
    "Mor: engage the cloak and hold the orbit until the convoy has passed\r\n"
    "Vex: four torpedoes left and the phaser banks are warm, standing by\r\n";

// Sends host text and returns what the program sent for it; the fence
// command typed afterwards shows that every answer has gone out.
std::string AnswerTo(Session* s, const std::string& hostText) {
  HostTake(s);
  if (!HostSend(s, hostText)) return "(host text not sent)";
  // The text is read before the fence's keys are handled only if it is
  // on screen first.
  std::string lastLine = hostText.substr(0, hostText.find_last_not_of("\r\n") + 1);
  lastLine = lastLine.substr(lastLine.find_last_of('\n') + 1);
  if (!lastLine.empty() && !WaitForText(s, lastLine, kWaitMs)) return "(host text not shown)";
  TypeText(s, kFence);
  if (!WaitFor(s, [&] { return EndsWith(HostReceived(s), kFence); }, kWaitMs))
    return "(fence never arrived) " + HostReceived(s);
  std::string got = HostTake(s);
  return got.substr(0, got.size() - strlen(kFence));
}

TEST(GameRead, BoardingAndReportNameTheCommanderAndTheShip) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);

  ASSERT_TRUE(HostSend(g.s, kChatter));
  ASSERT_TRUE(HostSend(g.s, "\r\nWelcome back Commander Rhea Solano, the con is yours.\r\n"));
  EXPECT_TEXT(g.s, 29, kCommandBottom, "╡ Commander Rhea Solano ╞") << ScreenDump(g.s);

  std::string report = std::string(kChatter) +
                       "\r\nNavigational Report\r\n--------------------------------------\r\n"
                       "Rhea Solano: The Kestrel Reach\r\n";
  ASSERT_TRUE(HostSend(g.s, report));
  EXPECT_ROW(g.s, kCommandTop, CentredTitle("╛ Rhea Solano: The Kestrel Reach ╘"));

  // Flux under 5000 loads a pod; more does not.
  EXPECT_EQ(AnswerTo(g.s, "Neutron Flux............ 4200\r\n"), "flu\r");
  EXPECT_EQ(AnswerTo(g.s, "Neutron Flux............ 38250\r\n"), "");

  // The game menu forgets both names.
  ASSERT_TRUE(HostSend(g.s, "\r\n   Vantarion Menu\r\n"));
  EXPECT_TEXT(g.s, 31, kCommandBottom, "╡ Commander unknown ╞");
  EXPECT_ROW(g.s, kCommandTop, CentredTitle("╛ Vantarion Control Panel V1.14 ╘"));
}

TEST(GameRead, HeadingReportWithAHeadingLockSteers) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  const int headingRow = PanelRow(5);
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "W", "1", "2", "Enter"}), "war 12 0\r");
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "H", "9", "0", "Enter"}), "war 12 91\r");

  EXPECT_EQ(AnswerTo(g.s, "***\r\nHelm reports we are now heading 45 degrees.\r\n"), "war 12 45\r");
  EXPECT_TEXT(g.s, 34, headingRow, " 45");
  // Across north: from 300 the shortest turn to 90 is to the right.
  EXPECT_EQ(AnswerTo(g.s, "***\r\nHelm reports we are now heading 300 degrees.\r\n"), "war 12 150\r");
  EXPECT_TEXT(g.s, 34, headingRow, "300");
}

TEST(GameRead, SectorLockSteersAndTheArrivalStopsTheShip) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  const int xRow = PanelRow(4), yRow = PanelRow(5);

  EXPECT_EQ(AnswerTo(g.s, "\r\nNavigating SS# 3 4\r\n"), "");
  EXPECT_TEXT(g.s, 7, xRow, "     3");
  EXPECT_TEXT(g.s, 7, yRow, "     4");
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "W", "2", "Enter"}), "war 2 0\r");
  EXPECT_EQ(AnswerTo(g.s, "***\r\nHelm reports speed is now warp 2 point 000, Sir.\r\n"), "");

  // Destination 5 6: larger X and Y, 45 degrees off the south; heading
  // unknown (-1), so the turn is 135 + 1.
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "S", "5", "Enter", "6", "Enter"}), "war 2 136\r");
  EXPECT_TEXT(g.s, 16, xRow, "     5");

  // On course after the turn; into the next sector, due south now.
  EXPECT_EQ(AnswerTo(g.s, "***\r\nHelm reports we are now heading 135 degrees.\r\n"), "war 2 0\r");
  EXPECT_EQ(AnswerTo(g.s, std::string(kChatter) +
                              "***\r\nHelm reports leaving Sector 3 4 and entering Sector 5 5\r\n"),
            "war 2 45\r");

  // Arriving at warp leaves warp and keeps the lock ...
  EXPECT_EQ(AnswerTo(g.s, std::string(kChatter) +
                              "***\r\nHelm reports leaving Sector 5 5 and entering Sector 5 6\r\n"),
            "war 0 0\r");
  EXPECT_TEXT(g.s, 16, xRow, "     5");
  // ... and the next report below warp stops the ship and ends it.
  EXPECT_EQ(AnswerTo(g.s, "***\r\nHelm reports speed is now warp 0 point 990, Sir.\r\n"), "");
  EXPECT_EQ(AnswerTo(g.s, "\r\nGalactic Heading.......  180\r\n"), "imp 0 0\r");
  EXPECT_TEXT(g.s, 16, xRow, "xxxxxx");
}

TEST(GameRead, BearingReportWithPhasersArmedFires) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  SentFor(g.s, {"Alt-P"});
  std::string fired = AnswerTo(g.s, "\r\nBearing: -45  H  Range 1200\r\n");
  EXPECT_EQ(fired.rfind("pha -45 ", 0), 0u) << fired;
  EXPECT_TRUE(EndsWith(fired, "\rshi up\r")) << fired;
  // Fired once: the next bearing is only a bearing.
  EXPECT_EQ(AnswerTo(g.s, "\r\nBearing: 30   H  Range 900\r\n"), "");
}

TEST(GameRead, SectorScanOpensTheSensorDisplayAndTheClosingLineEndsIt) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(HostSend(g.s, std::string(kChatter) + "\r\n   Sector Scan mag:1x (s:12 -7)\r\n"
                            "   +=====Shp  Dist  Brg  Hdg  Spd=+\r\n"
                            "   |A  120.5   -45   90   3      |\r\n"
                            "   |B   80.0    10  180   0      |\r\n"
                            "   +------------------------------+\r\n>"
                            "\r\nAfter the scan.\r\n"));
  std::string title = "╕Sector Scan mag:1x╒";
  while (CodePoints(title) < 29) title = "═" + title + "═";
  if (CodePoints(title) == 29) title += "═";
  title += "══╕Shp Distance Bearing Heading Speed╒═════";
  EXPECT_TEXT(g.s, TitleColumn(title, 75), 1, title) << ScreenDump(g.s);
  EXPECT_TEXT(g.s, 2, 2, "A  120.5   -45   90   3      |");
  EXPECT_TEXT(g.s, 2, 3, "B   80.0    10  180   0      |");
  EXPECT_TRUE(WaitForText(g.s, "After the scan.", kWaitMs)) << ScreenDump(g.s);
  for (int row = 2; row <= 14; row++)
    EXPECT_EQ(ScreenRow(g.s, row).find("After the scan."), std::string::npos) << "row " << row;
  EXPECT_TEXT(g.s, 7, PanelRow(4), "    12");
  EXPECT_TEXT(g.s, 7, PanelRow(5), "    -7");
}

}  // namespace
