/*
 * Draws the opening screen in the edition's windows and keeps a picture of the help screen for
 * later. DrawHelpImage3 paints the help page on the live screen, copies it to heap memory and
 * wipes it again. The sensor and command frames store their window record anew once the frame is
 * drawn, so a later RestoreWindow brings back the area as it then stands. The image pointers are
 * shared globals: StartScreensInit clears them and ReleaseStartScreens gives the memory back.
 */
#include "frame/start_screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/hotkeys.h"
#include "panel/panel.h"
#include "platform/video.h"
#include "recognition/sensor_display.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"

constexpr uint8_t kHelpAttr = 0x1A;    // light green on blue
constexpr uint8_t kFrameAttr = 0x13;   // cyan on blue

// Clears the pointers without freeing, so images from an earlier run have to be released before
// this is called.
void StartScreensInit() {
  helpImage = nullptr;
  for (uint8_t*& page : sensorPages) page = nullptr;
}

// ---- help screen ----

constexpr int kHelpLeftWidth = 25;
constexpr int kHelpMiddleWidth = 26;

// One row of the three columns; "\x1A" is the arrow →.
struct HelpRow {
  const char* left;
  const char* middle;
  const char* right;
};

// Strings such as "\x1A" "9" are split because a hex escape takes in every hex digit that follows;
// joined, the 9, or the F of F10, would become part of the escape.
static constexpr HelpRow kHelpRows[] = {
    {" Defense:                ", " Maneuvering:             ", " Scanners:              "},
    {"   Cloak       - Alt-C   ", "   Orbit     - Alt-O      ", "   Ship        - Alt-L  "},
    {"   Decoy       - Alt-D   ", "   Impulse   - Alt-I      ", "   Planet      - Alt-Q  "},
    {"   Jammer      - Alt-J   ", "   Warp      - Alt-W      ", "   Sector      - Alt-0  "},
    {"   Shield      - Alt-S   ", "   Faster    - Insert     ", "   Range 1\x1A" "9   - Alt-1\x1A" "9"},
    {"   Zipper      - Alt-Z   ", "   Slower    - Delete     ", "   Long Range  - Alt--  "},
    {"                         ", "   Turn 180  - Down       ", "   Nearby Ships- Alt-U  "},
    {" Weapons:                ", "   Turn 135  - PgDn       ", "                        "},
    {"   HyperPhaser - Alt-H   ", "   Turn 90   - Right      ", " Setup:                 "},
    {"   Phaser      - Alt-P   ", "   Turn 45   - PgUp       ", "   Mine Delay  - Alt-K,D"},
    {"   Mine        - Alt-N   ", "   Turn 30   - Ctrl-PgDn  ", "   Planet      - Alt-K,P"},
    {"   Missile     - Alt-M   ", "   Turn 15   - Ctrl-Right ", "   Spread      - Alt-K,S"},
    {"   Torpedo     - Alt-T   ", "   Turn 1    - Ctrl-PgUp  ", "   Target      - Alt-K,T"},
    {"                         ", "   Turn 0    - Up         ", "   Logging     - Alt-K,L"},
    {" Reports:                ", "   Turn -1   - Ctrl-Home  ", "                        "},
    {"   Accounting  - Alt-R,A ", "   Turn -15  - Ctrl-Left  ", " Command Entry:         "},
    {"   Inventory   - Alt-R,I ", "   Turn -30  - Ctrl-End   ", "   Clear Cmd   - ESC    "},
    {"   Navigation  - Alt-R,N ", "   Turn -45  - Home       ", "   Repeat Last - Alt-B  "},
    {"   Systems     - Alt-R,S ", "   Turn -90  - Left       ", "   \"^M\"        - ^ENTER "},
    {"                         ", "   Turn -135 - End        ", "   Back-Tab    - SH-TAB "},
    {" Misc:                   ", "                          ", "                        "},
    {"   Load Flux Pod - Alt-F ", " Autopilot:               ", " Macros:                "},
    {"   Radio Message - Alt-Y ", "   BearingLok - Alt-A,B   ", "   F1\x1A" "F10              "},
    {"   Configure     - ^2    ", "   Heading    - Alt-A,H   ", "   Shift-F1\x1A" "F10        "},
    {"   Xon/Xoff      - ^Q/^S ", "   Sector     - Alt-A,S   ", "   Ctrl-F1\x1A" "F10         "},
    {"   VTRX Help     - Alt-V ", "   Warp       - Alt-A,W   ", "   Alt-F1\x1A" "F10          "},
    {"   Exit VTRX     - Alt-X ", "   Turn off   - Alt-A,X   ", "                        "},
};
// Row 1 holds the heading and row 2 the upper rule. Rows 3 to 29 show the 27 table rows, 30 to 38
// are blank, and the lower rule falls on 39.
constexpr int kHelpFirstTableRow = 3;
constexpr int kHelpLastTableRow = 38;  // rows past the table are blank

