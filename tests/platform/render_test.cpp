#include "platform/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/video.h"

namespace {

// A small terminal that applies the renderer's output the way xterm does:
// CUP, CUF, ED 2, SGR, cursor visibility, the scrolling region and line
// feed, UTF-8 text with the deferred wrap at the last column. What it
// shows is compared with video memory.
struct ModelTerminal {
  int cols, rows;
  std::vector<uint32_t> chars;  // code points
  std::vector<int> attrs;       // PC attribute the cell was drawn with; -1 none
  int row = 0, col = 0;
  int top = 0, bottom;  // scrolling region
  bool wrapPending = false;
  bool cursorVisible = true;
  int fg = 7, bg = 0;  // PC colours
  bool blink = false;
  int sequences = 0;   // control sequences seen
  int regions = 0;     // scrolling regions set

  ModelTerminal(int c, int r) : cols(c), rows(r), chars(c * r, ' '), attrs(c * r, 0x07), bottom(r - 1) {}

  // A row a scroll brings in has no colour the renderer could know.
  void LineFeed() {
    wrapPending = false;
    if (row != bottom) {
      if (row == rows - 1) ADD_FAILURE() << "the terminal scrolled";
      else row++;
      return;
    }
    std::copy(chars.begin() + (top + 1) * cols, chars.begin() + (bottom + 1) * cols, chars.begin() + top * cols);
    std::copy(attrs.begin() + (top + 1) * cols, attrs.begin() + (bottom + 1) * cols, attrs.begin() + top * cols);
    std::fill(chars.begin() + bottom * cols, chars.begin() + (bottom + 1) * cols, ' ');
    std::fill(attrs.begin() + bottom * cols, attrs.begin() + (bottom + 1) * cols, -1);
  }

  int Attr() const { return fg | bg << 4 | (blink ? 0x80 : 0); }

  void Sgr(const std::vector<int>& p) {
    // ANSI colour numbers back to PC ones: black red green yellow blue magenta cyan white.
    static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (size_t i = 0; i < p.size(); i++) {
      int v = p[i];
      if (v == 0) fg = 7, bg = 0, blink = false;
      else if (v == 5) blink = true;
      else if (v == 25) blink = false;
      else if (v >= 30 && v <= 37) fg = kPcOfAnsi[v - 30];
      else if (v >= 90 && v <= 97) fg = 8 + kPcOfAnsi[v - 90];
      else if (v >= 40 && v <= 47) bg = kPcOfAnsi[v - 40];
      else ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  void Csi(char private_, const std::vector<int>& p, char final) {
    sequences++;
    auto at = [&](size_t i, int d) { return i < p.size() && p[i] ? p[i] : d; };
    wrapPending = false;
    if (private_ == '?' && final == 'h' && at(0, 0) == 25) { cursorVisible = true; return; }
    if (private_ == '?' && final == 'l' && at(0, 0) == 25) { cursorVisible = false; return; }
    ASSERT_EQ(private_, 0) << "unexpected private sequence";
    switch (final) {
      case 'H': row = std::min(at(0, 1), rows) - 1; col = std::min(at(1, 1), cols) - 1; return;
      case 'C': col = std::min(col + at(0, 1), cols - 1); return;
      case 'J':
        ASSERT_EQ(at(0, 0), 2);
        std::fill(chars.begin(), chars.end(), ' ');
        std::fill(attrs.begin(), attrs.end(), Attr());
        return;
      case 'm': Sgr(p.empty() ? std::vector<int>{0} : p); return;
      case 'r': {
        int t = at(0, 1) - 1, b = std::min(at(1, rows), rows) - 1;
        if (t < b) top = t, bottom = b;  // else ignored, as xterm does
        regions += p.size() == 2;
        row = col = 0;
        return;
      }
      default: ADD_FAILURE() << "unexpected sequence final " << final;
    }
  }

  void Print(uint32_t cp) {
    if (wrapPending) {
      col = 0;
      wrapPending = false;
      if (++row == rows) {  // scrolled: the renderer must never cause this
        ADD_FAILURE() << "the terminal scrolled";
        row = rows - 1;
      }
    }
    chars[row * cols + col] = cp;
    attrs[row * cols + col] = Attr();
    if (col == cols - 1) wrapPending = true;
    else col++;
  }

  void Apply(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      uint8_t b = static_cast<uint8_t>(s[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[');
        i += 2;
        char priv = 0;
        if (s[i] == '?') priv = s[i++];
        std::vector<int> p;
        int cur = -1;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
          if (s[i] == ';') { p.push_back(cur < 0 ? 0 : cur); cur = -1; }
          else cur = (cur < 0 ? 0 : cur) * 10 + (s[i] - '0');
          i++;
        }
        if (cur >= 0) p.push_back(cur);
        ASSERT_LT(i, s.size());
        Csi(priv, p, s[i++]);
        continue;
      }
      if (b == '\n') {
        LineFeed();
        i++;
        continue;
      }
      ASSERT_GE(b, 0x20) << "a control byte went out";
      int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
      for (int k = 1; k < len; k++) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
      i += len;
      Print(cp);
    }
  }
};

class RenderTest : public ::testing::Test {
 protected:
  RenderState rs;
  ModelTerminal term{80, 25};

  void SetUp() override {
    VideoReset(25);
    RenderInit(&rs, 80, 25, false);
  }

  std::string Frame() {
    std::string out;
    RenderFrame(&rs, video, text, &out);
    term.Apply(out);
    return out;
  }

  void ExpectTerminalShowsVideo() {
    int rows = std::min(video.rows, term.rows), cols = std::min(video.cols, term.cols);
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < cols; c++) {
        const Cell& cell = VideoRow(r)[c];
        ASSERT_EQ(term.chars[r * term.cols + c], Cp437ToUnicode(cell.ch)) << "row " << r << " col " << c;
        ASSERT_EQ(term.attrs[r * term.cols + c], cell.attr) << "row " << r << " col " << c;
      }
    }
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.row, text.top + text.y - 1);
    EXPECT_EQ(term.col, text.left + text.x - 1);
  }

