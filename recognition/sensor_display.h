// The tactical sensor display: a scan header turns the sensor window into
// that scan's picture, and the host stream routes the scan's rows there.
#pragma once

#include "recognition/checks.h"

// 0 none yet, 1 sector scan, 2 range scan: which sensor page is shown.
extern int sensorKind;

// The scan's name and the rest of its header line, n characters.
void OpenSensorDisplay(const char* header, int n);
// Checks 4 and 5: the header runs from the phrase's fourth character (past
// the line feed and three blanks) to the carriage return.
void ScanHeader(const Match& m);

// The frame's title for a header: the name centred in double lines to 30
// characters, then the column headings. Returns the title's length.
int SensorTitle(const char* header, int n, char* out, int size);
