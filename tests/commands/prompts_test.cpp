// The one-key prompts and the in-place field editors, driven by keys.
#include "commands/prompts.h"
#include "state/edition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "commands/send.h"
#include "frame/frame.h"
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

// Second bytes of extended keys, as KeyPushExtended takes them. They can equal plain characters:
// 45 for Alt-X is also the code of "-".
constexpr uint8_t kAltR = 19, kAltY = 21, kAltA = 30, kAltK = 37, kAltX = 45;
// Window rows count from 1, so window row r is screen row kPanelTop + r - 1. The bearing field on
// window row 5 is therefore read back from screen row 21, written kPanelTop + 4.
constexpr int kPanelTop = 17;  // screen row of the panel window's row 1

struct PromptTest : ::testing::Test {
  void SetUp() override {
    // The directory is entered before anything can switch logging on, because the log is opened by
    // a relative name and has to land in there.
    TempDirEnter(&dir);
    Reset();
  }
  // The start state, between the cases of a table too.
  void Reset() {
    // The flag is set to false by hand further down, which closes no file, so a log that a case
    // left on is closed while the flag still tells of it.
    if (loggingOn) LogClose();
    FreshScreen(50);
    ShipStateInit();
    SettingsDefaults();
    PromptsInit();
    CommandLineInit();
    SendInit();
    HotKeysInit();
    KeyQueueClear();
    exitRequested = false;
    loggingOn = false;
    UartUseLoopback(true);
    PortInit();
    // On failure ASSERT_TRUE leaves only this function. Called from SetUp it makes gtest skip the
    // test body, but a case loop that calls Reset runs on.
    ASSERT_TRUE(PortOpen(1));
    // Done last, so that bytes and tones from the setup itself are not counted as a case's output.
    UartLoopbackTakeSent();
    ToneRecordClear();
  }
  void TearDown() override {
    // The log is closed while its directory is still the current one, before TempDirLeave.
    if (loggingOn) LogClose();
    KeyQueueClear();
    TempDirLeave(&dir);
  }

  // An extended key, then the characters, all through the keyboard step.
  static std::string Keys(uint8_t scan, const std::string& chars) {
    // Everything is queued before the first HandleKey, because an editor opened by one key reads
    // the following ones from the same queue. "h45\r" thus opens the heading editor with its whole
    // entry waiting.
    KeyPushExtended(scan);
    for (unsigned char c : chars) KeyPush(c);
    while (KeyQueueLength() > 0) HandleKey();
    // Taking the bytes also empties the record, so each call returns just what went out since the
    // last take.
    return UartLoopbackTakeSent();
  }

  TempDir dir;
};

TEST_F(PromptTest, PromptKeysOpenTheirPrompts) {
  struct Case {
    uint8_t scan;
    char state;
    const char* text;
  } cases[] = {
      {kAltA, 'A', "Autopilot: Warp/Heading/Sector/Bearing/eXit"},
      {kAltK, 'K', "Change:  Planet/Target/Spread/Delay/Log"},
      {kAltR, 'R', "Report:  Accounting/Inventory/Navigational/Systems"},
      {kAltX, 'X', "Do you really want to exit?"},
      {kAltY, 'Y', "Yell on radio channel:  A..C"},
  };
  for (const Case& c : cases) {
    // Each replaces whatever prompt was open, sub-prompt included.
    Keys(kAltK, "p");
    EXPECT_EQ(Keys(c.scan, ""), "");
    EXPECT_EQ(promptState, c.state);
    // The "p" before it left changeItem at 'P'; a prompt that kept it would read its next key as a
    // planet number.
    EXPECT_EQ(changeItem, 0);
    EXPECT_STREQ(promptText, c.text);
  }
}

