#include "platform/render.h"

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// as ANSI colour numbers.
static const uint8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  uint8_t r, g, b;
};

// The VGA text-mode palette.
static const Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

struct Glyph {
  char bytes[4];
  uint8_t length;
};

struct GlyphTable {
  Glyph glyphs[256];  // UTF-8 of each code page 437 byte
};

static GlyphTable BuildGlyphs() {
  GlyphTable table{};
  for (int b = 0; b < 256; b++) {
    Glyph& g = table.glyphs[b];
    g.length = static_cast<uint8_t>(Utf8Encode(Cp437ToUnicode(static_cast<uint8_t>(b)), g.bytes));
  }
  return table;
}

static const Glyph& GlyphOf(uint8_t ch) {
  static const GlyphTable table = BuildGlyphs();
  return table.glyphs[ch];
}

static void AppendNumber(std::string* out, int n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out->append(buf, len);
}

// ---------------------------------------------------------------- colour

static void AppendColour(std::string* out, int pcColour, bool background, bool trueColour) {
  if (trueColour) {
    const Rgb& c = kVgaPalette[pcColour];
    out->append(background ? "48;2;" : "38;2;");
    AppendNumber(out, c.r);
    out->push_back(';');
    AppendNumber(out, c.g);
    out->push_back(';');
    AppendNumber(out, c.b);
    return;
  }
  int base = background ? 40 : (pcColour & 8) ? 90 : 30;
  AppendNumber(out, base + kAnsiOfPc[pcColour & 7]);
}

static int Foreground(int attr) { return attr & 0x0F; }
static int Background(int attr) { return (attr >> 4) & 0x07; }
static bool Blinks(int attr) { return (attr & 0x80) != 0; }

static void AppendParam(std::string* out, bool* first) {
  if (!*first) out->push_back(';');
  *first = false;
}

// Parameters that turn attribute from into to; from -1 means unknown, and
// everything is set from a reset.
static void AppendSgrChange(std::string* out, int from, uint8_t to, bool trueColour) {
  bool first = true;
  if (from < 0) {
    out->push_back('0');
    first = false;
  }
  if (from < 0 || Foreground(from) != Foreground(to)) {
    AppendParam(out, &first);
    AppendColour(out, Foreground(to), false, trueColour);
  }
  if (from < 0 || Background(from) != Background(to)) {
    AppendParam(out, &first);
    AppendColour(out, Background(to), true, trueColour);
  }
  if (from < 0 ? Blinks(to) : Blinks(from) != Blinks(to)) {
    AppendParam(out, &first);
    out->append(Blinks(to) ? "5" : "25");
  }
}

std::string RenderSgrParams(uint8_t attr, bool trueColour) {
  std::string s;
  AppendSgrChange(&s, -1, attr, trueColour);
  return s;
}

static void SetAttr(RenderState* rs, uint8_t attr, std::string* out) {
  if (rs->sgrAttr == attr) return;
  out->append("\x1b[");
  AppendSgrChange(out, rs->sgrAttr, attr, rs->trueColour);
  out->push_back('m');
  rs->sgrAttr = attr;
}

// ---------------------------------------------------------------- cursor

static void MoveTo(RenderState* rs, int row, int col, std::string* out) {
  if (rs->cursorRow == row && rs->cursorCol == col) return;
  if (rs->cursorRow == row && rs->cursorCol >= 0 && col > rs->cursorCol) {
    int gap = col - rs->cursorCol;  // CUF: shorter than a full position
    out->append("\x1b[");
    if (gap > 1) AppendNumber(out, gap);
    out->push_back('C');
  } else {
    out->append("\x1b[");  // CUP
    AppendNumber(out, row + 1);
    if (col > 0) {
      out->push_back(';');
      AppendNumber(out, col + 1);
    }
    out->push_back('H');
  }
  rs->cursorRow = row;
  rs->cursorCol = col;
}

static void SetCursorVisible(RenderState* rs, bool visible, std::string* out) {
  if (rs->cursorVisible == visible) return;
  out->append(visible ? "\x1b[?25h" : "\x1b[?25l");
  rs->cursorVisible = visible;
}

// ---------------------------------------------------------------- frame

void RenderInit(RenderState* rs, int clipCols, int clipRows, bool trueColour) {
  rs->clipCols = clipCols;
  rs->clipRows = clipRows;
  rs->trueColour = trueColour;
  rs->cursorVisible = false;  // the terminal module hides it when it takes the terminal
  for (int r = 0; r < kVideoMaxRows; r++) rs->rowAt[r] = static_cast<uint8_t>(r);
  RenderInvalidate(rs);
}

void RenderInvalidate(RenderState* rs) {
  rs->known = false;
  rs->noticeShown = false;
  rs->cursorRow = rs->cursorCol = -1;
  rs->sgrAttr = -1;
}

