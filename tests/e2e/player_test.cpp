// What a player does, end to end: vtrx3 on a pseudo-terminal, the keys
// pressed as xterm sends them, the host's side of the COM line read back.
// The start screen, the hot keys, the help screen and the exit.
#include "player.h"

namespace {

// --- the start screen ---

TEST(PlayerStartScreen, FramesBannerAndSettingsSummary) {
  struct Case {
    int rows;  // the terminal's, and so the text mode's
  } cases[] = {{50}, {43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows");
    PlayerSession g{StartPlayer(nullptr, {"p1", "d{com}"}, c.rows)};
    ASSERT_NE(g.s, nullptr);
    const int R = c.rows;

    // The sensor display's frame, its title centred in a 75-column edge.
    const std::string sensorTitle = "╕Tactical Sensor Display╒";
    int at = TitleColumn(sensorTitle, 75);
    EXPECT_TEXT(g.s, at, 1, sensorTitle) << ScreenDump(g.s);
    EXPECT_TEXT(g.s, 1, 1, "╔");
    ExpectColours(g.s, at + 1, 1, kCyan, kBlue);
    ExpectColours(g.s, 1, 8, kCyan, kBlue);  // left edge

    // The command frame: title on its top edge, commander on the bottom.
    EXPECT_ROW(g.s, R - 2, CentredTitle("╛ Vantarion Control Panel V1.14 ╘"));
    ExpectColours(g.s, 30, R - 2, kCyan, kBlue);
    EXPECT_TEXT(g.s, 31, R, "╡ Commander unknown ╞");
    EXPECT_TEXT(g.s, 30, R, "═");
    ExpectColours(g.s, 35, R, kCyan, kBlue);
    EXPECT_TEXT(g.s, 2, R - 1, ">");
    EXPECT_TEXT(g.s, 3, R - 1, "☼");
    ExpectColours(g.s, 3, R - 1, kLightGreen, kBlue, true);

    // The terminal window: banner and summary, one line each from its top.
    const char* const lines[] = {
        "Vantarion Control Panel, Version 1.14",
        "Compiled:  15 February 1995",
        "Operating on Com port 1, address $3F8, IRQ 4.",
        "",
        "Maximum Coordinate:  32000",
        "Alt-U scans the 5 closest ships.",
        "Default mine delay is 50 centocks.",
        "Missile flux loading is 50000.",
        "Sound:  ON",
        "",
        "",
    };
    for (int i = 0; i < (int)(sizeof lines / sizeof lines[0]); i++)
      EXPECT_ROW(g.s, 23 + i, lines[i]);
    ExpectColours(g.s, 1, 23, kGreen, kBlack);
    ExpectColours(g.s, 1, 31, kGreen, kBlack);
    int col, row;
    ScreenCursor(g.s, &col, &row);
    EXPECT_EQ(row, 23 + 11) << "the cursor waits below the summary";
    EXPECT_EQ(col, 1);
  }
}

TEST(PlayerStartScreen, PanelShowsTheShipAtRest) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  EXPECT_ROW(g.s, PanelRow(1), "╠═══╤════════╤════════╤╤══════╤═══════╤═══════╤╤═════════╤╤════════╤╤═════╩════╣");
  struct Field {
    int col, panelRow;
    const char* text;
    int fg;
  } fields[] = {
      {7, 4, "xxxxxx", kLightCyan},   // sector X, not known yet
      {16, 4, "xxxxxx", kLightCyan},  // destination X, no sector lock
      {33, 4, " stop", kLightGreen},  // current speed
      {41, 4, "0.000", kLightGreen},  // desired speed
      {34, 5, "xxx", kLightCyan},     // heading unknown
      {42, 5, "xxx", kLightCyan},     // no heading lock
      {51, 5, "xxxx", kLightCyan},    // no bearing lock
      {61, 5, "ONLINE ", kCyan},      // the host's end is open: carrier
      {78, 2, "1", kLightCyan},       // planet
      {78, 4, "1", kLightCyan},       // spread
      {78, 5, "50", kLightCyan},      // mine delay from the settings
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.text);
    EXPECT_TRUE(WaitForCell(g.s, f.col, PanelRow(f.panelRow), f.text)) << ScreenDump(g.s);
    ExpectColours(g.s, f.col + (int)strlen(f.text) - 1, PanelRow(f.panelRow), f.fg, kBlue);
  }
  // Indicators: auto orbit starts on, everything else off (black on blue).
  struct Indicator {
    int col, row;
    const char* label;
    int fg;
  } indicators[] = {{76, 3, "Shld", kBlack}, {77, 5, "Clk", kBlack},       {77, 7, "Pha", kBlack},
                    {77, 9, "Hyp", kBlack},  {77, 11, "Mis", kBlack},      {77, 13, "Orb", kLightGreen},
                    {77, 15, "Log", kBlack}};
  for (const Indicator& i : indicators) {
    EXPECT_EQ(ScreenText(g.s, i.col, i.row, (int)strlen(i.label)), i.label);
    ExpectColours(g.s, i.col, i.row, i.fg, kBlue);
  }
}

