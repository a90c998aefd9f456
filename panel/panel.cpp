// The control panel: the six-row panel, the indicator column and the
// command frame, all repainted from the ship state with direct writes.
#include "panel/panel.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/video.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/settings.h"
#include "state/ship_state.h"

PanelState panel = {false, 0, 0};
char promptText[kPromptTextMax + 1] = "";

constexpr uint8_t kPerimeterAttr = 0x9B;  // blinking light cyan on blue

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

constexpr auto kPanelCells = CellRowsOf(kPanelRows, kPanelAttr);
constexpr auto kIndicatorCells = CellRowsOf(kIndicatorRows, kPanelAttr);

// ---- field formatting ----

// The panel is redrawn after almost every recognised message, so its
// texts are put together by hand rather than through the printf family.

// The decimal digits of value, with a minus sign; returns their count.
int DecimalText(long value, char* out) {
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

// Copies text into out, a text of size characters with its end (cut);
// returns its length.
static int CopyText(char* out, int size, const char* text) {
  int n = static_cast<int>(strnlen(text, size - 1));
  std::memcpy(out, text, n);
  out[n] = 0;
  return n;
}

// value right-aligned in width cells, or width x's when it needs more.
static int FitRight(long value, int width, char* out) {
  char digits[kFieldTextMax];
  int n = DecimalText(value, digits);
  if (n > width) {
    std::memset(out, 'x', width);
    out[width] = 0;
    return width;
  }
  std::memset(out, ' ', width - n);
  std::memcpy(out + width - n, digits, n + 1);
  return width;
}

static int Placeholder(int width, char* out) {
  std::memset(out, 'x', width);
  out[width] = 0;
  return width;
}

// Rounds to the nearest integer, halves to even.
static double RoundEven(double v) { return std::nearbyint(v); }

// k / 10^decimals with that many decimals, at least one digit before
// the point; k >= 0, decimals >= 1.
static void FixedPoint(long k, int decimals, char* out) {
  char digits[24];
  int n = DecimalText(k, digits);
  char padded[32];
  int zeros = n > decimals ? 0 : decimals + 1 - n;
  std::memset(padded, '0', zeros);
  std::memcpy(padded + zeros, digits, n);
  int whole = zeros + n - decimals;
  std::memcpy(out, padded, whole);
  out[whole] = '.';
  std::memcpy(out + whole + 1, padded + whole, decimals);
  out[whole + 1 + decimals] = 0;
}

// The fewest decimals that keep the text at five characters.
static void FormatSpeedInto(float v, char* s, int size) {
  double d = v;
  // A float times 10, 100 or 1000 is exact in a double, so rounding the
  // product to even is the rounding printf does; signs, huge values and
  // non-numbers go the long way.
  if (std::isfinite(d) && !std::signbit(d) && d < 1e15 && size >= 24) {
    if (RoundEven(d) > 9999) {
      DecimalText(static_cast<long>(RoundEven(d)), s);
    } else if (RoundEven(d * 10) > 9999) {
      int n = DecimalText(static_cast<long>(RoundEven(d)), s);
      s[n] = '.';
      s[n + 1] = 0;
    } else if (RoundEven(d * 100) > 9999) {
      FixedPoint(static_cast<long>(RoundEven(d * 10)), 1, s);
    } else if (RoundEven(d * 1000) > 9999) {
      FixedPoint(static_cast<long>(RoundEven(d * 100)), 2, s);
    } else {
      FixedPoint(static_cast<long>(RoundEven(d * 1000)), 3, s);
    }
    return;
  }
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

static SpeedMemo speedMemos[2];

const char* SpeedTextKept(float v, int slot) {
  SpeedMemo* memo = &speedMemos[slot];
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

// A formatter fills out and attr and returns the text's length; -1 means
// the field is not drawn.
using FieldFormat = int (*)(int width, char* out, uint8_t* attr);

static int CurrentSpeedText(int, char* out, uint8_t* attr) {
  for (const MotionShow& m : kMotionShows) {
    if (m.state != ship.motionState) continue;
    *attr = m.attr;
    return CopyText(out, kFieldTextMax, m.text ? m.text : SpeedTextKept(ship.speed, 0));
  }
  return -1;
}

static int DesiredSpeedText(int, char* out, uint8_t* attr) {
  float v = ship.desiredSpeed;
  if (v < 0) return -1;
  *attr = v >= 1 ? kWarpAttr : v > 0 ? kImpulseAttr : kStopAttr;
  return CopyText(out, kFieldTextMax, SpeedTextKept(v, 1));
}

static int HeadingText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  return ship.heading < 0 ? Placeholder(width, out) : FitRight(ship.heading, width, out);
}

static int DesiredHeadingText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.desiredHeading < 0 || ship.desiredHeading > 359) return Placeholder(width, out);
  return FitRight(ship.desiredHeading, width, out);
}

