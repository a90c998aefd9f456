// Fuzz target: the renderer. Video memory, the text cursor and the
// terminal's size change between frames as the input says; every frame's
// output is read by a small model terminal that accepts only what the
// renderer means to send (cursor position and forward, SGR, erase display,
// cursor shown or hidden, a scrolling region and line feeds at its foot;
// UTF-8 text with no other C0 code and no C1 code, no OSC, DCS, APC or PM)
// and must then show exactly video memory, with the cursor where the text
// layer has it, never having scrolled but by a region it set.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "platform/cp437.h"
#include "platform/render.h"
#include "platform/video.h"

namespace {

constexpr int kMaxCols = 128;
constexpr int kMaxRows = 64;
constexpr uint32_t kUnknown = 0xFFFFFFFF;

struct Model {
  int cols, rows;
  uint32_t cells[kMaxRows][kMaxCols];
  int row, col;
  int top, bottom;  // scrolling region; set: by the renderer
  bool regionSet;
  bool pendingWrap;
  bool cursorShown;
};

Model term;
RenderState rs;
Video v;
TextLayer t;

void ModelReset(int cols, int rows) {
  term.cols = cols;
  term.rows = rows;
  for (auto& r : term.cells)
    for (uint32_t& c : r) c = kUnknown;
  term.row = term.col = 0;
  term.top = 0;
  term.bottom = rows - 1;
  term.regionSet = false;
  term.pendingWrap = false;
}

// Rows a region's scroll brings in show nothing the renderer may rely on.
void LineFeed() {
  FuzzCheck(term.regionSet && term.row == term.bottom);
  for (int r = term.top; r < term.bottom; r++) std::memcpy(term.cells[r], term.cells[r + 1], sizeof term.cells[r]);
  for (uint32_t& c : term.cells[term.bottom]) c = kUnknown;
  term.pendingWrap = false;
}

void Glyph(uint32_t cp) {
  FuzzCheck(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp <= 0x9F));
  FuzzCheck(!(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF);
  if (term.pendingWrap) {
    term.pendingWrap = false;
    term.col = 0;
    term.row++;
  }
  FuzzCheck(term.row < term.rows);  // the renderer never makes the terminal scroll
  term.cells[term.row][term.col] = cp;
  if (term.col == term.cols - 1)
    term.pendingWrap = true;
  else
    term.col++;
}

// Colours (16 or 24-bit), blink on and off, reset: nothing else.
void CheckSgr(const int* p, int count) {
  for (int k = 0; k < count; k++) {
    int v = p[k];
    if (v == 38 || v == 48) {
      FuzzCheck(k + 4 < count && p[k + 1] == 2 && p[k + 2] < 256 && p[k + 3] < 256 && p[k + 4] < 256);
      k += 4;
      continue;
    }
    FuzzCheck(v == 0 || v == 5 || v == 25 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97));
  }
}

// One control sequence from just after "ESC ["; returns its length.
size_t Sequence(const std::string& s, size_t at) {
  size_t i = at;
  char prefix = 0;
  if (i < s.size() && (s[i] == '?' || s[i] == '>')) prefix = s[i++];
  int params[16] = {};
  int count = 0;
  bool any = false;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
    if (s[i] == ';') {
      FuzzCheck(++count < 16);
    } else {
      params[count] = params[count] * 10 + (s[i] - '0');
      FuzzCheck(params[count] < 100000);
      any = true;
    }
    i++;
  }
  if (any || count) count++;
  FuzzCheck(i < s.size());
  char final = s[i++];
  FuzzCheck(prefix != '>');
  if (prefix == '?') {
    FuzzCheck(count == 1 && params[0] == 25 && (final == 'h' || final == 'l'));
    term.cursorShown = final == 'h';
    return i - at;
  }
  switch (final) {
    case 'm':
      CheckSgr(params, count);
      break;
    case 'H':
      FuzzCheck(count <= 2);
      term.row = (count >= 1 && params[0] ? params[0] : 1) - 1;
      term.col = (count >= 2 && params[1] ? params[1] : 1) - 1;
      FuzzCheck(term.row < term.rows && term.col < term.cols);
      term.pendingWrap = false;
      break;
    case 'C':
      FuzzCheck(count <= 1);
      term.col += count && params[0] ? params[0] : 1;
      FuzzCheck(term.col < term.cols);
      term.pendingWrap = false;
      break;
    case 'r':
      FuzzCheck(count == 0 || count == 2);
      term.regionSet = count == 2;
      term.top = count ? params[0] - 1 : 0;
      term.bottom = count ? params[1] - 1 : term.rows - 1;
      FuzzCheck(term.top >= 0 && term.top < term.bottom && term.bottom < term.rows);
      term.row = term.col = 0;
      term.pendingWrap = false;
      break;
    case 'J':
      FuzzCheck(count == 1 && params[0] == 2);
      for (int r = 0; r < term.rows; r++)
        for (int c = 0; c < term.cols; c++) term.cells[r][c] = ' ';
      break;
    default:
      FuzzCheck(false);
  }
  return i - at;
}

