#include "older/galaxy_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/start_screens.h"
#include "older/galaxy.h"
#include "older/galaxy_config.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/keys.h"
#include "platform/lineinput.h"
#include "platform/video.h"
#include "recognition/sensor_display.h"
#include "screen/windows.h"
#include "state/edition.h"
#include "state/numbers.h"
#include "state/settings.h"

constexpr uint8_t kFrameAttr = 0x09;   // light blue on black
constexpr uint8_t kPromptAttr = 0x03;  // cyan
constexpr uint8_t kInputAttr = 0x07;   // light grey
constexpr uint8_t kEnter = 13;
constexpr int kLineMax = 256;
constexpr int32_t kSectorMax = 32767;
constexpr int32_t kCoordinateMax = 180;

static void Prompt(const char* text) {
  TextSetAttr(kPromptAttr);
  TextWrite(text);
}

static void Line(const char* text) {
  TextSetAttr(kPromptAttr);
  TextWriteLn(text);
}

// Reads keys in upper case until one of `keys` (Enter written as "\r")
// comes; echoes it (Enter as `enterEcho`, nothing when 0) and ends the line.
static uint8_t KeyLoop(const char* keys, char enterEcho) {
  TextSetAttr(kInputAttr);
  uint8_t k;
  for (;;) {
    k = ReadKey();
    if (k == 0) {
      ReadKey();  // an extended key answers nothing
      continue;
    }
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    if (std::strchr(keys, k) && k != 0) break;
  }
  char echo[2] = {static_cast<char>(k == kEnter ? enterEcho : k), 0};
  TextWriteLn(echo);
  TextSetAttr(kPromptAttr);
  return k;
}