TEST_F(PromptTest, OneKeyAnswers) {
  struct Case {
    const char* name;
    uint8_t scan;
    // The answer to the prompt, or for Alt-K an item letter and then the answer to its sub-prompt:
    // in "t1" the t is taken and the 1 refused. Letters count in either case.
    const char* keys;
    const char* sent;
    const char* line;  // the command line afterwards
  } cases[] = {
      {"accounting", kAltR, "a", "rep acc\r", ""},
      {"inventory", kAltR, "I", "rep inv\r", ""},
      {"navigation", kAltR, "n", "rep nav\r", ""},
      {"systems", kAltR, "s", "rep sys\r", ""},
      {"no report", kAltR, "q", "", ""},
      {"yell on B", kAltY, "b", "", "send B "},
      {"yell on C", kAltY, "C", "", "send C "},
      {"yell starts a message on A", kAltY, "h", "", "send A h"},
      {"yell keeps the case", kAltY, "?", "", "send A ?"},
      {"target blank", kAltK, "t ", "lock  \r", ""},
      {"target letter", kAltK, "tb", "lock B\r", ""},
      {"target refused", kAltK, "t1", "", ""},
      {"planet", kAltK, "p7", "", ""},
      {"exit refused", kAltX, "n", "", ""},
      {"change, nothing", kAltK, "q", "", ""},
  };
  for (const Case& c : cases) {
    // Without this the "send A ?" of the last yell row would still stand on the command line when
    // the target rows expect it empty.
    Reset();
    EXPECT_EQ(Keys(c.scan, c.keys), c.sent) << c.name;
    EXPECT_STREQ(commandLine, c.line) << c.name;
    // A refused key closes the prompt just as an accepted one does; there is no second try.
    EXPECT_EQ(promptState, 0) << c.name;
    EXPECT_STREQ(promptText, "") << c.name;
  }
}

TEST_F(PromptTest, YellReplacesWhatWasTyped) {
  // These keys only wait in the queue here. Keys puts Alt-Y behind them, so "old" is on the
  // command line by the time the prompt opens.
  for (char c : std::string("old")) KeyPush(static_cast<uint8_t>(c));
  Keys(kAltY, "a");
  EXPECT_STREQ(commandLine, "send A ");
  for (char c : std::string("hi\r")) KeyPush(static_cast<uint8_t>(c));
  while (KeyQueueLength() > 0) HandleKey();
  // The earlier call to Keys took what was sent up to then, so this is the output of the typed
  // Enter alone.
  EXPECT_EQ(UartLoopbackTakeSent(), "send A hi\r");
}

TEST_F(PromptTest, ExitNeedsY) {
  // The refusal is tried first, since this test does not clear exitRequested again once y has set
  // it.
  Keys(kAltX, "n");
  EXPECT_FALSE(exitRequested);
  Keys(kAltX, "y");
  EXPECT_TRUE(exitRequested);
}

TEST_F(PromptTest, ChangeSubPrompts) {
  struct Case {
    char item;
    const char* text;
    char key;
    // Points into the global ship, so the address holds across Reset, which puts the start value
    // back behind it.
    char* field;
    char before, after;
  } cases[] = {
      {'p', "Change Planet to:  1..9", '7', &ship.planet, '1', '7'},
      {'p', "Change Planet to:  1..9", '0', &ship.planet, '1', '1'},
      {'s', "Change Spread to:  0..5", '0', &ship.phaserSpread, '1', '0'},
      {'s', "Change Spread to:  0..5", '6', &ship.phaserSpread, '1', '1'},
      {'T', "Change Target to:  A..Z or SPACE", 'z', &ship.target, ' ', 'Z'},
      {'T', "Change Target to:  A..Z or SPACE", '*', &ship.target, ' ', ' '},
  };
  for (const Case& c : cases) {
    Reset();
    Keys(kAltK, std::string(1, c.item));
    EXPECT_EQ(promptState, 'K');
    // Clearing bit 0x20 makes an ASCII letter upper case: 'p' (0x70) becomes 'P' (0x50), and 'T'
    // stays as it is.
    EXPECT_EQ(changeItem, c.item & ~0x20);
    EXPECT_STREQ(promptText, c.text);
    EXPECT_EQ(*c.field, c.before);
    // The sub-prompt is still open from the first call. A new Alt-K drops it and starts from the
    // list of items, so the item letter has to be given again.
    Keys(kAltK, std::string(1, c.item) + c.key);
    // In the refused rows after equals before: 0 is no planet, 6 no spread and * no target, and
    // the field keeps its value.
    EXPECT_EQ(*c.field, c.after) << c.text << " " << c.key;
    EXPECT_EQ(promptState, 0);
  }
}

