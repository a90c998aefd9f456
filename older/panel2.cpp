#include "older/panel2.h"

#include <cmath>
#include <cstring>

#include "commands/prompts.h"
#include "older/galaxy.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/ship_state.h"

constexpr uint8_t kEdgeAttr = 0x9B;     // blinking light cyan on blue

constexpr int kClockCol = 19, kClockRow = 5;
constexpr int kAnimationCol = 2, kAnimationRow = 2;
constexpr int kBoxWidth2 = 32;
constexpr int kTerminalColumns = 48;  // the titles are centred over these
constexpr int kTitleRuleLength = 32;  // "═" after a title shift it left of the middle

constexpr const char* kPanelRows2[] = {
    // ╠════╤═════╤═════╦════════╦════╣
    "\xCC\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD"
    "\xCD\xCD\xB9",
    // ║    │ Now │ New ║Planet: ║    ║
    "\xBA    \xB3 Now \xB3 New \xBAPlanet: \xBA    \xBA",
    // ║Warp│     │     ║Target: ║    ║
    "\xBAWarp\xB3     \xB3     \xBATarget: \xBA    \xBA",
    // ║Head│     │     ║Spread: ║    ║
    "\xBAHead\xB3     \xB3     \xBASpread: \xBA    \xBA",
    // ║Sect│     │     ║        ║    ║
    "\xBASect\xB3     \xB3     \xBA        \xBA    \xBA",
    // ║Brng├─────┤     ║        ║    ║
    "\xBA" "Brng\xC3\xC4\xC4\xC4\xC4\xC4\xB4     \xBA        \xBA    \xBA",
    // ╩════╧═════╧═════╩════════╩════╣
    "\xCA\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD"
    "\xCD\xCD\xB9",
};

constexpr bool PanelRowsFit() {
  for (const char* r : kPanelRows2) {
    int n = 0;
    while (r[n]) n++;
    if (n != kBoxWidth2) return false;
  }
  return true;
}
static_assert(PanelRowsFit(), "the panel box is 32 columns wide");

constexpr auto kPanelCells2 = CellRowsOf(kPanelRows2, kPanelAttr);
constexpr int kPanelRowCount2 = static_cast<int>(kPanelCells2.size());

// ---- field texts ----

// The panel is redrawn after almost every recognised message, so its
// texts are put together by hand rather than through the printf family.

constexpr int kFieldMax = 16;  // a field's text is cut to one less

// value right-aligned in width cells; false when it needs more.
static bool FitRight(long value, int width, char* out) {
  char digits[24];
  int n = DecimalText(value, digits);
  if (n > width) return false;
  std::memset(out, ' ', width - n);
  std::memcpy(out + width - n, digits, n + 1);
  return true;
}

static int Xs(int width, char* out) {
  std::memset(out, 'x', width);
  out[width] = 0;
  return width;
}

int FormatSector2(int sector, char* out) {
  if (!InGalaxy(galaxy, sector)) return Xs(5, out);
  char digits[24];
  int n = DecimalText(sector, digits);
  if (n > 5) return Xs(5, out);
  if (n >= 4) {
    std::memcpy(out, digits, n + 1);
    return n;
  }
  FitRight(sector, 4, out);
  out[4] = ' ';
  out[5] = 0;
  return 5;
}

// Copies at most kFieldMax - 1 characters of s; returns their count.
static int CopyField(char* out, const char* s) {
  int n = static_cast<int>(strnlen(s, kFieldMax - 1));
  std::memcpy(out, s, n);
  out[n] = 0;
  return n;
}

// A formatter fills out and attr and returns the text's length; -1 means
// the field is not drawn.
using FieldFormat = int (*)(char* out, uint8_t* attr);

struct MotionShow {
  char state;
  const char* text;  // nullptr: the speed itself
  uint8_t attr;
};

static const MotionShow kMotionShows[] = {
    {'I', nullptr, kImpulseAttr}, {'W', nullptr, kWarpAttr}, {'M', " Rep.", kValueAttr},
    {'O', "Orbit", kValueAttr},   {'S', " stop", kStopAttr},
};

static int CurrentSpeed(char* out, uint8_t* attr) {
  for (const MotionShow& m : kMotionShows) {
    if (m.state != ship.motionState) continue;
    *attr = m.attr;
    return CopyField(out, m.text ? m.text : SpeedTextKept(ship.speed, 0));
  }
  return -1;
}

static int DesiredSpeed(char* out, uint8_t* attr) {
  float v = ship.desiredSpeed;
  if (v < 0) return -1;
  *attr = v >= 1 ? kWarpAttr : v > 0 ? kImpulseAttr : kStopAttr;
  return CopyField(out, SpeedTextKept(v, 1));
}

