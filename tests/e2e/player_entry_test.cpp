// What a player types, end to end: the command line and macros, the
// one-key prompts, the panel fields edited in place and the settings dialog.
#include "player.h"

namespace {

// --- the command line and macros ---

TEST(PlayerCommandLine, TypedLineIsShownCountedAndSent) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  TypeText(g.s, "sca sh B");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "sca sh B☼")) << ScreenDump(g.s);
  ExpectColours(g.s, 11, kCommandRow, kLightGreen, kBlue, true);
  EXPECT_TEXT(g.s, 77, kCommandRow, "  8");
  EXPECT_TRUE(HostReceived(g.s).empty()) << "sent before Enter";

  PressKey(g.s, "Enter");
  EXPECT_TRUE(HostExpect(g.s, "sca sh B\r", kWaitMs));
  EXPECT_TRUE(WaitForCell(g.s, 3, kCommandRow, "☼        "));
  EXPECT_TEXT(g.s, 77, kCommandRow, "  0");
  HostTake(g.s);

  // Repeat, edit, send again.
  PressKey(g.s, "Alt-B");
  PressKey(g.s, "Backspace");
  TypeText(g.s, "C");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "sca sh C☼"));
  PressKey(g.s, "Enter");
  EXPECT_TRUE(HostExpect(g.s, "sca sh C\r", kWaitMs));
  EXPECT_EQ(HostTake(g.s), "sca sh C\r");

  // Ctrl-Enter types the marker; Enter sends both commands.
  TypeText(g.s, "flu");
  PressKey(g.s, "Ctrl-Enter");
  TypeText(g.s, "shi up");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "flu^Mshi up☼")) << ScreenDump(g.s);
  EXPECT_EQ(SentFor(g.s, {"Enter"}), "flu\rshi up\r");

  // Escape drops the line; Enter on an empty line sends a lone CR.
  TypeText(g.s, "xyz");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "xyz☼"));
  EXPECT_EQ(SentFor(g.s, {"Escape", "Enter"}), "\r");
  // Tab then Shift-Tab leaves the line as it was.
  TypeText(g.s, "jam");
  PressKey(g.s, "Tab");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "jam    ☼"));
  PressKey(g.s, "Shift-Tab");
  ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "jam☼"));
  EXPECT_EQ(SentFor(g.s, {"Enter"}), "jam\r");
}

TEST(PlayerCommandLine, FunctionKeysPlayTheMacroFile) {
  PlayerDir workdir;
  const std::string& dir = workdir.path;
  std::vector<std::string> lines(48);
  lines[0] = "flu^Mshi up^M";  // F1: sent at once
  lines[1] = "send A ";        // F2: appended to the line
  lines[10] = "sca ra 8^M";    // line 11: no key plays it
  lines[12] = "sca ra 2^M";    // Shift-F1
  lines[21] = "sca ra 6^M";    // Shift-F10
  lines[24] = "sca ra 3^M";    // Ctrl-F1
  lines[36] = "sca ra 4^M";    // Alt-F1
  lines[45] = "sca lo^M";      // Alt-F10
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  ASSERT_TRUE(FileWrite(dir + "/vtrx3.key", file));
  {
    PlayerSession g{StartPlayer(dir.c_str())};
    ASSERT_NE(g.s, nullptr);
    struct Case {
      const char* key;
      const char* sent;
    } cases[] = {
        {"F1", "flu\rshi up\r"}, {"Shift-F1", "sca ra 2\r"}, {"Shift-F10", "sca ra 6\r"},
        {"Ctrl-F1", "sca ra 3\r"}, {"Alt-F1", "sca ra 4\r"}, {"Alt-F10", "sca lo\r"},
        {"F3", ""},              {"F11", ""},               {"Shift-F11", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SentFor(g.s, {c.key}), c.sent) << c.key;

    // A macro sent at once leaves what was typed alone.
    TypeText(g.s, "sca");
    ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "sca☼"));
    HostTake(g.s);
    PressKey(g.s, "F1");
    EXPECT_TRUE(HostExpect(g.s, "flu\rshi up\r", kWaitMs));
    EXPECT_EQ(TypingArea(g.s), "sca☼");
    EXPECT_EQ(SentFor(g.s, {"Escape"}), "");

    // One without the marker waits on the line for the rest.
    PressKey(g.s, "F2");
    ASSERT_TRUE(WaitForCell(g.s, 3, kCommandRow, "send A ☼")) << ScreenDump(g.s);
    TypeText(g.s, "hello");
    HostTake(g.s);
    PressKey(g.s, "Enter");
    EXPECT_TRUE(HostExpect(g.s, "send A hello\r", kWaitMs));
    EXPECT_EQ(HostTake(g.s), "send A hello\r");
  }
}

