// The tactical sensor display: which scan page is shown.
#pragma once

// 0 none yet, 1 sector scan, 2 range scan.
extern int sensorKind;
