// Shared by the player's end-to-end tests: starting vtrx3 on an 80 x 50
// terminal, pressing keys and reading what reached the host, and the
// screen positions of the panel and the command frame.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

inline const char* const kVtrx3 = VTRX3_PATH;
inline const int kWaitMs = 10000;  // generous for sanitizer builds

// Screen rows of an 80 x 50 terminal (the 50-row text mode).
inline const int kCommandTop = 48;     // command frame: title edge
inline const int kCommandRow = 49;     // the typing row
inline const int kCommandBottom = 50;  // commander edge
inline int PanelRow(int r) { return 16 + r; }  // rows 1..6 of the panel window

struct PlayerSession {
  Session* s;
  ~PlayerSession() { SessionEnd(s); }
};

// A work directory of the test's own, removed however the test ends.
struct PlayerDir {
  std::string path = TempDirMake();
  ~PlayerDir() { TempDirRemove(path); }
};

// Starts vtrx3 on COM port 1 and waits for the end of its start screen.
inline Session* StartPlayer(const char* workdir = nullptr,
                            const std::vector<std::string>& args = {"p1", "d{com}"},
                            int rows = 50) {
  Session* s = SessionStart(kVtrx3, args, 80, rows, workdir);
  // The first frame goes out top to bottom: its last cell is the command
  // frame's corner.
  if (s && !WaitFor(s, [&] {
        return ScreenText(s, 80, rows, 1) == "╝" && WaitForText(s, "Missile flux loading is", 0);
      }, kWaitMs)) {
    ADD_FAILURE() << "no start screen\n" << ScreenDump(s);
  }
  return s;
}

inline size_t CodePoints(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Where DrawBox puts a title on an edge of the given width starting at column 1.
inline int TitleColumn(const std::string& title, int width) {
  return (width - (int)CodePoints(title)) / 2 + 1;
}

inline std::string CommandTitle(Session* s) { return ScreenRow(s, kCommandTop); }

// The command frame's top edge with the title centred in it.
inline std::string CentredTitle(const std::string& title) {
  int col = TitleColumn(title, 80);
  std::string edge = "╔";
  for (int c = 2; c < col; c++) edge += "═";
  edge += title;
  for (int c = col + (int)CodePoints(title); c < 80; c++) edge += "═";
  return edge + "╗";
}

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline const char* const kFence = "fence\r";

// Presses the keys, then types a fence command and Enter; returns what
// reached the host before the fence. Keys are handled one at a time in
// order, so once the fence is on the line every key before it has sent
// all it will send. Needs an empty command line and no prompt open.
inline std::string SentFor(Session* s, const std::vector<std::string>& keys) {
  HostTake(s);
  for (const std::string& k : keys) {
    if (!PressKey(s, k)) ADD_FAILURE() << "no such key: " << k;
  }
  TypeText(s, kFence);
  if (!WaitFor(s, [&] { return EndsWith(HostReceived(s), kFence); }, kWaitMs))
    return "(fence never arrived) " + HostReceived(s);
  std::string got = HostTake(s);
  return got.substr(0, got.size() - strlen(kFence));
}

inline void ExpectColours(Session* s, int col, int row, int fg, int bg, bool blink = false) {
  ScreenCellInfo c = ScreenCell(s, col, row);
  EXPECT_EQ(c.fg.pc, fg) << "foreground at " << col << "," << row;
  EXPECT_EQ(c.bg.pc, bg) << "background at " << col << "," << row;
  EXPECT_EQ(c.blink, blink) << "blink at " << col << "," << row;
}

inline bool WaitForCell(Session* s, int col, int row, const std::string& text) {
  return WaitFor(s, [&] { return ScreenText(s, col, row, (int)CodePoints(text)) == text; }, kWaitMs);
}

inline bool WaitForRow(Session* s, int row, const std::string& text) {
  return WaitFor(s, [&] { return ScreenRow(s, row) == text; }, kWaitMs);
}

// The program draws the screen in pieces: each check waits for its piece.
#define EXPECT_TEXT(s, col, row, text)                                        \
  EXPECT_TRUE(WaitForCell(s, col, row, text))                                 \
      << "at " << (col) << "," << (row) << ": \""                             \
      << ScreenText(s, col, row, (int)CodePoints(text)) << "\", not \"" << (text) << "\""
#define EXPECT_ROW(s, row, text) \
  EXPECT_TRUE(WaitForRow(s, row, text)) << "row " << (row) << ": \"" << ScreenRow(s, row) << "\""

// PC colours.
enum { kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kLightGreen = 10, kLightCyan = 11,
       kLightRed = 12, kYellow = 14 };

// The command line as shown, marker included, trailing blanks dropped.
inline std::string TypingArea(Session* s) {
  std::string area = ScreenText(s, 3, kCommandRow, 74);
  return area.erase(area.find_last_not_of(' ') + 1);
}
