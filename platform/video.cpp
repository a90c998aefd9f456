#include "platform/video.h"

#include <cstring>

Video video;
TextLayer text;

static Cell* CellAt(int col, int row) { return &video.cells[row * video.cols + col]; }

void VideoReset(int rows) {
  video.cols = kVideoCols;
  video.rows = rows;
  for (int i = 0; i < kVideoMaxRows * kVideoCols; i++) video.cells[i] = Cell{' ', 0x07};
  text = TextLayer{0, 0, video.cols - 1, rows - 1, 1, 1, 0x07};
}

void TextWindow(int left, int top, int right, int bottom) {
  text.left = left;
  text.top = top;
  text.right = right;
  text.bottom = bottom;
  text.x = 1;
  text.y = 1;
}

int TextWidth() { return text.right - text.left + 1; }
int TextHeight() { return text.bottom - text.top + 1; }

void TextGotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > TextWidth() || y > TextHeight()) return;
  text.x = x;
  text.y = y;
}

int TextWhereX() { return text.x; }
int TextWhereY() { return text.y; }
void TextSetAttr(uint8_t attr) { text.attr = attr; }

static void BlankRow(int row, int fromCol) {
  for (int c = fromCol; c <= text.right; c++) *CellAt(c, row) = Cell{' ', text.attr};
}

// Rows of a window wider than the screen (the spare windows) are clipped
// to video memory so that no write lands outside it.
static bool RowOnScreen(int row) { return row >= 0 && row < video.rows; }

void TextClrScr() {
  for (int r = text.top; r <= text.bottom; r++)
    if (RowOnScreen(r)) BlankRow(r, text.left);
  text.x = 1;
  text.y = 1;
}

void TextClrEol() {
  int row = text.top + text.y - 1;
  if (RowOnScreen(row)) BlankRow(row, text.left + text.x - 1);
}

static void ScrollUp() {
  int width = TextWidth();
  if (width == video.cols && text.top >= 0 && text.bottom < video.rows) {
    // Full-width rows are contiguous: one move.
    std::memmove(CellAt(0, text.top), CellAt(0, text.top + 1),
                 (text.bottom - text.top) * width * sizeof(Cell));
    BlankRow(text.bottom, text.left);
    return;
  }
  for (int r = text.top; r < text.bottom; r++) {
    if (!RowOnScreen(r) || !RowOnScreen(r + 1)) continue;
    std::memmove(CellAt(text.left, r), CellAt(text.left, r + 1), width * sizeof(Cell));
  }
  if (RowOnScreen(text.bottom)) BlankRow(text.bottom, text.left);
}

static void LineFeed() {
  if (text.y < TextHeight())
    text.y++;
  else
    ScrollUp();
}

void TextWrapLine() {
  text.x = 1;
  LineFeed();
}

void TextWriteChar(uint8_t c) {
  switch (c) {
    case '\r': text.x = 1; return;
    case '\n': LineFeed(); return;
    case 8: if (text.x > 1) text.x--; return;  // moves, erases nothing
    default: TextPutGlyph(c);
  }
}

void TextWrite(const char* s, int n) {
  for (int i = 0; i < n; i++) TextWriteChar(static_cast<uint8_t>(s[i]));
}

void TextWrite(const char* s) { TextWrite(s, static_cast<int>(std::strlen(s))); }

void TextWriteLn(const char* s) {
  TextWrite(s);
  TextWriteChar('\r');
  TextWriteChar('\n');
}