static int SectorText(int32_t value, int width, char* out, uint8_t* attr) {
  *attr = ship.sectorKnown && panel.atPerimeter ? kPerimeterAttr : kValueAttr;
  return ship.sectorKnown ? FitRight(value, width, out) : Placeholder(width, out);
}

static int SectorXText(int width, char* out, uint8_t* attr) { return SectorText(ship.sectorX, width, out, attr); }
static int SectorYText(int width, char* out, uint8_t* attr) { return SectorText(ship.sectorY, width, out, attr); }

static int DestinationText(int32_t value, int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  return ship.sectorLock ? FitRight(value, width, out) : Placeholder(width, out);
}

static int DestinationXText(int width, char* out, uint8_t* attr) {
  return DestinationText(ship.destinationX, width, out, attr);
}
static int DestinationYText(int width, char* out, uint8_t* attr) {
  return DestinationText(ship.destinationY, width, out, attr);
}

static int BearingLockText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  return FitRight(ship.bearingLock, width, out);
}

// A NUL character is an empty text: nothing is written.
static int OneChar(char c, char* out, uint8_t* attr) {
  out[0] = c;
  out[1] = 0;
  *attr = kValueAttr;
  return c ? 1 : 0;
}

static int PlanetText(int, char* out, uint8_t* attr) { return OneChar(ship.planet, out, attr); }
static int TargetText(int, char* out, uint8_t* attr) { return OneChar(ship.target, out, attr); }
static int SpreadText(int, char* out, uint8_t* attr) { return OneChar(ship.phaserSpread, out, attr); }

// Left-aligned: one digit is followed by a blank.
static int DelayText(int width, char* out, uint8_t* attr) {
  *attr = kValueAttr;
  char digits[kFieldTextMax];
  int n = DecimalText(ship.mineDelay, digits);
  if (n > width) return Placeholder(width, out);
  std::memcpy(out, digits, n);
  std::memset(out + n, ' ', width - n);
  out[width] = 0;
  return width;
}

// Online, a text dropped for a line that did not take it shows in place
// of the state until one goes out whole again.
const char* LineStateWord() {
  if (!online) return "offline";
  return PortSendsLost() ? "DROPPED" : "ONLINE ";
}

static int LineStateText(int, char* out, uint8_t* attr) {
  *attr = kPanelAttr;
  return CopyText(out, kFieldTextMax, LineStateWord());
}

// ---- what each field reads ----

// A field is formatted again only when its key changed: the key holds,
// bit for bit, everything its formatter reads.
using FieldKey = uint64_t (*)();

static uint64_t Bits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
static uint64_t Bits(int32_t v) { return static_cast<uint32_t>(v); }
static uint64_t Flag(bool b, int at) { return static_cast<uint64_t>(b) << at; }

