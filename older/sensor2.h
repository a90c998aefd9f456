// The older edition's tactical sensor display: four scan pages, the scan
// headers that open them, and the routing of the host's scan table into
// the sensor window.
#pragma once

#include "recognition/check_builder.h"
#include "screen/ansi.h"

// Pages, as the shared sensorKind holds them in this edition.
enum SensorPage2 { PAGE_RANGE = 1, PAGE_SECTOR = 2, PAGE_LONG_RANGE = 3, PAGE_HYPERSPACE = 4 };

// The framed, empty sensor window and its pages, each holding that
// picture; the hyperspace page is the one shown. Leaves the sensor window
// active.
void DrawSensorPages2();
// The header's text from the scan's name to its ")", n characters.
void OpenSensorPage(const char* header, int n);
// The range scan's 13 characters hold "(" as their 4th.
bool RangeScanHeader2(const Match& m);
void ScanHeader2(const Match& m);
// A hyperspace scan: the ship is at warp, shields and cloak down.
void HyperspaceScanHeader2(const Match& m);

// The sensor window's side of the host stream: the text shown between
// the bars of a row, and each character's part in ending the scan.
void ShowInSensor2(const AnsiText& t);
void RouteSensorChar2(char ch);
