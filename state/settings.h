// The settings record "vtrx3.cfg" and the settings in memory.
#pragma once
#include <cstdint>

constexpr int kConfigRecordSize = 203;
constexpr int kConfigReservedSize = 195;
extern const char kConfigFileName[];

struct Settings {
  int16_t maxCoordinate;        // galaxy size
  uint8_t soundEnabled;         // 1 on, any other value off
  char scanCountLetter;         // '@' + ships Alt-U scans
  int16_t defaultMineDelay;
  uint16_t missileFluxLoading;
  uint8_t reserved[kConfigReservedSize];  // carried unchanged
};

extern Settings settings;

// What the dialog accepts for each number. A record read with a value
// outside its range gets the default in memory instead.
struct SettingRange {
  int32_t low, high;
};
constexpr SettingRange kMaxCoordinateRange = {0, 32000};
constexpr SettingRange kScanCountRange = {1, 26};  // ships, 'A' to 'Z'
constexpr SettingRange kMineDelayRange = {1, 50};
constexpr SettingRange kMissileFluxRange = {1, 50000};

void SettingsDefaults();
void EncodeSettings(const Settings& s, uint8_t* record);
void DecodeSettings(const uint8_t* record, Settings* s);
// Puts the default in place of every number outside its range; the
// reserved bytes and the sound byte (any value is valid) stay.
void SettingsKeepInRange(Settings* s);
// Reads the record, or creates the file with the defaults when there is
// no such file. Any other failure to read it, a short file or a failed
// write ends the program with the I/O error report, the file untouched.
void LoadConfig();
// Writes the record whole; false with err set on failure.
bool SaveConfig(int* err);
