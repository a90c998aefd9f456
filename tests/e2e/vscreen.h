// The user's screen as a terminal would show it: libvterm set up like an
// xterm with the VGA palette, fed the bytes a program writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct VScreen;

struct ScreenColour {
  bool isDefault;  // the terminal's default colour
  int index;       // palette index, -1 for a direct (24-bit) colour
  int r, g, b;     // the colour as shown
  int pc;          // the PC colour number 0-15 it shows, -1 when none
};

struct ScreenCellInfo {
  std::string text;    // UTF-8 of the cell, " " when empty
  uint32_t codepoint;  // first code point, ' ' when empty
  ScreenColour fg, bg;
  bool bold, blink, reverse, underline;
};

// reply receives what the terminal answers to queries (to be sent back to
// the program as input); it may be nullptr.
using VScreenReply = void (*)(const char* bytes, size_t len, void* user);

VScreen* VScreenNew(int cols, int rows, VScreenReply reply, void* user);
void VScreenFree(VScreen* v);
void VScreenFeed(VScreen* v, const char* bytes, size_t len);
void VScreenResize(VScreen* v, int cols, int rows);
int VScreenCols(VScreen* v);
int VScreenRows(VScreen* v);

// Rows and columns are 1-based; outside the screen reads as blank.
std::string VScreenText(VScreen* v, int col, int row, int len);
ScreenCellInfo VScreenCell(VScreen* v, int col, int row);
void VScreenCursor(VScreen* v, int* col, int* row);
bool VScreenCursorVisible(VScreen* v);
bool VScreenAltActive(VScreen* v);
