// Redraws that keep rows from the last one against full ones: a table of
// ship-state changes and writes over the panel, run twice from the same
// start, once with every redraw made from nothing.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "panel/panel.h"
#include "platform/tone.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "support/screen_fixture.h"

// Everything a redraw leaves behind: every cell, the text layer, the
// window records, the edge state and the beeps.
struct PanelOutcome {
  std::string cells;
  TextLayer layer;
  WindowRecord records[kMaxWindows + 1];
  bool atEdge;
  int beeps;
};

inline int PanelBeeps() {
  int n = 0;
  for (int i = 0; i < ToneRecordCount(); i++) n += ToneRecordAt(i).fromHz == 500;
  return n;
}

inline PanelOutcome PanelOutcomeNow(bool atEdge) {
  PanelOutcome o;
  for (int row = 1; row <= video.rows; row++) {
    o.cells += ScreenText(row);
    for (int col = 1; col <= video.cols; col++) o.cells += static_cast<char>(ScreenAttr(col, row));
  }
  o.layer = text;
  std::memcpy(o.records, windowRecords, sizeof o.records);
  o.atEdge = atEdge;
  o.beeps = PanelBeeps();
  return o;
}

inline uint8_t dialogSaved[kVideoMaxRows * kVideoCols * 2];

// A dialog over the middle of the screen, rows 13 to 20: over both
// editions' panels.
inline void DialogWindow() { TextWindow(19, 12, 59, 19); }

inline void OpenDialog() {
  DialogWindow();
  SaveArea(dialogSaved);
  DrawBox("\xB5 Save the settings? \xC6", kDoubleFrame, 0x4F, 0x4F);
  TextSetAttr(0x4F);
  TextClrScr();
  TextWrite("Y/N");
  RestoreWindow(windowRecords[currentWindow]);
}

// Puts back what was under the dialog: an older panel.
inline void CloseDialog() {
  DialogWindow();
  RestoreArea(dialogSaved);
  RestoreWindow(windowRecords[currentWindow]);
}

inline void InWindow(int w, void (*draw)()) {
  SaveWindow(&windowRecords[currentWindow]);
  RestoreWindow(windowRecords[w]);
  draw();
  RestoreWindow(windowRecords[currentWindow]);
}

struct PanelStep {
  const char* what;
  void (*act)();
};

struct PanelRun {
  void (*start)();
  void (*stop)();
  bool (*atEdge)();
};

// The steps from run.start(), each followed by a redraw; with `forget`
// every redraw formats and puts together everything anew.
template <size_t N>
std::vector<PanelOutcome> RunPanelSteps(const PanelStep (&steps)[N], const PanelRun& run, bool forget) {
  run.start();
  ToneRecordClear();
  std::vector<PanelOutcome> outcomes;
  for (const PanelStep& s : steps) {
    s.act();
    if (forget) PanelForget();
    DrawPanel();
    outcomes.push_back(PanelOutcomeNow(run.atEdge()));
  }
  run.stop();
  return outcomes;
}

template <size_t N>
std::vector<PanelOutcome> ExpectKeptRowsLeaveWhatFullRedrawsLeave(const PanelStep (&steps)[N], const PanelRun& run) {
  std::vector<PanelOutcome> full = RunPanelSteps(steps, run, true);
  std::vector<PanelOutcome> kept = RunPanelSteps(steps, run, false);
  for (size_t i = 0; i < N; i++) {
    SCOPED_TRACE(steps[i].what);
    const PanelOutcome& a = full[i];
    const PanelOutcome& b = kept[i];
    size_t differs = std::mismatch(a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end()).first -
                     a.cells.begin();
    EXPECT_EQ(differs, a.cells.size()) << "first different cell byte " << differs;
    const TextLayer &p = a.layer, &q = b.layer;
    EXPECT_TRUE(p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom && p.x == q.x &&
                p.y == q.y && p.attr == q.attr);
    for (int w = 1; w <= kMaxWindows; w++)
      EXPECT_EQ(std::memcmp(&a.records[w], &b.records[w], sizeof a.records[w]), 0) << "window " << w;
    EXPECT_EQ(a.atEdge, b.atEdge);
    EXPECT_EQ(a.beeps, b.beeps);
  }
  return full;
}
