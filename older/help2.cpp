/*
 * Draws the older edition's help screen and keeps a copy of it in helpImage. The key table is
 * fixed text whose column widths and row count are checked when the program is built, so the
 * drawing code can copy by width without checks of its own. DrawHelpImage2 frames the window, has
 * WriteHelpRows fill the interior, then widens the window to the frame again to set the line
 * junctions and save the area.
 */
#include "older/help2.h"

#include <cstdlib>
#include <cstring>

#include "commands/hotkeys.h"
#include "frame/start_screens.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "state/edition.h"

constexpr uint8_t kHelpAttr = 0x1A;  // light green on blue
constexpr int kLeftWidth = 24, kMiddleWidth = 26, kRightWidth = 26;
// 24 + 1 + 26 + 1 + 26: the 80 columns less the two of the frame.
constexpr int kInteriorWidth = kLeftWidth + 1 + kMiddleWidth + 1 + kRightWidth;  // 78
// Two cells short of the interior; those keep what TextClrScr left there.
constexpr int kHeadingWidth = 76;

// The three columns of one row; "\x1A" is the arrow →. The right column
// is padded to the frame.
struct HelpRow2 {
  const char* left;
  const char* middle;
  // May be shorter than its column, or empty, but not null.
  const char* right;
};

// The arrow's string is closed before the text goes on because a hex escape takes in every hex
// digit after it: "\x1A9" or "\x1AF10" would be read as one oversized character.
static constexpr HelpRow2 kHelpRows2[] = {
    {" Config       - Ctrl-2  ", " Maneuvering              ", " Defense: Cloak   - Alt-C"},
    {" Xon/Xoff -Ctrl-Q/Ctrl-S", "   Orbit     - Alt-O      ", "          Decoys  - Alt-D"},
    {" Exit VTRX    - Alt-X   ", "   Impulse   - Alt-I      ", "          Shields - Alt-S"},
    {"                        ", "   Warp      - Alt-W      ", " Weapons: Phasers - Alt-P"},
    {" Scanning               ", "   Faster    - Insert     ", "          HyperPh - Alt-H"},
    {"   Ship       - Alt-L   ", "   Slower    - Delete     ", "          Missile - Alt-M"},
    {"   Planet     - Alt-Q   ", "   Turn 180  - Down       ", "          Torpedo - Alt-T"},
    {"   All Ships  - Alt-U   ", "   Turn 135  - PgDn       ", " Setup: Target  - Alt-K,T"},
    {"   Range 1\x1A" "9  - Alt-1\x1A" "9 ", "   Turn 90   - Right      ", "        Planet  - Alt-K,P"},
    {"   Sector     - Alt-0   ", "   Turn 45   - PgUp       ", "        Spread  - Alt-K,S"},
    {"   Long Range - Alt--   ", "   Turn 30   - Ctrl-PgDn  ", " Text: Clear  - ESC"},
    {"   HyperSpace - Alt-=   ", "   Turn 15   - Ctrl-Right ", "       Repeat - Alt-B"},
    {" Reports                ", "   Turn 1    - Ctrl-PgUp  ", "       \"^M\"   - Ctrl-<cr>"},
    {"   Accounting - Alt-R,A ", "   Turn 0    - Up         ", " Misc: Load Flux  - Alt-F"},
    {"   Navigation - Alt-R,N ", "   Turn -1   - Ctrl-Home  ", "       Send Message Alt-Y"},
    {"   Systems    - Alt-R,S ", "   Turn -15  - Ctrl-Left  ", "       Encrypt    - Alt-E"},
    {" Autopilot              ", "   Turn -30  - Ctrl-End   ", ""},
    {"   Warp       - Alt-A,W ", "   Turn -45  - Home       ", " Macros -  F1\x1A" "F10"},
    {"   Heading    - Alt-A,H ", "   Turn -90  - Left       ", "           Shift-F1\x1A" "F10"},
    {"   Sector     - Alt-A,S ", "   Turn -135 - End        ", "           Ctrl-F1\x1A" "F10"},
    {"   BearingLok - Alt-A,B ", "                          ", "           Alt-F1\x1A" "F10"},
};
// Interior rows 1 and 2 hold the heading and the rule.
constexpr int kFirstTableRow = 3;

