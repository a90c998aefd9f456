// The panel clock and the four-character animation beside it.
#include <cstdio>
#include <cstring>

#include "panel/panel.h"
#include "platform/clock.h"
#include "screen/windows.h"
#include "state/edition.h"

constexpr int kClockColumn = 60, kClockRow = 4;
constexpr int kAnimationColumn = 26, kAnimationRow = 2;
constexpr uint8_t kClockAttr = 0x1B;      // light cyan on blue
constexpr uint8_t kAnimationAttr = 0x13;  // the panel's own cyan on blue

// Each line is one animation: a column of one group, its ten frames in
// order. A group's column shows frame f at table row group * 10 + f.
static const char kAnimations[kAnimationGroups][kAnimationColumns][kAnimationFrames]
                             [kAnimationCellWidth + 1] = {
    {
        // group 0
        // 1: a block that travels right and back
        {"\xDB   ", "\xFE   ", " \xF9  ", "  \xF9 ", "   \xFE",
         "   \xDB", "   \xFE", "  \xF9 ", " \xF9  ", "\xFE   "},
        // 2: an arrowhead that runs right, turns and runs back
        {"\x10   ", " \x10  ", "  \x10 ", "   \x10", "   \x11",
         "   \x11", "  \x11 ", " \x11  ", "\x11   ", "\x10   "},
        // 3: two brackets that close and open
        {"<  >", " <> ", "<  >", " <> ", "<  >", " <> ", "<  >", " <> ", "<  >", " <> "},
        // 4: two squares that meet and part
        {"\xFE  \xFE", " \xFE\xFE ", "\xFE  \xFE", " \xFE\xFE ", "\xFE  \xFE",
         " \xFE\xFE ", "\xFE  \xFE", " \xFE\xFE ", "\xFE  \xFE", " \xFE\xFE "},
        // 5: a light that brightens and dims
        {"\xB0\xB0\xB0\xB0", "\xB1\xB1\xB1\xB1", "\xB2\xB2\xB2\xB2", "\xDB\xDB\xDB\xDB", "\xDB\xDB\xDB\xDB",
         "\xB2\xB2\xB2\xB2", "\xB1\xB1\xB1\xB1", "\xB0\xB0\xB0\xB0", "\xB0\xB0\xB0\xB0", "\xB0\xB0\xB0\xB0"},
        // 6: a bar that grows to four blocks and shrinks back
        {"\xDD   ", "\xDB   ", "\xDB\xDD  ", "\xDB\xDB\xDD ", "\xDB\xDB\xDB\xDD",
         "\xDB\xDB\xDB\xDB", "\xDB\xDB\xDB\xDD", "\xDB\xDB\xDD ", "\xDB\xDD  ", "\xDB   "},
        // 7: a shaded wave that rolls right
        {"\xB0\xB1\xB2\xDB", " \xB0\xB1\xB2", "  \xB0\xB1", "   \xB0", "\xB0   ",
         "\xB1\xB0  ", "\xB2\xB1\xB0 ", "\xDB\xB2\xB1\xB0", "\xB2\xDB\xB2\xB1", "\xB1\xB2\xDB\xB2"},
        // 8: an arrowhead that crosses, then a pause
        {"\x10   ", " \x10  ", "  \x10 ", "   \x10", "    ", "    ", "    ", "    ", "    ", "    "},
        // 9: twinkling stars
        {"*\xFA \xF9", "\xFA*\xF9 ", " \xF9*\xFA", "\xF9 \xFA*", "\xFA\xF9* ",
         "* \xF9\xFA", " *\xFA\xF9", "\xF9\xFA *", "\xFA* \xF9", " \xF9\xFA*"},
        // 10: half blocks that flicker
        {"\xDE\xDD\xDE\xDD", "\xDD\xDE\xDD\xDE", "\xDE\xDD\xDE\xDD", "\xDD\xDE\xDD\xDE", "\xDE\xDD\xDE\xDD",
         "\xDD\xDE\xDD\xDE", "\xDE\xDD\xDE\xDD", "\xDD\xDE\xDD\xDE", "\xDE\xDD\xDE\xDD", "\xDD\xDE\xDD\xDE"},
    },
    {
        // group 1
        // 1: a ripple
        {"\xDC\xDF\xDC\xDF", "\xDF\xDC\xDF\xDC", "\xDC\xDF\xDC\xDF", "\xDF\xDC\xDF\xDC", "\xDC\xDF\xDC\xDF",
         "\xDF\xDC\xDF\xDC", "\xDC\xDF\xDC\xDF", "\xDF\xDC\xDF\xDC", "\xDC\xDF\xDC\xDF", "\xDF\xDC\xDF\xDC"},
        // 2: a level meter
        {"\xDB \xDB\xDB", "\xDB \xDB\xDC", "\xDC\xDB\xDB\xDC", "\xDC\xDC\xDB ", " \xDC\xDB\xDB",
         " \xDC \xDB", "\xDC\xDC\xDC\xDB", " \xDB\xDC\xDB", "\xDC\xDB\xDB\xDC", "\xDC\xDB\xDC\xDC"},
        // 3: a bar that fills and empties at once
        {"\xDD   ", "\xDB   ", "\xDB\xDD  ", "\xDB\xDB  ", "\xDB\xDB\xDD ",
         "\xDB\xDB\xDB ", "\xDB\xDB\xDB\xDD", "\xDB\xDB\xDB\xDB", "\xDB\xDB\xDB\xDB", "    "},
        // 4: a comet that flies left
        {"\xB2\xB1\xB0 ", "\xB1\xB0  ", "\xB0   ", "    ", "    ",
         "    ", "    ", "   \xB2", "  \xB2\xB1", " \xB2\xB1\xB0"},
        // 5: a box that fills and empties
        {"[  ]", "[  ]", "[  ]", "[  ]", "[  ]", "[::]", "[::]", "[::]", "[::]", "[::]"},
        // 6: a bar that grows leftwards and shrinks back
        {"   \xDE", "   \xDB", "  \xDE\xDB", "  \xDB\xDB", " \xDE\xDB\xDB",
         "\xDB\xDB\xDB\xDB", " \xDE\xDB\xDB", "  \xDB\xDB", "  \xDE\xDB", "   \xDB"},
        // 7: a pointer that climbs and falls
        {"\x1E   ", " \x1E  ", "  \x1E ", "   \x1E", "   \x1F",
         "  \x1F ", " \x1F  ", "\x1F   ", "\x1E   ", "\x1E   "},
        // 8: a level that sinks and rises
        {"\xDF\xDF\xDF\xDF", "\xDC\xDF\xDF\xDF", "\xDC\xDC\xDF\xDF", "\xDC\xDC\xDC\xDF", "\xDC\xDC\xDC\xDC",
         "\xDC\xDC\xDC\xDC", "\xDC\xDC\xDC\xDF", "\xDC\xDC\xDF\xDF", "\xDC\xDF\xDF\xDF", "\xDF\xDF\xDF\xDF"},
        // 9: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 10: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
    },
    {
        // group 2
        // 1: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 2: a countdown
        {"9876", "8765", "7654", "6543", "5432", "4321", "3210", "2109", "1098", "0987"},
        // 3: counting digits
        {"0123", "1234", "2345", "3456", "4567", "5678", "6789", "7890", "8901", "9012"},
        // 4: the game's name
        {"VANT", "ANTA", "NTAR", "TARI", "ARIO", "RION", "ION ", "ON V", "N VA", " VAN"},
        // 5: the program's name
        {"VTRX", "TRX ", "RX V", "X V1", " V1.", "V1.1", "1.14", ".14V", "14VT", "4VTR"},
        // 6: tenths of the second
        {" .0 ", " .1 ", " .2 ", " .3 ", " .4 ", " .5 ", " .6 ", " .7 ", " .8 ", " .9 "},
        // 7: a binary count
        {"\xF9\xF9\xF9\xF9", "\xF9\xF9\xF9\xFE", "\xF9\xF9\xFE\xF9", "\xF9\xF9\xFE\xFE", "\xF9\xFE\xF9\xF9",
         "\xF9\xFE\xF9\xFE", "\xF9\xFE\xFE\xF9", "\xF9\xFE\xFE\xFE", "\xFE\xF9\xF9\xF9", "\xFE\xF9\xF9\xFE"},
        // 8: hyperspace
        {"HYPE", "YPER", "PERS", "ERSP", "RSPA", "SPAC", "PACE", "ACEH", "CEHY", "EHYP"},
        // 9: warp drive
        {"WARP", "ARP ", "RP D", "P DR", " DRI", "DRIV", "RIVE", "IVEW", "VEWA", "EWAR"},
        // 10: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
    },
    {
        // group 3
        // 1: shields up
        {"SHIE", "HIEL", "IELD", "ELDS", "LDS ", "DS U", "S UP", " UPS", "UPSH", "PSHI"},
        // 2: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 3: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 4: a heartbeat trace
        {"__/\\", "_/\\_", "/\\__", "\\___", "____", "____", "____", "____", "____", "___/"},
        // 5: two faces that blink
        {"\x01  \x01", "\x02  \x02", "\x01  \x01", "\x02  \x02", "\x01  \x01",
         "\x02  \x02", "\x01  \x01", "\x02  \x02", "\x01  \x01", "\x02  \x02"},
        // 6: a ship among the stars
        {"=\x10  ", " =\x10 ", "  =\x10", "\xFA  =", " \xFA  ",
         "\xFA \xFA ", " \xFA \xFA", "  \xFA ", "   \xFA", "\x10   "},
        // 7: the four suits
        {"\x03 \x04 ", " \x04 \x05", "\x04 \x05 ", " \x05 \x06", "\x05 \x06 ",
         " \x06  ", "\x06   ", "   \x03", "  \x03 ", " \x03 \x04"},
        // 8: waves
        {"\xF7~\xF7~", "~\xF7~\xF7", "\xF7~\xF7~", "~\xF7~\xF7", "\xF7~\xF7~",
         "~\xF7~\xF7", "\xF7~\xF7~", "~\xF7~\xF7", "\xF7~\xF7~", "~\xF7~\xF7"},
        // 9: a ping that spreads
        {" \xFA\xFA ", " \xF9\xF9 ", " \x09\x09 ", "(  )", "(  )",
         "    ", "    ", " \xFA\xFA ", " \xFA\xFA ", " \xFA\xFA "},
        // 10: a drop that runs down a slope
        {"\xDF   ", "\xDC   ", " \xDF  ", " \xDC  ", "  \xDF ",
         "  \xDC ", "   \xDF", "   \xDC", "    ", "    "},
    },
    {
        // group 4
        // 1: red alert
        {"RED ", "ED A", "D AL", " ALE", "ALER", "LERT", "ERT ", "RT R", "T RE", " RED"},
        // 2: a fire warning
        {"FIRE", "FIRE", "FIRE", "FIRE", "FIRE", "    ", "    ", "    ", "    ", "    "},
        // 3: "Scanning" passing by
        {"   S", " Sca", "cann", "nnin", "ing ", "g   ", "    ", "    ", "    ", "    "},
        // 4: torpedoes
        {"TORP", "ORPE", "RPED", "PEDO", "EDOE", "DOES", "OES ", "ES T", "S TO", " TOR"},
        // 5: phasers
        {"PHAS", "HASE", "ASER", "SERS", "ERS ", "RS  ", "S   ", "   P", "  PH", " PHA"},
        // 6: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 7: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 8: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 9: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
        // 10: blank
        {"    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    ", "    "},
    },
};

