/*
 * Shows earlier terminal rows above a marker row and the live rows, by giving the renderer
 * pointers to rows and leaving the screen cells as they are. Keys and the wheel change only
 * historyView; HistoryViewFill, hooked into the renderer by HistoryViewInit, turns that state into
 * rows. The layout is worked out afresh at each use from the terminal window and its cursor, so
 * the view follows new output. The search borrows the prompt text of the command frame and has to
 * give way when a real prompt opens.
 */
#include "commands/history_view.h"

#include <cstdio>
#include <cstring>

#include "commands/prompts.h"
#include "state/edition.h"
#include "panel/panel.h"
#include "platform/render.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/history.h"
#include "screen/windows.h"
#include "sound/tones.h"

HistoryView historyView;
static Cell blankRow[kVideoCols];

constexpr uint8_t kViewMarkAttr = 0x70;  // black on grey
constexpr uint8_t kFoundAttr = 0x1E;   // yellow on blue
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
static const char kFindPrompt[] = "Find in history:  ";

void HistoryViewInit() {
  historyView = HistoryView{};
  // Zero is a valid row number, so "nothing found" needs -1.
  historyView.marked = -1;
  for (Cell& c : blankRow) c = Cell{' ', 0x07};
  terminalViewHook = HistoryViewFill;
}

// The terminal window's cursor row, 0-based in the window: the text
// layer's while the window is active, else its record's.
static int LiveCursorRow(const WindowRecord& w) {
  bool active = text.left == w.left && text.top == w.top && text.right == w.right && text.bottom == w.bottom;
  return (active ? text.y : w.y) - 1;
}

// With a window of 20 rows, live is 21 / 3 = 7 and upper is 20 - 7 - 1 = 12. A cursor in row 15
// gives a start of 15 - 7 + 1 = 9, so rows 9 to 15 stay live with the cursor's row last, and
// newest is history.added + 8, the row just above them.
HistoryViewLayout HistoryViewPlace() {
  const WindowRecord& w = windowRecords[edition->windows.terminal];
  HistoryViewLayout p{};
  p.left = w.left;
  p.top = w.top;
  p.width = w.right - w.left + 1;
  p.height = w.bottom - w.top + 1;
  p.live = (p.height + 1) / 3;
  p.upper = p.height - p.live - 1;
  int start = LiveCursorRow(w) - p.live + 1;
  if (start > p.height - p.live) start = p.height - p.live;
  p.liveStart = start < 0 ? 0 : start;
  p.newest = history.added + p.liveStart - 1;
  // The lowest foot position is the one that puts the oldest row at the top of the upper part. A
  // history too short to fill that part would set it past newest, so it is pulled back and only
  // one position remains.
  p.oldest = HistoryOldest() + p.upper - 1;
  if (p.oldest > p.newest) p.oldest = p.newest;
  return p;
}

// The two tests cannot undo each other, because HistoryViewPlace keeps oldest at or below newest.
static void KeepInside(const HistoryViewLayout& p) {
  if (historyView.bottom > p.newest) historyView.bottom = p.newest;
  if (historyView.bottom < p.oldest) historyView.bottom = p.oldest;
}

static void EndFinding() {
  if (!historyView.finding) return;
  historyView.finding = false;
  // With a prompt open the text belongs to that prompt and must stay.
  if (promptState == 0) {
    promptText[0] = 0;
    edition->panel.draw();
  }
}

void HistoryViewOpen() {
  if (historyView.open) return;
  historyView.open = true;
  historyView.bottom = HistoryViewPlace().newest;
  historyView.marked = -1;
}

void HistoryViewClose() {
  EndFinding();
  historyView.open = false;
  historyView.marked = -1;
}

// Reaching newest exactly keeps the view open, one row more closes it: with newest 100 and the
// foot at 98, +2 stops at 100 and +3 closes. Any scroll drops the found row, so the next search
// key asks for a text again.
void HistoryViewScroll(int rows) {
  if (!historyView.open) {
    if (rows >= 0) return;
    HistoryViewOpen();
  }
  HistoryViewLayout p = HistoryViewPlace();
  historyView.marked = -1;
  if (historyView.bottom + rows > p.newest) return HistoryViewClose();
  historyView.bottom += rows;
  KeepInside(p);
}

void HistoryViewPage(int pages) {
  // A page is one row less than the upper part, so one row stays in sight as a link, and at least
  // one row in a very low window.
  int page = HistoryViewPlace().upper - 1;
  HistoryViewScroll(pages * (page > 0 ? page : 1));
}

// ---------------------------------------------------------------- rows


// Row s of the one sequence, from the window's left; nullptr: none.
static const Cell* RowCells(const HistoryViewLayout& p, int64_t s) {
  if (s < history.added) return HistoryRow(s);
  int64_t w = s - history.added;
  if (w >= p.height) return nullptr;
  return VideoRow(p.top + static_cast<int>(w)) + p.left;
}

// ---------------------------------------------------------------- search

static void ShowFindPrompt() {
  std::snprintf(promptText, kPromptTextMax + 1, "%s%s", kFindPrompt, historyView.find);
  edition->panel.draw();
}

