// What a player of the older edition does, end to end: vtrx2 on an 80 x 25
// pseudo-terminal, its settings file, panel, keys, dialog, help screen and
// exit.
#include "player.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;

// Screen row of the panel box's row r (1..7), and column of its column c.
int BoxRow(int r) { return 16 + r; }
int BoxCol(int c) { return 48 + c; }

// Where a command frame title stands: centred with 32 "═" after it.
int TitleAt(const std::string& title) { return (80 - static_cast<int>(CodePoints(title)) - 32) / 2 + 1; }

// The screen is drawn a little after the keys are handled.
void ExpectColoursSoon(Session* s, int col, int row, int fg) {
  EXPECT_TRUE(WaitFor(s, [&] { return ScreenCell(s, col, row).fg.pc == fg; }, kWaitMs))
      << "foreground at " << col << "," << row << " is " << ScreenCell(s, col, row).fg.pc << ", not " << fg;
}

Session* StartOlder(const char* workdir = nullptr) {
  Session* s = SessionStart(kVtrx2, {"1", "{com}"}, 80, 25, workdir);
  if (s && !WaitFor(s, [&] { return WaitForText(s, "Last Ship Letter:", 0) && ScreenText(s, 80, 25, 1) == "╝"; },
                    kWaitMs))
    ADD_FAILURE() << "vtrx2 did not show its start screen\n" << ScreenDump(s);
  return s;
}

std::string Record(uint16_t highest, char last, uint16_t lowest, uint16_t zone, uint8_t sound, uint8_t wrap) {
  std::string r(75, '\x5A');  // reserved bytes are carried as they are
  for (int v : {highest & 0xFF, highest >> 8, static_cast<int>(static_cast<uint8_t>(last)), lowest & 0xFF,
                lowest >> 8, zone & 0xFF, zone >> 8, static_cast<int>(sound), static_cast<int>(wrap)})
    r += static_cast<char>(v);
  return r;
}

std::string DefaultRecord() {
  return std::string(75, '\0') + std::string("\xF3\x01Z\x64\x00\x22\x01\x01\x00", 9);
}

TEST(OlderPlayer, StartScreenListsTheGalaxy) {
  struct Case {
    const char* name;
    std::string file;  // "" : none
    std::vector<std::string> summary;
    const char* sector;  // the panel's sector fields
  } cases[] = {
      {"no file", "",
       {"Lowest Sector:  100", "Neutral Zone:  290", "Highest Sector:  499", "Galaxy Wrap:  OFF",
        "Last Ship Letter:  Z", "Sound:  ON", "", ""},
       "xxxxx"},
      {"own galaxy", Record(109, '*', 10, 30, 0, 1),
       {"Lowest Sector:  10", "Neutral Zone:  30", "Highest Sector:  109", "Galaxy Wrap:  ON",
        "Last Ship Letter:  *", "Sound:  OFF", "", ""},
       "xxxxx"},
      // Two equal sectors in the two-sector method leave highest one below lowest.
      {"unusable galaxy", Record(99, 'K', 100, 100, 2, 7),
       {"Lowest Sector:  100", "Neutral Zone:  100", "Highest Sector:  99", "Last Ship Letter:  K",
        "Galaxy unusable: no sector lies in it.", "", ""},
       "xxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerDir dir;
    const std::string cfg = dir.path + "/vtrx2.cfg";
    if (!c.file.empty()) {
      ASSERT_TRUE(FileWrite(cfg, c.file));
    }
    PlayerSession g{StartOlder(dir.path.c_str())};
    ASSERT_NE(g.s, nullptr);
    EXPECT_ROW(g.s, 1, std::string("Vantarion Control Panel, Version 1.03") + std::string(11, ' ') +
                           "╔══╕Tactical Sensor Display╒═══╗");
    EXPECT_TEXT(g.s, 1, 2, "Compiled:  30 Aug 1993");
    EXPECT_TEXT(g.s, 1, 3, "Operating on Com Port 1 ");
    for (size_t i = 0; i < c.summary.size(); i++)
      EXPECT_EQ(ScreenText(g.s, 1, 5 + static_cast<int>(i), 48), c.summary[i] + std::string(48 - c.summary[i].size(), ' '));
    EXPECT_TEXT(g.s, BoxCol(7), BoxRow(5), c.sector);
    EXPECT_EQ(FileRead(cfg), c.file.empty() ? DefaultRecord() : c.file);
  }
}

TEST(OlderPlayer, ShortSettingsFileEndsWithOneLine) {
  PlayerDir dir;
  ASSERT_TRUE(FileWrite(dir.path + "/vtrx2.cfg", std::string(83, '\0')));
  PlayerSession g{SessionStart(kVtrx2, {"1", "{com}"}, 80, 25, dir.path.c_str())};
  ASSERT_NE(g.s, nullptr);
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, kWaitMs, &code));
  EXPECT_NE(code, 0);
  std::string out = StripCr(SessionOutput(g.s));
  EXPECT_NE(out.find("vtrx2.cfg"), std::string::npos) << out;
  EXPECT_EQ(SessionTermiosDiff(g.s), "");
}

