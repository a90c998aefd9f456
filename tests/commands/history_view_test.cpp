// The history view: keys in, the rows the renderer is given out.
#include "commands/history_view.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "panel/panel.h"
#include "platform/keys.h"
#include "platform/render.h"
#include "platform/tone.h"
#include "screen/history.h"
#include "support/edition_guard.h"
#include "support/screen_fixture.h"

namespace {

std::string CellsText(const Cell* cells, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += static_cast<char>(cells[i].ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Key(uint8_t code) {
  KeyPush(code);
  HandleKey();
}

void ExtendedKey(uint8_t scan) {
  KeyPushExtended(scan);
  HandleKey();
}

void Type(const std::string& s) {
  for (char c : s) Key(static_cast<uint8_t>(c));
}

struct Shown {
  RenderView view;
  TextLayer cursor;
};

Shown Fill() {
  static Shown s;  // large: kept off the stack
  s.cursor = text;
  HistoryViewFill(&s.view, &s.cursor);
  return s;
}

std::string ViewRow(const Shown& s, int i) { return CellsText(s.view.src[i], s.view.width); }

// Host lines 0..count-1, each "line N", into the terminal window.
void HostLines(int count) {
  for (int n = 0; n < count; n++) HostFeed("\r\nline " + std::to_string(n));
}

constexpr uint8_t kAltG = 34;

class HistoryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshScreen(50);
    KeyQueueClear();
    ToneRecordClear();
  }
};

// Opened, the upper part ends where the live rows begin, the marked row
// says where it is, the live rows are the window's own; the wheel moves
// it, and scrolling on past the newest row closes it.
TEST_F(HistoryViewTest, TheSplitShowsTheHistoryAboveAndTheLiveRowsBelow) {
  HostLines(100);  // the cursor on the window's last row
  HistoryViewLayout p = HistoryViewPlace();
  ASSERT_EQ(p.height, 25);
  EXPECT_EQ(p.live, 8);
  EXPECT_EQ(p.upper, 16);
  EXPECT_EQ(Fill().view.rows, 0) << "closed: nothing in place of video memory";

  ExtendedKey(kAltG);
  ASSERT_TRUE(historyView.open);
  Shown s = Fill();
  ASSERT_EQ(s.view.rows, 25);
  EXPECT_EQ(s.view.top, 22);
  // The window shows lines 75..99 (its first row a blank the feed began
  // with scrolled off long ago); the live part its last 8, the upper part
  // the 16 before them.
  for (int i = 0; i < 16; i++) EXPECT_EQ(ViewRow(s, i), "line " + std::to_string(76 + i)) << "upper row " << i;
  EXPECT_NE(ViewRow(s, 16).find("History"), std::string::npos);
  EXPECT_NE(ViewRow(s, 16).find("Esc"), std::string::npos);
  for (int i = 0; i < 8; i++) EXPECT_EQ(s.view.src[17 + i], VideoRow(22 + 17 + i)) << "live row " << i;
  EXPECT_EQ(s.cursor.top + s.cursor.y - 1, 46) << "the cursor stays on the live text";

  ExtendedKey(kScanWheelUp);
  EXPECT_EQ(ViewRow(Fill(), 15), "line 88");
  ExtendedKey(kScanShiftUp);
  EXPECT_EQ(ViewRow(Fill(), 15), "line 87");
  // Live text goes on arriving below; the upper part stays where it is.
  HostLines(3);
  s = Fill();
  EXPECT_EQ(ViewRow(s, 15), "line 87");
  EXPECT_EQ(CellsText(s.view.src[24], 80), "line 2");
  ExtendedKey(kScanShiftPgUp);
  EXPECT_EQ(ViewRow(Fill(), 15), "line 72");
  for (int i = 0; i < 100; i++) ExtendedKey(kScanShiftPgUp);
  s = Fill();
  EXPECT_EQ(ViewRow(s, 0), "") << "the blank row the first line feed pushed out";
  EXPECT_EQ(ViewRow(s, 1), "line 0") << "the oldest row at the top";
  for (int i = 0; i < 5; i++) ExtendedKey(kScanShiftPgDn);
  EXPECT_TRUE(historyView.open);
  for (int i = 0; i < 10 && historyView.open; i++) ExtendedKey(kScanWheelDown);
  EXPECT_FALSE(historyView.open) << "scrolled past the newest row";
  EXPECT_EQ(Fill().view.rows, 0);
}

TEST_F(HistoryViewTest, TheWheelOpensItAndEscapeGivesTheWindowBack) {
  HostLines(40);
  ExtendedKey(kScanWheelDown);
  EXPECT_FALSE(historyView.open) << "down from the live window: nothing to read";
  ExtendedKey(kScanWheelUp);
  EXPECT_TRUE(historyView.open);
  Type("sc");
  EXPECT_STREQ(commandLine, "sc") << "typing goes to the command line";
  Key(27);
  EXPECT_FALSE(historyView.open);
  EXPECT_STREQ(commandLine, "sc") << "the Escape that closed the view left the line";
  Key(27);
  EXPECT_STREQ(commandLine, "") << "closed, Escape clears the line as before";
}

// The search key opens a prompt in the command frame; Enter marks the
// newest row at or above the place reached that holds the text; the key
// again finds the next older one; none older: the refusal sweep.
TEST_F(HistoryViewTest, SearchFindsAndMarksOlderRowsOneAfterAnother) {
  HostFeed("\r\nShields up, Sir.");
  HostLines(30);
  HostFeed("\r\nshields UP again");
  HostLines(60);
  Key(kFindKey);
  EXPECT_FALSE(historyView.finding) << "only in the view";
  ExtendedKey(kAltG);
  Key(kFindKey);
  ASSERT_TRUE(historyView.finding);
  Type("shieldz");
  Key(8);
  Type("s up");
  EXPECT_STREQ(promptText, "Find in history:  shields up");
  EXPECT_STREQ(commandLine, "") << "the search took the typing";
  Key(13);
  EXPECT_FALSE(historyView.finding);
  EXPECT_STREQ(promptText, "");
  Shown s = Fill();
  int marked = -1;
  for (int i = 0; i < 16; i++)
    if (s.view.src[i][0].attr != VideoRow(22)[0].attr && ViewRow(s, i) == "shields UP again") marked = i;
  ASSERT_GE(marked, 0) << "the newer one, marked";
  Key(kFindKey);
  s = Fill();
  bool older = false;
  for (int i = 0; i < 16; i++) older |= ViewRow(s, i) == "Shields up, Sir." && s.view.src[i][0].attr != 0x02;
  EXPECT_TRUE(older) << "the key again: the next older one";
  Key(kFindKey);
  EXPECT_EQ(ToneRecordCount(), 1) << "nothing older: refused";
  // Escape in the prompt leaves the view open.
  ExtendedKey(kScanWheelUp);
  Key(kFindKey);
  EXPECT_TRUE(historyView.finding);
  Key(27);
  EXPECT_FALSE(historyView.finding);
  EXPECT_TRUE(historyView.open);
}

TEST_F(HistoryViewTest, TheOlderEditionsNarrowWindowSplitsToo) {
  EditionGuard guard(kEdition2);
  FreshScreen(25);
  HostLines(60);
  ExtendedKey(kAltG);
  Shown s = Fill();
  ASSERT_EQ(s.view.rows, 22);
  EXPECT_EQ(s.view.width, 48);
  EXPECT_EQ(s.view.left, 0);
  HistoryViewLayout p = HistoryViewPlace();
  EXPECT_EQ(p.live, 7);
  EXPECT_EQ(ViewRow(s, p.upper - 1), "line " + std::to_string(59 - p.live));
  std::string marker = ViewRow(s, p.upper);
  EXPECT_NE(marker.find("Esc"), std::string::npos) << marker;
  EXPECT_LE(marker.size(), 48u);
  Key(27);
  EXPECT_FALSE(historyView.open);
}

}  // namespace
