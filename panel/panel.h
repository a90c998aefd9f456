// The control panel, the indicator column, the command frame and the clock.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/video.h"

constexpr int kAnimationGroups = 5;
constexpr int kAnimationFrames = 10;   // rows per group
constexpr int kAnimationColumns = 10;
constexpr int kAnimationRows = kAnimationGroups * kAnimationFrames;  // 50
constexpr int kAnimationCellWidth = 4;

struct PanelState {
  bool atPerimeter;     // the ship's sector lies on the galaxy's edge
  int animationColumn;  // 1..10; 0 before the first choice
  int animationGroup;   // first row of the chosen group: 0, 10, .. 40
};

extern PanelState panel;

constexpr int kPromptTextMax = 255;
// The open prompt's text, shown in the command frame while not empty.
extern char promptText[kPromptTextMax + 1];

// The newer edition's panel forms.
void DrawPanelNewer();
void ClockTickNewer();

// Start values: not at the perimeter, no animation chosen.
void PanelInit();
// Drops what the panel keeps from its last redraw: the next one formats
// every text and puts every row together again from the ship state.
void PanelForget();
// How many times PanelForget was called: a panel whose rows were put
// together before the last call puts them together anew.
extern int panelForgets;

// The edition's panel. Repaints the command frame, the panel and the indicator column from the
// ship state. Leaves the active window, its cursor and attribute as found.
void DrawPanel();
// The main loop's clock step: the clock and the animation frame.
void ClockTick();
// "ONLINE ", "offline", or "DROPPED" while texts for the host are lost.
const char* LineStateWord();

// A speed as at most five characters for 0..99999 (see panel.cpp).
std::string FormatSpeed(float v);
// Notes whether the ship's sector is on the edge; beeps on arriving there.
void CheckPerimeter();

// The four characters of the animation table's cell at row 0..49 (group
// first row + frame) and column 1..10.
const char* AnimationCell(int row, int column);
bool AnimationCellBlank(int row, int column);

// Where an edition's clock step writes, and which animation cells it
// never starts on.
struct ClockForm {
  int clockCol, clockRow;  // in the panel window
  uint8_t clockAttr;
  int animationCol, animationRow;
  uint8_t animationAttr;
  bool (*blank)(int row, int column);
};
// The clock and the animation frame at f's places.
void ClockTickAt(const ClockForm& f);

// ---- what both editions' panels are put together from ----

// The panel's colours, the same in both editions.
constexpr uint8_t kPanelAttr = 0x13;    // cyan on blue: static text, frames
constexpr uint8_t kStopAttr = 0x1A;     // light green on blue
constexpr uint8_t kValueAttr = 0x1B;    // light cyan on blue
constexpr uint8_t kWarpAttr = 0x1C;     // light red on blue
constexpr uint8_t kImpulseAttr = 0x1E;  // yellow on blue
constexpr uint8_t kOffAttr = 0x10;      // black on blue
constexpr uint8_t kMarkerAttr = 0x9A;   // blinking light green on blue
constexpr uint8_t kMarkerChar = 0x0F;   // ☼, the command line's marker

constexpr int kFieldTextMax = 32;

// A field's text as formatted for one redraw; n -1: not drawn.
struct FieldText {
  int n;
  uint8_t attr;
  char text[kFieldTextMax];
};
bool SameFieldText(const FieldText& a, const FieldText& b);

// Fixed rows as cells, made at compile time.
struct CellRow {
  Cell cells[kVideoCols];
  int n;
};

constexpr CellRow CellsOf(const char* s, uint8_t attr) {
  CellRow r{};
  for (; s[r.n] && r.n < kVideoCols; r.n++) r.cells[r.n] = Cell{static_cast<uint8_t>(s[r.n]), attr};
  return r;
}

template <int N>
constexpr std::array<CellRow, N> CellRowsOf(const char* const (&rows)[N], uint8_t attr) {
  std::array<CellRow, N> cells{};
  for (int i = 0; i < N; i++) cells[i] = CellsOf(rows[i], attr);
  return cells;
}

// A row from column 1 as a fixed row with texts over it: written in one
// go it leaves the cells its parts written one by one would, as long as
// no text starts past the cells before it.
constexpr int kComposedMax = kVideoCols + kFieldTextMax;
struct ComposedRow {
  Cell cells[kComposedMax];
  int n;
};
void PutText(ComposedRow* r, int col, const char* s, int n, uint8_t attr);
// Puts panel row `row` together from its fixed cells and the texts shown
// in the fields on it (fields with .row and .col, shown[i] the text of
// fields[i]); a whole row of `width` cells is also copied to its place in
// `block`.
template <typename Field, int N>
void ComposeRow(ComposedRow* r, const CellRow& fixed, const Field (&fields)[N], const FieldText* shown, int row,
                Cell* block, int width) {
  std::memcpy(r->cells, fixed.cells, fixed.n * sizeof(Cell));
  r->n = fixed.n;
  for (int i = 0; i < N; i++)
    if (fields[i].row == row && shown[i].n > 0) PutText(r, fields[i].col, shown[i].text, shown[i].n, shown[i].attr);
  if (r->n == width) std::memcpy(block + (row - 1) * width, r->cells, sizeof(Cell) * width);
}

// The decimal digits of value, with a minus sign; returns their count.
int DecimalText(long value, char* out);
// FormatSpeed's text, formatted again only when v differs from the value
// last asked of the slot (0 the current speed, 1 the desired one).
const char* SpeedTextKept(float v, int slot);

constexpr int kFrameTitleMax = kPromptTextMax + 128;
constexpr int kFrameCommanderMax = 64;
// The frame around the command window with the title centred in its top
// edge and the commander line from commanderCol (the frame's inner
// columns) on its bottom edge, the prompt sign and the typing marker;
// the command window's record is saved as it was.
void DrawCommandFrameOf(const char* title, int titleLength, const char* commander, int commanderLength,
                        int commanderCol);
