/*
 * Keeps a libvterm terminal in memory so that what a program drew can be read back cell by cell.
 * Bytes go in through VScreenFeed, and libvterm updates its cells and calls back into the VScreen,
 * which records cursor visibility and the alternate screen and passes replies on to its owner.
 * Readers give columns and rows counted from 1 and get UTF-8 text and colours, the latter also as
 * PC colour numbers. The VScreen is the user pointer of the callbacks, so it has to outlive the
 * VTerm.
 */
#include "vscreen.h"

#include <cstring>

#include <vterm.h>

struct VScreen {
  VTerm* vt;
  VTermScreen* screen;
  int cols, rows;
  bool cursorVisible;  // DECTCEM as last set
  bool altScreen;      // the alternate screen is shown
  VScreenReply reply;
  void* replyUser;
};

struct Rgb {
  int r, g, b;
};

// PC colour numbers 0-15 as a VGA shows them.
static const Rgb kVgaPalette[16] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
    {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
    {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// ANSI colour index 0-15 -> the PC colour it stands for (red and blue swap).
static const int kAnsiToPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Matches exactly, with no nearest colour: (170, 85, 0) gives 6, and a shade outside the palette
// gives -1.
static int PcFromRgb(int r, int g, int b) {
  for (int i = 0; i < 16; i++)
    if (kVgaPalette[i].r == r && kVgaPalette[i].g == g && kVgaPalette[i].b == b) return i;
  return -1;
}

static int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  VScreen* v = (VScreen*)user;
  if (prop == VTERM_PROP_CURSORVISIBLE) v->cursorVisible = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) v->altScreen = val->boolean;
  return 1;
}

static void OnReply(const char* bytes, size_t len, void* user) {
  VScreen* v = (VScreen*)user;
  if (v->reply) v->reply(bytes, len, v->replyUser);
}

// The entries go by position, and the property callback is the fourth.
static const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, OnTermProp, nullptr, nullptr, nullptr, nullptr,
};

// The ANSI palette holds the VGA colours, so that a colour shown by index
// and one sent as 24-bit read back the same.
static void SetVgaColours(VTerm* vt) {
  VTermState* state = vterm_obtain_state(vt);
  for (int i = 0; i < 16; i++) {
    // Index 1, ANSI red, takes PC colour 4, which is (170, 0, 0).
    const Rgb& c = kVgaPalette[kAnsiToPc[i]];
    VTermColor col;
    vterm_color_rgb(&col, c.r, c.g, c.b);
    vterm_state_set_palette_color(state, i, &col);
  }
  VTermColor fg, bg;
  vterm_color_rgb(&fg, 170, 170, 170);
  vterm_color_rgb(&bg, 0, 0, 0);
  vterm_state_set_default_colors(state, &fg, &bg);
  vterm_state_set_bold_highbright(state, 1);  // as xterm shows bold colours
}

VScreen* VScreenNew(int cols, int rows, VScreenReply reply, void* user) {
  VScreen* v = new VScreen();
  v->cols = cols;
  v->rows = rows;
  v->cursorVisible = true;
  v->altScreen = false;
  v->reply = reply;
  v->replyUser = user;
  v->vt = vterm_new(rows, cols);
  vterm_set_utf8(v->vt, 1);
  vterm_output_set_callback(v->vt, OnReply, v);
  v->screen = vterm_obtain_screen(v->vt);
  vterm_screen_set_callbacks(v->screen, &kScreenCallbacks, v);
  // Without this libvterm has no second buffer and refuses the switch, so altScreen would stay
  // false.
  vterm_screen_enable_altscreen(v->screen, 1);
  SetVgaColours(v->vt);
  // The reset can already call OnTermProp, so the fields and callbacks are set before it.
  vterm_screen_reset(v->screen, 1);
  return v;
}

void VScreenFree(VScreen* v) {
  if (!v) return;
  vterm_free(v->vt);
  delete v;
}

void VScreenFeed(VScreen* v, const char* bytes, size_t len) {
  vterm_input_write(v->vt, bytes, len);
}