// --- one-key prompts ---

TEST(PlayerPrompts, EachPromptShowsItsTextAndEscapeClosesIt) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  struct Case {
    std::vector<std::string> keys;
    const char* text;
  } cases[] = {
      {{"Alt-A"}, "Autopilot: Warp/Heading/Sector/Bearing/eXit"},
      {{"Alt-K"}, "Change:  Planet/Target/Spread/Delay/Log"},
      {{"Alt-K", "p"}, "Change Planet to:  1..9"},
      {{"Alt-K", "S"}, "Change Spread to:  0..5"},
      {{"Alt-K", "t"}, "Change Target to:  A..Z or SPACE"},
      {{"Alt-R"}, "Report:  Accounting/Inventory/Navigational/Systems"},
      {{"Alt-X"}, "Do you really want to exit?"},
      {{"Alt-Y"}, "Yell on radio channel:  A..C"},
      {{"Alt-R", "Alt-Y"}, "Yell on radio channel:  A..C"},  // a new prompt replaces the old
  };
  const std::string idle = CentredTitle("╛ Vantarion Control Panel V1.14 ╘");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const std::string& k : c.keys) PressKey(g.s, k);
    const std::string title = CentredTitle(std::string("╡ ") + c.text + " ╞");
    EXPECT_TRUE(WaitFor(g.s, [&] { return CommandTitle(g.s) == title; }, kWaitMs))
        << CommandTitle(g.s);
    ExpectColours(g.s, TitleColumn(title, 80) + 3, kCommandTop, kCyan, kBlue);
    PressKey(g.s, "Escape");
    EXPECT_TRUE(WaitFor(g.s, [&] { return CommandTitle(g.s) == idle; }, kWaitMs))
        << CommandTitle(g.s);
  }
  EXPECT_EQ(SentFor(g.s, {}), "") << "the prompts sent something";
}

TEST(PlayerPrompts, AnswersSendOrSetWhatTheyName) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  // In order: the planet set by one row is sent by a later one.
  struct Case {
    std::vector<std::string> keys;
    const char* sent;
  } cases[] = {
      {{"Alt-R", "A"}, "rep acc\r"},
      {{"Alt-R", "i"}, "rep inv\r"},
      {{"Alt-R", "n"}, "rep nav\r"},
      {{"Alt-R", "s"}, "rep sys\r"},
      {{"Alt-R", "q"}, ""},
      {{"Alt-X", "n"}, ""},
      {{"Alt-K", "P", "7"}, ""},
      {{"Alt-Q"}, "sca pl 7\r"},
      {{"Alt-K", "P", "0"}, ""},  // refused: planet stays 7
      {{"Alt-O"}, "orb 7\r"},
      {{"Alt-K", "T", "b"}, "lock B\r"},
      {{"Alt-K", "T", "Space"}, "lock  \r"},
      {{"Alt-K", "S", "4"}, ""},
      {{"Alt-K", "Q"}, ""},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& k : c.keys) keys += k + " ";
    EXPECT_EQ(SentFor(g.s, c.keys), c.sent) << keys;
  }
  EXPECT_TRUE(WaitForCell(g.s, 78, PanelRow(2), "7")) << "planet";
  EXPECT_TRUE(WaitForCell(g.s, 78, PanelRow(3), " ")) << "target";
  EXPECT_TRUE(WaitForCell(g.s, 78, PanelRow(4), "4")) << "spread";
  EXPECT_EQ(SentFor(g.s, {"Alt-K", "T", "z"}), "lock Z\r");
  EXPECT_TRUE(WaitForCell(g.s, 78, PanelRow(3), "Z"));
  EXPECT_TRUE(SessionRunning(g.s)) << "Alt-X then N ended the program";
}