  void Put(int row, int col, uint8_t ch, uint8_t attr) { VideoRow(row)[col] = Cell{ch, attr}; }
};

TEST_F(RenderTest, FramesKeepTheTerminalEqualToVideoMemory) {
  std::mt19937 rng(7);
  for (int frame = 0; frame < 40; frame++) {
    int changes = frame == 0 ? 4000 : static_cast<int>(rng() % 200);
    for (int i = 0; i < changes; i++)
      Put(rng() % 25, rng() % 80, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    TextWindow(0, 0, 79, 24);
    TextGotoXY(1 + rng() % 80, 1 + rng() % 25);
    Frame();
    ASSERT_NO_FATAL_FAILURE(ExpectTerminalShowsVideo()) << "frame " << frame;
  }
}

TEST_F(RenderTest, OnlyChangedCellsGoOut) {
  Frame();
  EXPECT_EQ(Frame(), "") << "nothing changed";

  Put(5, 10, 'X', 0x07);
  term.sequences = 0;
  std::string out = Frame();
  EXPECT_LE(out.size(), 16u) << out;
  EXPECT_EQ(term.sequences, 2) << "a position and the cursor back, no colour: " << out;
  ExpectTerminalShowsVideo();

  // Typing at the cursor: the glyph alone, the cursor already where it must be.
  TextGotoXY(3, 2);
  Frame();
  Put(1, 2, 'a', 0x07);
  TextGotoXY(4, 2);
  EXPECT_EQ(Frame(), "a");
}

TEST_F(RenderTest, ColourIsSetOnlyWhenTheAttributeChanges) {
  Frame();
  for (int c = 0; c < 10; c++) Put(3, c, 'x', 0x1E);
  std::string out = Frame();
  size_t first = out.find("m");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("m", first + 1), std::string::npos) << "one SGR for the run: " << out;
  ExpectTerminalShowsVideo();
}