TEST(OlderPlayer, PanelAndCommandFrame) {
  PlayerSession g{StartOlder()};
  ASSERT_NE(g.s, nullptr);
  EXPECT_ROW(g.s, 23, "╔═════════╛ Vantarion Control Panel ╘═══════════╩════╧═════╧═════╩════════╩════╣");
  EXPECT_TEXT(g.s, 15, 25, "╡ Commander unknown ╞");
  EXPECT_TEXT(g.s, BoxCol(1), BoxRow(1), "╠════╤═════╤═════╦════════╦════╣");
  EXPECT_TEXT(g.s, BoxCol(1), BoxRow(6), "║Brng├─────┤ xxx ║ ONLINE ║ Mis║");
  ExpectColours(g.s, BoxCol(20), BoxRow(6), kCyan, kBlue);

  // Arming phasers outside the neutral zone scans the target and lights Pha.
  EXPECT_EQ(SentFor(g.s, {"Alt-P"}), "sca sh Z\r");
  EXPECT_TEXT(g.s, BoxCol(29), BoxRow(4), "Pha");
  ExpectColoursSoon(g.s, BoxCol(29), BoxRow(4), kLightRed);
  // Auto orbit, on from the start, colours the planet; Alt-O switches it.
  ExpectColoursSoon(g.s, BoxCol(26), BoxRow(2), kLightRed);
  EXPECT_EQ(SentFor(g.s, {"Alt-K", "p", "2", "Alt-O"}), "orb 2\r");
  EXPECT_TEXT(g.s, BoxCol(26), BoxRow(2), "2");
  ExpectColoursSoon(g.s, BoxCol(26), BoxRow(2), kLightGreen);
  // An open prompt stands in the frame's title.
  PressKey(g.s, "Alt-R");
  const std::string report = "╡ Report:  Navigational/Systems/Accounting ╞";
  EXPECT_TEXT(g.s, TitleAt(report), 23, report);
  EXPECT_EQ(SentFor(g.s, {"s"}), "rep sys\r");
  // A destination typed into its field: three digits end the entry.
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "s", "2", "5", "0"}), "");  // no sector known yet: no turn
  EXPECT_TEXT(g.s, BoxCol(13), BoxRow(5), " 250 ");
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "x"}), "");
  EXPECT_TEXT(g.s, BoxCol(13), BoxRow(5), "xxxxx");
}

TEST(OlderPlayer, AllShipsScansUpToTheTarget) {
  PlayerSession g{StartOlder()};
  ASSERT_NE(g.s, nullptr);
  std::string all;
  for (char c = 'A'; c <= 'Z'; c++) all += std::string("sca sh ") + c + "\r";
  EXPECT_EQ(SentFor(g.s, {"Alt-U"}), all);
  EXPECT_EQ(SentFor(g.s, {"Alt-K", "t", "c", "Alt-U"}), "sca sh A\rsca sh B\rsca sh C\r");
  EXPECT_TEXT(g.s, BoxCol(26), BoxRow(3), "C");
  EXPECT_EQ(SentFor(g.s, {"Alt-=", "Alt-S", "Alt-C", "Alt-J", "Alt-Z", "Alt-N"}), "sca hy\rshi\rclo\r");
}