static uint64_t CurrentSpeedKey() { return Bits(ship.speed) | static_cast<uint64_t>(uint8_t(ship.motionState)) << 32; }
static uint64_t DesiredSpeedKey() { return Bits(ship.desiredSpeed); }
static uint64_t HeadingKey() { return Bits(int32_t{ship.heading}); }
static uint64_t DesiredHeadingKey() { return Bits(int32_t{ship.desiredHeading}); }
static uint64_t SectorXKey() {
  return Bits(ship.sectorX) | Flag(ship.sectorKnown, 32) | Flag(panel.atPerimeter, 33);
}
static uint64_t SectorYKey() {
  return Bits(ship.sectorY) | Flag(ship.sectorKnown, 32) | Flag(panel.atPerimeter, 33);
}
static uint64_t DestinationXKey() { return Bits(ship.destinationX) | Flag(ship.sectorLock, 32); }
static uint64_t DestinationYKey() { return Bits(ship.destinationY) | Flag(ship.sectorLock, 32); }
static uint64_t BearingLockKey() { return Bits(int32_t{ship.bearingLock}); }
static uint64_t PlanetKey() { return uint8_t(ship.planet); }
static uint64_t TargetKey() { return uint8_t(ship.target); }
static uint64_t SpreadKey() { return uint8_t(ship.phaserSpread); }
static uint64_t DelayKey() { return Bits(int32_t{ship.mineDelay}); }
static uint64_t LineStateKey() { return Flag(online, 0) | Flag(PortSendsLost(), 1); }

struct PanelField {
  int col, row;  // in the panel window
  int width;     // cells the value is fitted to
  FieldFormat format;
  FieldKey key;
};

// In drawing order. A speed text longer than its field is written whole,
// over the frame beside it.
constexpr PanelField kPanelFields[] = {
    {33, 4, 5, CurrentSpeedText, CurrentSpeedKey},     {41, 4, 5, DesiredSpeedText, DesiredSpeedKey},
    {34, 5, 3, HeadingText, HeadingKey},               {42, 5, 3, DesiredHeadingText, DesiredHeadingKey},
    {7, 4, 6, SectorXText, SectorXKey},                {7, 5, 6, SectorYText, SectorYKey},
    {16, 4, 6, DestinationXText, DestinationXKey},     {16, 5, 6, DestinationYText, DestinationYKey},
    {51, 5, 4, BearingLockText, BearingLockKey},       {78, 2, 1, PlanetText, PlanetKey},
    {78, 3, 1, TargetText, TargetKey},                 {78, 4, 1, SpreadText, SpreadKey},
    {78, 5, 2, DelayText, DelayKey},                   {61, 5, 7, LineStateText, LineStateKey},
};
constexpr int kPanelFieldCount = sizeof kPanelFields / sizeof kPanelFields[0];
constexpr int kPanelRowCount = static_cast<int>(kPanelCells.size());

// ---- indicators ----

static bool FireModeKnown() { return ship.fireMode == 'D' || ship.fireMode == 'P' || ship.fireMode == 'H'; }
static bool Always() { return true; }
static bool ShieldsOn() { return ship.shieldsUp; }
static bool CloakOn() { return ship.cloakOn; }
static bool PhasersArmed() { return ship.fireMode == 'P'; }
static bool HyperArmed() { return ship.fireMode == 'H'; }
static bool MissilesArmed() { return ship.missileVolleyArmed; }
static bool AutoOrbitOn() { return ship.autoOrbit; }
static bool LoggingOn() { return loggingOn; }

struct Indicator {
  std::string_view label;
  int col, row;  // in the indicator column
  bool (*on)();
  uint8_t onAttr;
  bool (*drawn)();
};

constexpr Indicator kIndicators[] = {
    {"Shld", 2, 3, ShieldsOn, kStopAttr, Always},
    {"Clk", 3, 5, CloakOn, kStopAttr, Always},
    {"Pha", 3, 7, PhasersArmed, kWarpAttr, FireModeKnown},
    {"Hyp", 3, 9, HyperArmed, kWarpAttr, FireModeKnown},
    {"Mis", 3, 11, MissilesArmed, kWarpAttr, Always},
    {"Orb", 3, 13, AutoOrbitOn, kStopAttr, Always},
    {"Log", 3, 15, LoggingOn, kValueAttr, Always},
};
constexpr int kIndicatorCount = sizeof kIndicators / sizeof kIndicators[0];