// One typed line as a number; false when it is empty, is no number or
// lies outside low..high.
static bool ReadNumber(int32_t low, int32_t high, int32_t* value, bool* empty) {
  TextSetAttr(kInputAttr);
  char line[kLineMax];
  int n = TextReadLine(line, kLineMax);
  line[n] = 0;
  TextSetAttr(kPromptAttr);
  *empty = n == 0;
  int32_t v;
  if (n == 0 || ReadInteger(line, n, &v) != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}

// "label[value] " and a line; an accepted number replaces the setting.
static void AskSetting(const char* label, uint16_t* setting, int32_t low, int32_t high) {
  char text[64];
  std::snprintf(text, sizeof text, "%s[%u] ", label, *setting);
  Prompt(text);
  int32_t v;
  bool empty;
  if (ReadNumber(low, high, &v, &empty)) *setting = static_cast<uint16_t>(v);
}

// Y or N for a byte that is 1 when on; Enter keeps the byte as it is.
static void AskSwitch(const char* on, const char* off, uint8_t* setting) {
  bool isOn = *setting == 1;
  Prompt(isOn ? on : off);
  uint8_t k = KeyLoop("YN\r", isOn ? 'Y' : 'N');
  if (k == 'Y') *setting = 1;
  if (k == 'N') *setting = 0;
}

static void WriteSize() {
  char text[48];
  std::snprintf(text, sizeof text, "Lowest Sector: %u", galaxy.lowestSector);
  Line(text);
  std::snprintf(text, sizeof text, "Highest Sector: %u", galaxy.highestSector);
  Line(text);
}

static void ResizeByLowHigh() {
  AskSetting("Lowest Sector: ", &galaxy.lowestSector, 0, kSectorMax);
  AskSetting("Highest Sector: ", &galaxy.highestSector, 0, kSectorMax);
}

// From a sector, the sector one column beside it and the first one's
// coordinates; false when a value is missing or out of range.
static bool ResizeByTwoSectors() {
  char text[48];
  int32_t s1 = 0, s2 = 0, x1 = 0, y1 = 0;
  bool empty;
  Prompt("  Current Sector: ");
  if (ship2.currentSector >= 0) {
    std::snprintf(text, sizeof text, "[%d] ", ship2.currentSector);
    Prompt(text);
  }
  bool s1Valid = ReadNumber(0, kSectorMax, &s1, &empty);
  if (!s1Valid && empty && ship2.currentSector >= 0) {
    s1 = ship2.currentSector;
    s1Valid = true;
  }
  Prompt("  Adjacent Sector: ");
  bool s2Valid = ReadNumber(0, kSectorMax, &s2, &empty);
  bool coordinatesValid = true;
  for (int32_t* c : {&x1, &y1}) {
    if (s1Valid)
      std::snprintf(text, sizeof text, "  %c Coord of %d: ", c == &x1 ? 'X' : 'Y', s1);
    else
      std::snprintf(text, sizeof text, "  %c Coord of curr. sect: ", c == &x1 ? 'X' : 'Y');
    Prompt(text);
    if (!ReadNumber(0, kCoordinateMax, c, &empty)) coordinatesValid = false;
  }
  if (!s1Valid || !s2Valid || !coordinatesValid) return false;
  int32_t d = std::abs(s1 - s2);
  int32_t lowest = s1 - y1 - d * x1;
  galaxy.lowestSector = static_cast<uint16_t>(lowest);
  galaxy.highestSector = static_cast<uint16_t>(galaxy.lowestSector + d * d - 1);
  return true;
}

static void AskGalaxySize() {
  Line("  1.  Low/high sectors");
  Line("  2.  Two sectors/coords");
  Prompt("Resize galaxy by: [None] ");
  uint8_t k = KeyLoop("12\r", 0);
  if (k == kEnter) return;
  uint16_t lowest = galaxy.lowestSector, highest = galaxy.highestSector;
  bool given = k == '1' ? (ResizeByLowHigh(), true) : ResizeByTwoSectors();
  // A size with no usable geometry is refused as a missing value is.
  if (given && GalaxyUsable(galaxy)) {
    if (k == '2') WriteSize();
    return;
  }
  galaxy.lowestSector = lowest;
  galaxy.highestSector = highest;
  Line("Galaxy size NOT adjusted.");
}

static void AskNeutralZone() {
  uint16_t zone = galaxy.neutralZone;
  AskSetting("Neutral Zone: ", &zone, galaxy.lowestSector, galaxy.highestSector);
  galaxy.neutralZone = zone;
}

static void AskLastShip() {
  Line("To include ships !\"#$%&'()");
  Line("Set Last Ship to *");
  char text[24];
  std::snprintf(text, sizeof text, "Last Ship: [%c] ", galaxy.lastShipLetter);
  Prompt(text);
  uint8_t k = KeyLoop("\r*ABCDEFGHIJKLMNOPQRSTUVWXYZ", galaxy.lastShipLetter);
  if (k != kEnter) galaxy.lastShipLetter = static_cast<char>(k);
  FitTargetToLastShip();
}

// The dialog draws over the sensor display: the page shown is kept.
static uint8_t* ShownSensorPage() {
  if (sensorKind < 1 || sensorKind > kMaxSensorPages) return nullptr;
  return sensorPages[sensorKind];
}

// The old file stays as it was; the player reads why before going on.
static void ReportSaveFailure(int err) {
  char text[96];
  std::snprintf(text, sizeof text, "%s NOT saved: %s", kGalaxyFileName, std::strerror(err));
  Line(text);
  Prompt("Press a key.");
  while (ReadKey() == 0) {
  }
}

void GalaxyDialog() {
  WindowRecord& first = windowRecords[currentWindow];
  SaveWindow(&first);
  uint8_t* page = ShownSensorPage();
  if (page) {
    RestoreWindow(windowRecords[edition->windows.sensor]);
    SaveArea(page);
  }
  RestoreWindow(windowRecords[edition->windows.configuration]);
  DrawBox("\xB8" "Configuration" "\xD5", kDoubleFrame, kFrameAttr, kFrameAttr);  // ╕ ╒
  TextClrScr();
  Prompt("Change galaxy? (y/N) ");
  if (KeyLoop("YN\r", 'N') == 'Y') {
    AskGalaxySize();
    AskNeutralZone();
    AskSwitch("Does galaxy wrap? (Y/n) ", "Does galaxy wrap? (y/N) ", &galaxy.galaxyWraps);
  }
  AskLastShip();
  AskSwitch("Sound: (Y/n) ", "Sound: (y/N) ", &settings.soundEnabled);
  int err = 0;
  if (!SaveGalaxyConfig(&err)) ReportSaveFailure(err);
  if (page) {
    RestoreWindow(windowRecords[edition->windows.sensor]);
    RestoreArea(page);
  }
  RestoreWindow(first);
  DrawPanel();
}