TEST(PlayerStartScreen, BannerNamesThePortAsGiven) {
  struct Case {
    std::vector<std::string> args;
    const char* banner;
  } cases[] = {
      {{"p2", "d{com}"}, "Operating on Com port 2, address $2F8, IRQ 3."},
      {{"d{com}", "i5", "p4", "a1000"}, "Operating on Com port 4, address $3E8, IRQ 5."},
      {{"p3", "a$2e8", "d{com}"}, "Operating on Com port 3, address $2E8, IRQ 4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner);
    PlayerSession g{StartPlayer(nullptr, c.args)};
    ASSERT_NE(g.s, nullptr);
    EXPECT_ROW(g.s, 25, c.banner);
  }
}

TEST(PlayerStartScreen, SummaryAndPanelFollowTheSettingsFile) {
  PlayerDir workdir;
  const std::string& dir = workdir.path;
  // 500, sound off, "H" (8 ships), mine delay 7, flux 1234.
  std::string cfg = std::string(195, '\0') + std::string("\xF4\x01\x00\x48\x07\x00\xD2\x04", 8);
  ASSERT_TRUE(FileWrite(dir + "/vtrx3.cfg", cfg));
  {
    PlayerSession g{StartPlayer(dir.c_str())};
    ASSERT_NE(g.s, nullptr);
    const char* const lines[] = {"Maximum Coordinate:  500", "Alt-U scans the 8 closest ships.",
                                 "Default mine delay is 7 centocks.", "Missile flux loading is 1234.",
                                 "Sound:  OFF"};
    for (int i = 0; i < 5; i++) EXPECT_ROW(g.s, 27 + i, lines[i]);
    EXPECT_TEXT(g.s, 78, PanelRow(5), "7 ");
    EXPECT_EQ(SentFor(g.s, {"Alt-N"}), "min 7\r");
    EXPECT_EQ(SentFor(g.s, {"Alt-U"}),
              "sca sh A\rsca sh B\rsca sh C\rsca sh D\rsca sh E\rsca sh F\rsca sh G\rsca sh H\r");
  }
}

// --- hot keys ---

TEST(PlayerHotKeys, EachKeySendsItsCommand) {
  // In order: the speed and turn rows build on the desired speed the rows
  // before them left. No host text arrives, so the ship stays stopped at an
  // unknown heading, shields down, cloak off.
  struct Case {
    const char* key;
    const char* sent;
  } cases[] = {
      {"Alt-S", "shi up\r"},
      {"Alt-C", "clo on\r"},
      {"Alt-T", "tor @\rtor @\rtor @\rshi up\r"},
      {"Alt-D", "dec\rdec\rdec\r"},
      {"Alt-J", "jam\r"},
      {"Alt-Z", "zip\r"},
      {"Alt-N", "min 50\r"},
      {"Alt-F", "flu\r"},
      {"Alt-L", "sca sh @\r"},
      {"Alt-Q", "sca pl 1\r"},
      {"Alt-O", "orb 1\r"},
      {"Alt-U", "sca sh A\rsca sh B\rsca sh C\rsca sh D\rsca sh E\r"},
      {"Alt-1", "sca ra 1\r"},
      {"Alt-5", "sca ra 5\r"},
      {"Alt-9", "sca ra 9\r"},
      {"Alt-0", "sca se\r"},
      {"Alt--", "sca lo\r"},
      {"Alt-P", "sca sh @\r"},  // arms phasers
      {"Alt-H", "sca sh @\r"},  // switches the arming to the hyper-phaser
      {"Alt-H", ""},            // disarms
      {"Alt-M", "sca sh @\r"},
      {"Alt-M", ""},
      {"Ctrl-Q", "\x11"},
      {"Ctrl-S", "\x13"},
      {"Alt-E", ""},
      {"Alt-G", ""},
      {"Alt-=", ""},
      {"F11", ""},
      {"Shift-F12", ""},
      {"F1", ""},  // no macro file: an empty macro
      // Speed: desired speed 0 -> 0.11 -> 0.22 -> 0.11 -> 0 -> 0.
      {"Insert", "imp 11 0\r"},
      {"Insert", "imp 22 0\r"},
      {"Delete", "imp 11 0\r"},
      {"Delete", "imp 0 0\r"},
      {"Delete", "imp 0 0\r"},
      {"Alt-W", "war 1 0\r"},
      {"Insert", "war 2 0\r"},
      {"Alt-I", "imp 99 0\r"},  // the ship still reports speed 0
      {"Alt-I", "imp 0 0\r"},
      // Turns with no heading lock: relative to the nose.
      {"Up", "imp 0 0\r"},
      {"PgUp", "imp 0 45\r"},
      {"Right", "imp 0 90\r"},
      {"PgDn", "imp 0 135\r"},
      {"Down", "imp 0 180\r"},
      {"End", "imp 0 -135\r"},
      {"Left", "imp 0 -90\r"},
      {"Home", "imp 0 -45\r"},
      {"Ctrl-PgUp", "imp 0 1\r"},
      {"Ctrl-Home", "imp 0 -1\r"},
      {"Ctrl-Right", "imp 0 15\r"},
      {"Ctrl-Left", "imp 0 -15\r"},
      {"Ctrl-PgDn", "imp 0 30\r"},
      {"Ctrl-End", "imp 0 -30\r"},
  };
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  for (const Case& c : cases) EXPECT_EQ(SentFor(g.s, {c.key}), c.sent) << c.key;
}

TEST(PlayerHotKeys, ArmingAndOrbitKeysLightTheIndicators) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  struct Step {
    const char* key;
    int pha, hyp, mis, orb;  // indicator colours after the key
  } steps[] = {
      {"Alt-P", kLightRed, kBlack, kBlack, kLightGreen},
      {"Alt-H", kBlack, kLightRed, kBlack, kLightGreen},
      {"Alt-M", kBlack, kLightRed, kLightRed, kLightGreen},
      {"Alt-H", kBlack, kBlack, kLightRed, kLightGreen},
      {"Alt-M", kBlack, kBlack, kBlack, kLightGreen},
      {"Alt-O", kBlack, kBlack, kBlack, kBlack},
      {"Alt-O", kBlack, kBlack, kBlack, kLightGreen},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.key);
    SentFor(g.s, {st.key});
    WaitFor(g.s, [&] {
      return ScreenCell(g.s, 77, 7).fg.pc == st.pha && ScreenCell(g.s, 77, 9).fg.pc == st.hyp &&
             ScreenCell(g.s, 77, 11).fg.pc == st.mis && ScreenCell(g.s, 77, 13).fg.pc == st.orb;
    }, kWaitMs);
    EXPECT_EQ(ScreenCell(g.s, 77, 7).fg.pc, st.pha) << "Pha";
    EXPECT_EQ(ScreenCell(g.s, 77, 9).fg.pc, st.hyp) << "Hyp";
    EXPECT_EQ(ScreenCell(g.s, 77, 11).fg.pc, st.mis) << "Mis";
    EXPECT_EQ(ScreenCell(g.s, 77, 13).fg.pc, st.orb) << "Orb";
  }
}