constexpr int Length(const char* s) {
  int n = 0;
  while (s[n]) n++;
  return n;
}

// A mistyped entry would shift the column rules on the screen.
constexpr bool HelpRowsFit() {
  for (const HelpRow& r : kHelpRows) {
    int right = Length(r.right);
    if (Length(r.left) != kHelpLeftWidth || Length(r.middle) != kHelpMiddleWidth) return false;
    // 25 + 1 + 26 + 1 + 24 makes 77, one short of the 78 columns, so the cursor does not wrap
    // before TextWriteLn ends the line.
    if (right != 24 && right != 23) return false;
  }
  return true;
}
static_assert(HelpRowsFit(), "help rows must be 25, 26 and 24 (or 23) characters");
static_assert(sizeof kHelpRows / sizeof kHelpRows[0] == 29 - kHelpFirstTableRow + 1);

// A rule of 78 characters: ─ with the column junction at both joints.
static void WriteHelpRule(uint8_t junction) {
  char rule[80];
  std::memset(rule, 0xC4, 78);  // ─
  // The joints are at index 25 and 25 + 1 + 26 = 52, in line with the bars WriteHelpRow puts
  // between its columns. The array gets no NUL, which is why TextWrite is given a length.
  rule[kHelpLeftWidth] = static_cast<char>(junction);
  rule[kHelpLeftWidth + 1 + kHelpMiddleWidth] = static_cast<char>(junction);
  TextWrite(rule, 78);  // fills the row; the cursor moves on by itself
}

static void WriteHelpRow(int row) {
  static const HelpRow kBlankRow = {"                         ", "                          ",
                                    "                        "};
  int i = row - kHelpFirstTableRow;
  const int kTableRows = static_cast<int>(sizeof kHelpRows / sizeof kHelpRows[0]);
  const HelpRow& r = i < kTableRows ? kHelpRows[i] : kBlankRow;
  char line[96];
  std::snprintf(line, sizeof line, "%s\xB3%s\xB3%s", r.left, r.middle, r.right);  // │
  TextWriteLn(line);
}

// Where the two rules meet the frame.
struct Junction {
  int col, row;
  uint8_t ch;
};

// Counted with the frame included: the rules on inner rows 2 and 39 meet the border on rows 3 and
// 40, in columns 1 and 80.
static const Junction kHelpJunctions[] = {
    {1, 3, 0xC7}, {80, 3, 0xB6}, {1, 40, 0xC7}, {80, 40, 0xB6},  // ╟ ╢
};

// Taken for the whole run; a block that cannot be had stays null and
// the screen it would hold is simply not kept.
static uint8_t* TakeImage() {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(AreaSize()));
  if (block) SaveArea(block);
  return block;
}

void DrawHelpImage3() {
  RestoreWindow(windowRecords[edition->windows.help]);
  DrawBox("\xB8 Vantarion Control Panel V1.14 Help Screen \xD5", kDoubleFrame, kHelpAttr, kHelpAttr);  // ╕ ╒
  TextClrScr();
  char heading[80];
  std::snprintf(heading, sizeof heading, "%-77s", "     VTRX commands:");
  TextWriteLn(heading);
  WriteHelpRule(0xC2);  // ┬
  for (int row = kHelpFirstTableRow; row <= kHelpLastTableRow; row++) WriteHelpRow(row);
  WriteHelpRule(0xC1);  // ┴
  UnframeWindow();
  for (const Junction& j : kHelpJunctions) FillAt(j.col, j.row, 1, j.ch, kHelpAttr);
  // Taken after UnframeWindow and the junctions, so that the copy has the finished border too; the
  // clearing that follows keeps the page from staying on the screen.
  helpImage = TakeImage();
  TextClrScr();
}