TEST(RenderColours, PcAttributesAsAnsiParameters) {
  const struct { uint8_t attr; const char* sgr; } kRows[] = {
      {0x07, "0;37;40"},    // light grey on black
      {0x01, "0;34;40"},    // blue
      {0x02, "0;32;40"},    // green
      {0x03, "0;36;40"},    // cyan
      {0x04, "0;31;40"},    // red
      {0x05, "0;35;40"},    // magenta
      {0x06, "0;33;40"},    // brown
      {0x08, "0;90;40"},    // dark grey
      {0x09, "0;94;40"},    // light blue
      {0x0C, "0;91;40"},    // light red
      {0x0E, "0;93;40"},    // yellow
      {0x0F, "0;97;40"},    // white
      {0x1E, "0;93;44"},    // yellow on blue
      {0x4F, "0;97;41"},    // white on red
      {0x60, "0;30;43"},    // black on brown
      {0x8C, "0;91;40;5"},  // blinking light red
      {0xFF, "0;97;47;5"},  // bit 3 of the background is blink, not bright
  };
  for (const auto& row : kRows) EXPECT_EQ(RenderSgrParams(row.attr, false), row.sgr) << int(row.attr);
  EXPECT_EQ(RenderSgrParams(0x06, true), "0;38;2;170;85;0;48;2;0;0;0");
  EXPECT_EQ(RenderSgrParams(0x19, true), "0;38;2;85;85;255;48;2;0;0;170");
}

TEST_F(RenderTest, GlyphsGoOutAsUtf8) {
  Frame();
  const struct { uint8_t ch; const char* utf8; } kRows[] = {
      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x10, "\u25BA"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"},
      {0x00, " "},      {0xFF, "\u00A0"}, {0xDB, "\u2588"}, {0xCD, "\u2550"}, {0x82, "\u00E9"},
  };
  for (const auto& row : kRows) {
    Put(0, 0, row.ch, 0x07);
    std::string out = Frame();
    EXPECT_NE(out.find(row.utf8), std::string::npos) << int(row.ch) << ": " << out;
    Put(0, 0, 'z', 0x07);
    Frame();
  }
}

TEST_F(RenderTest, TheLastColumnNeverWrapsOrScrolls) {
  Frame();
  Put(3, 79, 'a', 0x07);
  Put(4, 0, 'b', 0x07);
  Put(24, 79, 'c', 0x07);
  TextGotoXY(80, 25);
  Frame();
  ExpectTerminalShowsVideo();
}

// The text on row r of the model terminal, trailing blanks dropped.
std::string ModelRow(const ModelTerminal& t, int r) {
  std::string row;
  for (int c = 0; c < t.cols; c++) row += static_cast<char>(t.chars[r * t.cols + c]);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(RenderTest, ASmallerTerminalShowsTheSizeNeededUntilItFitsAgain) {
  Frame();
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) Put(r, c, 'A' + (r + c) % 26, 0x07);
  TextGotoXY(10, 5);

  struct Size {
    int cols, rows;
    int noticeRow;          // 0-based, the first of the two lines
    int firstCol, secondCol;  // where each line starts: centred
    const char* first;
    const char* second;
  } small[] = {
      {60, 20, 9, 16, 18, "Terminal too small: 60 x 20", "Make it at least 80 x 25"},
      {80, 24, 11, 26, 28, "Terminal too small: 80 x 24", "Make it at least 80 x 25"},
      {79, 25, 11, 26, 27, "Terminal too small: 79 x 25", "Make it at least 80 x 25"},
      {20, 1, 0, 0, 0, "Terminal too small:", ""},  // cut to the width; no row for the second
  };
  for (const Size& z : small) {
    SCOPED_TRACE(std::to_string(z.cols) + "x" + std::to_string(z.rows));
    rs.clipCols = z.cols;
    rs.clipRows = z.rows;
    RenderInvalidate(&rs);  // as a resize does
    term = ModelTerminal(z.cols, z.rows);
    Frame();
    EXPECT_EQ(ModelRow(term, z.noticeRow), std::string(z.firstCol, ' ') + z.first);
    if (z.noticeRow + 1 < z.rows) {
      EXPECT_EQ(ModelRow(term, z.noticeRow + 1), std::string(z.secondCol, ' ') + z.second);
    }
    for (int r = 0; r < z.rows; r++) {
      if (r == z.noticeRow || r == z.noticeRow + 1) continue;
      EXPECT_EQ(ModelRow(term, r), "") << "row " << r;
    }
    EXPECT_FALSE(term.cursorVisible);
    // Changes meanwhile are not drawn over the notice, nor is it redrawn.
    Put(0, 0, '!', 0x4F);
    EXPECT_EQ(Frame(), "");
  }

  rs.clipCols = 80;
  rs.clipRows = 25;
  RenderInvalidate(&rs);
  term = ModelTerminal(80, 25);
  Frame();
  ExpectTerminalShowsVideo();  // whole, with what changed while it was small
  EXPECT_EQ(term.chars[0], uint32_t('!'));

  // A larger terminal fits too: the screen in its top-left corner.
  rs.clipCols = 100;
  rs.clipRows = 30;
  RenderInvalidate(&rs);
  term = ModelTerminal(100, 30);
  Frame();
  ExpectTerminalShowsVideo();
}