// Does the work of strlen in a form that a static_assert can evaluate.
constexpr int Length(const char* s) {
  int n = 0;
  while (s[n]) n++;
  return n;
}

// A mistyped entry would shift the column lines on the screen.
constexpr bool HelpRowsFit2() {
  for (const HelpRow2& r : kHelpRows2)
    if (Length(r.left) != kLeftWidth || Length(r.middle) != kMiddleWidth || Length(r.right) > kRightWidth)
      return false;
  return true;
}
static_assert(HelpRowsFit2(), "help columns are 24 and 26 characters, the right one at most 26");
// The interior of a framed 25-row window has 23 rows; rows 3 to 23 make 21 entries.
static_assert(sizeof kHelpRows2 / sizeof kHelpRows2[0] == 23 - kFirstTableRow + 1);

// Where the rule and the column lines meet the frame.
struct Junction {
  // Counted with the frame included, one more than inside it: the column lines at interior columns
  // 25 and 52 meet the bottom frame at 26 and 53, and the rule on interior row 2 meets the sides
  // on row 3.
  int col, row;
  uint8_t ch;
};

static const Junction kJunctions2[] = {
    {1, 3, 0xC7}, {80, 3, 0xB6}, {26, 25, 0xCF}, {53, 25, 0xCF},  // ╟ ╢ ╧ ╧
};

// Rows fill the interior to its last cell, so they are placed with direct
// writes: written as text, the last one would scroll the window.
static void WriteHelpRows() {
  char row[kInteriorWidth + 1];
  std::memset(row, ' ', kHeadingWidth);
  std::memcpy(row, " VTRX commands:", 15);
  WriteAt(1, 1, row, kHeadingWidth, kHelpAttr);
  std::memset(row, 0xC4, kInteriorWidth);  // ─
  row[kLeftWidth] = static_cast<char>(0xC2);  // ┬
  row[kLeftWidth + 1 + kMiddleWidth] = static_cast<char>(0xC2);
  WriteAt(1, 2, row, kInteriorWidth, kHelpAttr);
  int n = kFirstTableRow;
  for (const HelpRow2& r : kHelpRows2) {
    // Blanks the row afresh, or a short right column would show the end of the row before.
    std::memset(row, ' ', kInteriorWidth);
    std::memcpy(row, r.left, kLeftWidth);
    row[kLeftWidth] = static_cast<char>(0xB3);  // │
    std::memcpy(row + kLeftWidth + 1, r.middle, kMiddleWidth);
    row[kLeftWidth + 1 + kMiddleWidth] = static_cast<char>(0xB3);
    // Copies the text's own length, since a full 26 characters would read past the end of a
    // shorter string. It starts at index 52, after both columns and both lines, and can reach at
    // most index 77.
    std::memcpy(row + kLeftWidth + kMiddleWidth + 2, r.right, std::strlen(r.right));
    WriteAt(1, n++, row, kInteriorWidth, kHelpAttr);
  }
}

void DrawHelpImage2() {
  currentWindow = edition->windows.help;
  RestoreWindow(windowRecords[currentWindow]);
  // Sized while the window still includes its frame; DrawBox shrinks it.
  helpImage = static_cast<uint8_t*>(std::malloc(AreaSize()));
  DrawBox("\xB8 Vantarion Control Panel Help Screen \xD5", kDoubleFrame, kHelpAttr, kHelpAttr);  // ╕ ╒
  TextClrScr();
  WriteHelpRows();
  // Brings the frame back into the window, so that the junction positions are right and SaveArea
  // covers the same area the block was sized for.
  UnframeWindow();
  for (const Junction& j : kJunctions2) FillAt(j.col, j.row, 1, j.ch, kHelpAttr);
  // When the allocation failed the screen is still drawn, but no copy is kept and helpImage stays
  // null.
  if (helpImage) SaveArea(helpImage);
}