TEST(PlayerPrompts, YellPromptPreparesTheCommandLine) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  TypeText(g.s, "old");
  PressKey(g.s, "Alt-Y");
  PressKey(g.s, "b");
  EXPECT_TRUE(WaitForCell(g.s, 3, kCommandRow, "send B ☼")) << TypingArea(g.s);
  PressKey(g.s, "Alt-Y");
  PressKey(g.s, "h");  // not a channel: the first letter of a message on A
  EXPECT_TRUE(WaitForCell(g.s, 3, kCommandRow, "send A h☼")) << TypingArea(g.s);
  TypeText(g.s, "ello");
  HostTake(g.s);
  PressKey(g.s, "Enter");
  EXPECT_TRUE(HostExpect(g.s, "send A hello\r", kWaitMs));
  EXPECT_EQ(HostTake(g.s), "send A hello\r");
}

// --- fields edited in place ---

TEST(PlayerFieldEntry, MineDelayIsTypedIntoItsPanelField) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  const int row = PanelRow(5);
  PressKey(g.s, "Alt-K");
  PressKey(g.s, "D");
  ASSERT_TRUE(WaitForCell(g.s, 78, row, "  ")) << "field blanked\n" << ScreenDump(g.s);
  TypeText(g.s, "0");
  ASSERT_TRUE(WaitForCell(g.s, 78, row, " 0")) << "right-aligned while typed";
  ExpectColours(g.s, 79, row, kLightCyan, kBlue);
  TypeText(g.s, "5");  // two digits complete the entry
  ASSERT_TRUE(WaitForCell(g.s, 78, row, "5 ")) << "shown left-aligned after";
  EXPECT_EQ(SentFor(g.s, {"Alt-N"}), "min 5\r");

  struct Case {
    const char* typed;
    const char* shown;
    const char* sent;
  } cases[] = {
      {"75", "5 ", "min 5\r"},     // out of range: kept
      {"9\r", "9 ", "min 9\r"},    // Enter ends a short entry
      {"x12", "12", "min 12\r"},   // a letter is not taken
      {"3\x1b", "12", "min 12\r"}, // Escape keeps the old value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    PressKey(g.s, "Alt-K");
    PressKey(g.s, "D");
    ASSERT_TRUE(WaitForCell(g.s, 78, row, "  "));
    TypeText(g.s, c.typed);
    EXPECT_TRUE(WaitForCell(g.s, 78, row, c.shown)) << ScreenText(g.s, 78, row, 2);
    EXPECT_EQ(SentFor(g.s, {"Alt-N"}), c.sent);
  }
}

TEST(PlayerFieldEntry, AutopilotWarpAndHeadingFields) {
  PlayerSession g{StartPlayer()};
  ASSERT_NE(g.s, nullptr);
  const int speedRow = PanelRow(4), headingRow = PanelRow(5);

  PressKey(g.s, "Alt-A");
  PressKey(g.s, "W");
  ASSERT_TRUE(WaitForCell(g.s, 41, speedRow, "     ")) << ScreenDump(g.s);
  TypeText(g.s, "1");
  ASSERT_TRUE(WaitForCell(g.s, 41, speedRow, "    1"));
  TypeText(g.s, "2");
  ASSERT_TRUE(WaitForCell(g.s, 41, speedRow, "   12"));
  EXPECT_EQ(SentFor(g.s, {"Enter"}), "war 12 0\r");
  EXPECT_TRUE(WaitForCell(g.s, 41, speedRow, "12.00"));
  ExpectColours(g.s, 41, speedRow, kLightRed, kBlue);

  // ".35" completes by itself.
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "w");
  ASSERT_TRUE(WaitForCell(g.s, 41, speedRow, "     "));
  TypeText(g.s, ".");
  ASSERT_TRUE(WaitForCell(g.s, 41, speedRow, "   0."));
  EXPECT_EQ(SentFor(g.s, {"3", "5"}), "imp 35 0\r");
  EXPECT_TRUE(WaitForCell(g.s, 41, speedRow, "0.350"));
  ExpectColours(g.s, 41, speedRow, kYellow, kBlue);

  // Heading lock on 90 with the heading unknown (-1): a turn of 91. The
  // turn keys then move the locked heading.
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "H");
  ASSERT_TRUE(WaitForCell(g.s, 42, headingRow, "   "));
  TypeText(g.s, "90");
  ASSERT_TRUE(WaitForCell(g.s, 42, headingRow, " 90"));
  EXPECT_EQ(SentFor(g.s, {"Enter"}), "imp 35 91\r");
  EXPECT_EQ(SentFor(g.s, {"Ctrl-Right"}), "imp 35 106\r");
  EXPECT_TRUE(WaitForCell(g.s, 42, headingRow, "105"));
  EXPECT_EQ(SentFor(g.s, {"Left"}), "imp 35 -89\r");
  EXPECT_TRUE(WaitForCell(g.s, 42, headingRow, "270"));
  // X in the prompt switches the locks off; turns are relative again.
  EXPECT_EQ(SentFor(g.s, {"Alt-A", "X", "Right"}), "imp 35 90\r");
  EXPECT_TRUE(WaitForCell(g.s, 42, headingRow, "xxx"));
}

