// The keyboard step: keys in, bytes to the host and state out.
#include "commands/hotkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "frame/frame.h"
#include "frame/start_screens.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "state/flags.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

// Scan codes of the extended keys used below.
enum Scan : uint8_t {
  // These are the PC's extended key codes. Letters are numbered along the keyboard rows, not by
  // the alphabet: the top row starts at 16 with Q, the bottom row at 44 with Z.
  kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltU = 22, kAltI = 23, kAltO = 24,
  kAltP = 25, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35, kAltJ = 36, kAltL = 38,
  kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49, kAltM = 50,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
  kInsert = 82, kDelete = 83, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
  kCtrlHome = 119, kAlt1 = 120, kAlt9 = 128, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131,
  kCtrlPgUp = 132, kShiftTab = 15, kCtrlPrtSc = 114,
};

// Setup, in the fixture's start state: nothing armed, uncloaked, the
// sector unknown, sound on.
struct HotKeyTest : ::testing::Test {
  // The work is in Reset() because table tests call it again for each case; SetUp itself runs only
  // once per test.
  void SetUp() override { Reset(); }
  // The start state, between the cases of a table too.
  void Reset() {
    FreshScreen(50);
    ShipStateInit();
    SettingsDefaults();
    PromptsInit();
    CommandLineInit();
    SendInit();
    HotKeysInit();
    KeyQueueClear();
    UartUseLoopback(true);
    PortInit();
    ASSERT_TRUE(PortOpen(1));
    // Throws away whatever opening the port may have sent, so that the first result of a test
    // holds only the bytes of its own keys.
    UartLoopbackTakeSent();
    ToneRecordClear();
  }
  void TearDown() override { KeyQueueClear(); }

  // Handles every queued key, one per pass as the main loop does.
  static std::string Run() {
    while (KeyQueueLength() > 0) HandleKey();
    // Taking also empties the record, so each call returns the bytes of its own keys and nothing
    // from earlier ones.
    return UartLoopbackTakeSent();
  }
  // Suits keys that finish by themselves. A key whose handler waits for further keys needs those
  // queued first, so the help and configuration tests push all of them and then call Run().
  static std::string Extended(uint8_t scan) {
    KeyPushExtended(scan);
    return Run();
  }
  static std::string Characters(const std::string& s) {
    // Goes through unsigned char so that "\xff" is queued as 255 and not as a negative number
    // where char is signed.
    for (unsigned char c : s) KeyPush(c);
    return Run();
  }
};

// Looks at the newest tone only, and an empty record counts as no match.
bool LastToneIsSweep(int from, int to) {
  int n = ToneRecordCount();
  if (n == 0) return false;
  ToneEvent e = ToneRecordAt(n - 1);
  return e.kind == TONE_SWEEP && e.fromHz == from && e.toHz == to;
}
bool Rising() { return LastToneIsSweep(200, 4500); }
// Both a refusal and a disarming end in this sweep, so tests that use it check the armed state as
// well.
bool Falling() { return LastToneIsSweep(4500, 200); }

struct SendCase {
  const char* name;
  uint8_t scan;
  // Called for every case without a null check, hence NoSetup for those that change nothing. It
  // must run after Reset(), which would undo it.
  void (*setup)();
  const char* sent;
};

void NoSetup() {}
void Cloaked() { ship.cloakOn = true; }
void ShieldsUp() { ship.shieldsUp = true; }
// The planet is kept as a digit character, not a number, and appears unchanged in "sca pl 3".
void Planet3() { ship.planet = '3'; }
void MineDelay25() { ship.mineDelay = 25; }
void CloakedMineDelay25() {
  ship.cloakOn = true;
  ship.mineDelay = 25;
}
void UnknownAtOrigin() {
  ship.sectorKnown = false;  // a position not read is no reason to refuse
  ship.sectorX = 0;
  ship.sectorY = 0;
}
// One coordinate other than 0 is enough for a position to count as away from the origin.
void KnownNearOrigin() {
  ship.sectorKnown = true;
  ship.sectorX = 0;
  ship.sectorY = 1;
}

