// The table of checks and the pass that walks it: guards that never
// refuse their own phrases, the "k more" moment, the order of the pass.
#include "recognition/checks.h"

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

}  // namespace
