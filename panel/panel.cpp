// The control panel: the six-row panel, the indicator column and the
// command frame, all repainted from the ship state with direct writes.
#include "panel/panel.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "editions/edition.h"
#include "platform/video.h"
#include "recognition/ship_state.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"

PanelState panel = {false, 0, 0};
char promptText[kPromptTextMax + 1] = "";

constexpr uint8_t kPanelAttr = 0x13;      // cyan on blue: static text, frames
constexpr uint8_t kStopAttr = 0x1A;       // light green on blue
constexpr uint8_t kValueAttr = 0x1B;      // light cyan on blue
constexpr uint8_t kWarpAttr = 0x1C;       // light red on blue
constexpr uint8_t kImpulseAttr = 0x1E;    // yellow on blue
constexpr uint8_t kOffAttr = 0x10;        // black on blue
constexpr uint8_t kPerimeterAttr = 0x9B;  // blinking light cyan on blue
constexpr uint8_t kMarkerAttr = 0x9A;     // blinking light green on blue
constexpr uint8_t kMarkerChar = 0x0F;     // ☼

constexpr int kFieldTextMax = 32;

// ---- static text ----

constexpr const char* kPanelRows[] = {
    // ╠═══╤════════╤════════╤╤══════╤═══════╤═══════╤╤═════════╤╤════════╤╤═════╩════╣
    "\xCC\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xD1"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xD1"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xD1\xCD\xCD\xCD"
    "\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xB9",
    // ║   │ Sector │  Dest. ││      │Current│Desired││ Bearing ││Hlp:AltV││Planet:   ║
    "\xBA   \xB3 Sector \xB3  Dest. \xB3\xB3      \xB3"
    "Current\xB3"
    "Desired\xB3\xB3 Bearing \xB3\xB3Hlp:AltV\xB3\xB3Planet:   \xBA",
    // ╟───┼────────┼────────┤├──────┼───────┼───────┤│  Lock   │├────────┤│Target:   ║
    "\xC7\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xC3"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xB3"
    "  Lock   \xB3\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xB3Target:   \xBA",
    // ║ X │        │        ││ Warp │       │       │├─────────┤│        ││Spread:   ║
    "\xBA X \xB3        \xB3        \xB3\xB3 Warp \xB3       \xB3       \xB3"
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xB3        \xB3\xB3Spread:   \xBA",
    // ║ Y │        │        ││ Head │       │       ││         ││        ││ Delay:   ║
    "\xBA Y \xB3        \xB3        \xB3\xB3 Head \xB3       \xB3       \xB3\xB3         \xB3\xB3        \xB3\xB3 Delay:   \xBA",
    // ╚═══╧════════╧════════╧╧══════╧═══════╧═══════╧╧═════════╧╧════════╧╧══════════╝
    "\xC8\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCF"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCF"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCF\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCF\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

constexpr const char* kIndicatorRows[] = {
    "\xCB\xCD\xCD\xCD\xCD\xBB",  // ╦════╗ joins the sensor frame's top edge
    "\xBA    \xBA",              // ║    ║ rows 2 to 16
    "\xCA\xCD\xCD\xCD\xCD\xB9",  // ╩════╣ joins the panel's top row
};
constexpr int kIndicatorHeight = 17;

// The static rows as cells: copied whole on every redraw.
struct CellRow {
  Cell cells[kVideoCols];
  int n;
};

constexpr CellRow CellsOf(const char* s, uint8_t attr) {
  CellRow r{};
  for (; s[r.n] && r.n < kVideoCols; r.n++) r.cells[r.n] = Cell{static_cast<uint8_t>(s[r.n]), attr};
  return r;
}

template <int N>
constexpr std::array<CellRow, N> CellRowsOf(const char* const (&rows)[N], uint8_t attr) {
  std::array<CellRow, N> cells{};
  for (int i = 0; i < N; i++) cells[i] = CellsOf(rows[i], attr);
  return cells;
}

constexpr auto kPanelCells = CellRowsOf(kPanelRows, kPanelAttr);
constexpr auto kIndicatorCells = CellRowsOf(kIndicatorRows, kPanelAttr);

// ---- field formatting ----

// The panel is redrawn after almost every recognised message, so its
// texts are put together by hand rather than through the printf family.

// The decimal digits of value, with a minus sign; returns their count.
static int Decimal(long value, char* out) {
  char reversed[24];
  unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  int n = 0;
  do reversed[n++] = static_cast<char>('0' + v % 10);
  while (v /= 10);
  if (value < 0) reversed[n++] = '-';
  for (int i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  out[n] = 0;
  return n;
}

// Copies text into out, a text of size characters with its end (cut).
static void CopyText(char* out, int size, const char* text) {
  int n = static_cast<int>(strnlen(text, size - 1));
  std::memcpy(out, text, n);
  out[n] = 0;
}

// value right-aligned in width cells, or width x's when it needs more.
static void FitRight(long value, int width, char* out) {
  char digits[kFieldTextMax];
  int n = Decimal(value, digits);
  if (n > width) {
    std::memset(out, 'x', width);
    out[width] = 0;
    return;
  }
  std::memset(out, ' ', width - n);
  std::memcpy(out + width - n, digits, n + 1);
}

static void Placeholder(int width, char* out) {
  std::memset(out, 'x', width);
  out[width] = 0;
}

// Rounds to the nearest integer, halves to even.
static double RoundEven(double v) { return std::nearbyint(v); }

// The fewest decimals that keep the text at five characters.
static void FormatSpeedInto(float v, char* s, int size) {
  double d = v;
  if (RoundEven(d) > 9999)
    std::snprintf(s, size, "%.0f", RoundEven(d));
  else if (RoundEven(d * 10) > 9999)
    std::snprintf(s, size, "%.0f.", RoundEven(d));
  else if (RoundEven(d * 100) > 9999)
    std::snprintf(s, size, "%.1f", d);
  else if (RoundEven(d * 1000) > 9999)
    std::snprintf(s, size, "%.2f", d);
  else
    std::snprintf(s, size, "%.3f", d);
}

std::string FormatSpeed(float v) {
  char s[64];
  FormatSpeedInto(v, s, sizeof s);
  return s;
}

// The panel's two speeds change seldom: each field keeps the text of the
// value it showed last.
struct SpeedMemo {
  uint32_t bits;  // the value, bit for bit
  bool valid;
  char text[64];
};

static SpeedMemo currentSpeedMemo = {0, false, {}};
static SpeedMemo desiredSpeedMemo = {0, false, {}};

static const char* SpeedText(float v, SpeedMemo* memo) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (!memo->valid || memo->bits != bits) {
    FormatSpeedInto(v, memo->text, sizeof memo->text);
    memo->bits = bits;
    memo->valid = true;
  }
  return memo->text;
}

void CheckPerimeter() {
  int32_t edge = settings.maxCoordinate;
  bool onEdge = ship.sectorX == edge || ship.sectorX == -edge || ship.sectorY == edge || ship.sectorY == -edge;
  if (onEdge && !panel.atPerimeter) ShortBeep();
  panel.atPerimeter = onEdge;
}

// What the current speed field shows in each motion state; no text means
// the speed itself.
struct MotionShow {
  char state;
  const char* text;
  uint8_t attr;
};

static const MotionShow kMotionShows[] = {
    {'I', nullptr, kImpulseAttr}, {'W', nullptr, kWarpAttr}, {'M', " Rep.", kValueAttr},
    {'O', "Orbit", kValueAttr},   {'S', " stop", kStopAttr},
};

// A formatter fills out and attr; false means the field is not drawn.
using FieldFormat = bool (*)(int width, char* out, uint8_t* attr);

static bool CurrentSpeedText(int, char* out, uint8_t* attr) {
  for (const MotionShow& m : kMotionShows) {
    if (m.state != ship.motionState) continue;
    CopyText(out, kFieldTextMax, m.text ? m.text : SpeedText(ship.speed, &currentSpeedMemo));
    *attr = m.attr;
    return true;
  }
  return false;
}

static bool DesiredSpeedText(int, char* out, uint8_t* attr) {
  float v = ship.desiredSpeed;
  if (v < 0) return false;
  *attr = v >= 1 ? kWarpAttr : v > 0 ? kImpulseAttr : kStopAttr;
  CopyText(out, kFieldTextMax, SpeedText(v, &desiredSpeedMemo));
  return true;
}

static bool HeadingText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.heading < 0)
    Placeholder(width, out);
  else
    FitRight(ship.heading, width, out);
  return true;
}