TEST_F(HotKeyTest, ExtendedKeysSendTheirCommands) {
  // While cloaked, weapons and devices are wrapped in "clo off" and "clo on"; the torpedoes' "shi
  // up" still comes before the cloak returns. The shield and cloak keys pick their command from
  // the ship state. The turn keys step by 45 degrees round the keypad, and past 180 the angle
  // turns negative: End gives -135, not 225.
  const SendCase cases[] = {
      {"torpedoes", kAltT, NoSetup, "tor @\rtor @\rtor @\rshi up\r"},
      {"torpedoes cloaked", kAltT, Cloaked, "clo off\rtor @\rtor @\rtor @\rshi up\rclo on\r"},
      {"torpedoes, sector unknown at 0,0", kAltT, UnknownAtOrigin, "tor @\rtor @\rtor @\rshi up\r"},
      {"torpedoes next to the origin", kAltT, KnownNearOrigin, "tor @\rtor @\rtor @\rshi up\r"},
      {"decoys", kAltD, NoSetup, "dec\rdec\rdec\r"},
      {"decoys cloaked", kAltD, Cloaked, "clo off\rdec\rdec\rdec\rclo on\r"},
      {"jammer cloaked", kAltJ, Cloaked, "clo off\rjam\rclo on\r"},
      {"zipper", kAltZ, NoSetup, "zip\r"},
      {"mine", kAltN, MineDelay25, "min 25\r"},
      {"mine cloaked", kAltN, CloakedMineDelay25, "clo off\rmin 25\rclo on\r"},
      {"mine, sector unknown at 0,0", kAltN, UnknownAtOrigin, "min 50\r"},
      {"planet scan", kAltQ, Planet3, "sca pl 3\r"},
      {"shields up", kAltS, NoSetup, "shi up\r"},
      {"shields down", kAltS, ShieldsUp, "shi down\r"},
      {"cloak on", kAltC, NoSetup, "clo on\r"},
      {"cloak off", kAltC, Cloaked, "clo off\r"},
      {"flux pod", kAltF, NoSetup, "flu\r"},
      {"ship scan", kAltL, NoSetup, "sca sh @\r"},
      {"range 1", kAlt1, NoSetup, "sca ra 1\r"},
      {"range 9", kAlt9, NoSetup, "sca ra 9\r"},
      {"sector scan", kAlt0, NoSetup, "sca se\r"},
      {"long range", kAltMinus, NoSetup, "sca lo\r"},
      // Stopped, no lock: the turn keys turn relative to the nose.
      {"Up", kUp, NoSetup, "imp 0 0\r"},
      {"PgUp", kPgUp, NoSetup, "imp 0 45\r"},
      {"Right", kRight, NoSetup, "imp 0 90\r"},
      {"PgDn", kPgDn, NoSetup, "imp 0 135\r"},
      {"Down", kDown, NoSetup, "imp 0 180\r"},
      {"End", kEnd, NoSetup, "imp 0 -135\r"},
      {"Left", kLeft, NoSetup, "imp 0 -90\r"},
      {"Home", kHome, NoSetup, "imp 0 -45\r"},
      {"Ctrl-PgUp", kCtrlPgUp, NoSetup, "imp 0 1\r"},
      {"Ctrl-Home", kCtrlHome, NoSetup, "imp 0 -1\r"},
      {"Ctrl-Right", kCtrlRight, NoSetup, "imp 0 15\r"},
      {"Ctrl-Left", kCtrlLeft, NoSetup, "imp 0 -15\r"},
      {"Ctrl-PgDn", kCtrlPgDn, NoSetup, "imp 0 30\r"},
      {"Ctrl-End", kCtrlEnd, NoSetup, "imp 0 -30\r"},
      {"Insert", kInsert, NoSetup, "imp 11 0\r"},
      {"Delete", kDelete, NoSetup, "imp 0 0\r"},
      {"Alt-W", kAltW, NoSetup, "war 1 0\r"},
      {"Alt-I", kAltI, NoSetup, "imp 99 0\r"},
      {"Alt-E", kAltE, NoSetup, ""},
      {"Alt-G", kAltG, NoSetup, ""},
      {"Ctrl-PrtSc", kCtrlPrtSc, NoSetup, ""},
      {"Alt-equals", kAltEquals, NoSetup, ""},
  };
  for (const SendCase& c : cases) {
    // A key can change flags that the next case depends on, so each case starts afresh.
    Reset();
    c.setup();
    EXPECT_EQ(Extended(c.scan), c.sent) << c.name;
    // The key is recorded even when it sends nothing, as with Alt-E.
    EXPECT_EQ(lastKey, c.scan) << c.name;
  }
}

