/*
 * Swaps window geometry, cursor and attribute between saved records and the one live state, text.
 * Direct writes and area copies take their position from that live window, so the right window has
 * to be restored before them. They put cells straight into video memory, clipped to both the
 * window and the screen. DrawBox leaves the live window shrunk to the frame's inside, and
 * UnframeWindow widens it again.
 */
#include "screen/windows.h"

#include <cstring>

#include "platform/video.h"

const FrameSet kDoubleFrame = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
WindowRecord windowRecords[kMaxWindows + 1];
WindowRect windowTable[kMaxWindows + 1];
int windowCount = 0;
int currentWindow = 1;

void SetUpWindows(const WindowRect* table, int count) {
  windowCount = count;
  for (int i = 1; i <= count; i++) {
    const WindowRect& w = table[i - 1];
    windowTable[i] = w;
    // Table edges count from 1 and the live window's from 0, so columns 1 to 80 become 0 to 79.
    TextWindow(w.left - 1, w.top - 1, w.right - 1, w.bottom - 1);
    TextGotoXY(1, 1);
    TextSetAttr(w.attr);
    // The record is taken from the live state, so after the loop the last row's window is the live
    // one; currentWindow is not touched.
    SaveWindow(&windowRecords[i]);
  }
}

void WindowSize(const WindowRect& w, int* cols, int* rows) {
  *cols = w.right - w.left + 1;
  *rows = w.bottom - w.top + 1;
}

// Each value is narrowed to a byte, so edges and cursor must lie within 0 to 255.
void SaveWindow(WindowRecord* r) {
  *r = WindowRecord{static_cast<uint8_t>(text.left), static_cast<uint8_t>(text.top),
                    static_cast<uint8_t>(text.right), static_cast<uint8_t>(text.bottom),
                    static_cast<uint8_t>(text.x), static_cast<uint8_t>(text.y), text.attr};
}

void RestoreWindow(const WindowRecord& r) {
  TextWindow(r.left, r.top, r.right, r.bottom);
  // The cursor counts from the window's corner, so the window has to be set first.
  TextGotoXY(r.x, r.y);
  TextSetAttr(r.attr);
}

void SwitchToWindow(int from, int to) {
  SaveWindow(&windowRecords[from]);
  RestoreWindow(windowRecords[to]);
}

// The window being left is not saved: its cursor and attribute are dropped unless the caller
// stored them.
void SwitchBack(int from) { RestoreWindow(windowRecords[from]); }

// Clips a run of n cells starting at a window position; returns the
// number of cells to store and the first cell, or 0.
static int Place(int col, int row, int n, Cell** first) {
  // On a return of 0, *first stays unset; callers may touch it only when the count is positive.
  if (col == 0 || row == 0 || n <= 0) return 0;
  int screenCol = text.left + col - 1;
  int screenRow = text.top + row - 1;
  if (screenCol > text.right || screenRow > text.bottom) return 0;
  if (screenCol < 0 || screenCol >= video.cols || screenRow < 0 || screenRow >= video.rows) return 0;
  // With the window at columns 10 to 19, col 8 is screen column 17, so a run of 5 is cut to 3.
  int room = text.right - screenCol + 1;
  if (n > room) n = room;
  if (screenCol + n > video.cols) n = video.cols - screenCol;
  *first = VideoRow(screenRow) + screenCol;
  return n;
}

void WriteAt(int col, int row, const char* s, int n, uint8_t attr) {
  Cell* cell;
  n = Place(col, row, n, &cell);
  for (int i = 0; i < n; i++) cell[i] = Cell{static_cast<uint8_t>(s[i]), attr};
}

void WriteAt(int col, int row, const char* s, uint8_t attr) {
  WriteAt(col, row, s, static_cast<int>(std::strlen(s)), attr);
}

void WriteCellsAt(int col, int row, const Cell* cells, int n) {
  Cell* cell;
  n = Place(col, row, n, &cell);
  if (n > 0) std::memcpy(cell, cells, n * sizeof(Cell));
}