// ---- The field editors, on their own.

struct EditCase {
  FieldId field;
  // Keys that the field does not take leave no trace in the text and do not end the entry:
  // "xz9\x1b" gives "9" for the mine delay, where X and Z have no meaning.
  const char* keys;
  const char* text;
  FieldEnd end;
};

TEST_F(PromptTest, FieldEditorsAcceptAndComplete) {
  // An entry ends without Enter once it can grow no further. A bearing or heading ends at its
  // third digit, a sign not counted, or at a lone 0; a mine delay ends only at its second digit,
  // so "05" is possible. The editors check length, not range: 181 is a complete bearing here and
  // is refused later, by the prompt. In the speed field a leading point becomes "0.", and one
  // backspace removes both characters, which is why ".\x08\r" comes out empty.
  const EditCase cases[] = {
      {FIELD_BEARING, "-45\r", "-45", FIELD_COMPLETE},
      {FIELD_BEARING, "181", "181", FIELD_COMPLETE},
      {FIELD_BEARING, "0", "0", FIELD_COMPLETE},
      {FIELD_BEARING, "-180", "-180", FIELD_COMPLETE},
      {FIELD_BEARING, "4-5\r", "45", FIELD_COMPLETE},  // a sign only first
      {FIELD_BEARING, "12x", "12", FIELD_X},
      {FIELD_BEARING, "1z.\r", "1", FIELD_COMPLETE},  // Z and the point are not taken
      {FIELD_BEARING, "12\x1b", "12", FIELD_ESCAPE},
      {FIELD_HEADING, "360", "360", FIELD_COMPLETE},
      {FIELD_HEADING, "0", "0", FIELD_COMPLETE},
      {FIELD_HEADING, "-5\r", "5", FIELD_COMPLETE},
      {FIELD_HEADING, "9\x08" "45\r", "45", FIELD_COMPLETE},
      {FIELD_DEST_X, "12345", "12345", FIELD_COMPLETE},
      {FIELD_DEST_X, "-12345", "-12345", FIELD_COMPLETE},
      {FIELD_DEST_X, "0", "0", FIELD_COMPLETE},
      {FIELD_DEST_X, "-0000\r", "-0000", FIELD_COMPLETE},
      {FIELD_DEST_X, "12z", "12", FIELD_Z},
      {FIELD_DEST_Y, "7X", "7", FIELD_X},
      {FIELD_SPEED, ".35", "0.35", FIELD_COMPLETE},
      {FIELD_SPEED, "0", "0", FIELD_COMPLETE},
      {FIELD_SPEED, "12\r", "12", FIELD_COMPLETE},
      {FIELD_SPEED, "99999", "99999", FIELD_COMPLETE},
      {FIELD_SPEED, "1.5\r", "15", FIELD_COMPLETE},  // a point only first
      {FIELD_SPEED, ".\x08\r", "", FIELD_COMPLETE},
      {FIELD_SPEED, "-3\r", "3", FIELD_COMPLETE},
      {FIELD_MINE_DELAY, "05", "05", FIELD_COMPLETE},
      {FIELD_MINE_DELAY, "9\r", "9", FIELD_COMPLETE},
      {FIELD_MINE_DELAY, "xz9\x1b", "9", FIELD_ESCAPE},
  };
  for (const EditCase& c : cases) {
    // Drops the '!' that the case before left behind.
    KeyQueueClear();
    for (const char* k = c.keys; *k; k++) KeyPush(static_cast<uint8_t>(*k));
    KeyPush('!');  // must still be there: the entry ends by itself
    FieldEntry e = EditField(edition->fields[c.field]);
    EXPECT_STREQ(e.text, c.text) << c.keys;
    // The count covers every character of the text, sign and point included: 4 for "-180" and for
    // "0.35".
    EXPECT_EQ(e.n, static_cast<int>(std::string(c.text).size())) << c.keys;
    EXPECT_EQ(e.end, c.end) << c.keys;
    // Exactly the '!' remains. Zero would mean that the editor swallowed it, two or more that it
    // stopped before the end of the keys.
    EXPECT_EQ(KeyQueueLength(), 1) << c.keys;
  }
}