static bool DesiredHeadingText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.desiredHeading < 0 || ship.desiredHeading > 359)
    Placeholder(width, out);
  else
    FitRight(ship.desiredHeading, width, out);
  return true;
}

static bool SectorText(int32_t value, int width, char* out, uint8_t* attr) {
  *attr = ship.sectorKnown && panel.atPerimeter ? kPerimeterAttr : kValueAttr;
  if (ship.sectorKnown)
    FitRight(value, width, out);
  else
    Placeholder(width, out);
  return true;
}

static bool SectorXText(int width, char* out, uint8_t* attr) { return SectorText(ship.sectorX, width, out, attr); }
static bool SectorYText(int width, char* out, uint8_t* attr) { return SectorText(ship.sectorY, width, out, attr); }

static bool DestinationText(int32_t value, int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.sectorLock)
    FitRight(value, width, out);
  else
    Placeholder(width, out);
  return true;
}

static bool DestinationXText(int width, char* out, uint8_t* attr) {
  return DestinationText(ship.destinationX, width, out, attr);
}
static bool DestinationYText(int width, char* out, uint8_t* attr) {
  return DestinationText(ship.destinationY, width, out, attr);
}

static bool BearingLockText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  FitRight(ship.bearingLock, width, out);
  return true;
}

static bool OneChar(char c, char* out, uint8_t* attr) {
  out[0] = c;
  out[1] = 0;
  *attr = kValueAttr;
  return true;
}

