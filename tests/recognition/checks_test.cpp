// The table of checks and the pass that walks it: guards that never
// refuse their own phrases, the "k more" moment, the order of the pass.
#include "recognition/checks.h"

#include "panel/panel.h"
#include "recognition/pieces.h"
#include "recognition_fixture.h"

namespace {

// What follows a "k more" phrase: any characters, the last one as the
// row's guard wants it.
std::string MoreFor(const Check& c) {
  if (c.kind != ENDS_WITH_MORE) return "";
  std::string more(c.more, 'x');
  if (c.guard.last) more.back() = c.guard.last;
  return more;
}

// Every phrase of every "ends with" row, arriving alone in an emptied
// buffer, is taken by its own check at its last character: no guard (given
// or worked out) refuses its own phrase, and no earlier check takes it.
TEST(CheckTable, EveryPhraseAloneInAnEmptiedBuffer) {
  for (int row = 0; row < kCheckRows; row++) {
    const Check& c = checkTable[row];
    if (c.kind == CONTAINS) continue;
    for (int i = 0; i < c.phrases.count; i++) {
      std::string text = std::string(c.phrases.list[i]) + MoreFor(c);
      SCOPED_TRACE("check " + std::to_string(c.number) + " " + c.name + ": " + text);
      FreshRecognition();
      ship.missileVolleyArmed = true;  // check 6 acts only then
      std::string ahead;  // what the row wants to be in the buffer as well
      for (Phrases p : {c.alsoContains, c.alsoContains2})
        if (p.count) ahead += std::string(p.list[0]);
      Feed(ahead + text);
      ASSERT_EQ(reactions.size(), 1u);
      // An earlier step of the same check may take it with the same reaction
      // (the cloak line's "contains" steps find what its "ends with" steps do).
      const Check& taker = checkTable[reactions[0].row];
      EXPECT_EQ(taker.number, c.number);
      EXPECT_EQ(taker.react, c.react);
      EXPECT_EQ(reactions[0].afterChars, static_cast<int>(ahead.size() + text.size()));
    }
  }
}

// Text put into the buffer without a pass, then one pass.
void PassOver(const std::string& text) {
  CaptureClear();
  for (char ch : text) CaptureAppend(ch);
  Recognise();
}

// An "ends with P and k more" test holds at the k-th character only.
TEST_F(RecognitionTest, KMoreMatchesAtTheKthCharacterOnly) {
  for (int row = 0; row < kCheckRows; row++) {
    const Check& c = checkTable[row];
    if (c.kind != ENDS_WITH_MORE) continue;
    SCOPED_TRACE(c.name);
    std::string phrase(c.phrases.list[0]);
    std::string more = MoreFor(c);
    reactions.clear();
    PassOver(phrase + more.substr(1));
    PassOver(phrase + more + "x");
    PassOver(phrase + "x" + more);
    EXPECT_EQ(reactions.size(), 0u);
    PassOver(phrase + more);
    EXPECT_EQ(reactions.size(), 1u);
  }
}

TEST_F(RecognitionTest, SecondCopyRightAfterAMatchIsTakenAgain) {
  ship.target = 'A';
  Feed("***\r\nFire control Lock removed!\r");
  ship.target = 'B';
  Feed("***\r\nFire control Lock removed!\r");
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{45, 45}));
  EXPECT_EQ(ship.target, ' ');
}

// Both lines stand in the buffer at one carriage return: the navigation
// line's check comes first in the pass, empties the buffer, and the
// hyperspace line behind it is never read.
TEST_F(RecognitionTest, AnEarlierCheckLeavesNothingForLaterOnes) {
  Feed("\nNav Hyperspace (SS# 3 4)");
  Feed("\nNavigating SS# 1 2\r");
  EXPECT_EQ(ReactedChecks(), std::vector<int>{20});
  EXPECT_EQ(ship.sectorX, 1);
  EXPECT_EQ(ship.motionState, 'S');
  EXPECT_EQ(Captured(), "");
}