// No case of its own for a negative heading: -1 is " -1".
static int Heading(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (!FitRight(ship.heading, 3, out)) Xs(3, out);
  return 3;
}

static int DesiredHeading(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.desiredHeading < 0 || ship.desiredHeading > 359 || !FitRight(ship.desiredHeading, 3, out)) Xs(3, out);
  return 3;
}

static int Sector(char* out, uint8_t* attr) {
  CheckEdge();
  *attr = ship2.atEdge ? kEdgeAttr : kValueAttr;
  return FormatSector2(ship2.currentSector, out);
}

static int Destination(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  return FormatSector2(ship2.destinationSector, out);
}

// The off value 32767 shows as " xxx".
static int BearingLock(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (!FitRight(ship.bearingLock, 4, out)) std::memcpy(out, " xxx", 5);
  return 4;
}

// A NUL character is an empty text: nothing is written.
static int OneChar(char c, uint8_t a, char* out, uint8_t* attr) {
  out[0] = c;
  out[1] = 0;
  *attr = a;
  return c ? 1 : 0;
}

// Auto orbit shows as the planet's colour.
static int Planet(char* out, uint8_t* attr) {
  return OneChar(ship.planet, ship.autoOrbit ? kWarpAttr : kStopAttr, out, attr);
}
static int Target(char* out, uint8_t* attr) { return OneChar(ship.target, kValueAttr, out, attr); }
static int Spread(char* out, uint8_t* attr) { return OneChar(ship.phaserSpread, kValueAttr, out, attr); }

static int LineState(char* out, uint8_t* attr) {
  *attr = kPanelAttr;
  return CopyField(out, LineStateWord());
}

static int Lamp(const char* label, bool on, uint8_t onAttr, char* out, uint8_t* attr) {
  *attr = on ? onAttr : kOffAttr;
  return CopyField(out, label);
}

static bool FireModeKnown() { return ship.fireMode == 'D' || ship.fireMode == 'P' || ship.fireMode == 'H'; }

static int Shields(char* out, uint8_t* attr) { return Lamp("Shld", ship.shieldsUp, kStopAttr, out, attr); }
static int CloakLamp(char* out, uint8_t* attr) { return Lamp("Clk", ship.cloakOn, kStopAttr, out, attr); }
static int Phasers(char* out, uint8_t* attr) {
  return FireModeKnown() ? Lamp("Pha", ship.fireMode == 'P', kWarpAttr, out, attr) : -1;
}
static int HyperPhasers(char* out, uint8_t* attr) {
  return FireModeKnown() ? Lamp("Hyp", ship.fireMode == 'H', kWarpAttr, out, attr) : -1;
}
static int Missiles(char* out, uint8_t* attr) { return Lamp("Mis", ship.missileVolleyArmed, kWarpAttr, out, attr); }

struct PanelField2 {
  int col, row;  // in the panel window
  FieldFormat format;
};

// In drawing order; the sector's format runs the edge test first.
constexpr PanelField2 kPanelFields2[] = {
    {7, 3, CurrentSpeed}, {13, 3, DesiredSpeed}, {8, 4, Heading},     {14, 4, DesiredHeading},
    {7, 5, Sector},       {13, 5, Destination},  {13, 6, BearingLock}, {26, 2, Planet},
    {26, 3, Target},      {26, 4, Spread},       {20, 6, LineState},   {28, 2, Shields},
    {29, 3, CloakLamp},   {29, 4, Phasers},      {29, 5, HyperPhasers}, {29, 6, Missiles},
};
constexpr int kPanelFieldCount2 = sizeof kPanelFields2 / sizeof kPanelFields2[0];

constexpr bool FieldsJoinTheirRows2() {
  for (const PanelField2& f : kPanelFields2) {
    if (f.row < 1 || f.row > kPanelRowCount2 || f.col < 1) return false;
    if (f.col > kPanelCells2[f.row - 1].n + 1 || f.col - 1 + kFieldMax - 1 > kComposedMax) return false;
  }
  return kFieldMax <= kFieldTextMax;
}
static_assert(FieldsJoinTheirRows2(), "every field overlaps or touches its row");

// ---- the rows as last put together ----

// Every redraw writes each row whole over whatever is on screen; a row is
// put together again only when a text in it changed.
static ComposedRow boxRows[kPanelRowCount2];
// The same rows back to back, for one write while every row is the box's
// width.
static Cell boxBlock[kPanelRowCount2 * kBoxWidth2];
static FieldText fieldsShown2[kPanelFieldCount2];
static int composedAt2 = -1;  // panelForgets when the rows were last put together

