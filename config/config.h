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

void SettingsDefaults();
void EncodeSettings(const Settings& s, uint8_t* record);
void DecodeSettings(const uint8_t* record, Settings* s);
// Reads the record, or creates the file with the defaults. A short file
// or a failed write ends the program with the I/O error report.
void LoadConfig();
// Writes the record whole; false with err set on failure.
bool SaveConfig(int* err);
inline bool SoundOn() { return settings.soundEnabled == 1; }