// The newest row at or before from that holds the text.
static void FindFrom(int64_t from) {
  HistoryViewLayout p = HistoryViewPlace();
  // Starting no later than newest keeps the rows shown live out of the search.
  for (int64_t s = from < p.newest ? from : p.newest; s >= HistoryOldest(); s--) {
    const Cell* cells = RowCells(p, s);
    if (!cells || !CellsHoldText(cells, p.width, historyView.find)) continue;
    historyView.marked = s;
    // Places the hit near the middle: with 12 upper rows the foot is s + 6, which leaves five rows
    // above the hit, unless an end of the history is too near.
    historyView.bottom = s + p.upper / 2;
    KeepInside(p);
    return;
  }
  FallingSweep();
}

// The search text outlives the prompt and the view, so a new prompt starts with the last text and
// Enter alone repeats it.
void HistoryViewFindKey() {
  if (!historyView.open || historyView.finding) return;
  if (historyView.marked >= 0 && historyView.findLength > 0) return FindFrom(historyView.marked - 1);
  historyView.finding = true;
  ShowFindPrompt();
}

static void FindTyped(uint8_t code) {
  if (code == kBackspace) {
    if (historyView.findLength > 0) historyView.find[--historyView.findLength] = 0;
  } else if (historyView.findLength < kFindMax) {
    historyView.find[historyView.findLength++] = static_cast<char>(code);
    historyView.find[historyView.findLength] = 0;
  }
  ShowFindPrompt();
}

bool HistoryViewTakesKey(uint8_t code) {
  // A prompt opened by a hot key took the command frame's title.
  if (historyView.finding && promptState != 0) historyView.finding = false;
  if (historyView.finding) {
    if (code == kEscape) {
      EndFinding();
      return true;
    }
    if (code == kEnter) {
      EndFinding();
      // The search begins with the row at the foot of the upper part, that row included.
      if (historyView.findLength > 0) FindFrom(historyView.bottom);
      return true;
    }
    if (code == kBackspace || (code >= 32 && code <= 126)) {
      FindTyped(code);
      return true;
    }
    // Other control codes go on to the normal dispatch while the search prompt stays open.
    return false;
  }
  if (!historyView.open) return false;
  if (code == kFindKey) {
    HistoryViewFindKey();
    return true;
  }
  // With a prompt open, Escape is left to the dispatcher, which closes the prompt first; the view
  // stays.
  if (code == kEscape && promptState == 0) {
    HistoryViewClose();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- drawing

static Cell markerRow[kVideoCols];
// Static, since the renderer's view keeps the pointer after HistoryViewFill returns. One buffer is
// enough because only one row is marked.
static Cell foundRow[kVideoCols];

// Counts from 1 at the oldest row held: oldest 50, foot 149 and newest 249 read "row 100 of 200".
// snprintf returns the full length of the text, which is how a line too wide for the window is
// noticed and the short form taken.
static void BuildMarker(const HistoryViewLayout& p) {
  long long at = historyView.bottom - HistoryOldest() + 1;
  long long of = p.newest - HistoryOldest() + 1;
  char line[kVideoCols + 1];
  int n = std::snprintf(line, sizeof line, " History: row %lld of %lld   Esc or scroll down: back   Ctrl-F: find ",
                        at, of);
  if (n > p.width) n = std::snprintf(line, sizeof line, " History %lld/%lld  Esc: back  ^F: find", at, of);
  if (n > p.width) n = p.width;
  for (int i = 0; i < p.width; i++) markerRow[i] = Cell{static_cast<uint8_t>(i < n ? line[i] : ' '), kViewMarkAttr};
}

static const Cell* MarkedCopy(const Cell* cells, int width) {
  for (int i = 0; i < width; i++) foundRow[i] = Cell{cells[i].ch, kFoundAttr};
  return foundRow;
}

// The cursor goes with the live rows; elsewhere in the window it is hidden.
static void MoveCursor(const HistoryViewLayout& p, TextLayer* shown) {
  int row = shown->top + shown->y - 1;
  int col = shown->left + shown->x - 1;
  if (row < p.top || row >= p.top + p.height || col < p.left || col >= p.left + p.width) return;
  int w = row - p.top;
  if (w >= p.liveStart && w < p.liveStart + p.live) {
    // The window row cancels out, leaving a shift of upper + 1 - liveStart. With 12 upper rows and
    // liveStart 9, a cursor in row 15 moves down 4 to row 19, where its text is now drawn.
    shown->y += p.upper + 1 + (w - p.liveStart) - w;
    return;
  }
  // A top this far above the screen puts the cursor out of sight.
  shown->top = -kVideoMaxRows;
}

void HistoryViewFill(RenderView* view, TextLayer* shown) {
  view->rows = 0;
  if (!historyView.open) return;
  HistoryViewLayout p = HistoryViewPlace();
  // Output may have moved the limits since the last key, so the foot is checked again at each
  // drawing.
  KeepInside(p);
  view->top = p.top;
  view->left = p.left;
  view->width = p.width;
  view->rows = p.height;
  for (int i = 0; i < p.upper; i++) {
    int64_t s = historyView.bottom - (p.upper - 1) + i;
    const Cell* cells = s >= 0 ? RowCells(p, s) : nullptr;
    if (cells && s == historyView.marked) cells = MarkedCopy(cells, p.width);
    view->src[i] = cells ? cells : blankRow;
  }
  BuildMarker(p);
  view->src[p.upper] = markerRow;
  for (int i = 0; i < p.live; i++) view->src[p.upper + 1 + i] = VideoRow(p.top + p.liveStart + i) + p.left;
  MoveCursor(p, shown);
}