std::string CfgTail(const std::string& dir) { return FileRead(dir + "/vtrx3.cfg").substr(195); }

TEST(PlayerConfig, CtrlTwoChangesTheSettingsAndTheFile) {
  PlayerDir workdir;
  const std::string& dir = workdir.path;
  {
    PlayerSession g{StartPlayer(dir.c_str())};
    ASSERT_NE(g.s, nullptr);
    ASSERT_EQ(FileRead(dir + "/vtrx3.cfg").size(), 203u);
    PressKey(g.s, "Ctrl-2");
    ASSERT_TRUE(WaitForText(g.s, "╕Configuration╒", kWaitMs, 2)) << ScreenDump(g.s);
    struct Answer {
      const char* prompt;
      const char* typed;
    } answers[] = {
        {"Maximum X or Y Coordinate: [32000] ", "500\r"},
        {"Number of closest ships to scan with Alt-U: (1-26) [5] ", "27\r"},  // refused
        {"Default delay for mines: (1-50) [50] ", "25\r"},
        {"Flux loading for missiles: (1-50000) [50000] ", "\r"},  // kept
        {"Enable Sound: (Y/n) ", "n"},
    };
    for (const Answer& a : answers) {
      SCOPED_TRACE(a.prompt);
      ASSERT_TRUE(WaitForText(g.s, a.prompt, kWaitMs)) << ScreenDump(g.s);
      TypeText(g.s, a.typed);
    }
    ASSERT_TRUE(WaitFor(g.s, [&] { return !WaitForText(g.s, "Configuration", 0); }, kWaitMs))
        << "the dialog stayed\n" << ScreenDump(g.s);
    EXPECT_TRUE(WaitFor(
        g.s, [&] { return CfgTail(dir) == std::string("\xF4\x01\x00\x45\x19\x00\x50\xC3", 8); },
        kWaitMs));
    std::string cfg = FileRead(dir + "/vtrx3.cfg");
    ASSERT_EQ(cfg.size(), 203u);
    EXPECT_EQ(cfg.substr(0, 195), std::string(195, '\0'));
    // The sensor display the dialog covered is back.
    EXPECT_TEXT(g.s, 1, 8, "║");
    EXPECT_TEXT(g.s, 2, 8, std::string(62, ' '));
    // The ship's delay is the one it started with until the next start.
    EXPECT_EQ(SentFor(g.s, {"Alt-N"}), "min 50\r");
  }
  {
    PlayerSession g{StartPlayer(dir.c_str())};
    ASSERT_NE(g.s, nullptr);
    EXPECT_ROW(g.s, 27, "Maximum Coordinate:  500");
    EXPECT_ROW(g.s, 28, "Alt-U scans the 5 closest ships.");
    EXPECT_ROW(g.s, 29, "Default mine delay is 25 centocks.");
    EXPECT_ROW(g.s, 31, "Sound:  OFF");
    EXPECT_EQ(SentFor(g.s, {"Alt-N"}), "min 25\r");

    // Enter everywhere writes the file back unchanged.
    std::string before = FileRead(dir + "/vtrx3.cfg");
    PressKey(g.s, "Ctrl-2");
    const char* const prompts[] = {
        "Maximum X or Y Coordinate: [500] ", "Number of closest ships to scan with Alt-U: (1-26) [5] ",
        "Default delay for mines: (1-50) [25] ", "Flux loading for missiles: (1-50000) [50000] ",
        "Enable Sound: (y/N) "};
    for (const char* p : prompts) {
      ASSERT_TRUE(WaitForText(g.s, p, kWaitMs)) << p << "\n" << ScreenDump(g.s);
      TypeText(g.s, "\r");
    }
    ASSERT_TRUE(WaitFor(g.s, [&] { return !WaitForText(g.s, "Configuration", 0); }, kWaitMs));
    EXPECT_EQ(FileRead(dir + "/vtrx3.cfg"), before);
  }
}

}  // namespace
