// Video memory and the text layer: the in-process screen the program
// draws on, and the "ordinary text output" into the active window.
#pragma once
#include <cstdint>

constexpr int kVideoCols = 80;
constexpr int kVideoMaxRows = 50;

struct Cell {
  uint8_t ch;   // code page 437 byte
  uint8_t attr; // low nibble fg, bits 4-6 bg, bit 7 blink
};

// Rows are separate buffers reached through a table, so that scrolling a
// full-width window turns the table instead of moving every row's cells.
struct Video {
  int cols;                               // columns per row (80)
  int rows;                               // rows of the text mode in force
  uint8_t rowAt[kVideoMaxRows];           // screen row -> its buffer in store
  Cell store[kVideoMaxRows][kVideoCols];  // row buffers, in no fixed order
};

inline Cell* VideoRow(Video& v, int row) { return v.store[v.rowAt[row]]; }
inline const Cell* VideoRow(const Video& v, int row) { return v.store[v.rowAt[row]]; }

struct TextLayer {
  int left, top, right, bottom;  // active window, 0-based screen cells
  int x, y;                      // cursor, 1-based, window-relative
  uint8_t attr;                  // attribute of ordinary output
};

extern Video video;
extern TextLayer text;

// A window whose rows are kept when they leave it: each row that scrolls
// off its top, and each row a clear of it blanks (up to the last one
// holding anything), is handed to leaving first, n cells from its left.
// Watched only while it is the active window exactly.
struct TextWatch {
  int left, top, right, bottom;                 // 0-based screen cells
  void (*leaving)(const Cell* cells, int n);    // nullptr: nothing watched
};
extern TextWatch textWatch;

// Screen row row (0-based) of video memory: kVideoCols cells.
inline Cell* VideoRow(int row) { return VideoRow(video, row); }

// Sets rows and clears the whole screen to blanks on black; the active
// window becomes the whole screen.
void VideoReset(int rows);

void TextWindow(int left, int top, int right, int bottom);  // 0-based
void TextGotoXY(int x, int y);  // ignored when outside the window
int TextWhereX();
int TextWhereY();
int TextWidth();
int TextHeight();
void TextSetAttr(uint8_t attr);
void TextClrScr();  // blanks in the current attribute, cursor to 1,1
void TextClrEol();
void TextWriteChar(uint8_t c);
void TextWrapLine();  // column 1 of the next row, scrolling at the bottom
// TextWriteChar for a glyph (not CR, LF or backspace), inline: the host
// stream writes nearly every byte this way.
inline void TextPutGlyph(uint8_t c) {
  int row = text.top + text.y - 1;
  if (row >= 0 && row < video.rows) VideoRow(row)[text.left + text.x - 1] = Cell{c, text.attr};
  // The cursor wraps as soon as the last column is written.
  if (++text.x > text.right - text.left + 1) TextWrapLine();
}
// n TextPutGlyph calls for glyphs that fit the cursor's row (n at most
// TextWidth() - TextWhereX() + 1): the last one wraps as it would.
void TextPutGlyphs(const uint8_t* s, int n);
void TextWrite(const char* s, int n);
void TextWrite(const char* s);  // NUL-terminated
void TextWriteLn(const char* s);  // s, CR, LF