static bool SameCell(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }

struct FrameWork {
  int rows, cols;               // video memory's size, which the terminal can show
  const RenderView* view;       // rows shown in place of video memory's, or nullptr
  bool repaint;                 // every cell goes out
  int runs;                     // runs of changed cells started so far
  bool fresh[kVideoMaxRows];    // rows the terminal blanked in its own colours
};

// A run after the first makes the cursor jump about: hide it meanwhile.
static void StartRun(RenderState* rs, FrameWork* work, int row, int col, std::string* out) {
  if (rs->cursorRow == row && rs->cursorCol == col) return;
  if (++work->runs > 1) SetCursorVisible(rs, false, out);
  MoveTo(rs, row, col, out);
}

static void DrawCell(RenderState* rs, const Cell& cell, std::string* out) {
  SetAttr(rs, cell.attr, out);
  const Glyph& g = GlyphOf(cell.ch);
  out->append(g.bytes, g.length);
  // In the terminal's last column the cursor waits to wrap: its place is
  // then uncertain, so the next cell is positioned afresh.
  if (++rs->cursorCol >= rs->clipCols) rs->cursorCol = -1;
}

// The row as the terminal is to show it: video memory's, or with the
// view's cells in place of some of it (put together in composed).
static const Cell* RowToShow(const FrameWork& work, const Video& v, int row, Cell* composed) {
  const Cell* src = VideoRow(v, row);
  const RenderView* view = work.view;
  if (!view || row < view->top || row >= view->top + view->rows) return src;
  int left = view->left < 0 ? 0 : view->left;
  int right = view->left + view->width > work.cols ? work.cols : view->left + view->width;
  std::memcpy(composed, src, work.cols * sizeof(Cell));
  if (right > left) std::memcpy(composed + left, view->src[row - view->top] + (left - view->left), (right - left) * sizeof(Cell));
  return composed;
}

static void DrawRow(RenderState* rs, FrameWork* work, const Video& v, int row, std::string* out) {
  Cell composed[kVideoCols];
  const Cell* src = RowToShow(*work, v, row, composed);
  Cell* shown = &rs->shown[row * kVideoCols];
  bool all = work->repaint || work->fresh[row];
  if (!all && std::memcmp(src, shown, work->cols * sizeof(Cell)) == 0) return;
  for (int col = 0; col < work->cols; col++) {
    if (!all && SameCell(src[col], shown[col])) continue;
    StartRun(rs, work, row, col, out);
    DrawCell(rs, src[col], out);
    shown[col] = src[col];
  }
}

static void PlaceCursor(RenderState* rs, const FrameWork& work, const TextLayer& t, std::string* out) {
  int row = t.top + t.y - 1;
  int col = t.left + t.x - 1;
  bool onScreen = row >= 0 && row < work.rows && col >= 0 && col < work.cols;
  if (!onScreen) {
    SetCursorVisible(rs, false, out);
    return;
  }
  MoveTo(rs, row, col, out);
  SetCursorVisible(rs, true, out);
}

// A cut screen would hide the panel or the command line without a word:
// the notice says what to do instead. It is drawn once per size.
static void DrawSizeNotice(RenderState* rs, const Video& v, std::string* out) {
  rs->cursorVisible = true;
  SetCursorVisible(rs, false, out);
  out->append("\x1b[0m\x1b[2J");
  char lines[2][64];
  std::snprintf(lines[0], sizeof lines[0], "Terminal too small: %d x %d", rs->clipCols, rs->clipRows);
  std::snprintf(lines[1], sizeof lines[1], "Make it at least %d x %d", v.cols, v.rows);
  int top = rs->clipRows > 2 ? (rs->clipRows - 2) / 2 : 0;
  for (int i = 0; i < 2 && top + i < rs->clipRows; i++) {
    int length = static_cast<int>(std::strlen(lines[i]));
    if (length > rs->clipCols) length = rs->clipCols > 0 ? rs->clipCols : 0;
    if (length == 0) continue;
    rs->cursorRow = rs->cursorCol = -1;
    MoveTo(rs, top + i, (rs->clipCols - length) / 2, out);
    out->append(lines[i], length);
  }
  rs->sgrAttr = -1;
  rs->cursorRow = rs->cursorCol = -1;
  rs->known = false;  // the screen is repainted whole when it fits again
  rs->noticeShown = true;
}

// Rows top..bottom moved up by lines.
struct Scroll {
  int top, bottom, lines;
};