TEST_F(PromptTest, DestinationCompletesAtTheDigitsOfTheMaximum) {
  struct Case {
    // Only the number of digits of the maximum matters, not its value: 500 allows three digits,
    // 10000 five, and 0 still one. The sign comes on top of them.
    int16_t max;
    const char* keys;
    const char* text;
  } cases[] = {
      {500, "123", "123"}, {500, "-123", "-123"}, {9, "7", "7"}, {0, "5", "5"}, {10000, "-12345", "-12345"},
  };
  for (const Case& c : cases) {
    settings.maxCoordinate = c.max;
    KeyQueueClear();
    for (const char* k = c.keys; *k; k++) KeyPush(static_cast<uint8_t>(*k));
    KeyPush('!');
    FieldEntry e = EditField(edition->fields[FIELD_DEST_X]);
    EXPECT_STREQ(e.text, c.text) << c.max;
    EXPECT_EQ(KeyQueueLength(), 1) << c.max;
  }
}

TEST_F(PromptTest, ExtendedKeysAreNotTakenByAnEditor) {
  // Alt-X's scan code is the code of "-"; it must not become a sign.
  KeyPushExtended(kAltX);
  KeyPush('5');
  KeyPush('\r');
  FieldEntry e = EditField(edition->fields[FIELD_BEARING]);
  EXPECT_STREQ(e.text, "5");
}

TEST_F(PromptTest, TheFieldShowsTheEntryRightAligned) {
  // Makes the panel the current window, so that the rows given to WriteAt below count from the
  // panel's top.
  RestoreWindow(windowRecords[7]);
  // Old text in another colour, so that both the blanking and the new attribute show.
  WriteAt(51, 5, "1234", 0x13);
  KeyPush('\x1b');
  EditField(edition->fields[FIELD_BEARING]);
  EXPECT_EQ(ScreenText(kPanelTop + 4, 51, 54), "    ");  // blanked at the start
  // Mind the order of arguments: ScreenAttr takes the column first, ScreenText the row.
  EXPECT_EQ(ScreenAttr(51, kPanelTop + 4), 0x1B);
  for (char k : std::string("-4\x1b")) KeyPush(static_cast<uint8_t>(k));
  EditField(edition->fields[FIELD_BEARING]);
  EXPECT_EQ(ScreenText(kPanelTop + 4, 51, 54), "  -4");
  for (int col = 51; col <= 54; col++) EXPECT_EQ(ScreenAttr(col, kPanelTop + 4), 0x1B) << col;
  // Nothing outside the field is touched.
  WriteAt(55, 5, "#", 0x13);
  // These marks stand directly left and right of the field's columns 51 to 54, so a blank or digit
  // written one column too far would replace one.
  WriteAt(50, 5, "#", 0x13);
  for (char k : std::string("18\x1b")) KeyPush(static_cast<uint8_t>(k));
  EditField(edition->fields[FIELD_BEARING]);
  EXPECT_EQ(ScreenText(kPanelTop + 4, 50, 55), "#  18#");
  EXPECT_EQ(TextWhereX(), 54);  // the cursor waits at the last column
  EXPECT_EQ(TextWhereY(), 5);
}

// ---- The editors through the prompts: the values they set.

TEST_F(PromptTest, MineDelayEntry) {
  struct Case {
    const char* keys;
    // Delays of 1 to 50 are taken. "00", "51" and "75" complete the entry but are out of range,
    // and like an empty entry or ESC they leave the old delay.
    int16_t delay;
  } cases[] = {{"05", 5}, {"75", 33}, {"9\r", 9}, {"00", 33}, {"50", 50}, {"51", 33}, {"\r", 33}, {"4\x1b", 33}};
  for (const Case& c : cases) {
    // A start value that no row enters, so 33 afterwards means unchanged.
    ship.mineDelay = 33;
    EXPECT_EQ(Keys(kAltK, std::string("d") + c.keys), "") << c.keys;
    EXPECT_EQ(ship.mineDelay, c.delay) << c.keys;
    EXPECT_EQ(promptState, 0);
  }
}

