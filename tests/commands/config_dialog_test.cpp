// The settings dialog: typed lines in, settings and the file out.
#include "commands/config_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/start_screens.h"
#include "platform/keys.h"
#include "recognition/sensor_display.h"
#include "state/settings.h"
#include "support/screen_fixture.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> FileBytes(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Finds the screen row, 1-based, whose text from column 3 starts with s.
int RowStarting(const std::string& s) {
  for (int row = 1; row <= 50; row++)
    if (ScreenText(row, 3, 2 + static_cast<int>(s.size())) == s) return row;
  return 0;
}

struct ConfigDialogTest : ::testing::Test {
  void SetUp() override {
    TempDirEnter(&dir);
    FreshScreen(50);
    SettingsDefaults();
    KeyQueueClear();
    // The sensor window framed, and its two pages, as the start screens leave them.
    RestoreWindow(windowRecords[5]);
    TextClrScr();
    DrawBox("\xB8Tactical Sensor Display\xD5", kDoubleFrame, 0x13, 0x13);
    SaveWindow(&windowRecords[5]);
    for (int kind = 1; kind <= 2; kind++) {
      pages[kind].assign(AreaSize(), 0);
      SaveArea(pages[kind].data());
      sensorPages[kind] = pages[kind].data();
    }
    sensorKind = 2;
    currentWindow = 1;
    RestoreWindow(windowRecords[1]);
  }
  void TearDown() override {
    for (int kind = 1; kind <= 2; kind++) sensorPages[kind] = nullptr;
    KeyQueueClear();
    TempDirLeave(&dir);
  }

  // Types the four lines and the sound answer, then runs the dialog.
  static void Answer(const std::string& keys) {
    for (unsigned char c : keys) KeyPush(c);
    ConfigDialog();
  }

  TempDir dir;
  std::vector<uint8_t> pages[3];
};

TEST_F(ConfigDialogTest, RangesOfTheNumbers) {
  struct Case {
    const char* lines;  // four lines, each ended by Enter
    int16_t maxCoordinate;
    char letter;
    int16_t mineDelay;
    uint16_t flux;
  } cases[] = {
      {"0\r26\r1\r50000\r", 0, 'Z', 1, 50000},
      {"32001\r27\r51\r0\r", 32000, 'E', 50, 50000},
      {"32000\r1\r50\r1\r", 32000, 'A', 50, 1},
      {"-1\r0\r0\r50001\r", 32000, 'E', 50, 50000},
      {"  77\r+3\r 9\r123\r", 77, 'C', 9, 123},  // blanks before, a sign
      {"7x\r3 \r$10\r12.5\r", 32000, 'E', 16, 50000},  // nothing after the digits
      {"99999999999\r\r\r\r", 32000, 'E', 50, 50000},
      {"1\x08" "2\r\r\r\r", 2, 'E', 50, 50000},  // Backspace edits the line
  };
  for (const Case& c : cases) {
    SettingsDefaults();
    Answer(std::string(c.lines) + "\r");
    EXPECT_EQ(settings.maxCoordinate, c.maxCoordinate) << c.lines;
    EXPECT_EQ(settings.scanCountLetter, c.letter) << c.lines;
    EXPECT_EQ(settings.defaultMineDelay, c.mineDelay) << c.lines;
    EXPECT_EQ(settings.missileFluxLoading, c.flux) << c.lines;
    EXPECT_EQ(KeyQueueLength(), 0) << c.lines;
  }
}

TEST_F(ConfigDialogTest, SavesWhatWasEntered) {
  Answer("500\r10\r25\r1000\rn");
  std::vector<uint8_t> bytes = FileBytes("vtrx3.cfg");
  ASSERT_EQ(bytes.size(), 203u);
  std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0xF4, 0x01, 0x00, 'J', 25, 0, 0xE8, 0x03}));
}