// The row table says where each row's buffer was at the last frame: the
// longest run of rows that all moved up by the same distance is taken as
// a scrolled region. A guess only; what it costs is weighed before use.
static bool FindScroll(const RenderState* rs, const Video& v, Scroll* s) {
  int wasAt[kVideoMaxRows];  // buffer -> screen row at the last frame
  for (int r = 0; r < kVideoMaxRows; r++) wasAt[rs->rowAt[r]] = r;
  int best = 0;
  for (int r = 0; r < v.rows;) {
    int moved = wasAt[v.rowAt[r]] - r;
    int end = r;
    while (end + 1 < v.rows && wasAt[v.rowAt[end + 1]] - (end + 1) == moved) end++;
    if (moved > 0 && end + moved < v.rows && end - r + 1 > best) {
      best = end - r + 1;
      *s = Scroll{r, end + moved, moved};
    }
    r = end + 1;
  }
  return best > 0;
}

// Line feeds at the foot of a scrolling region move its rows up on any
// terminal; the rows they bring in are blanked in colours of the
// terminal's choosing, so they are drawn whole.
static void ScrollTerminal(RenderState* rs, FrameWork* work, const Scroll& s, std::string* out) {
  SetCursorVisible(rs, false, out);
  out->append("\x1b[");
  AppendNumber(out, s.top + 1);
  out->push_back(';');
  AppendNumber(out, s.bottom + 1);
  out->push_back('r');
  rs->cursorRow = rs->cursorCol = -1;  // the region's setting moves the cursor
  MoveTo(rs, s.bottom, 0, out);
  out->append(s.lines, '\n');
  out->append("\x1b[r");
  rs->cursorRow = rs->cursorCol = -1;
  work->runs = 1;
  std::memmove(&rs->shown[s.top * kVideoCols], &rs->shown[(s.top + s.lines) * kVideoCols],
               (s.bottom - s.top + 1 - s.lines) * kVideoCols * sizeof(Cell));
  for (int r = s.bottom - s.lines + 1; r <= s.bottom; r++) work->fresh[r] = true;
}

// Every changed cell takes at least a byte to draw.
static size_t CellsChanged(const RenderState* rs, const FrameWork& work, const Video& v) {
  size_t n = 0;
  for (int row = 0; row < work.rows; row++) {
    const Cell* src = VideoRow(v, row);
    const Cell* shown = &rs->shown[row * kVideoCols];
    if (std::memcmp(src, shown, work.cols * sizeof(Cell)) == 0) continue;
    for (int col = 0; col < work.cols; col++) n += !SameCell(src[col], shown[col]);
  }
  return n;
}

static void DrawFrame(RenderState* rs, FrameWork* work, const Video& v, const TextLayer& t, std::string* out) {
  for (int row = 0; row < work->rows; row++) DrawRow(rs, work, v, row, out);
  PlaceCursor(rs, *work, t, out);
}

void RenderFrame(RenderState* rs, const Video& v, const TextLayer& t, std::string* out) {
  RenderFrameWith(rs, v, t, nullptr, out);
}

void RenderFrameWith(RenderState* rs, const Video& v, const TextLayer& t, const RenderView* view,
                     std::string* out) {
  if (rs->clipCols < v.cols || rs->clipRows < v.rows) {
    if (!rs->noticeShown) DrawSizeNotice(rs, v, out);
    return;
  }
  rs->noticeShown = false;
  FrameWork work{};
  work.rows = v.rows;
  work.cols = v.cols;
  work.view = view && view->rows > 0 && view->top >= 0 && view->rows <= kVideoMaxRows ? view : nullptr;
  work.repaint = !rs->known || rs->rows != v.rows;
  if (work.repaint) {
    // Whatever lies outside the screen (a larger terminal) is blanked once.
    // The cursor's state is not known either after a loss.
    rs->cursorVisible = true;
    SetCursorVisible(rs, false, out);
    out->append("\x1b[0m\x1b[2J");
    rs->sgrAttr = -1;
    rs->cursorRow = rs->cursorCol = -1;
    rs->rows = v.rows;
    rs->known = true;
  }
  Scroll scroll;
  if (!work.repaint && !work.view && FindScroll(rs, v, &scroll)) {
    // The scroll is drawn aside; the cells that differ in place bound what
    // drawing without it costs, and only when that does not settle it is
    // that drawn too. The shorter goes out.
    static RenderState scrolled;  // large: kept off the stack
    scrolled = *rs;
    FrameWork scrolledWork = work;
    std::string viaScroll;
    ScrollTerminal(&scrolled, &scrolledWork, scroll, &viaScroll);
    DrawFrame(&scrolled, &scrolledWork, v, t, &viaScroll);
    size_t start = out->size();
    bool useScroll = viaScroll.size() < CellsChanged(rs, work, v);
    if (!useScroll) {
      DrawFrame(rs, &work, v, t, out);
      useScroll = viaScroll.size() < out->size() - start;
    }
    if (useScroll) {
      out->resize(start);
      out->append(viaScroll);
      *rs = scrolled;
    }
  } else {
    DrawFrame(rs, &work, v, t, out);
  }
  std::memcpy(rs->rowAt, v.rowAt, sizeof rs->rowAt);
}
