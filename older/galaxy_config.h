// The older edition's settings record "vtrx2.cfg": 84 bytes, the galaxy
// settings and the sound switch behind 75 reserved bytes.
#pragma once
#include <cstdint>

constexpr int kGalaxyRecordSize = 84;
extern const char kGalaxyFileName[];

// The record from the galaxy settings and the sound setting, and back.
void EncodeGalaxyRecord(uint8_t* record);
void DecodeGalaxyRecord(const uint8_t* record);
// Reads the record, or creates the file with the defaults; then the
// target from the last ship letter. A short file or a failed write ends
// the program with the I/O error report. A galaxy without usable
// geometry is kept as read: no sector lies in it.
void LoadGalaxyConfig();
// Puts the default in place of each value the dialog could not have made
// (a sector number above 32767, a last ship other than 'A'..'Z' or '*').
struct GalaxySettings;
void GalaxyKeepInRange(GalaxySettings* g);
// Writes the record whole; false with err set on failure, the old file
// left as it was.
bool SaveGalaxyConfig(int* err);