static bool PlanetText(int, char* out, uint8_t* attr) { return OneChar(ship.planet, out, attr); }
static bool TargetText(int, char* out, uint8_t* attr) { return OneChar(ship.target, out, attr); }
static bool SpreadText(int, char* out, uint8_t* attr) { return OneChar(ship.phaserSpread, out, attr); }

// Left-aligned: one digit is followed by a blank.
static bool DelayText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  char digits[kFieldTextMax];
  int n = Decimal(ship.mineDelay, digits);
  if (n > width) {
    Placeholder(width, out);
  } else {
    std::memcpy(out, digits, n);
    std::memset(out + n, ' ', width - n);
    out[width] = 0;
  }
  return true;
}

static bool LineStateText(int, char* out, uint8_t* attr) {
  CopyText(out, kFieldTextMax, online ? "ONLINE " : "offline");
  *attr = kPanelAttr;
  return true;
}

struct PanelField {
  int col, row;  // in the panel window
  int width;     // cells the value is fitted to
  FieldFormat format;
};

// In drawing order. A speed text longer than its field is written whole,
// over the frame beside it.
static const PanelField kPanelFields[] = {
    {33, 4, 5, CurrentSpeedText},  {41, 4, 5, DesiredSpeedText}, {34, 5, 3, HeadingText},
    {42, 5, 3, DesiredHeadingText}, {7, 4, 6, SectorXText},       {7, 5, 6, SectorYText},
    {16, 4, 6, DestinationXText},  {16, 5, 6, DestinationYText}, {51, 5, 4, BearingLockText},
    {78, 2, 1, PlanetText},        {78, 3, 1, TargetText},       {78, 4, 1, SpreadText},
    {78, 5, 2, DelayText},         {61, 5, 7, LineStateText},
};

// ---- indicators ----

static bool FireModeKnown() { return std::strchr("DPH", ship.fireMode) != nullptr && ship.fireMode != 0; }
static bool Always() { return true; }
static bool ShieldsOn() { return ship.shieldsUp; }
static bool CloakOn() { return ship.cloakOn; }
static bool PhasersArmed() { return ship.fireMode == 'P'; }
static bool HyperArmed() { return ship.fireMode == 'H'; }
static bool MissilesArmed() { return ship.missileVolleyArmed; }
static bool AutoOrbitOn() { return ship.autoOrbit; }
static bool LoggingOn() { return loggingOn; }

struct Indicator {
  const char* label;
  int col, row;  // in the indicator column
  bool (*on)();
  uint8_t onAttr;
  bool (*drawn)();
};

static const Indicator kIndicators[] = {
    {"Shld", 2, 3, ShieldsOn, kStopAttr, Always},
    {"Clk", 3, 5, CloakOn, kStopAttr, Always},
    {"Pha", 3, 7, PhasersArmed, kWarpAttr, FireModeKnown},
    {"Hyp", 3, 9, HyperArmed, kWarpAttr, FireModeKnown},
    {"Mis", 3, 11, MissilesArmed, kWarpAttr, Always},
    {"Orb", 3, 13, AutoOrbitOn, kStopAttr, Always},
    {"Log", 3, 15, LoggingOn, kValueAttr, Always},
};

// ---- command frame ----