// The road of one key: the host's cloak report changes what the keys send.
TEST(PlayerHotKeys, HostCloakReportWrapsTheWeaponKeys) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(HostSend(g.s, "***\r\nCloaking device is now active, Sir!\r\n"));
  ASSERT_TRUE(WaitFor(g.s, [&] { return ScreenCell(g.s, 77, 5).fg.pc == kLightGreen; }, kWaitMs))
      << "Clk indicator\n" << ScreenDump(g.s);
  EXPECT_EQ(SentFor(g.s, {"Alt-C"}), "clo off\r");
  EXPECT_EQ(SentFor(g.s, {"Alt-T"}), "clo off\rtor @\rtor @\rtor @\rshi up\rclo on\r");
  EXPECT_EQ(SentFor(g.s, {"Alt-D"}), "clo off\rdec\rdec\rdec\rclo on\r");
  EXPECT_EQ(SentFor(g.s, {"Alt-N"}), "clo off\rmin 50\rclo on\r");

  ASSERT_TRUE(HostSend(g.s, "***\r\nCloaking device is now off, Sir!\r\n"));
  ASSERT_TRUE(WaitFor(g.s, [&] { return ScreenCell(g.s, 77, 5).fg.pc == kBlack; }, kWaitMs));
  EXPECT_EQ(SentFor(g.s, {"Alt-Z"}), "zip\r");
  EXPECT_EQ(SentFor(g.s, {"Alt-C"}), "clo on\r");
}