TEST_F(HotKeyTest, WeaponsAreRefusedAtTheOrigin) {
  struct Case {
    const char* name;
    uint8_t scan;
  } cases[] = {{"torpedoes", kAltT}, {"mine", kAltN}, {"phasers", kAltP}, {"hyper-phaser", kAltH},
               {"missiles", kAltM}};
  for (const Case& c : cases) {
    Reset();
    // Only the flag is set: the start state leaves both coordinates at 0, so this alone puts the
    // ship at a known origin. With the flag off, the same coordinates let torpedoes and mines
    // through.
    ship.sectorKnown = true;
    EXPECT_EQ(Extended(c.scan), "") << c.name;
    EXPECT_TRUE(Falling()) << c.name;
    // 'D' is the disarmed state. The falling sweep alone would not tell whether the weapon had
    // been armed first.
    EXPECT_EQ(ship.fireMode, 'D') << c.name;
    EXPECT_FALSE(ship.missileVolleyArmed) << c.name;
  }
}

TEST_F(HotKeyTest, ArmingTogglesAndSwitchesBetweenBeams) {
  // Starts with the other beam armed: Alt-P must switch straight to 'P' in one press. Arming also
  // sends a ship scan, while disarming sends nothing.
  ship.fireMode = 'H';
  EXPECT_EQ(Extended(kAltP), "sca sh @\r");
  EXPECT_EQ(ship.fireMode, 'P');
  EXPECT_TRUE(Rising());
  EXPECT_EQ(Extended(kAltP), "");
  EXPECT_EQ(ship.fireMode, 'D');
  EXPECT_TRUE(Falling());
  EXPECT_EQ(Extended(kAltH), "sca sh @\r");
  EXPECT_EQ(ship.fireMode, 'H');

  EXPECT_EQ(Extended(kAltM), "sca sh @\r");
  EXPECT_TRUE(ship.missileVolleyArmed);
  EXPECT_TRUE(Rising());
  EXPECT_EQ(Extended(kAltM), "");
  EXPECT_FALSE(ship.missileVolleyArmed);
  EXPECT_TRUE(Falling());
  EXPECT_EQ(ship.fireMode, 'H');  // the missiles leave the beams alone
}

// The origin blocks only arming. Both weapons start armed here at a known 0,0, and the keys must
// still turn them off.
TEST_F(HotKeyTest, DisarmingAtTheOriginIsNotRefused) {
  ship.fireMode = 'P';
  ship.missileVolleyArmed = true;
  ship.sectorKnown = true;
  EXPECT_EQ(Extended(kAltP), "");
  EXPECT_EQ(Extended(kAltM), "");
  EXPECT_EQ(ship.fireMode, 'D');
  EXPECT_FALSE(ship.missileVolleyArmed);
}

TEST_F(HotKeyTest, NearbyShipsScansUpToTheConfiguredLetter) {
  settings.scanCountLetter = 'E';
  EXPECT_EQ(Extended(kAltU), "sca sh A\rsca sh B\rsca sh C\rsca sh D\rsca sh E\r");
  settings.scanCountLetter = 'A';
  EXPECT_EQ(Extended(kAltU), "sca sh A\r");
  // '@' is the character just before 'A', so the run from 'A' up to it is empty and nothing is
  // sent.
  settings.scanCountLetter = '@';
  EXPECT_EQ(Extended(kAltU), "");
}