// ---- the rows as last put together ----

// Every redraw writes each row whole, so whatever overwrote the panel
// since is painted over; only the putting together of a row's cells is
// skipped while the texts in it are those it was last made from.


struct IndicatorShown {
  bool drawn;
  uint8_t attr;
};

static ComposedRow bodyRows[kPanelRowCount];
static ComposedRow indicatorRows[kIndicatorHeight];
// The same rows back to back, for one write of them all: the body while
// every row is the screen's width, the indicators always (labels stay
// inside their rows).
constexpr int kIndicatorWidth = kIndicatorCells[1].n;
static Cell bodyBlock[kPanelRowCount * kVideoCols];
static Cell indicatorBlock[kIndicatorHeight * kIndicatorWidth];
static FieldText fieldsShown[kPanelFieldCount];
static IndicatorShown indicatorsShown[kIndicatorCount];
int panelForgets = 0;
// The rows are put together from fieldsShown and indicatorsShown as of
// the last redraw; false after a PanelForget.
static bool rowsComposed = false;
static int composedAt = -1;

// A row put together from cells starting at column 1 writes the same
// cells as its parts one by one only when no part leaves a gap after it.
constexpr bool FieldsJoinTheirRows() {
  for (const PanelField& f : kPanelFields) {
    if (f.row < 1 || f.row > kPanelRowCount || f.col < 1) return false;
    if (f.col > kPanelCells[f.row - 1].n + 1) return false;
    if (f.col - 1 + kFieldTextMax - 1 > kComposedMax) return false;
  }
  for (const Indicator& i : kIndicators) {
    if (i.row < 1 || i.row > kIndicatorHeight || i.col < 1) return false;
    if (i.col - 1 + static_cast<int>(i.label.size()) > kIndicatorCells[1].n) return false;
  }
  return kIndicatorCells[0].n == kIndicatorCells[1].n && kIndicatorCells[2].n == kIndicatorCells[1].n;
}
static_assert(FieldsJoinTheirRows(), "every field and label overlaps or touches its row");
static_assert([] {
  for (const CellRow& r : kPanelCells)
    if (r.n != kVideoCols) return false;
  return true;
}(), "the body's rows go as one block while no text runs past the screen's width");

void PutText(ComposedRow* r, int col, const char* s, int n, uint8_t attr) {
  for (int i = 0; i < n; i++) r->cells[col - 1 + i] = Cell{static_cast<uint8_t>(s[i]), attr};
  if (col - 1 + n > r->n) r->n = col - 1 + n;
}

static void ComposeBodyRow(int row) {
  ComposeRow(&bodyRows[row - 1], kPanelCells[row - 1], kPanelFields, fieldsShown, row, bodyBlock, kVideoCols);
}

static void ComposeIndicatorRow(int row) {
  ComposedRow& r = indicatorRows[row - 1];
  const CellRow& fixed = kIndicatorCells[row == 1 ? 0 : row == kIndicatorHeight ? 2 : 1];
  std::memcpy(r.cells, fixed.cells, fixed.n * sizeof(Cell));
  r.n = fixed.n;
  for (int i = 0; i < kIndicatorCount; i++) {
    const Indicator& d = kIndicators[i];
    if (d.row == row && indicatorsShown[i].drawn)
      PutText(&r, d.col, d.label.data(), static_cast<int>(d.label.size()), indicatorsShown[i].attr);
  }
  std::memcpy(indicatorBlock + (row - 1) * kIndicatorWidth, r.cells, sizeof(Cell) * kIndicatorWidth);
}

// Field texts are a few characters: a plain loop beats a call.
static bool SameText(const char* a, const char* b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return false;
  return true;
}

bool SameFieldText(const FieldText& a, const FieldText& b) {
  if (a.n != b.n) return false;
  return a.n < 0 || (a.attr == b.attr && SameText(a.text, b.text, a.n));
}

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
  std::string_view open;
  const char* (*body)();
  std::string_view close;
};

