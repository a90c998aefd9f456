// Shared set-up for tests that draw: a fresh program (every unit's start
// values) on a fresh 80xR screen with the edition's window table, the
// terminal window active.
#pragma once
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/reset.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"

inline void FreshScreen(int rows = 50) {
  ResetProgram();
  ResetScreen(rows);
}

// Characters of screen row `row` (1-based), columns from..to (1-based).
inline std::string ScreenText(int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; c++) s += static_cast<char>(VideoRow(row - 1)[c - 1].ch);
  return s;
}

inline uint8_t ScreenAttr(int col, int row) { return VideoRow(row - 1)[col - 1].attr; }

// The cells of the first `rows` screen rows, in screen order.
inline std::vector<Cell> ScreenCells(int rows = kVideoMaxRows) {
  std::vector<Cell> cells;
  for (int r = 0; r < rows; r++) cells.insert(cells.end(), VideoRow(r), VideoRow(r) + kVideoCols);
  return cells;
}

// Feeds host bytes through the stream as the main loop would.
inline void HostFeed(const std::string& bytes) {
  for (unsigned char b : bytes) HostStreamByte(b);
}