TEST_F(HotKeyTest, OrbitSendsAndFlipsAutoOrbitEvenInOrbit) {
  ship.planet = '4';
  ship.motionState = 'O';
  // The order goes out on both presses, whichever way the flag flips. The flag starts on, so the
  // first press turns it off.
  EXPECT_EQ(Extended(kAltO), "orb 4\r");
  EXPECT_FALSE(ship.autoOrbit);
  EXPECT_EQ(Extended(kAltO), "orb 4\r");
  EXPECT_TRUE(ship.autoOrbit);
}

TEST_F(HotKeyTest, FunctionKeysPlayTheirBanksOnly) {
  // Every macro sends itself at once, so the sent bytes name the line.
  for (int k = 1; k <= kMacroCount; k++) std::snprintf(macroLines[k], kMacroMax + 1, "m%d^M", k);
  // Banks start 12 lines apart but have only 10 keys each, which leaves two lines unused after
  // each bank. Scan 86 is the third key of the second bank: 86 - 84 + 13 = 15, so it must send
  // "m15".
  struct Bank {
    uint8_t firstScan;
    int firstLine;
  } banks[] = {{59, 1}, {84, 13}, {94, 25}, {104, 37}};
  for (const Bank& b : banks) {
    for (int i = 0; i < 10; i++) {
      std::string expect = "m" + std::to_string(b.firstLine + i) + "\r";
      EXPECT_EQ(Extended(static_cast<uint8_t>(b.firstScan + i)), expect) << int(b.firstScan + i);
    }
  }
  // F11, F12 in all four banks.
  for (uint8_t scan : {133, 134, 135, 136, 137, 138, 139, 140}) EXPECT_EQ(Extended(scan), "") << int(scan);
  // No key at all plays the unused lines.
  for (int scan = 1; scan <= 255; scan++) {
    if (scan == 3 || scan == kAltV) continue;  // these wait for keys of their own
    std::string sent = Extended(static_cast<uint8_t>(scan));
    // Some of these keys open a prompt; closing it keeps one key's prompt from affecting the next.
    ClosePrompt();
    // The last two lines of each group of twelve, which no bank reaches.
    for (int unused : {11, 12, 23, 24, 35, 36, 47, 48})
      EXPECT_EQ(sent.find("m" + std::to_string(unused) + "\r"), std::string::npos) << scan;
  }
  // Every macro ends in the marker and goes straight out, so none may leave text in the line.
  EXPECT_STREQ(commandLine, "");
}

TEST_F(HotKeyTest, CharacterKeysEditAndSendTheLine) {
  EXPECT_EQ(Characters("flu"), "");
  EXPECT_STREQ(commandLine, "flu");
  EXPECT_EQ(Characters("\x08\x08"), "");  // Backspace
  EXPECT_STREQ(commandLine, "f");
  EXPECT_EQ(Characters("\t"), "");
  EXPECT_STREQ(commandLine, "f    ");
  EXPECT_EQ(Extended(kShiftTab), "");
  EXPECT_STREQ(commandLine, "f");
  // Ctrl-Enter arrives as code 10 and Enter as 13. The first only adds the two characters "^M" to
  // the line.
  EXPECT_EQ(Characters("\n"), "");  // Ctrl-Enter types the marker
  EXPECT_STREQ(commandLine, "f^M");
  // The marker goes out as a return, so one line carries two commands.
  EXPECT_EQ(Characters("x\r"), "f\rx\r");
  EXPECT_STREQ(commandLine, "");
  EXPECT_EQ(Extended(kAltB), "");  // the last command comes back
  // The line is remembered as typed, with "^M" and not the return that was sent. Since the marker
  // is not at its end, bringing it back does not send it.
  EXPECT_STREQ(commandLine, "f^Mx");
  EXPECT_EQ(Characters("\x1b"), "");  // ESC with no prompt clears the line
  EXPECT_STREQ(commandLine, "");
  // Codes with no row are ignored.
  EXPECT_EQ(Characters(std::string("\x01\x07\x0b\x7f\xff", 5)), "");
  EXPECT_STREQ(commandLine, "");
}

TEST_F(HotKeyTest, FlowControlKeysGoStraightToThePort) {
  Characters("ab");
  // The two flow control characters go out alone, with no return after them, and without touching
  // the half-typed line.
  EXPECT_EQ(Characters("\x11"), "\x11");
  EXPECT_EQ(Characters("\x13"), "\x13");
  EXPECT_STREQ(commandLine, "ab");
}

