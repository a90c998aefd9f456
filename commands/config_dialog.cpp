/*
 * Asks for the settings one after another in a box and saves them to the configuration file at the
 * end. The numbers come from a table whose rows carry their own range, getter and setter, so one
 * routine asks them all; the sound switch follows. Each accepted answer goes into the shared
 * settings at once, before the file is written. A sensor picture under the box is copied to its
 * page first and put back last, before the window that was current returns.
 */
#include "commands/config_dialog.h"

#include <cstdio>

#include "panel/panel.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/lineinput.h"
#include "platform/video.h"
#include "recognition/sensor_display.h"
#include "screen/windows.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/numbers.h"
#include "state/settings.h"

constexpr uint8_t kFrameAttr = 0x09;   // light blue on black
constexpr uint8_t kPromptAttr = 0x03;  // cyan
constexpr uint8_t kInputAttr = 0x07;   // light grey
constexpr uint8_t kEnter = 13;
constexpr int kLineMax = 256;

// One number of the dialog: how it is shown and stored, and its range.
struct NumberQuestion {
  // Ends with an open bracket: AskNumber writes the present value and "] " after it.
  const char* prompt;
  int32_t low, high;
  int32_t (*get)();
  void (*set)(int32_t v);
};

// The scan count is stored as the letter of the last ship, 64 above the number: 8 is stored as 'H'
// (72) and read back as 72 - 64 = 8. The casts in the setters rely on the range check in
// AskNumber, which comes first.
static const NumberQuestion kQuestions[] = {
    {"Maximum X or Y Coordinate: [", kMaxCoordinateRange.low, kMaxCoordinateRange.high,
     [] { return static_cast<int32_t>(settings.maxCoordinate); },
     [](int32_t v) { settings.maxCoordinate = static_cast<int16_t>(v); }},
    {"Number of closest ships to scan with Alt-U: (1-26) [", kScanCountRange.low, kScanCountRange.high,
     [] { return static_cast<int32_t>(static_cast<uint8_t>(settings.scanCountLetter)) - 64; },
     [](int32_t v) { settings.scanCountLetter = static_cast<char>(64 + v); }},
    {"Default delay for mines: (1-50) [", kMineDelayRange.low, kMineDelayRange.high,
     [] { return static_cast<int32_t>(settings.defaultMineDelay); },
     [](int32_t v) { settings.defaultMineDelay = static_cast<int16_t>(v); }},
    {"Flux loading for missiles: (1-50000) [", kMissileFluxRange.low, kMissileFluxRange.high,
     [] { return static_cast<int32_t>(settings.missileFluxLoading); },
     [](int32_t v) { settings.missileFluxLoading = static_cast<uint16_t>(v); }},
};

static void AskNumber(const NumberQuestion& q) {
  char shown[24];
  std::snprintf(shown, sizeof shown, "%d", q.get());
  TextSetAttr(kPromptAttr);
  TextWrite(q.prompt);
  TextWrite(shown);
  TextWrite("] ");
  TextSetAttr(kInputAttr);
  char line[kLineMax];
  int n = TextReadLine(line, kLineMax);
  line[n] = 0;
  int32_t v;
  // An empty line, a text that is no number, or one out of range keeps it.
  if (n > 0 && ReadInteger(line, n, &v) == 0 && v >= q.low && v <= q.high) q.set(v);
  TextSetAttr(kPromptAttr);
}

static uint8_t ReadSoundAnswer() {
  for (;;) {
    uint8_t k = ReadKey();
    if (k == 0) {
      ReadKey();  // an extended key answers nothing
      continue;
    }
    if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
    if (k == 'Y' || k == 'N' || k == kEnter) return k;
  }
}

static void AskSound() {
  bool on = SoundOn();
  TextSetAttr(kPromptAttr);
  TextWrite(on ? "Enable Sound: (Y/n) " : "Enable Sound: (y/N) ");
  TextSetAttr(kInputAttr);
  uint8_t k = ReadSoundAnswer();
  // Enter keeps the byte as it is, whatever value it holds.
  if (k == kEnter) {
    TextWriteLn(on ? "Y" : "N");
  } else {
    TextWriteLn(k == 'Y' ? "Y" : "N");
    settings.soundEnabled = k == 'Y' ? 1 : 0;
  }
  TextSetAttr(kPromptAttr);
}

// Only kinds 1 and 2 have a page to keep the picture in; for any other, ConfigDialog neither saves
// nor restores the sensor area.
static uint8_t* ShownSensorPage() {
  if (sensorKind != 1 && sensorKind != 2) return nullptr;
  return sensorPages[sensorKind];
}

void ConfigDialog() {
  WindowRecord& first = windowRecords[currentWindow];
  SaveWindow(&first);
  // The dialog draws over the sensor display: keep its picture.
  uint8_t* page = ShownSensorPage();
  if (page) {
    // The sensor window has to be the active one here, as SaveArea is told only where to put the
    // cells, not which area to take.
    RestoreWindow(windowRecords[edition->windows.sensor]);
    SaveArea(page);
  }
  RestoreWindow(windowRecords[edition->windows.configuration]);
  DrawBox("\xB8" "Configuration" "\xD5", kDoubleFrame, kFrameAttr, kFrameAttr);
  TextClrScr();
  for (const NumberQuestion& q : kQuestions) AskNumber(q);
  AskSound();
  int err = 0;
  // The new values are already in force in settings when a failed save ends up here.
  if (!SaveConfig(&err)) IoErrorHalt(kConfigFileName, err);
  UnframeWindow();
  if (page) {
    RestoreWindow(windowRecords[edition->windows.sensor]);
    RestoreArea(page);
  }
  RestoreWindow(first);
  DrawPanel();
}
