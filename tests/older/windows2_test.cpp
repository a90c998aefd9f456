#include <gtest/gtest.h>

#include "older/frame2.h"
#include "platform/video.h"

TEST(OlderWindowTable, ElevenWindowsOn25Rows) {
  VideoReset(25);
  SetUpWindows(kWindowTable2, kWindowCount2);
  EXPECT_EQ(windowCount, 11);
  // terminal 48x22 at the top left, sensor at the right, command at the bottom
  EXPECT_EQ(windowRecords[1].right + 1, 48);
  EXPECT_EQ(windowRecords[1].bottom + 1, 22);
  EXPECT_EQ(windowRecords[6].left + 1, 49);
  EXPECT_EQ(windowRecords[3].top + 1, 23);
  EXPECT_EQ(windowRecords[7].bottom + 1, 23);
  RestoreWindow(windowRecords[11]);
  EXPECT_EQ(AreaSize(), 80 * 25 * 2);
  // A spare window below the screen can be cleared without harm.
  RestoreWindow(windowRecords[4]);
  TextClrScr();
  EXPECT_EQ(VideoRow(24)[0].ch, ' ');
}