const char* AnimationCell(int row, int column) {
  return kAnimations[row / kAnimationFrames][column - 1][row % kAnimationFrames];
}

bool AnimationCellBlank(int row, int column) { return std::strcmp(AnimationCell(row, column), "    ") == 0; }

// A fresh animation on the first pass and during the first tenth of
// every fifth minute.
static bool TimeToChoose(const TimeOfDay& t) {
  bool fifthMinute = t.minute % 5 == 0 && t.second == 0 && t.hundredth / 10 == 0;
  bool noneYet = panel.animationColumn == 0 && panel.animationGroup == 0;
  return fifthMinute || noneYet;
}

// An animation that starts blank would leave the cell empty for its
// first tenth, so it is never taken.
static void ChooseAnimation(bool (*blank)(int row, int column)) {
  do {
    panel.animationColumn = RandomBelow(kAnimationColumns) + 1;
    panel.animationGroup = RandomBelow(kAnimationGroups) * kAnimationFrames;
  } while (blank(panel.animationGroup, panel.animationColumn));
}

// "hh:mm:ss"; the older edition runs it on every panel redraw, so the
// usual two-digit values are put together by hand.
static void ClockText(const TimeOfDay& t, char* out, int size) {
  const int parts[] = {t.hour, t.minute, t.second};
  for (int p : parts) {
    if (p < 0 || p > 99) {
      std::snprintf(out, size, "%02d:%02d:%02d", t.hour, t.minute, t.second);
      return;
    }
  }
  char* s = out;
  for (int i = 0; i < 3; i++) {
    if (i > 0) *s++ = ':';
    *s++ = static_cast<char>('0' + parts[i] / 10);
    *s++ = static_cast<char>('0' + parts[i] % 10);
  }
  *s = 0;
}

void ClockTickAt(const ClockForm& f) {
  TimeOfDay t = ClockNow();
  SwitchToWindow(currentWindow, edition->windows.panel);
  char clock[16];
  ClockText(t, clock, sizeof clock);
  WriteAt(f.clockCol, f.clockRow, clock, f.clockAttr);
  if (TimeToChoose(t)) ChooseAnimation(f.blank);
  int row = t.hundredth / 10 + panel.animationGroup;
  WriteAt(f.animationCol, f.animationRow, AnimationCell(row, panel.animationColumn), kAnimationCellWidth,
          f.animationAttr);
  SwitchBack(currentWindow);
}

static const ClockForm kClockNewer = {kClockColumn, kClockRow, kClockAttr,
                                      kAnimationColumn, kAnimationRow, kAnimationAttr, AnimationCellBlank};

void ClockTickNewer() { ClockTickAt(kClockNewer); }