TEST_F(ConfigDialogTest, EnterEverywhereWritesTheSameBytes) {
  std::vector<uint8_t> record(203);
  for (int i = 0; i < 195; i++) record[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t fields[] = {0x10, 0x27, 0x02, 'Q', 0x19, 0x00, 0x34, 0x12};
  std::copy(std::begin(fields), std::end(fields), record.begin() + 195);
  std::ofstream("vtrx3.cfg", std::ios::binary).write(reinterpret_cast<char*>(record.data()), 203);
  LoadConfig();
  Answer("\r\r\r\r\r");
  EXPECT_EQ(FileBytes("vtrx3.cfg"), record);
  EXPECT_EQ(settings.soundEnabled, 2);  // Enter keeps even an odd "off"
}

TEST_F(ConfigDialogTest, SoundQuestion) {
  struct Case {
    uint8_t before;
    const char* key;
    const char* shown;  // the question with its echo
    uint8_t after;
  } cases[] = {
      {1, "\r", "Enable Sound: (Y/n) Y", 1},
      {1, "n", "Enable Sound: (Y/n) N", 0},
      {1, "qN", "Enable Sound: (Y/n) N", 0},  // other keys wait on
      {0, "y", "Enable Sound: (y/N) Y", 1},
      {2, "\r", "Enable Sound: (y/N) N", 2},
      {2, "Y", "Enable Sound: (y/N) Y", 1},
  };
  for (const Case& c : cases) {
    SettingsDefaults();
    settings.soundEnabled = c.before;
    sensorKind = 0;  // nothing drawn over the dialog afterwards
    for (unsigned char k : std::string("\r\r\r\r")) KeyPush(k);
    KeyPushExtended(21);  // an extended key answers nothing either
    Answer(c.key);
    EXPECT_EQ(settings.soundEnabled, c.after) << c.shown;
    EXPECT_NE(RowStarting(c.shown), 0) << c.shown;
  }
}

TEST_F(ConfigDialogTest, DrawsTheDialogInItsWindow) {
  sensorKind = 0;
  Answer("12\r\r\r\r\r");
  // Frame and title of window 10 (columns 2 to 63, rows 2 to 16).
  EXPECT_EQ(ScreenText(2, 2, 2), "\xC9");
  EXPECT_EQ(ScreenText(16, 63, 63), "\xBC");
  EXPECT_EQ(ScreenAttr(2, 2), 0x09);
  const std::string title = "\xB8" "Configuration" "\xD5";
  int at = 2 + (62 - 15) / 2;  // centred in the window's width
  EXPECT_EQ(ScreenText(2, at, at + 14), title);
  EXPECT_EQ(ScreenAttr(at + 1, 2), 0x09);
  // The questions in order with the values shown, cyan; the typed text grey.
  EXPECT_EQ(ScreenText(3, 3, 39), "Maximum X or Y Coordinate: [32000] 12");
  EXPECT_EQ(ScreenAttr(3, 3), 0x03);
  EXPECT_EQ(ScreenAttr(37, 3), 0x03);  // "] " still cyan
  EXPECT_EQ(ScreenAttr(38, 3), 0x07);
  EXPECT_EQ(ScreenText(4, 3, 57), "Number of closest ships to scan with Alt-U: (1-26) [5] ");
  EXPECT_EQ(ScreenText(5, 3, 39), "Default delay for mines: (1-50) [50] ");
  EXPECT_EQ(ScreenText(6, 3, 47), "Flux loading for missiles: (1-50000) [50000] ");
  EXPECT_EQ(ScreenText(7, 3, 23), "Enable Sound: (Y/n) Y");
}

TEST_F(ConfigDialogTest, PutsTheSensorPageAndTheWindowBack) {
  RestoreWindow(windowRecords[5]);
  for (int row = 1; row <= TextHeight(); row++) WriteAt(1, row, "scan picture row", 0x03);
  std::vector<Cell> before = ScreenCells();
  RestoreWindow(windowRecords[1]);
  TextWrite("host text");
  TextLayer layer = text;

  Answer("1\r2\r3\r4\rn");
  // The sensor window's interior (the panel redraws the frame's joints).
  for (int row = 1; row < 16; row++) {
    for (int col = 1; col < 74; col++) {
      const Cell& now = VideoRow(row)[col];
      const Cell& was = before[row * 80 + col];
      ASSERT_EQ(now.ch, was.ch) << row + 1 << "," << col + 1;
      ASSERT_EQ(now.attr, was.attr) << row + 1 << "," << col + 1;
    }
  }
  // The picture was kept as the range page.
  EXPECT_EQ(pages[2][0], 's');
  EXPECT_EQ(pages[1][0], ' ');
  EXPECT_EQ(text.left, layer.left);
  EXPECT_EQ(text.top, layer.top);
  EXPECT_EQ(text.right, layer.right);
  EXPECT_EQ(text.bottom, layer.bottom);
  EXPECT_EQ(text.x, layer.x);
  EXPECT_EQ(text.y, layer.y);
  EXPECT_EQ(text.attr, layer.attr);
}

TEST_F(ConfigDialogTest, AFailedSaveEndsWithTheIoErrorReport) {
  mkdir("vtrx3.cfg", 0755);  // nothing can be renamed over a directory
  std::ofstream("vtrx3.cfg/keep") << "x";
  for (unsigned char c : std::string("\r\r\r\r\r")) KeyPush(c);
  EXPECT_EXIT(ConfigDialog(), ::testing::ExitedWithCode(1), "vtrx3.cfg");
}

}  // namespace
