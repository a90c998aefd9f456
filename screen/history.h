// The terminal window's history: a ring of the rows that scrolled off its
// top or that a clear of it blanked, cells as they were shown.
#pragma once
#include <cstdint>

#include "platform/video.h"

constexpr int kHistoryRows = 10000;

struct HistoryRing {
  int64_t added;                          // rows ever added; row s is rows[s % kHistoryRows]
  int next;                               // added % kHistoryRows: where the next row goes
  Cell rows[kHistoryRows][kVideoCols];    // each row from the window's left, blanks after its width
};

extern HistoryRing history;

// Empties the history and watches the edition's terminal window (as the
// window table has it now); the mouse wheel reads it over that window.
void HistoryInit();
void HistoryClear();
// n cells (at most kVideoCols) as the newest row.
void HistoryAdd(const Cell* cells, int n);
// The first row still held.
int64_t HistoryOldest();
// Row s, or nullptr when it is not held.
const Cell* HistoryRow(int64_t s);
// Whether n cells hold text (code page 437 bytes, letters matched without
// regard to case).
bool CellsHoldText(const Cell* cells, int n, const char* textToFind);
