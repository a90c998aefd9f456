#include "older/panel2.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands/prompts.h"
#include "editions/edition.h"
#include "older/galaxy.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "recognition/ship_state.h"
#include "screen/windows.h"
#include "serial/port.h"

constexpr uint8_t kPanelAttr = 0x13;    // cyan on blue: static text, frames
constexpr uint8_t kStopAttr = 0x1A;     // light green on blue
constexpr uint8_t kValueAttr = 0x1B;    // light cyan on blue
constexpr uint8_t kWarpAttr = 0x1C;     // light red on blue
constexpr uint8_t kImpulseAttr = 0x1E;  // yellow on blue
constexpr uint8_t kOffAttr = 0x10;      // black on blue
constexpr uint8_t kEdgeAttr = 0x9B;     // blinking light cyan on blue
constexpr uint8_t kMarkerAttr = 0x9A;   // blinking light green on blue
constexpr uint8_t kMarkerChar = 0x0F;   // ☼

constexpr int kClockCol = 19, kClockRow = 5;
constexpr int kAnimationCol = 2, kAnimationRow = 2;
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
    if (n != 32) return false;
  }
  return true;
}
static_assert(PanelRowsFit(), "the panel box is 32 columns wide");

// ---- field texts ----

constexpr int kFieldMax = 16;

// value right-aligned in width cells; false when it needs more.
static bool FitRight(long value, int width, char* out) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%ld", value);
  if (n > width) return false;
  std::memset(out, ' ', width - n);
  std::memcpy(out + width - n, digits, n + 1);
  return true;
}

static void Xs(int width, char* out) {
  std::memset(out, 'x', width);
  out[width] = 0;
}

int FormatSector2(int sector, char* out) {
  if (!InGalaxy(galaxy, sector)) {
    Xs(5, out);
    return 5;
  }
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%d", sector);
  if (n > 5) {
    Xs(5, out);
    return 5;
  }
  if (n >= 4) {
    std::memcpy(out, digits, n + 1);
    return n;
  }
  FitRight(sector, 4, out);
  std::strcat(out, " ");
  return 5;
}

// A formatter fills out and attr; false means the field is not drawn.
using FieldFormat = bool (*)(char* out, uint8_t* attr);

struct MotionShow {
  char state;
  const char* text;  // nullptr: the speed itself
  uint8_t attr;
};

static const MotionShow kMotionShows[] = {
    {'I', nullptr, kImpulseAttr}, {'W', nullptr, kWarpAttr}, {'M', " Rep.", kValueAttr},
    {'O', "Orbit", kValueAttr},   {'S', " stop", kStopAttr},
};

static bool CurrentSpeed(char* out, uint8_t* attr) {
  for (const MotionShow& m : kMotionShows) {
    if (m.state != ship.motionState) continue;
    std::snprintf(out, kFieldMax, "%s", m.text ? m.text : FormatSpeed(ship.speed).c_str());
    *attr = m.attr;
    return true;
  }
  return false;
}

static bool DesiredSpeed(char* out, uint8_t* attr) {
  float v = ship.desiredSpeed;
  if (v < 0) return false;
  *attr = v >= 1 ? kWarpAttr : v > 0 ? kImpulseAttr : kStopAttr;
  std::snprintf(out, kFieldMax, "%s", FormatSpeed(v).c_str());
  return true;
}

// No case of its own for a negative heading: -1 is " -1".
static bool Heading(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (!FitRight(ship.heading, 3, out)) Xs(3, out);
  return true;
}

static bool DesiredHeading(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (ship.desiredHeading < 0 || ship.desiredHeading > 359 || !FitRight(ship.desiredHeading, 3, out)) Xs(3, out);
  return true;
}

static bool Sector(char* out, uint8_t* attr) {
  CheckEdge();
  *attr = ship2.atEdge ? kEdgeAttr : kValueAttr;
  FormatSector2(ship2.currentSector, out);
  return true;
}

static bool Destination(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  FormatSector2(ship2.destinationSector, out);
  return true;
}

// The off value 32767 shows as " xxx".
static bool BearingLock(char* out, uint8_t* attr) {
  *attr = kValueAttr;
  if (!FitRight(ship.bearingLock, 4, out)) std::strcpy(out, " xxx");
  return true;
}

static bool OneChar(char c, uint8_t a, char* out, uint8_t* attr) {
  out[0] = c;
  out[1] = 0;
  *attr = a;
  return true;
}

// Auto orbit shows as the planet's colour.
static bool Planet(char* out, uint8_t* attr) {
  return OneChar(ship.planet, ship.autoOrbit ? kWarpAttr : kStopAttr, out, attr);
}
static bool Target(char* out, uint8_t* attr) { return OneChar(ship.target, kValueAttr, out, attr); }
static bool Spread(char* out, uint8_t* attr) { return OneChar(ship.phaserSpread, kValueAttr, out, attr); }