constexpr FrameText kTitles[] = {
    {PromptOpen, "\xB5 ", PromptBody, " \xC6"},                       // ╡ prompt ╞
    {ShipNamed, "\xBE ", ShipBody, " \xD4"},                          // ╛ ship ╘
    {Always, "\xBE Vantarion Control Panel V1.14", NoBody, " \xD4"},  // ╛ ... ╘
};

constexpr FrameText kCommanderLines[] = {
    {CommanderNamed, "\xB5 Commander ", CommanderBody, " \xC6"},  // ╡ Commander name ╞
    {Always, "\xB5 Commander unknown", NoBody, " \xC6"},          // ╡ Commander unknown ╞
};

// Copies at most size - n - 1 characters of s after out's first n.
static int Append(char* out, int n, int size, const char* s, int length) {
  if (length > size - n - 1) length = size - n - 1;
  std::memcpy(out + n, s, length);
  return n + length;
}

// Returns the text's length.
static int ChooseText(const FrameText* rows, char* out, int size) {
  for (const FrameText* r = rows;; r++) {
    if (!r->when()) continue;
    const char* body = r->body();
    int n = Append(out, 0, size, r->open.data(), static_cast<int>(r->open.size()));
    n = Append(out, n, size, body, static_cast<int>(strnlen(body, size)));
    n = Append(out, n, size, r->close.data(), static_cast<int>(r->close.size()));
    out[n] = 0;
    return n;
  }
}

// Moves the active window's edges; the cursor keeps its window position.
static void MoveEdges(int left, int top, int right, int bottom) {
  int x = text.x, y = text.y;
  TextWindow(text.left + left, text.top + top, text.right + right, text.bottom + bottom);
  text.x = x;
  text.y = y;
}

// The command frame's top and bottom edges with their texts, as last put
// together for a frame of `width` (0: none yet).
struct FrameShown {
  int width;
  int titleLength, commanderLength, commanderCol;
  char title[kFrameTitleMax];
  char commander[kFrameCommanderMax];
  Cell top[kVideoCols], bottom[kVideoCols];
};

static FrameShown frameShown;

// The edges as DrawBox and the commander line leave them in a frame three
// rows high: the title centred in the top edge, the commander line on the
// bottom one cut at the inner window's right edge.
static void ComposeFrameEdges(int w) {
  FrameShown& s = frameShown;
  const FrameSet& f = kDoubleFrame;
  s.top[0] = Cell{f.topLeft, kPanelAttr};
  s.bottom[0] = Cell{f.bottomLeft, kPanelAttr};
  for (int i = 1; i < w - 1; i++) {
    s.top[i] = Cell{f.top, kPanelAttr};
    s.bottom[i] = Cell{f.bottom, kPanelAttr};
  }
  s.top[w - 1] = Cell{f.topRight, kPanelAttr};
  s.bottom[w - 1] = Cell{f.bottomRight, kPanelAttr};
  int len = s.titleLength < w - 2 ? s.titleLength : w - 2;
  for (int i = 0; i < len; i++) s.top[(w - len) / 2 + i] = Cell{static_cast<uint8_t>(s.title[i]), kPanelAttr};
  int x = s.commanderCol;
  for (int i = 0; i < s.commanderLength && x + i <= w - 2; i++)
    s.bottom[x + i] = Cell{static_cast<uint8_t>(s.commander[i]), kPanelAttr};
  s.width = w;
}

static bool FrameTextsKept(int w, const char* title, int titleLength, const char* commander, int commanderLength,
                           int commanderCol) {
  const FrameShown& s = frameShown;
  return s.width == w && s.titleLength == titleLength && s.commanderLength == commanderLength &&
         s.commanderCol == commanderCol && std::memcmp(s.title, title, titleLength) == 0 &&
         std::memcmp(s.commander, commander, commanderLength) == 0;
}