// ---- sensor display and command window ----

static void DrawSensorFrame() {
  currentWindow = edition->windows.sensor;
  RestoreWindow(windowRecords[edition->windows.sensor]);
  TextClrScr();
  DrawBox("\xB8Tactical Sensor Display\xD5", kDoubleFrame, kFrameAttr, kFrameAttr);  // ╕ ╒
  SaveWindow(&windowRecords[edition->windows.sensor]);
  SensorPagesTake();
}

static void MoveEdges(int left, int right) {
  int x = text.x, y = text.y;
  // The arguments are added to the edges: (1, 0) gives up the first column, (0, -3) the last
  // three. The cursor is read before this call and put back after it.
  TextWindow(text.left + left, text.top, text.right + right, text.bottom);
  text.x = x;
  text.y = y;
}

static void DrawCommandFrame() {
  currentWindow = edition->windows.command;
  RestoreWindow(windowRecords[edition->windows.command]);
  TextClrScr();
  DrawBox("", kDoubleFrame, kFrameAttr, kFrameAttr);
  FillAt(1, 1, 1, '>', kFrameAttr);
  MoveEdges(1, 0);  // past the prompt sign
  // Done before the right edge moves in, so that the counter's three columns are blanked as well.
  TextClrScr();
  MoveEdges(0, -3);  // room for the length counter
  FillAt(TextWhereX(), TextWhereY(), 1, kMarkerChar, kMarkerAttr);
  SaveWindow(&windowRecords[edition->windows.command]);
}

// ---- terminal window banner ----

std::string HexAddressText(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "$";
  // Shifts of 8, 4 and 0 give three digits, leading zeros kept: 0x3F8 becomes $3F8 and 0x2F
  // becomes $02F.
  for (int shift = 8; shift >= 0; shift -= 4) s += kDigits[(value >> shift) & 0xF];
  return s;
}

static const char* SoundLine() {
  switch (settings.soundEnabled) {
    case 1: return "Sound:  ON";
    case 0: return "Sound:  OFF";
    default: return nullptr;  // neither: the summary says nothing
  }
}

static void WriteBanner() {
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[edition->windows.terminal]);
  TextClrScr();
  char line[128];
  TextWriteLn("Vantarion Control Panel, Version 1.14");
  TextWriteLn("Compiled:  15 February 1995");
  std::snprintf(line, sizeof line, "Operating on Com port %u, address %s, IRQ %u.", port.number,
                HexAddressText(PortBase()).c_str(), PortIrq());
  TextWriteLn(line);
  TextWriteLn("");
  std::snprintf(line, sizeof line, "Maximum Coordinate:  %d", settings.maxCoordinate);
  TextWriteLn(line);
  // The setting is a letter counted from 'A' = 65, so 'I' (73) gives 9 ships.
  std::snprintf(line, sizeof line, "Alt-U scans the %d closest ships.",
                static_cast<unsigned char>(settings.scanCountLetter) - 64);
  TextWriteLn(line);
  std::snprintf(line, sizeof line, "Default mine delay is %d centocks.", settings.defaultMineDelay);
  TextWriteLn(line);
  std::snprintf(line, sizeof line, "Missile flux loading is %u.", settings.missileFluxLoading);
  TextWriteLn(line);
  if (const char* sound = SoundLine()) TextWriteLn(sound);
  TextWriteLn("");
  TextWriteLn("");
}

void DrawStartScreens() {
  // Comes first because the help page is painted on the live screen and its area then blanked;
  // called later, it would wipe whatever of the other windows lies there.
  edition->drawHelpImage();
  DrawSensorFrame();
  DrawCommandFrame();
  DrawPanel();
  // Comes last so that the terminal window is the current one when the drawing ends.
  WriteBanner();
}

void ReleaseStartScreens() {
  // free accepts null, and the pointer is cleared right after, so a second call does not free the
  // block twice.
  std::free(helpImage);
  helpImage = nullptr;
  SensorPagesRelease();
}