TEST_F(PromptTest, EditorsLeaveTheCurrentWindowAsItWas) {
  // Moves the cursor off its start position; otherwise an editor that merely homed it would pass
  // for one that restored it.
  TextWrite("abc");
  TextLayer before = text;
  Keys(kAltK, "d12");
  Keys(kAltA, "b12\r");
  EXPECT_EQ(text.left, before.left);
  EXPECT_EQ(text.top, before.top);
  EXPECT_EQ(text.right, before.right);
  EXPECT_EQ(text.bottom, before.bottom);
  EXPECT_EQ(text.x, before.x);
  EXPECT_EQ(text.y, before.y);
  EXPECT_EQ(text.attr, before.attr);
}

TEST_F(PromptTest, BearingEntry) {
  struct Case {
    const char* keys;
    // 32767 stands for no bearing lock. Bearings run from -179 to 180, so "-180" is refused
    // although it names the same direction as 180.
    int16_t lock;
  } cases[] = {{"-45\r", -45}, {"181", 32767}, {"0", 0}, {"180", 180}, {"-180", 32767}, {"-179", -179},
               {"x", 32767},   {"-\r", 32767}, {"\r", 32767}};
  for (const Case& c : cases) {
    // All three locks start out set, so that each row shows which of them the entry changed.
    ship.bearingLock = 10;
    ship.desiredHeading = 90;
    ship.sectorLock = true;
    EXPECT_EQ(Keys(kAltA, std::string("b") + c.keys), "") << c.keys;  // the next bearing report turns
    EXPECT_EQ(ship.bearingLock, c.lock) << c.keys;
    // An accepted bearing takes over from the heading and sector locks and clears both. A refused
    // or empty one switches off just the bearing lock and leaves the other two.
    bool on = c.lock != 32767;
    EXPECT_EQ(ship.desiredHeading, on ? -1 : 90) << c.keys;
    EXPECT_EQ(ship.sectorLock, !on) << c.keys;
  }
}

TEST_F(PromptTest, HeadingEntry) {
  // 360 is stored as 0. The turn is the desired heading less the present one: 0 - (-1) = 1.
  EXPECT_EQ(Keys(kAltA, "h360"), "imp 0 1\r");  // heading unknown: -1
  EXPECT_EQ(ship.desiredHeading, 0);
  // No host answers here, so the test itself reports the turn as done before the next entry.
  HelmTurnAnswered();
  ship.heading = 10;
  // 45 - 10 = 35. The ship's heading stays at 10, so the ESC entry below sends the same turn
  // again.
  EXPECT_EQ(Keys(kAltA, "h45\r"), "imp 0 35\r");
  EXPECT_EQ(ship.desiredHeading, 45);
  HelmTurnAnswered();
  // ESC keeps the lock and steers again.
  EXPECT_EQ(Keys(kAltA, "h3\x1b"), "imp 0 35\r");
  EXPECT_EQ(ship.desiredHeading, 45);
  EXPECT_EQ(Keys(kAltA, "h361"), "");
  EXPECT_EQ(ship.desiredHeading, -1);
  // Set again by hand, because the refused 361 has already left -1 and X would otherwise have
  // nothing to clear.
  ship.desiredHeading = 45;
  EXPECT_EQ(Keys(kAltA, "hx"), "");
  EXPECT_EQ(ship.desiredHeading, -1);
}

TEST_F(PromptTest, SpeedEntry) {
  struct Case {
    // ESC keeps the desired speed of 0.5 and sends it again. X and an entry that was emptied take
    // the ship's present speed, 0.2, as the desired one.
    const char* keys;
    float speed;
    const char* sent;
  } cases[] = {
      {".35", 0.35f, "imp 35 0\r"}, {"0", 0, "imp 0 0\r"},   {"12\r", 12, "war 12 0\r"},
      {"\x1b", 0.5f, "imp 50 0\r"}, {"x", 0.2f, "imp 20 0\r"}, {".\x08\r", 0.2f, "imp 20 0\r"},
  };
  for (const Case& c : cases) {
    ship.desiredSpeed = 0.5f;
    ship.speed = 0.2f;
    ship.motionState = 'I';
    EXPECT_EQ(Keys(kAltA, std::string("w") + c.keys), c.sent) << c.keys;
    EXPECT_FLOAT_EQ(ship.desiredSpeed, c.speed) << c.keys;
  }
}