static bool LineState(char* out, uint8_t* attr) {
  std::strcpy(out, online ? "ONLINE " : "offline");
  *attr = kPanelAttr;
  return true;
}

static bool Lamp(const char* label, bool on, uint8_t onAttr, char* out, uint8_t* attr) {
  std::strcpy(out, label);
  *attr = on ? onAttr : kOffAttr;
  return true;
}

static bool FireModeKnown() { return ship.fireMode == 'D' || ship.fireMode == 'P' || ship.fireMode == 'H'; }

static bool Shields(char* out, uint8_t* attr) { return Lamp("Shld", ship.shieldsUp, kStopAttr, out, attr); }
static bool CloakLamp(char* out, uint8_t* attr) { return Lamp("Clk", ship.cloakOn, kStopAttr, out, attr); }
static bool Phasers(char* out, uint8_t* attr) {
  return FireModeKnown() && Lamp("Pha", ship.fireMode == 'P', kWarpAttr, out, attr);
}
static bool HyperPhasers(char* out, uint8_t* attr) {
  return FireModeKnown() && Lamp("Hyp", ship.fireMode == 'H', kWarpAttr, out, attr);
}
static bool Missiles(char* out, uint8_t* attr) {
  return Lamp("Mis", ship.missileVolleyArmed, kWarpAttr, out, attr);
}

struct PanelField2 {
  int col, row;  // in the panel window
  FieldFormat format;
};

// In drawing order; the sector's format runs the edge test first.
static const PanelField2 kPanelFields2[] = {
    {7, 3, CurrentSpeed}, {13, 3, DesiredSpeed}, {8, 4, Heading},     {14, 4, DesiredHeading},
    {7, 5, Sector},       {13, 5, Destination},  {13, 6, BearingLock}, {26, 2, Planet},
    {26, 3, Target},      {26, 4, Spread},       {20, 6, LineState},   {28, 2, Shields},
    {29, 3, CloakLamp},   {29, 4, Phasers},      {29, 5, HyperPhasers}, {29, 6, Missiles},
};

// ---- command frame ----

static void MoveEdges(int left, int top, int right, int bottom) {
  int x = text.x, y = text.y;
  TextWindow(text.left + left, text.top + top, text.right + right, text.bottom + bottom);
  text.x = x;
  text.y = y;
}

static void ChooseTitle(char* out, int size) {
  if (promptText[0])
    std::snprintf(out, size, "\xB5 %s \xC6", promptText);  // ╡ ╞
  else if (ship2.shipLetter && ship.shipName[0])
    std::snprintf(out, size, "\xBE Ship %c:  The %s \xD4", ship2.shipLetter, ship.shipName);  // ╛ ╘
  else if (ship2.shipLetter)
    std::snprintf(out, size, "\xBE Ship %c:  unknown \xD4", ship2.shipLetter);
  else
    std::snprintf(out, size, "\xBE Vantarion Control Panel \xD4");
  int n = static_cast<int>(std::strlen(out));
  for (int i = 0; i < kTitleRuleLength && n < size - 1; i++) out[n++] = static_cast<char>(0xCD);  // ═
  out[n] = 0;
}

static void DrawCommandFrame2() {
  RestoreWindow(windowRecords[edition->windows.command]);
  MoveEdges(-1, 0, 3, 0);  // back over the prompt sign and the length counter
  UnframeWindow();
  char title[kPromptTextMax + kShipNameMax + kTitleRuleLength + 32];
  ChooseTitle(title, sizeof title);
  DrawBox(title, kDoubleFrame, kPanelAttr, kPanelAttr);
  char commander[kCommanderNameMax + 24];
  if (ship.commanderName[0])
    std::snprintf(commander, sizeof commander, "\xB5 Commander %s \xC6", ship.commanderName);
  else
    std::snprintf(commander, sizeof commander, "\xB5 Commander unknown \xC6");
  // Halves round up.
  int len = static_cast<int>(std::strlen(commander));
  int x = static_cast<int>(std::lround((kTerminalColumns - len) / 2.0 + 0.1));
  MoveEdges(0, 0, 0, 1);  // the frame's bottom edge
  WriteAt(x, 2, commander, kPanelAttr);
  MoveEdges(0, 0, 0, -1);
  FillAt(1, 1, 1, '>', kPanelAttr);
  MoveEdges(1, 0, -3, 0);
  FillAt(text.x, text.y, 1, kMarkerChar, kMarkerAttr);
  SaveWindow(&windowRecords[edition->windows.command]);
}

static void DrawPanelBox2() {
  RestoreWindow(windowRecords[edition->windows.panel]);
  int row = 1;
  for (const char* r : kPanelRows2) WriteAt(1, row++, r, kPanelAttr);
  for (const PanelField2& f : kPanelFields2) {
    char value[kFieldMax];
    uint8_t attr;
    if (f.format(value, &attr)) WriteAt(f.col, f.row, value, attr);
  }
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
