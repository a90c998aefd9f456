// The history view: the terminal window split, the history above at the
// place reached, one marked row saying where, the live rows below. It
// changes nothing the game sees: the renderer shows it in place of the
// terminal window's rows.
#pragma once
#include <cstdint>

struct RenderView;
struct TextLayer;

constexpr int kFindMax = 40;
constexpr uint8_t kFindKey = 6;  // Ctrl-F
constexpr int kWheelRows = 3;    // rows a notch of the wheel moves

// Rows are numbered as one sequence: the history's, then the terminal
// window's own from its top (history.added + row).
struct HistoryView {
  bool open;
  int64_t bottom;           // the row shown at the foot of the upper part
  bool finding;             // the search prompt takes typed characters
  char find[kFindMax + 1];  // the text searched for
  int findLength;
  int64_t marked;           // the row the search found; -1 none
};

extern HistoryView historyView;

// Where the parts lie in the terminal window as it is now.
struct HistoryViewLayout {
  int left, top, width, height;  // the terminal window, 0-based screen cells
  int upper;                     // rows of history, then the marked row
  int live;                      // rows of live text at the foot
  int liveStart;                 // the window's first row shown live
  int64_t newest, oldest;        // the rows the upper part can end at
};

HistoryViewLayout HistoryViewPlace();

// Closed, nothing found; installs the view's drawing in the renderer.
void HistoryViewInit();
void HistoryViewOpen();
void HistoryViewClose();
// Moves the upper part by rows (negative: back). Back opens a closed
// view; forward past the newest row closes it.
void HistoryViewScroll(int rows);
void HistoryViewPage(int pages);
// The search key: the prompt, or with a row marked the next older one.
void HistoryViewFindKey();
// A character code (not an extended key) the view takes first: the
// search prompt's typing, the search key, Escape. False: dispatch it.
bool HistoryViewTakesKey(uint8_t code);
// The renderer's rows for the view (none when closed), and the cursor
// moved with the live rows or hidden.
void HistoryViewFill(RenderView* view, TextLayer* shown);