TEST_F(PromptTest, SectorEntry) {
  ship.sectorKnown = true;
  ship.sectorX = 10;
  ship.sectorY = 10;
  ship.heading = 90;
  ship.desiredHeading = 5;
  // X needs Enter after 20, as more digits could follow, while the lone 0 for Y completes at once.
  // Y grows southward, so 20 0 lies north-east of 10 10, on course 45, and 45 - 90 = -45.
  EXPECT_EQ(Keys(kAltA, "s20\r0"), "imp 0 -45\r");
  EXPECT_EQ(ship.destinationX, 20);
  EXPECT_EQ(ship.destinationY, 0);
  EXPECT_TRUE(ship.sectorLock);
  EXPECT_EQ(ship.desiredHeading, -1);
  HelmTurnAnswered();

  // X ends the whole entry: no Y entry follows.
  KeyPush('!');
  EXPECT_EQ(Keys(kAltA, "sx"), "");
  EXPECT_FALSE(ship.sectorLock);
  EXPECT_STREQ(commandLine, "!");
  ClearLine();

  // Z: the origin, no Y entry.
  KeyQueueClear();
  // From 10 10 the origin lies on course 315. 315 - 90 = 225, which goes out as -135.
  EXPECT_EQ(Keys(kAltA, "sz!"), "imp 0 -135\r");
  EXPECT_EQ(ship.destinationX, 0);
  EXPECT_EQ(ship.destinationY, 0);
  EXPECT_TRUE(ship.sectorLock);
  EXPECT_STREQ(commandLine, "!");

  // Out of the galaxy.
  settings.maxCoordinate = 500;
  // A maximum of 500 allows three digits, so X completes at 501 without Enter and the last 0 is
  // the Y entry. The coordinate is stored all the same; only the lock is refused.
  EXPECT_EQ(Keys(kAltA, "s5010"), "");
  EXPECT_EQ(ship.destinationX, 501);
  EXPECT_FALSE(ship.sectorLock);
}

TEST_F(PromptTest, AutopilotOffAndOtherKeys) {
  ship.bearingLock = 20;
  ship.desiredHeading = 30;
  ship.sectorLock = true;
  // A key the prompt does not know closes it and leaves the bearing lock, unlike X below, which
  // clears all three locks.
  EXPECT_EQ(Keys(kAltA, "q"), "");
  EXPECT_EQ(ship.bearingLock, 20);
  EXPECT_EQ(promptState, 0);
  EXPECT_EQ(Keys(kAltA, "X"), "");
  EXPECT_EQ(ship.bearingLock, 32767);
  EXPECT_EQ(ship.desiredHeading, -1);
  EXPECT_FALSE(ship.sectorLock);
}

TEST_F(PromptTest, LoggingSwitch) {
  Keys(kAltK, "L");
  EXPECT_TRUE(loggingOn);
  struct stat st;
  EXPECT_EQ(stat("VTRX3.LOG", &st), 0);
  // Fatal, because the next line would otherwise index an empty record at -1.
  ASSERT_GT(ToneRecordCount(), 0);
  EXPECT_EQ(ToneRecordAt(ToneRecordCount() - 1).fromHz, 200);  // rising
  Keys(kAltK, "l");
  EXPECT_FALSE(loggingOn);
  EXPECT_EQ(ToneRecordAt(ToneRecordCount() - 1).fromHz, 4500);  // falling
}

TEST_F(PromptTest, LoggingIsOnEvenWhenTheLogCannotBeOpened) {
  // The open fails even for root, whom a read-only file would not stop.
  mkdir("VTRX3.LOG", 0755);  // a directory cannot be opened for appending
  Keys(kAltK, "l");
  EXPECT_TRUE(loggingOn);
  // Switching off has to work with no file open too, as the flag alone says whether logging is on.
  Keys(kAltK, "l");
  EXPECT_FALSE(loggingOn);
}

}  // namespace
