// The tactical sensor display: a scan header turns the sensor window into
// that scan's picture, and the host stream routes the scan's rows there.
#pragma once

#include <cstdint>

#include "recognition/check_builder.h"

constexpr int kMaxSensorPages = 4;

// Which sensor page is shown: 0 none yet, then 1 up to the edition's
// count (the newer edition's 1 sector scan, 2 range scan).
extern int sensorKind;
// The saved sensor interiors, 1 up to the edition's count; a page whose
// block could not be had stays null and is simply not kept.
extern uint8_t* sensorPages[kMaxSensorPages + 1];

// Every page saved from the blank interior of the active (sensor) window;
// the last page is left shown.
void SensorPagesTake();
void SensorPagesRelease();

// The scan's name and the rest of its header line, n characters.
void OpenSensorDisplay(const char* header, int n);
// Checks 4 and 5: the header runs from the phrase's fourth character (past
// the line feed and three blanks) to the carriage return.
void ScanHeader(const Match& m);

// The frame's title for a header: the name centred in double lines to 30
// characters, then the column headings. Returns the title's length.
int SensorTitle(const char* header, int n, char* out, int size);
