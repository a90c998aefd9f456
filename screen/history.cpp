/*
 * Keeps the latest rows handed over by the text watch in a ring, and finds them again by running
 * number. HistoryInit sets the watch from the terminal window's present bounds, so a moved window
 * needs it called again. A row's number never changes until HistoryClear; HistoryRow gives nullptr
 * once the row is overwritten.
 */
#include "screen/history.h"

#include <cstring>

#include "state/edition.h"
#include "platform/keys.h"
#include "screen/windows.h"

HistoryRing history;

void HistoryClear() {
  history.added = 0;
  history.next = 0;
}

void HistoryInit() {
  HistoryClear();
  const WindowRecord& w = windowRecords[edition->windows.terminal];
  textWatch = TextWatch{w.left, w.top, w.right, w.bottom, HistoryAdd};
  KeyWheelArea(w.left, w.top, w.right, w.bottom);
}

void HistoryAdd(const Cell* cells, int n) {
  if (n > kVideoCols) n = kVideoCols;
  if (n < 0) n = 0;
  Cell* row = history.rows[history.next];
  std::memcpy(row, cells, n * sizeof(Cell));
  // Blanks the rest, which may still hold an older row's cells.
  for (int i = n; i < kVideoCols; i++) row[i] = Cell{' ', 0x07};
  history.added++;
  if (++history.next == kHistoryRows) history.next = 0;
  // The next row's lines are fetched while the host's next line is read:
  // written cold, the row would cost the stream a few per cent.
  const char* ahead = reinterpret_cast<const char*>(history.rows[history.next]);
  for (size_t at = 0; at < sizeof history.rows[0]; at += 64) __builtin_prefetch(ahead + at, 1, 0);
}

// With 10005 rows added, rows 5 to 10004 are held; row 10004 is in slot 4, and the next one
// overwrites row 5.
int64_t HistoryOldest() { return history.added > kHistoryRows ? history.added - kHistoryRows : 0; }

const Cell* HistoryRow(int64_t s) {
  if (s < HistoryOldest() || s >= history.added) return nullptr;
  return history.rows[s % kHistoryRows];
}

static uint8_t Folded(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c; }

bool CellsHoldText(const Cell* cells, int n, const char* textToFind) {
  int length = static_cast<int>(std::strlen(textToFind));
  if (length == 0) return false;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(textToFind);
  for (int i = 0; i + length <= n; i++) {
    int k = 0;
    while (k < length && Folded(cells[i + k].ch) == Folded(t[k])) k++;
    if (k == length) return true;
  }
  return false;
}
