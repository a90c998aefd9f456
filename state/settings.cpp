/*
 * Moves the settings between memory and a fixed-size record on disk. One table places each field
 * in the record, a second one gives each checked number its range, and the loops over them do the
 * encoding, decoding and correcting. LoadConfig runs decode, then the range check, then hands the
 * mine delay to the ship state.
 */
#include "state/settings.h"

#include <cstring>

#include "platform/files.h"
#include "state/ship_state.h"

const char kConfigFileName[] = "vtrx3.cfg";
Settings settings;

// Little-endian fields behind the reserved bytes.
struct RecordField {
  // The place in the record and the width in bytes, 1 or 2; field gives the address of the member
  // inside the Settings passed to it.
  int offset;
  int size;
  void* (*field)(Settings*);
};

static const RecordField kRecordFields[] = {
    {195, 2, [](Settings* s) -> void* { return &s->maxCoordinate; }},
    {197, 1, [](Settings* s) -> void* { return &s->soundEnabled; }},
    {198, 1, [](Settings* s) -> void* { return &s->scanCountLetter; }},
    {199, 2, [](Settings* s) -> void* { return &s->defaultMineDelay; }},
    {201, 2, [](Settings* s) -> void* { return &s->missileFluxLoading; }},
};

static Settings Defaults() {
  Settings d{};
  d.maxCoordinate = 32000;
  d.soundEnabled = 1;
  d.scanCountLetter = 'E';
  d.defaultMineDelay = 50;
  d.missileFluxLoading = 50000;
  return d;
}

void SettingsDefaults() { settings = Defaults(); }

void EncodeSettings(const Settings& in, uint8_t* record) {
  // The table's functions take a non-const pointer, so they are given a copy.
  Settings s = in;
  std::memcpy(record, s.reserved, kConfigReservedSize);
  for (const RecordField& f : kRecordFields) {
    const uint8_t* p = static_cast<const uint8_t*>(f.field(&s));
    uint16_t v = p[0];
    if (f.size == 2) std::memcpy(&v, p, 2);
    record[f.offset] = static_cast<uint8_t>(v & 0xFF);
    // The low byte goes first whatever the machine's own order: 32000 is 0x7D00, stored as 00 at
    // offset 195 and 7D at 196.
    if (f.size == 2) record[f.offset + 1] = static_cast<uint8_t>(v >> 8);
  }
}

void DecodeSettings(const uint8_t* record, Settings* s) {
  std::memcpy(s->reserved, record, kConfigReservedSize);
  for (const RecordField& f : kRecordFields) {
    uint8_t* p = static_cast<uint8_t*>(f.field(s));
    if (f.size == 1) {
      p[0] = record[f.offset];
    } else {
      uint16_t v = static_cast<uint16_t>(record[f.offset] | record[f.offset + 1] << 8);
      std::memcpy(p, &v, 2);
    }
  }
}

// Values are compared as int32_t, so a flux loading of 50000 is not taken for a negative number.
struct CheckedSetting {
  SettingRange range;
  int32_t (*get)(const Settings& s);
  void (*reset)(Settings* s, const Settings& defaults);
};

static const CheckedSetting kCheckedSettings[] = {
    {kMaxCoordinateRange, [](const Settings& s) -> int32_t { return s.maxCoordinate; },
     [](Settings* s, const Settings& d) { s->maxCoordinate = d.maxCoordinate; }},
    {kScanCountRange, [](const Settings& s) -> int32_t { return static_cast<uint8_t>(s.scanCountLetter) - '@'; },
     [](Settings* s, const Settings& d) { s->scanCountLetter = d.scanCountLetter; }},
    {kMineDelayRange, [](const Settings& s) -> int32_t { return s.defaultMineDelay; },
     [](Settings* s, const Settings& d) { s->defaultMineDelay = d.defaultMineDelay; }},
    {kMissileFluxRange, [](const Settings& s) -> int32_t { return s.missileFluxLoading; },
     [](Settings* s, const Settings& d) { s->missileFluxLoading = d.missileFluxLoading; }},
};

void SettingsKeepInRange(Settings* s) {
  const Settings defaults = Defaults();
  for (const CheckedSetting& c : kCheckedSettings) {
    // The scan letter is checked as its distance from '@': 'E' gives 5, '@' itself gives 0 and is
    // reset.
    int32_t v = c.get(*s);
    if (v < c.range.low || v > c.range.high) c.reset(s, defaults);
  }
}

bool SaveConfig(int* err) {
  uint8_t record[kConfigRecordSize];
  EncodeSettings(settings, record);
  return FileWriteRecord(kConfigFileName, record, kConfigRecordSize, err) == FILE_OK;
}

void LoadConfig() {
  uint8_t record[kConfigRecordSize];
  int err = 0;
  FileResult r = FileReadRecord(kConfigFileName, record, kConfigRecordSize, &err);
  if (r == FILE_MISSING) {
    SettingsDefaults();
    if (!SaveConfig(&err)) IoErrorHalt(kConfigFileName, err);
    return;
  }
  if (r != FILE_OK) IoErrorHalt(kConfigFileName, err);
  DecodeSettings(record, &settings);
  // This corrects memory alone; the file keeps its value until the next SaveConfig.
  SettingsKeepInRange(&settings);
  // ShipStateInit has to run before this, as it would set the delay back to 50.
  ship.mineDelay = settings.defaultMineDelay;
}