void VScreenResize(VScreen* v, int cols, int rows) {
  v->cols = cols;
  v->rows = rows;
  // libvterm takes rows before columns. The copies in v must change along with it, since CellText
  // checks its bounds against them.
  vterm_set_size(v->vt, rows, cols);
}

int VScreenCols(VScreen* v) { return v->cols; }
int VScreenRows(VScreen* v) { return v->rows; }

static void AppendUtf8(std::string* out, uint32_t c) {
  // U+2502, for example, lies below 0x10000 and becomes the three bytes E2 94 82.
  if (c < 0x80) {
    *out += (char)c;
  } else if (c < 0x800) {
    *out += (char)(0xC0 | (c >> 6));
    *out += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += (char)(0xE0 | (c >> 12));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  } else {
    *out += (char)(0xF0 | (c >> 18));
    *out += (char)(0x80 | ((c >> 12) & 0x3F));
    *out += (char)(0x80 | ((c >> 6) & 0x3F));
    *out += (char)(0x80 | (c & 0x3F));
  }
}

// The cell's text; empty for the right half of a wide character.
static std::string CellText(VScreen* v, int col, int row, VTermScreenCell* cell) {
  VTermPos pos = {row - 1, col - 1};
  if (row < 1 || row > v->rows || col < 1 || col > v->cols ||
      !vterm_screen_get_cell(v->screen, pos, cell)) {
    // Outside the screen the caller still gets a blank and a zeroed cell, so VScreenCell does not
    // read an unset one.
    memset(cell, 0, sizeof *cell);
    return " ";
  }
  if (cell->chars[0] == (uint32_t)-1) return "";
  if (cell->chars[0] == 0) return " ";
  std::string out;
  // A cell can hold a base character followed by combining ones; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell->chars[i]; i++)
    AppendUtf8(&out, cell->chars[i]);
  return out;
}

std::string VScreenText(VScreen* v, int col, int row, int len) {
  std::string out;
  VTermScreenCell cell;
  // len counts cells, not bytes or characters: a wide character fills two cells and adds its text
  // once.
  for (int c = col; c < col + len; c++) out += CellText(v, c, row, &cell);
  return out;
}

static ScreenColour ColourOf(VScreen* v, VTermColor c, bool foreground) {
  ScreenColour out;
  out.isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  out.index = VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
  // The conversion overwrites the colour's type, so the default and index tests above use c and
  // only this copy is converted.
  VTermColor rgb = c;
  vterm_screen_convert_color_to_rgb(v->screen, &rgb);
  out.r = rgb.rgb.red;
  out.g = rgb.rgb.green;
  out.b = rgb.rgb.blue;
  // Either way of sending a colour gives the same number: index 1 maps to 4 through the table, and
  // 24-bit (170, 0, 0) is found at 4 in the palette.
  out.pc = out.index >= 0 && out.index < 16 ? kAnsiToPc[out.index] : PcFromRgb(out.r, out.g, out.b);
  return out;
}

ScreenCellInfo VScreenCell(VScreen* v, int col, int row) {
  VTermScreenCell cell;
  ScreenCellInfo out;
  out.text = CellText(v, col, row, &cell);
  // An empty cell and the right half of a wide character both report a space here, though text is
  // empty for the latter.
  out.codepoint = cell.chars[0] && cell.chars[0] != (uint32_t)-1 ? cell.chars[0] : ' ';
  out.fg = ColourOf(v, cell.fg, true);
  out.bg = ColourOf(v, cell.bg, false);
  out.bold = cell.attrs.bold;
  out.blink = cell.attrs.blink;
  out.reverse = cell.attrs.reverse;
  out.underline = cell.attrs.underline != 0;
  return out;
}

void VScreenCursor(VScreen* v, int* col, int* row) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(v->vt), &pos);
  *col = pos.col + 1;
  *row = pos.row + 1;
}

bool VScreenCursorVisible(VScreen* v) { return v->cursorVisible; }
bool VScreenAltActive(VScreen* v) { return v->altScreen; }