// The columns clip the same way on every row: Place's column half, once.
void WriteCellRowsAt(int col, int row, const Cell* cells, int n, int count) {
  int screenCol = text.left + col - 1;
  if (col == 0 || n <= 0 || screenCol > text.right || screenCol < 0 || screenCol >= video.cols) return;
  int m = n < text.right - screenCol + 1 ? n : text.right - screenCol + 1;
  if (screenCol + m > video.cols) m = video.cols - screenCol;
  // cells advances by the full n even when a row is clipped to m or skipped, so row i is always
  // read from i * n.
  for (int i = 0; i < count; i++, cells += n) {
    int screenRow = text.top + row + i - 1;
    if (row + i == 0 || screenRow > text.bottom || screenRow < 0 || screenRow >= video.rows) continue;
    std::memcpy(VideoRow(screenRow) + screenCol, cells, m * sizeof(Cell));
  }
}

void FillAt(int col, int row, int count, uint8_t ch, uint8_t attr) {
  Cell* cell;
  count = Place(col, row, count, &cell);
  for (int i = 0; i < count; i++) cell[i] = Cell{ch, attr};
}

void DrawBox(const char* title, const FrameSet& f, uint8_t titleAttr, uint8_t frameAttr) {
  int w = TextWidth();
  int h = TextHeight();
  int len = static_cast<int>(std::strlen(title));
  if (len > w - 2) len = w - 2;
  if (len < 0) len = 0;
  FillAt(1, 1, 1, f.topLeft, frameAttr);
  FillAt(2, 1, w - 2, f.top, frameAttr);
  FillAt(w, 1, 1, f.topRight, frameAttr);
  // Written over the finished top edge. Width 20 and a title of 5 start it at column 8, leaving 7
  // columns before it and 8 after.
  WriteAt((w - len) / 2 + 1, 1, title, len, titleAttr);
  for (int r = 2; r <= h - 1; r++) {
    FillAt(1, r, 1, f.left, frameAttr);
    FillAt(w, r, 1, f.right, frameAttr);
  }
  FillAt(1, h, 1, f.bottomLeft, frameAttr);
  FillAt(2, h, w - 2, f.bottom, frameAttr);
  FillAt(w, h, 1, f.bottomRight, frameAttr);
  // The cursor keeps its numbers while the window's corner moves in by one, so on the screen it
  // shifts one cell right and down.
  int x = text.x, y = text.y;
  TextWindow(text.left + 1, text.top + 1, text.right - 1, text.bottom - 1);
  text.x = x;
  text.y = y;
}

// Undoes only DrawBox's change of window; the frame's cells stay on the screen.
void UnframeWindow() {
  int x = text.x, y = text.y;
  TextWindow(text.left - 1, text.top - 1, text.right + 1, text.bottom + 1);
  text.x = x;
  text.y = y;
}

// Bytes a block needs for the live window, two per cell: 80 by 25 gives 4000.
uint16_t AreaSize() { return static_cast<uint16_t>(TextWidth() * TextHeight() * 2); }

// A block holds a cell as video memory does, character then attribute, so
// each row's part on the screen moves in one copy.
static_assert(sizeof(Cell) == 2);

// The cells of a window row that lie in video memory.
static int OnScreen(int row) {
  if (row >= video.rows) return 0;
  int n = (text.right < video.cols ? text.right : video.cols - 1) - text.left + 1;
  return n > 0 ? n : 0;
}

// Rows outside video memory (the spare windows below a 25-row screen)
// are kept in the block as blanks and never written back.
void SaveArea(uint8_t* block) {
  int width = text.right - text.left + 1;
  for (int r = text.top; r <= text.bottom; r++) {
    int n = OnScreen(r);
    if (n > 0) std::memcpy(block, VideoRow(r) + text.left, n * sizeof(Cell));
    // Starts at the first column the screen lacks; for a row below the screen n is 0 and the whole
    // row is blanked.
    for (int c = n; c < width; c++) {
      block[2 * c] = ' ';
      block[2 * c + 1] = 0;
    }
    // Steps by the full window width whatever was copied, which keeps each row at a fixed place in
    // the block.
    block += 2 * width;
  }
}

// The live window must have the same size as at SaveArea, since the row width is worked out afresh
// from it.
void RestoreArea(const uint8_t* block) {
  int width = text.right - text.left + 1;
  for (int r = text.top; r <= text.bottom; r++) {
    int n = OnScreen(r);
    if (n > 0) std::memcpy(VideoRow(r) + text.left, block, n * sizeof(Cell));
    block += 2 * width;
  }
}