void DrawCommandFrameOf(const char* title, int titleLength, const char* commander, int commanderLength,
                        int commanderCol) {
  RestoreWindow(windowRecords[edition->windows.command]);
  MoveEdges(-1, 0, 3, 0);  // back over the prompt sign and the length counter
  UnframeWindow();
  int w = TextWidth();
  // The edges go as whole rows only where every part of them would start
  // on or right of the screen's left edge: a part left of it is dropped.
  if (TextHeight() == 3 && w >= 3 && w <= kVideoCols && text.left >= 0 && commanderCol >= 1 &&
      titleLength < kFrameTitleMax && commanderLength < kFrameCommanderMax) {
    FrameShown& s = frameShown;
    if (!FrameTextsKept(w, title, titleLength, commander, commanderLength, commanderCol)) {
      std::memcpy(s.title, title, titleLength);
      std::memcpy(s.commander, commander, commanderLength);
      s.titleLength = titleLength;
      s.commanderLength = commanderLength;
      s.commanderCol = commanderCol;
      ComposeFrameEdges(w);
    }
    WriteCellsAt(1, 1, s.top, w);
    FillAt(1, 2, 1, kDoubleFrame.left, kPanelAttr);
    FillAt(w, 2, 1, kDoubleFrame.right, kPanelAttr);
    WriteCellsAt(1, 3, s.bottom, w);
    MoveEdges(1, 1, -1, -1);  // inside the frame, as DrawBox leaves it
  } else {
    DrawBox(title, kDoubleFrame, kPanelAttr, kPanelAttr);
    MoveEdges(0, 0, 0, 1);  // the frame's bottom edge
    WriteAt(commanderCol, 2, commander, commanderLength, kPanelAttr);
    MoveEdges(0, 0, 0, -1);
  }
  FillAt(1, 1, 1, '>', kPanelAttr);
  MoveEdges(1, 0, -3, 0);
  FillAt(text.x, text.y, 1, kMarkerChar, kMarkerAttr);
  SaveWindow(&windowRecords[edition->windows.command]);
}

static void DrawCommandFrame() {
  char title[kFrameTitleMax];
  int titleLength = ChooseText(kTitles, title, sizeof title);
  char commander[kFrameCommanderMax];
  int commanderLength = ChooseText(kCommanderLines, commander, sizeof commander);
  DrawCommandFrameOf(title, titleLength, commander, commanderLength, (81 - commanderLength) / 2);
}

// Everything the fields and indicators are formatted from: while a
// redraw's inputs equal the last one's, every text is as it was. A field
// or indicator reading anything else must add it here.
struct PanelInputs {
  uint32_t speed, desiredSpeed;  // bit for bit
  int32_t sectorX, sectorY, destinationX, destinationY;
  int16_t heading, desiredHeading, bearingLock, mineDelay;
  char motionState, planet, target, phaserSpread, fireMode;
  bool sectorKnown, atPerimeter, sectorLock, online, sendsLost, shieldsUp, cloakOn, missileVolleyArmed, autoOrbit, loggingOn;
};

static PanelInputs inputsShown;
static uint64_t fieldKeys[kPanelFieldCount];

// Padding included, so that the inputs compare as bytes.
static void InputsNow(PanelInputs* in) {
  std::memset(in, 0, sizeof *in);
  std::memcpy(&in->speed, &ship.speed, sizeof in->speed);
  std::memcpy(&in->desiredSpeed, &ship.desiredSpeed, sizeof in->desiredSpeed);
  in->sectorX = ship.sectorX;
  in->sectorY = ship.sectorY;
  in->destinationX = ship.destinationX;
  in->destinationY = ship.destinationY;
  in->heading = ship.heading;
  in->desiredHeading = ship.desiredHeading;
  in->bearingLock = ship.bearingLock;
  in->mineDelay = ship.mineDelay;
  in->motionState = ship.motionState;
  in->planet = ship.planet;
  in->target = ship.target;
  in->phaserSpread = ship.phaserSpread;
  in->fireMode = ship.fireMode;
  in->sectorKnown = ship.sectorKnown;
  in->atPerimeter = panel.atPerimeter;
  in->sectorLock = ship.sectorLock;
  in->online = online;
  in->sendsLost = PortSendsLost();
  in->shieldsUp = ship.shieldsUp;
  in->cloakOn = ship.cloakOn;
  in->missileVolleyArmed = ship.missileVolleyArmed;
  in->autoOrbit = ship.autoOrbit;
  in->loggingOn = loggingOn;
}

