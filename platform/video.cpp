#include "platform/video.h"

#include <cstring>

Video video;
TextLayer text;
TextWatch textWatch = {0, 0, -1, -1, nullptr};

static bool Watched() {
  return textWatch.leaving && text.left == textWatch.left && text.top == textWatch.top &&
         text.right == textWatch.right && text.bottom == textWatch.bottom && text.top >= 0 &&
         text.left >= 0 && text.bottom < video.rows && text.right < video.cols;
}

static bool HoldsSomething(const Cell* cells, int n) {
  for (int i = 0; i < n; i++)
    if ((cells[i].ch != ' ' && cells[i].ch != 0) || (cells[i].attr & 0x70)) return true;
  return false;
}

// The rows of the watched window a clear is about to blank, up to the
// last one that shows anything.
static void KeepCleared() {
  int last = -1;
  int width = text.right - text.left + 1;
  for (int r = text.top; r <= text.bottom; r++)
    if (HoldsSomething(VideoRow(r) + text.left, width)) last = r;
  for (int r = text.top; r <= last; r++) textWatch.leaving(VideoRow(r) + text.left, width);
}

static Cell* CellAt(int col, int row) { return VideoRow(row) + col; }

void VideoReset(int rows) {
  video.cols = kVideoCols;
  video.rows = rows;
  for (int r = 0; r < kVideoMaxRows; r++) {
    video.rowAt[r] = static_cast<uint8_t>(r);
    for (Cell& c : video.store[r]) c = Cell{' ', 0x07};
  }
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

// Cells right of the screen do not exist: a row is its own buffer.
static void BlankRow(int row, int fromCol) {
  int last = text.right < video.cols ? text.right : video.cols - 1;
  Cell* cells = VideoRow(row);  // once: a cell written could be the table, for all the compiler knows
  const Cell blank{' ', text.attr};
  for (int c = fromCol; c <= last; c++) cells[c] = blank;
}

// Rows of a window wider than the screen (the spare windows) are clipped
// to video memory so that no write lands outside it.
static bool RowOnScreen(int row) { return row >= 0 && row < video.rows; }

void TextClrScr() {
  if (Watched()) KeepCleared();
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
  if (Watched()) textWatch.leaving(CellAt(text.left, text.top), width);
  if (text.left == 0 && width == video.cols && text.top >= 0 && text.bottom < video.rows) {
    // Whole rows move: the top row's buffer becomes the new bottom row.
    uint8_t* at = video.rowAt;
    uint8_t top = at[text.top];
    std::memmove(at + text.top, at + text.top + 1, text.bottom - text.top);
    at[text.bottom] = top;
    BlankRow(text.bottom, text.left);
    return;
  }
  if (text.left + width > video.cols) width = video.cols - text.left;
  for (int r = text.top; r < text.bottom && width > 0; r++) {
    if (!RowOnScreen(r) || !RowOnScreen(r + 1)) continue;
    std::memcpy(CellAt(text.left, r), CellAt(text.left, r + 1), width * sizeof(Cell));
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

void TextPutGlyphs(const uint8_t* s, int n) {
  int row = text.top + text.y - 1;
  if (row >= 0 && row < video.rows) {
    Cell* at = VideoRow(row) + text.left + text.x - 1;
    // Read once: a cell's store could be the attribute's, as far as the
    // compiler knows, and the loop would not vectorise.
    const uint8_t attr = text.attr;
    for (int i = 0; i < n; i++) at[i] = Cell{s[i], attr};
  }
  text.x += n;
  if (text.x > text.right - text.left + 1) TextWrapLine();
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