TEST_F(RenderTest, AChangedModeRepaintsEverything) {
  Frame();
  VideoReset(50);
  RenderInit(&rs, 80, 50, false);
  rs.known = true;  // as if only the rows changed
  term = ModelTerminal(80, 50);
  std::string out = Frame();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  ExpectTerminalShowsVideo();
}

// Lines of host text, numbered; the blanks after them all in one colour,
// as a row a scroll brings in must not take for granted.
void WriteLines(int from, int count) {
  for (int n = from; n < from + count; n++) {
    TextSetAttr(0x02);
    TextWrite("\r\nline ");
    TextSetAttr(0x0E);
    TextWrite(std::to_string(100 + n * 7).c_str());
    TextSetAttr(0x02);
    std::string words = " of host text, long enough to matter";
    std::rotate(words.begin(), words.begin() + n % words.size(), words.end());
    TextWrite(words.c_str());
  }
}

// Text scrolling a window between frames: rows that moved up go out as a
// scroll of the terminal's rows where the window spans the screen, and the
// terminal shows video memory whatever happened meanwhile.
TEST(RenderScroll, ScrolledRowsEndAsVideoMemory) {
  struct Case {
    const char* what;
    int rows, termCols, termRows;
    int left, top, right, bottom;
    int lines;
    bool changes;     // cells written elsewhere after the lines
    bool narrow;      // the window is narrower than the screen: no scroll sent
  } cases[] = {
      {"one line", 50, 80, 50, 0, 22, 79, 46, 1, false, false},
      {"several lines", 50, 80, 50, 0, 22, 79, 46, 7, false, false},
      {"more lines than the window", 50, 80, 50, 0, 22, 79, 46, 31, false, false},
      {"a whole window's worth", 50, 80, 50, 0, 22, 79, 46, 25, false, false},
      {"lines and changed cells", 50, 80, 50, 0, 22, 79, 46, 3, true, false},
      {"the whole screen", 25, 80, 25, 0, 0, 79, 24, 2, true, false},
      {"a larger terminal", 25, 100, 40, 0, 0, 79, 21, 4, false, false},
      {"a narrow window", 25, 80, 25, 0, 0, 47, 21, 3, false, true},
  };
  static RenderState rs;  // large: kept off the stack
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VideoReset(k.rows);
    RenderInit(&rs, k.termCols, k.termRows, false);
    ModelTerminal term(k.termCols, k.termRows);
    for (int r = 0; r < k.rows; r++)
      for (int c = 0; c < kVideoCols; c++) VideoRow(r)[c] = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(1 + r % 15)};
    TextWindow(k.left, k.top, k.right, k.bottom);
    TextGotoXY(1, k.bottom - k.top + 1);
    WriteLines(100, k.bottom - k.top + 1);
    std::string out;
    RenderFrame(&rs, video, text, &out);
    term.Apply(out);
    WriteLines(0, k.lines);
    if (k.changes) {
      VideoRow(k.top)[5] = Cell{'!', 0x4F};  // on a row that moved
      VideoRow(k.rows - 1)[79] = Cell{'#', 0x1E};  // outside the window
      VideoRow(k.bottom - 1)[0] = Cell{'?', 0x07};
    }
    out.clear();
    term.regions = 0;
    RenderFrame(&rs, video, text, &out);
    term.Apply(out);
    int rows = std::min(video.rows, term.rows);
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < kVideoCols; c++) {
        const Cell& cell = VideoRow(r)[c];
        ASSERT_EQ(term.chars[r * term.cols + c], Cp437ToUnicode(cell.ch)) << "row " << r << " col " << c;
        ASSERT_EQ(term.attrs[r * term.cols + c], cell.attr) << "row " << r << " col " << c;
      }
    EXPECT_EQ(term.top, 0) << "the region is reset";
    EXPECT_EQ(term.bottom, term.rows - 1);
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.row, text.top + text.y - 1);
    EXPECT_EQ(term.col, text.left + text.x - 1);
    bool fewLines = k.lines < k.bottom - k.top;
    if (k.narrow) {
      EXPECT_EQ(term.regions, 0) << out;
    }
    if (!k.narrow && fewLines && !k.changes) {
      EXPECT_EQ(term.regions, 1) << out;
      // The rows brought in are drawn, the ones that only moved are not.
      EXPECT_LT(out.size(), static_cast<size_t>(k.lines + 1) * 130) << out;
    }
  }
}

