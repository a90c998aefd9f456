// Screen windows: the window table, saved window records, direct writes
// that never move the cursor or scroll, and saved areas.
#pragma once
#include <cstdint>

struct Cell;

constexpr int kMaxWindows = 12;

// A row of a window table: 1-based screen columns and rows, inclusive.
struct WindowRect {
  int left, top, right, bottom;
  uint8_t attr;
};

struct WindowRecord {
  uint8_t left;    // leftmost column, 0-based
  uint8_t top;     // top row, 0-based
  uint8_t right;   // rightmost column, 0-based
  uint8_t bottom;  // bottom row, 0-based
  uint8_t x;       // cursor column, 1-based in the window
  uint8_t y;       // cursor row, 1-based in the window
  uint8_t attr;    // attribute of ordinary output
};

// The eight characters of a frame: corners and edges, clockwise from the
// top-left, with the left and right edges in the middle.
struct FrameSet {
  uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};

extern const FrameSet kDoubleFrame;
extern WindowRecord windowRecords[kMaxWindows + 1];  // 1..12
extern WindowRect windowTable[kMaxWindows + 1];       // as set up
extern int windowCount;
extern int currentWindow;  // where host text goes now: the terminal or the sensor window

// Makes every row of the table a window record (cursor 1,1, the row's
// attribute). rows is the number of screen rows.
void SetUpWindows(const WindowRect* table, int count);

// Columns and rows of a window table's row.
void WindowSize(const WindowRect& w, int* cols, int* rows);

void SaveWindow(WindowRecord* r);
void RestoreWindow(const WindowRecord& r);
// The switch idiom's two ends.
void SwitchToWindow(int from, int to);
void SwitchBack(int from);

void WriteAt(int col, int row, const char* s, int n, uint8_t attr);
void WriteAt(int col, int row, const char* s, uint8_t attr);
// n prepared cells, clipped as WriteAt clips.
void WriteCellsAt(int col, int row, const Cell* cells, int n);
// count rows of n prepared cells, back to back in cells, from row on down:
// each row clipped as WriteCellsAt clips it.
void WriteCellRowsAt(int col, int row, const Cell* cells, int n, int count);
void FillAt(int col, int row, int count, uint8_t ch, uint8_t attr);
void DrawBox(const char* title, const FrameSet& frame, uint8_t titleAttr, uint8_t frameAttr);
void UnframeWindow();
uint16_t AreaSize();
void SaveArea(uint8_t* block);
void RestoreArea(const uint8_t* block);