TEST_F(RecognitionTest, StartValues) {
  EXPECT_EQ(ship.motionState, 'S');
  EXPECT_EQ(ship.speed, 0.0f);
  EXPECT_EQ(ship.heading, -1);
  EXPECT_EQ(ship.target, ' ');
  EXPECT_EQ(ship.fireMode, 'D');
  EXPECT_STREQ(ship.commanderName, "");
  EXPECT_EQ(sensorKind, 2);
}

// A contains test uses the first copy of its label still wholly held:
// one whose start has left the front of the buffer is no longer there,
// nor is one the buffer lost when a reaction emptied it. Read past the
// first copy, the heading line's number fails and leaves no heading.
TEST_F(RecognitionTest, ContainsUsesTheFirstCopyStillHeld) {
  const std::string label = "\nHeading.................... ";
  struct Case {
    const char* what;
    int filler;       // characters between the two copies
    int16_t heading;  // read at the second copy's carriage return
  };
  const Case cases[] = {
      {"first copy wholly held", 118, kNoHeading},
      {"first copy's line feed gone", 119, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRecognition();
    Feed(label + "1" + std::string(c.filler, 'x') + label + "42\r");
    EXPECT_EQ(ReactedChecks(), std::vector<int>{24});
    EXPECT_EQ(ship.heading, c.heading);
  }
  FreshRecognition();
  Feed(label + "7");
  Feed("Shields energizing, Sir!\r");  // check 8 comes first and empties the buffer
  Feed("5\r");
  Feed(label + "9\r");
  EXPECT_EQ(ReactedChecks(), (std::vector<int>{8, 24}));
  EXPECT_EQ(ship.heading, 9);
}

// Text that arrived without a pass (while a scan was shown) is looked at
// by the next pass, including what has left the buffer meanwhile.
TEST_F(RecognitionTest, APassCatchesUpWithTextThatHadNone) {
  const std::string label = "\nHeading.................... ";
  struct Case {
    const char* what;
    std::string text;
    int16_t heading;
  };
  const Case cases[] = {
      {"label and number", label + "12\r", 12},
      {"the first copy gone", label + "1" + std::string(150, 'x') + label + "42\r", 42},
      {"the first copy held", label + "1" + std::string(100, 'x') + label + "42\r", kNoHeading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reactions.clear();
    ship.heading = 300;
    PassOver(c.text);
    EXPECT_EQ(ReactedChecks(), std::vector<int>{24});
    EXPECT_EQ(ship.heading, c.heading);
  }
}

// The first row, in table order, whose guard and test hold, found by
// walking the whole table and searching the buffer.
int FirstTakerByWalk() {
  Piece b = BufferPiece();
  for (int row = 0; row < kCheckRows; row++) {
    const Check& c = checkTable[row];
    const Guard& g = c.guard;
    if (b.n <= g.moreThan || (g.at && b.s[b.n - 1 - g.back] != g.at) || (g.last && b.s[b.n - 1] != g.last))
      continue;
    Match m{};
    bool hit = false;
    for (int i = 0; i < c.phrases.count && !hit; i++) {
      std::string_view p = c.phrases.list[i];
      int n = static_cast<int>(p.size());
      int at = c.kind == CONTAINS ? IndexOf(b, p) : b.n - c.more - n;
      if (at < 0 || std::string_view(b.s + at, n) != p) continue;
      m = Match{i, Piece{b.s + at, n}, Tail(b, at + n)};
      hit = true;
    }
    if (!hit) continue;
    bool also = true;
    for (Phrases a : {c.alsoContains, c.alsoContains2}) {
      bool any = a.count == 0;
      for (int i = 0; i < a.count; i++) any = any || Holds(b, a.list[i]);
      also = also && any;
    }
    if (also && (!c.also || c.also(m))) return row;
  }
  return -1;
}

// The rows a pass spares are never ones that would take the text: on a
// soup of every phrase, whole and cut, among numbers, blanks and line
// ends, each pass takes what the walk of the table takes.
TEST_F(RecognitionTest, PassTakesWhatAWalkOfTheTableTakes) {
  std::vector<std::string> pieces = {"\r\n", "\r", "\n", " ", "  ", "0", "7", "42", "-3", "H", ", the con", "x"};
  for (const Check& c : checkTable)
    for (Phrases p : {c.phrases, c.alsoContains, c.alsoContains2})
      for (int i = 0; i < p.count; i++) pieces.emplace_back(p.list[i]);
  uint32_t state = 12345;
  auto below = [&state](size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<size_t>((state >> 8) % n);
  };
  for (int limit : {kCaptureMax, 160}) {
    SCOPED_TRACE(limit);
    CaptureReset(limit);
    int taken = 0;
    for (int n = 0; n < 20000; n++) {
      const std::string& piece = pieces[below(pieces.size())];
      size_t from = below(4) == 0 ? below(piece.size()) : 0;
      for (size_t i = from; i < piece.size(); i++) {
        CaptureAppend(piece[i]);
        int want = FirstTakerByWalk();
        reactions.clear();
        Recognise();
        ASSERT_EQ(reactions.empty() ? -1 : reactions[0].row, want) << "after " << Captured();
        taken += want >= 0;
        if (currentWindow != 1) {  // a scan header: straight back
          currentWindow = 1;
          RestoreWindow(windowRecords[1]);
        }
      }
    }
    EXPECT_GT(taken, 1000);
  }
}

// Whatever a reaction changed on the panel is on the screen when its pass
// is over: drawing the panel again changes no cell. Over a soup of
// phrases and two whole messages that want a long buffer, every reaction
// of the table is seen.
TEST_F(RecognitionTest, EveryReactionLeavesThePanelUpToDate) {
  std::vector<std::string> pieces = {
      "\r\n", "\r", "\n", " ", "0", "7", "42", "-3", "H", ", the con", "x",
      std::string(160, '.') + "\r\nWelcome back Commander Kirk, the con is yours.\r",
      "\r\nNavigational Report\r\n--------------------------------------\r\nKirk: The Enterprise\r"};
  for (const Check& c : checkTable)
    for (Phrases p : {c.phrases, c.alsoContains, c.alsoContains2})
      for (int i = 0; i < p.count; i++) pieces.emplace_back(p.list[i]);
  uint32_t state = 777;
  auto below = [&state](size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<size_t>((state >> 8) % n);
  };
  std::vector<bool> reacted(kCheckRows, false);
  for (int n = 0; n < 20000; n++) {
    if (below(50) == 0) {  // check 6 acts only then
      ship.missileVolleyArmed = true;
      DrawPanel();
    }
    for (char ch : pieces[below(pieces.size())]) {
      reactions.clear();
      Feed(std::string(1, ch));
      if (reactions.empty()) continue;
      std::vector<Cell> shown = ScreenCells(video.rows);
      DrawPanel();
      for (const Reaction& r : reactions) reacted[r.row] = true;
      std::vector<Cell> after = ScreenCells(video.rows);
      ASSERT_TRUE(std::equal(shown.begin(), shown.end(), after.begin(),
                             [](const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }))
          << "check " << checkTable[reactions.back().row].number << " " << checkTable[reactions.back().row].name;
      if (currentWindow != 1) {  // a scan header: straight back
        currentWindow = 1;
        RestoreWindow(windowRecords[1]);
      }
    }
  }
  for (int row = 0; row < kCheckRows; row++) {
    bool seen = false;  // by this row, or another with the same reaction
    for (int other = 0; other < kCheckRows; other++)
      seen = seen || (reacted[other] && checkTable[other].react == checkTable[row].react);
    EXPECT_TRUE(seen) << checkTable[row].name;
  }
}

}  // namespace