// Rows that moved but look the same need no bytes; a scroll would.
TEST_F(RenderTest, LineFeedsOverABlankWindowSendNoScroll) {
  TextWindow(0, 0, 79, 24);
  TextGotoXY(1, 25);
  Frame();
  TextWrite("\n\n\n");
  std::string out = Frame();
  EXPECT_EQ(term.regions, 0) << out;
  EXPECT_EQ(out, "");
  ExpectTerminalShowsVideo();
}

// The history view: rows of its own over part of the screen, drawn as
// changed cells only, with nothing scrolled while it shows; closed, the
// terminal shows video memory again.
TEST_F(RenderTest, AViewShowsItsRowsInPlaceOfVideoMemoryAndNeverScrolls) {
  static Cell rows[6][kVideoCols];
  for (int r = 0; r < 6; r++)
    for (int c = 0; c < kVideoCols; c++) rows[r][c] = Cell{static_cast<uint8_t>('a' + r), static_cast<uint8_t>(0x10 + r)};
  static RenderView view;
  view.top = 10;
  view.rows = 6;
  view.left = 2;
  view.width = 40;
  for (int r = 0; r < 6; r++) view.src[r] = rows[r];
  TextWindow(0, 0, 79, 24);
  TextGotoXY(1, 25);
  WriteLines(0, 25);
  Frame();
  auto expectShown = [&](const char* when) {
    for (int r = 0; r < 25; r++)
      for (int c = 0; c < 80; c++) {
        bool inView = r >= 10 && r < 16 && c >= 2 && c < 42;
        Cell cell = inView ? rows[r - 10][c - 2] : VideoRow(r)[c];
        ASSERT_EQ(term.chars[r * 80 + c], Cp437ToUnicode(cell.ch)) << when << " row " << r << " col " << c;
        ASSERT_EQ(term.attrs[r * 80 + c], cell.attr) << when << " row " << r << " col " << c;
      }
  };
  for (int lines = 0; lines < 3; lines++) {
    std::string out;
    RenderFrameWith(&rs, video, text, &view, &out);
    term.Apply(out);
    ASSERT_NO_FATAL_FAILURE(expectShown("view open"));
    EXPECT_EQ(term.regions, 0) << out;
    WriteLines(30 + lines, 1);
  }
  std::string out;
  RenderFrameWith(&rs, video, text, &view, &out);
  term.Apply(out);
  out.clear();
  RenderFrameWith(&rs, video, text, &view, &out);
  EXPECT_EQ(out, "") << "nothing changed";
  Frame();
  ExpectTerminalShowsVideo();
}

// While the notice of a small terminal shows, scrolled rows are drawn with
// the rest once it fits again, not scrolled on a screen that no longer
// holds them.
TEST_F(RenderTest, RowsScrolledBehindTheSizeNoticeComeBackWhole) {
  VideoReset(25);
  TextWindow(0, 5, 79, 20);
  WriteLines(0, 16);
  Frame();
  rs.clipCols = 60;
  rs.clipRows = 20;
  RenderInvalidate(&rs);
  term = ModelTerminal(60, 20);
  Frame();
  WriteLines(16, 3);
  EXPECT_EQ(Frame(), "");
  rs.clipCols = 80;
  rs.clipRows = 25;
  RenderInvalidate(&rs);
  term = ModelTerminal(80, 25);
  Frame();
  EXPECT_EQ(term.regions, 0);
  ExpectTerminalShowsVideo();
  // Scrolls after that go out as scrolls again.
  WriteLines(19, 1);
  Frame();
  EXPECT_EQ(term.regions, 1);
  ExpectTerminalShowsVideo();
}

}  // namespace