static bool PromptOpen() { return promptText[0] != 0; }
static bool ShipNamed() { return ship.shipName[0] != 0; }
static bool CommanderNamed() { return ship.commanderName[0] != 0; }
static const char* PromptBody() { return promptText; }
static const char* ShipBody() { return ship.shipName; }
static const char* CommanderBody() { return ship.commanderName; }
static const char* NoBody() { return ""; }

// The first row whose condition holds gives the text.
struct FrameText {
  bool (*when)();
  const char* open;
  const char* (*body)();
  const char* close;
};

static const FrameText kTitles[] = {
    {PromptOpen, "\xB5 ", PromptBody, " \xC6"},                       // ╡ prompt ╞
    {ShipNamed, "\xBE ", ShipBody, " \xD4"},                          // ╛ ship ╘
    {Always, "\xBE Vantarion Control Panel V1.14", NoBody, " \xD4"},  // ╛ ... ╘
};

static const FrameText kCommanderLines[] = {
    {CommanderNamed, "\xB5 Commander ", CommanderBody, " \xC6"},  // ╡ Commander name ╞
    {Always, "\xB5 Commander unknown", NoBody, " \xC6"},          // ╡ Commander unknown ╞
};

static void ChooseText(const FrameText* rows, char* out, int size) {
  for (const FrameText* r = rows;; r++) {
    if (!r->when()) continue;
    const char* parts[] = {r->open, r->body(), r->close};
    int n = 0;
    for (const char* p : parts) {
      CopyText(out + n, size - n, p);
      n += static_cast<int>(std::strlen(out + n));
    }
    return;
  }
}

// Moves the active window's edges; the cursor keeps its window position.
static void MoveEdges(int left, int top, int right, int bottom) {
  int x = text.x, y = text.y;
  TextWindow(text.left + left, text.top + top, text.right + right, text.bottom + bottom);
  text.x = x;
  text.y = y;
}

// The command window's record describes its typing area; the frame is
// drawn around the whole window and the record saved as it was.
static void DrawCommandFrame() {
  RestoreWindow(windowRecords[edition->windows.command]);
  MoveEdges(-1, 0, 3, 0);  // back over the prompt sign and the length counter
  UnframeWindow();
  char title[kPromptTextMax + 8];
  ChooseText(kTitles, title, sizeof title);
  DrawBox(title, kDoubleFrame, kPanelAttr, kPanelAttr);
  char commander[kCommanderNameMax + 24];
  ChooseText(kCommanderLines, commander, sizeof commander);
  int x = (81 - static_cast<int>(std::strlen(commander))) / 2;
  MoveEdges(0, 0, 0, 1);  // the frame's bottom edge
  WriteAt(x, 2, commander, kPanelAttr);
  MoveEdges(0, 0, 0, -1);
  FillAt(1, 1, 1, '>', kPanelAttr);
  MoveEdges(1, 0, -3, 0);
  FillAt(text.x, text.y, 1, kMarkerChar, kMarkerAttr);
  SaveWindow(&windowRecords[edition->windows.command]);
}

static void DrawPanelBody() {
  RestoreWindow(windowRecords[edition->windows.panel]);
  int row = 1;
  for (const CellRow& r : kPanelCells) WriteCellsAt(1, row++, r.cells, r.n);
  if (ship.sectorKnown) CheckPerimeter();
  for (const PanelField& f : kPanelFields) {
    char value[kFieldTextMax];
    uint8_t attr;
    if (f.format(f.width, value, &attr)) WriteAt(f.col, f.row, value, attr);
  }
}

static void DrawIndicators() {
  RestoreWindow(windowRecords[edition->windows.indicator]);
  const std::array<CellRow, 3>& r = kIndicatorCells;
  WriteCellsAt(1, 1, r[0].cells, r[0].n);
  for (int row = 2; row < kIndicatorHeight; row++) WriteCellsAt(1, row, r[1].cells, r[1].n);
  WriteCellsAt(1, kIndicatorHeight, r[2].cells, r[2].n);
  for (const Indicator& i : kIndicators)
    if (i.drawn()) WriteAt(i.col, i.row, i.label, i.on() ? i.onAttr : kOffAttr);
}

void PanelInit() { panel = PanelState{false, 0, 0}; }

void DrawPanelNewer() {
  SaveWindow(&windowRecords[currentWindow]);
  DrawCommandFrame();
  DrawPanelBody();
  DrawIndicators();
  RestoreWindow(windowRecords[currentWindow]);
}

void DrawPanel() { edition->panel.draw(); }
void ClockTick() { edition->panel.tick(); }