// --- help, configuration, exit ---

TEST(PlayerHelp, AltVShowsTheHelpScreenUntilAKey) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-V");
  const std::string title = "╕ Vantarion Control Panel V1.14 Help Screen ╒";
  ASSERT_TRUE(WaitForText(g.s, title, kWaitMs, 1)) << ScreenDump(g.s);
  EXPECT_EQ(ScreenText(g.s, TitleColumn(title, 80), 1, (int)CodePoints(title)), title);
  EXPECT_ROW(g.s, 2, "║     VTRX commands:                                                           ║");
  EXPECT_TEXT(g.s, 1, 3, "╟");
  EXPECT_TEXT(g.s, 80, 3, "╢");
  EXPECT_TEXT(g.s, 2, 8, "   Shield      - Alt-S   │   Faster    - Insert     │   Range 1→9   - Alt-1→9");
  EXPECT_TEXT(g.s, 2, 22, "   Systems     - Alt-R,S │   Turn -90  - Left       │   \"^M\"        - ^ENTER ");
  EXPECT_TEXT(g.s, 1, 40, "╟");
  ExpectColours(g.s, 5, 8, kLightGreen, kBlue);
  // What lies below the 43 help rows stays: the command frame.
  EXPECT_TEXT(g.s, 31, kCommandBottom, "╡ Commander unknown ╞");

  // An arrow key only ends the help screen: no turn is sent.
  EXPECT_EQ(SentFor(g.s, {"Right"}), "");
  EXPECT_TRUE(WaitFor(g.s, [&] { return !WaitForText(g.s, "Help Screen", 0); }, kWaitMs));
  EXPECT_TEXT(g.s, TitleColumn("╕Tactical Sensor Display╒", 75), 1, "╕Tactical Sensor Display╒");
  EXPECT_ROW(g.s, 25, "Operating on Com port 1, address $3F8, IRQ 4.");
  EXPECT_ROW(g.s, PanelRow(6), "╚═══╧════════╧════════╧╧══════╧═══════╧═══════╧╧═════════╧╧════════╧╧══════════╝");
}

TEST(PlayerExit, AltXThenYEndsTheProgramAndGivesTheTerminalBack) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-X");
  PressKey(g.s, "N");
  int code = -1;
  EXPECT_FALSE(SessionWaitExit(g.s, 300, &code)) << "N ended it";
  PressKey(g.s, "Alt-X");
  ASSERT_TRUE(WaitForText(g.s, "Do you really want to exit?", kWaitMs, kCommandTop));
  PressKey(g.s, "y");
  ASSERT_TRUE(SessionWaitExit(g.s, kWaitMs, &code)) << ScreenDump(g.s);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SessionTermiosDiff(g.s), "");
  EXPECT_FALSE(ScreenAltActive(g.s));
  EXPECT_TRUE(ScreenCursorVisible(g.s));
  EXPECT_EQ(HostReceived(g.s), "") << "the exit sent something to the host";
}

}  // namespace
