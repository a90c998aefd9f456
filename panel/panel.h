// The control panel, the indicator column, the command frame and the clock.
#pragma once
#include <cstdint>
#include <string>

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

// The edition's panel. Repaints the command frame, the panel and the indicator column from the
// ship state. Leaves the active window, its cursor and attribute as found.
void DrawPanel();
// The main loop's clock step: the clock and the animation frame.
void ClockTick();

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