TEST(OlderPlayer, GalaxyDialogRewritesTheFile) {
  PlayerSession g{StartOlder()};
  ASSERT_NE(g.s, nullptr);
  const std::string cfg = SessionWorkdir(g.s) + "/vtrx2.cfg";
  // The two-sector method: sector 290 at X 9, Y 10, its neighbour 310.
  PressKey(g.s, "Ctrl-2");
  ASSERT_TRUE(WaitForText(g.s, "Change galaxy? (y/N)", kWaitMs)) << ScreenDump(g.s);
  EXPECT_TEXT(g.s, 50, 2, "╔══════╕Configuration╒═══════╗");
  TypeText(g.s, "y2");
  TypeText(g.s, "290\r310\r9\r10\r");
  EXPECT_TRUE(WaitForText(g.s, "Highest Sector: 499", kWaitMs)) << ScreenDump(g.s);
  TypeText(g.s, "300\r");  // neutral zone
  TypeText(g.s, "yk");     // wrap, last ship K
  TypeText(g.s, "n");      // sound off
  EXPECT_TRUE(WaitFor(g.s, [&] { return FileRead(cfg) == Record(499, 'K', 100, 300, 0, 1).replace(0, 75, 75, '\0'); },
                      kWaitMs))
      << ScreenDump(g.s);
  // The dialog is gone: the blank sensor page is back.
  EXPECT_TEXT(g.s, 50, 2, std::string(30, ' '));

  // Low/high with highest below lowest is refused; the size stays.
  PressKey(g.s, "Ctrl-2");
  ASSERT_TRUE(WaitForText(g.s, "Change galaxy? (y/N)", kWaitMs)) << ScreenDump(g.s);
  TypeText(g.s, "y1");
  TypeText(g.s, "400\r200\r");
  EXPECT_TRUE(WaitForText(g.s, "Galaxy size NOT adjusted.", kWaitMs)) << ScreenDump(g.s);
  TypeText(g.s, "\r\r\ry");  // zone, wrap and last ship as they are; sound on again
  EXPECT_TRUE(WaitFor(g.s, [&] { return FileRead(cfg) == Record(499, 'K', 100, 300, 1, 1).replace(0, 75, 75, '\0'); },
                      kWaitMs))
      << ScreenDump(g.s);
  // The target beyond the new last ship came back to it.
  EXPECT_TEXT(g.s, BoxCol(26), BoxRow(3), "K");
}

TEST(OlderPlayer, HelpScreenAndBack) {
  PlayerSession g{StartOlder()};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-V");
  EXPECT_ROW(g.s, 1, "╔═══════════════════╕ Vantarion Control Panel Help Screen ╒════════════════════╗");
  EXPECT_ROW(g.s, 2, "║ VTRX commands:                                                               ║");
  EXPECT_ROW(g.s, 3, "╟────────────────────────┬──────────────────────────┬──────────────────────────╢");
  EXPECT_ROW(g.s, 4, "║ Config       - Ctrl-2  │ Maneuvering              │ Defense: Cloak   - Alt-C ║");
  EXPECT_ROW(g.s, 12, "║   Range 1→9  - Alt-1→9 │   Turn 90   - Right      │        Planet  - Alt-K,P ║");
  EXPECT_ROW(g.s, 16, "║ Reports                │   Turn 1    - Ctrl-PgUp  │       \"^M\"   - Ctrl-<cr> ║");
  EXPECT_ROW(g.s, 24, "║   BearingLok - Alt-A,B │                          │           Alt-F1→F10     ║");
  EXPECT_ROW(g.s, 25, "╚════════════════════════╧══════════════════════════╧══════════════════════════╝");
  ExpectColours(g.s, 5, 4, kLightGreen, kBlue);
  // A cursor key closes it and does nothing else; the screen is as before.
  EXPECT_EQ(SentFor(g.s, {"Up"}), "");
  EXPECT_TEXT(g.s, 1, 1, "Vantarion Control Panel, Version 1.03");
  EXPECT_TEXT(g.s, BoxCol(1), BoxRow(1), "╠════╤═════╤═════╦════════╦════╣");
}

TEST(OlderPlayer, ExitClearsTheScreenAndGivesTheTerminalBack) {
  PlayerSession g{StartOlder()};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-X");
  const std::string quit = "╡ Do you really want to quit? ╞";
  EXPECT_TEXT(g.s, TitleAt(quit), 23, quit);
  PressKey(g.s, "Y");
  int code = -1;
  ASSERT_TRUE(SessionWaitExit(g.s, kWaitMs, &code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SessionTermiosDiff(g.s), "");
  EXPECT_FALSE(ScreenAltActive(g.s));
}

}  // namespace