// Strict UTF-8: shortest forms only.
size_t Utf8(const std::string& s, size_t at, uint32_t* cp) {
  uint8_t b = static_cast<uint8_t>(s[at]);
  int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  FuzzCheck(length > 0 && at + length <= s.size());
  static const uint32_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t v = b & kLeadMask[length];
  for (int k = 1; k < length; k++) {
    uint8_t c = static_cast<uint8_t>(s[at + k]);
    FuzzCheck((c & 0xC0) == 0x80);
    v = v << 6 | (c & 0x3F);
  }
  FuzzCheck(v >= kLeast[length]);
  *cp = v;
  return static_cast<size_t>(length);
}

void Feed(const std::string& out) {
  size_t i = 0;
  while (i < out.size()) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      FuzzCheck(i + 1 < out.size() && out[i + 1] == '[');  // CSI only: no OSC, DCS, APC, PM
      i += 2 + Sequence(out, i + 2);
      continue;
    }
    if (b == '\n') {
      LineFeed();
      i++;
      continue;
    }
    uint32_t cp;
    i += Utf8(out, i, &cp);
    Glyph(cp);
  }
}

void CheckShown() {
  if (term.cols < v.cols || term.rows < v.rows) return;  // the size notice shows instead
  int rows = v.rows < term.rows ? v.rows : term.rows;
  int cols = v.cols < term.cols ? v.cols : term.cols;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) FuzzCheck(term.cells[r][c] == Cp437ToUnicode(VideoRow(v, r)[c].ch));
  int row = t.top + t.y - 1;
  int col = t.left + t.x - 1;
  bool onScreen = row >= 0 && row < rows && col >= 0 && col < cols;
  FuzzCheck(term.cursorShown == onScreen);
  if (onScreen) FuzzCheck(term.row == row && term.col == col && !term.pendingWrap);
}

struct Reader {
  const uint8_t* p;
  size_t n;
  bool More() const { return n > 0; }
  uint8_t Byte() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
};

void Resize(Reader* r) {
  int cols = r->Byte() % kMaxCols + 1;
  int rows = r->Byte() % kMaxRows + 1;
  rs.clipCols = cols;
  rs.clipRows = rows;
  RenderInvalidate(&rs);
  ModelReset(cols, rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  static const int kModes[3] = {25, 43, 50};
  v.cols = kVideoCols;
  v.rows = kModes[r.Byte() % 3];
  std::memset(v.store, 0, sizeof v.store);
  for (int i = 0; i < kVideoMaxRows; i++) v.rowAt[i] = static_cast<uint8_t>(i);
  t = TextLayer{0, 0, kVideoCols - 1, v.rows - 1, 1, 1, 7};
  RenderInit(&rs, 80, 50, r.Byte() & 1);
  ModelReset(80, 50);
  term.cursorShown = true;  // whatever it was: the first frame must say
  std::string out;
  while (r.More()) {
    uint8_t op = r.Byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {  // a run of cells
        int at = (r.Byte() << 8 | r.Byte()) % (v.rows * v.cols);
        int n = r.Byte() % 16 + 1;
        uint8_t attr = r.Byte();
        for (int k = 0; k < n && at + k < v.rows * v.cols; k++)
          VideoRow(v, (at + k) / v.cols)[(at + k) % v.cols] = Cell{r.Byte(), attr};
        break;
      }
      case 3:  // the text cursor, on or off the screen
        t.x = r.Byte() % 90 - 4;
        t.y = r.Byte() % 60 - 4;
        break;
      case 4:
        Resize(&r);
        break;
      case 5:  // another mode, as a new edition's screen
        v.rows = kModes[r.Byte() % 3];
        break;
      case 6: {  // full-width rows scrolled up, as the text layer does
        int top = r.Byte() % v.rows;
        int bottom = top + r.Byte() % (v.rows - top);
        for (int n = r.Byte() % 8 + 1; n > 0; n--) {
          uint8_t first = v.rowAt[top];
          std::memmove(v.rowAt + top, v.rowAt + top + 1, bottom - top);
          v.rowAt[bottom] = first;
          for (Cell& c : v.store[first]) c = Cell{' ', 0x07};
        }
        break;
      }
      default: {
        out.clear();
        RenderFrame(&rs, v, t, &out);
        Feed(out);
        CheckShown();
      }
    }
  }
  out.clear();
  RenderFrame(&rs, v, t, &out);
  Feed(out);
  CheckShown();
  return 0;
}