static void ComposeBoxRow(int row) {
  ComposeRow(&boxRows[row - 1], kPanelCells2[row - 1], kPanelFields2, fieldsShown2, row, boxBlock, kBoxWidth2);
}

// ---- command frame ----

// Copies at most size - n - 1 characters of s after out's first n.
static int Append(char* out, int n, int size, const char* s, int length) {
  if (length > size - n - 1) length = size - n - 1;
  std::memcpy(out + n, s, length);
  return n + length;
}

static int AppendText(char* out, int n, int size, const char* s) {
  return Append(out, n, size, s, static_cast<int>(strnlen(s, size)));
}

// Returns the title's length.
static int ChooseTitle(char* out, int size) {
  int n = 0;
  if (promptText[0]) {
    n = AppendText(out, n, size, "\xB5 ");  // ╡
    n = AppendText(out, n, size, promptText);
    n = AppendText(out, n, size, " \xC6");  // ╞
  } else if (ship2.shipLetter) {
    char letter[2] = {ship2.shipLetter, 0};
    n = AppendText(out, n, size, "\xBE Ship ");  // ╛
    n = AppendText(out, n, size, letter);
    if (ship.shipName[0]) {
      n = AppendText(out, n, size, ":  The ");
      n = AppendText(out, n, size, ship.shipName);
      n = AppendText(out, n, size, " \xD4");  // ╘
    } else {
      n = AppendText(out, n, size, ":  unknown \xD4");
    }
  } else {
    n = AppendText(out, n, size, "\xBE Vantarion Control Panel \xD4");
  }
  for (int i = 0; i < kTitleRuleLength && n < size - 1; i++) out[n++] = static_cast<char>(0xCD);  // ═
  out[n] = 0;
  return n;
}

static void DrawCommandFrame2() {
  char title[kFrameTitleMax];
  int titleLength = ChooseTitle(title, sizeof title);
  char commander[kFrameCommanderMax];
  int n = AppendText(commander, 0, sizeof commander, "\xB5 Commander ");
  n = AppendText(commander, n, sizeof commander, ship.commanderName[0] ? ship.commanderName : "unknown");
  n = AppendText(commander, n, sizeof commander, " \xC6");
  commander[n] = 0;
  // Halves round up.
  int x = static_cast<int>(std::lround((kTerminalColumns - n) / 2.0 + 0.1));
  DrawCommandFrameOf(title, titleLength, commander, n, x);
}

static void DrawPanelBox2() {
  RestoreWindow(windowRecords[edition->windows.panel]);
  bool kept = composedAt2 == panelForgets;
  bool changed[kPanelRowCount2 + 1] = {};
  for (int i = 0; i < kPanelFieldCount2; i++) {
    const PanelField2& f = kPanelFields2[i];
    FieldText now;
    now.attr = 0;
    now.n = f.format(now.text, &now.attr);
    if (kept && SameFieldText(now, fieldsShown2[i])) continue;
    fieldsShown2[i] = now;
    changed[f.row] = true;
  }
  bool whole = true;
  for (int row = 1; row <= kPanelRowCount2; row++) {
    if (changed[row] || !kept) ComposeBoxRow(row);
    whole = whole && boxRows[row - 1].n == kBoxWidth2;
  }
  if (whole)
    WriteCellRowsAt(1, 1, boxBlock, kBoxWidth2, kPanelRowCount2);
  else
    for (int row = 1; row <= kPanelRowCount2; row++) WriteCellsAt(1, row, boxRows[row - 1].cells, boxRows[row - 1].n);
  composedAt2 = panelForgets;
}

void DrawPanel2() {
  SaveWindow(&windowRecords[currentWindow]);
  DrawCommandFrame2();
  DrawPanelBox2();
  RestoreWindow(windowRecords[currentWindow]);
  ClockTick2();
}

// ---- clock and animation ----

// The older table: the newer one's first three groups, the fourth with
// pictures in its first four columns only, the fifth all blank.
static bool AnimationBlank2(int row, int column) {
  if (row >= 4 * kAnimationFrames) return true;
  if (row >= 3 * kAnimationFrames && column > 4) return true;
  return AnimationCellBlank(row, column);
}

static const ClockForm kClock2 = {kClockCol, kClockRow, kValueAttr, kAnimationCol, kAnimationRow, kPanelAttr,
                                  AnimationBlank2};

void ClockTick2() { ClockTickAt(kClock2); }