// Returns whether the texts are all as they were.
static bool FormatFields(bool* changed) {
  PanelInputs in;
  InputsNow(&in);
  if (rowsComposed && std::memcmp(&in, &inputsShown, sizeof in) == 0) return true;
  inputsShown = in;
  for (int i = 0; i < kPanelFieldCount; i++) {
    const PanelField& f = kPanelFields[i];
    uint64_t key = f.key();
    if (rowsComposed && key == fieldKeys[i]) continue;
    fieldKeys[i] = key;
    FieldText now;
    now.attr = 0;
    now.n = f.format(f.width, now.text, &now.attr);
    if (rowsComposed && SameFieldText(now, fieldsShown[i])) continue;
    fieldsShown[i] = now;
    changed[f.row] = true;
  }
  return false;
}

static void DrawPanelBody(bool* textsKept) {
  RestoreWindow(windowRecords[edition->windows.panel]);
  if (ship.sectorKnown) CheckPerimeter();
  bool changed[kPanelRowCount + 1] = {};
  *textsKept = FormatFields(changed);
  bool whole = true;
  for (int row = 1; row <= kPanelRowCount; row++) {
    if (changed[row] || !rowsComposed) ComposeBodyRow(row);
    whole = whole && bodyRows[row - 1].n == kVideoCols;
  }
  if (whole) {
    WriteCellRowsAt(1, 1, bodyBlock, kVideoCols, kPanelRowCount);
    return;
  }
  for (int row = 1; row <= kPanelRowCount; row++) WriteCellsAt(1, row, bodyRows[row - 1].cells, bodyRows[row - 1].n);
}

// Everything the indicators read, bit for bit.
static uint64_t IndicatorsKey() {
  return uint8_t(ship.fireMode) | Flag(ship.shieldsUp, 8) | Flag(ship.cloakOn, 9) | Flag(ship.missileVolleyArmed, 10) |
         Flag(ship.autoOrbit, 11) | Flag(loggingOn, 12);
}

static uint64_t indicatorsKey;

static void DrawIndicators(bool textsKept) {
  RestoreWindow(windowRecords[edition->windows.indicator]);
  bool changed[kIndicatorHeight + 1] = {};
  if (!textsKept) {
    uint64_t key = IndicatorsKey();
    textsKept = rowsComposed && key == indicatorsKey;
    indicatorsKey = key;
  }
  for (int i = 0; i < kIndicatorCount && !textsKept; i++) {
    const Indicator& d = kIndicators[i];
    IndicatorShown now = {d.drawn(), d.on() ? d.onAttr : kOffAttr};
    IndicatorShown& was = indicatorsShown[i];
    if (rowsComposed && now.drawn == was.drawn && (!now.drawn || now.attr == was.attr)) continue;
    was = now;
    changed[d.row] = true;
  }
  for (int row = 1; row <= kIndicatorHeight; row++)
    if (changed[row] || !rowsComposed) ComposeIndicatorRow(row);
  WriteCellRowsAt(1, 1, indicatorBlock, kIndicatorWidth, kIndicatorHeight);
}

void PanelInit() { panel = PanelState{false, 0, 0}; }

void PanelForget() {
  panelForgets++;
  frameShown.width = 0;
}

void DrawPanelNewer() {
  rowsComposed = composedAt == panelForgets;
  SaveWindow(&windowRecords[currentWindow]);
  DrawCommandFrame();
  bool textsKept;
  DrawPanelBody(&textsKept);
  DrawIndicators(textsKept);
  composedAt = panelForgets;
  RestoreWindow(windowRecords[currentWindow]);
}

void DrawPanel() { edition->panel.draw(); }
void ClockTick() { edition->panel.tick(); }