TEST_F(HotKeyTest, PrintableKeysAnswerAnOpenPrompt) {
  Characters("ab");
  EXPECT_EQ(Extended(kAltR), "");
  EXPECT_EQ(promptState, 'R');
  // One letter completes the command, with no Enter needed, and it must not land in the command
  // line.
  EXPECT_EQ(Characters("n"), "rep nav\r");
  EXPECT_EQ(promptState, 0);
  EXPECT_STREQ(commandLine, "ab");
  // ESC closes an open prompt and leaves the line alone.
  Extended(kAltX);
  // With a prompt open, ESC stops at closing it; only without one does it clear the line.
  EXPECT_EQ(Characters("\x1b"), "");
  EXPECT_EQ(promptState, 0);
  EXPECT_STREQ(promptText, "");
  EXPECT_STREQ(commandLine, "ab");
  // Leaving the Alt-X prompt by ESC must not count as agreeing to exit.
  EXPECT_FALSE(exitRequested);
}

TEST_F(HotKeyTest, HelpScreenWaitsForOneKeyAndPutsTheScreenBack) {
  // A help image unlike the screen under it.
  RestoreWindow(windowRecords[11]);
  // AreaSize() measures the current window, so window 11 has to be active here. The image is pairs
  // of bytes, a character and then its attribute.
  std::vector<uint8_t> help(AreaSize());
  for (size_t i = 0; i < help.size(); i += 2) {
    help[i] = 'H';
    help[i + 1] = 0x1A;
  }
  // Points into a local vector, so it is set back to null before the vector goes away.
  helpImage = help.data();
  RestoreWindow(windowRecords[1]);
  TextWrite("game text");
  std::vector<Cell> before = ScreenCells();
  TextLayer layer = text;

  // All keys are queued beforehand because the help key waits inside its own HandleKey() call,
  // where the test could not push any.
  KeyPushExtended(kAltV);
  KeyPushExtended(kScanWheelDown);  // the wheel turned over it: still waiting
  KeyPushExtended(kUp);  // ends the wait and does nothing else
  // Up would normally send "imp 0 0"; the empty result shows that it was used up by the wait.
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(KeyQueueLength(), 0);
  helpImage = nullptr;

  std::vector<Cell> after = ScreenCells();
  // Compares all 4000 cells, not just the help window, so damage outside it would show too.
  for (int i = 0; i < 80 * 50; i++) {
    ASSERT_EQ(after[i].ch, before[i].ch) << i;
    ASSERT_EQ(after[i].attr, before[i].attr) << i;
  }
  EXPECT_EQ(text.left, layer.left);
  EXPECT_EQ(text.top, layer.top);
  EXPECT_EQ(text.bottom, layer.bottom);
  EXPECT_EQ(text.x, layer.x);
  EXPECT_EQ(text.y, layer.y);
  EXPECT_EQ(text.attr, layer.attr);
}

TEST_F(HotKeyTest, HelpScreenEndsOnAPlainKeyToo) {
  KeyPushExtended(kAltV);
  KeyPush('q');
  EXPECT_EQ(Run(), "");
  // Had the wait passed it on, the 'q' would stand in the line.
  EXPECT_STREQ(commandLine, "");  // the key was consumed
}

TEST_F(HotKeyTest, CtrlTwoRunsTheConfigurationDialog) {
  TempDir dir;
  // The dialog saves its file under a relative name, so the test first moves into a directory of
  // its own.
  TempDirEnter(&dir);
  KeyPushExtended(3);
  // "400" answers the first question; the four returns after it keep the other three numbers and
  // the sound setting.
  for (unsigned char c : std::string("400\r\r\r\r\r")) KeyPush(c);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(settings.maxCoordinate, 400);
  std::FILE* f = std::fopen("vtrx3.cfg", "rb");
  // EXPECT rather than ASSERT, because a fatal failure would return before TempDirLeave().
  EXPECT_NE(f, nullptr);
  if (f) std::fclose(f);
  TempDirLeave(&dir);
}

}  // namespace
