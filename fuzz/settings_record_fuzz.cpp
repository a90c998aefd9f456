// Fuzz target: the settings records as a file could hold them. Either
// edition's record survives a decode and an encode unchanged; once
// loaded, every setting of vtrx3.cfg is within what the dialog accepts,
// and the hot keys built on them (Alt-U's scans, Alt-N's mine) send only
// what those values can make.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "commands/hotkeys.h"
#include "frame/reset.h"
#include "fuzz/check.h"
#include "older/galaxy_config.h"
#include "platform/keys.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"

constexpr uint8_t kAltU = 22;
constexpr uint8_t kAltN = 49;

static bool Within(int32_t v, SettingRange r) { return v >= r.low && v <= r.high; }

static void SetUpOnce() {
  UseEdition(kEdition3);
  ResetScreen(50);
}

// The scans and the mine as sent: "sca sh A\r" ... and "min N\r".
static void CheckSent(const std::string& sent, const Settings& s) {
  int ships = static_cast<uint8_t>(s.scanCountLetter) - '@';
  std::string expected;
  for (int i = 0; i < ships; i++) expected += std::string("sca sh ") + static_cast<char>('A' + i) + "\r";
  FuzzCheck(sent.compare(0, expected.size(), expected) == 0);
  std::string mine = sent.substr(expected.size());
  FuzzCheck(mine.size() >= 6 && mine.compare(0, 4, "min ") == 0 && mine.back() == '\r');
  int delay = std::atoi(mine.c_str() + 4);
  FuzzCheck(Within(delay, kMineDelayRange));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUpOnce(), true);
  (void)ready;
  uint8_t record[kConfigRecordSize] = {};
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);

  Settings s;
  DecodeSettings(record, &s);
  uint8_t again[kConfigRecordSize];
  EncodeSettings(s, again);
  FuzzCheck(std::memcmp(record, again, sizeof record) == 0);

  uint8_t older[kGalaxyRecordSize];
  std::memcpy(older, record, sizeof older);
  DecodeGalaxyRecord(older);
  uint8_t olderAgain[kGalaxyRecordSize];
  EncodeGalaxyRecord(olderAgain);
  FuzzCheck(std::memcmp(older, olderAgain, sizeof older) == 0);

  Settings loaded = s;
  SettingsKeepInRange(&loaded);
  FuzzCheck(Within(loaded.maxCoordinate, kMaxCoordinateRange));
  FuzzCheck(Within(static_cast<uint8_t>(loaded.scanCountLetter) - '@', kScanCountRange));
  FuzzCheck(Within(loaded.defaultMineDelay, kMineDelayRange));
  FuzzCheck(Within(loaded.missileFluxLoading, kMissileFluxRange));
  FuzzCheck(std::memcmp(loaded.reserved, s.reserved, sizeof s.reserved) == 0);
  FuzzCheck(loaded.soundEnabled == s.soundEnabled);

  ResetProgram();
  settings = loaded;
  settings.soundEnabled = 0;
  ship.mineDelay = settings.defaultMineDelay;
  UartUseLoopback(true);
  PortOpen(1);
  KeyQueueClear();
  UartLoopbackTakeSent();
  KeyPushExtended(kAltU);
  KeyPushExtended(kAltN);
  while (KeyQueueLength() > 0) HandleKey();
  CheckSent(UartLoopbackTakeSent(), loaded);
  return 0;
}
