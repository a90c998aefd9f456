#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/replay.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/flags.h"
#include "state/settings.h"
#include "support/screen_fixture.h"

class MainLoopTest : public ::testing::Test {
 protected:
  // The loopback is chosen before the port is opened, so that the open goes to it. online is set
  // to agree with the carrier, so the first pass finds no change to announce.
  void SetUp() override {
    SettingsDefaults();
    FreshScreen(50);
    UartUseLoopback(true);
    UartLoopbackSetCarrier(true);
    PortInit();
    ASSERT_TRUE(PortOpen(1));
    online = true;
    exitRequested = false;
    KeyQueueClear();
    ToneRecordClear();
  }
  void TearDown() override {
    PortClose();
    UartUseLoopback(false);
  }
};

// Counts only the tones that start at 2000 Hz, so other recorded sounds do not disturb the carrier
// checks.
static int CarrierTones() {
  int n = 0;
  for (int i = 0; i < ToneRecordCount(); i++) n += ToneRecordAt(i).fromHz == 2000;
  return n;
}

TEST_F(MainLoopTest, CarrierLossReopensAndGoesOffline) {
  // SetUp has already opened the port, so the reopening is measured as one more than this count.
  int opens = UartLoopbackOpenCount();
  UartLoopbackSetCarrier(false);
  MainLoopPass();
  EXPECT_FALSE(online);
  EXPECT_FALSE(exitRequested);
  EXPECT_EQ(UartLoopbackOpenCount(), opens + 1);
  EXPECT_EQ(CarrierTones(), 1);

  UartLoopbackSetCarrier(true);
  MainLoopPass();
  EXPECT_TRUE(online);
  EXPECT_EQ(CarrierTones(), 2);
}

TEST_F(MainLoopTest, TonesSoundWithSoundOff) {
  // The setting does not govern the carrier tones: loss and return still give one each.
  settings.soundEnabled = 0;
  UartLoopbackSetCarrier(false);
  MainLoopPass();
  UartLoopbackSetCarrier(true);
  MainLoopPass();
  EXPECT_EQ(CarrierTones(), 2);
}

// Three bytes and two keys need three passes: the first leaves one key, the second none, and the
// third takes the last byte with no key waiting.
TEST_F(MainLoopTest, OneByteAPassWithKeysServedBetween) {
  UartLoopbackInject("abc");
  KeyPush('x');
  KeyPush('y');
  MainLoopPass();
  EXPECT_EQ(CaptureLength(), 1);
  EXPECT_EQ(KeyQueueLength(), 1);
  MainLoopPass();
  EXPECT_EQ(CaptureLength(), 2);
  EXPECT_EQ(KeyQueueLength(), 0);
  MainLoopPass();
  EXPECT_EQ(std::string(CaptureText(), CaptureLength()), "abc");
}

// A burst ends when the ring is empty or its time is up, whichever comes
// first; the pass around it serves one key.
TEST_F(MainLoopTest, BurstTakesWaitingBytesUntilTheRingIsEmptyOrTimeIsUp) {
  std::string in(5000, 'a');
  uint64_t before = captureBuffer.appended;
  UartLoopbackInject(in);
  HostStreamBurst(0);  // no time: one run of bytes, then the clock says stop
  uint64_t first = captureBuffer.appended - before;
  EXPECT_GT(first, 1u);
  EXPECT_LT(first, in.size());
  // A time limit far too long to be reached, so only the empty ring can end this burst.
  HostStreamBurst(60L * 1000000000L);
  EXPECT_EQ(port.count.load(), 0);
  EXPECT_EQ(captureBuffer.appended - before, in.size());

  UartLoopbackInject("bc");
  KeyPush('x');
  KeyPush('y');
  MainLoopBurstPass();
  EXPECT_EQ(KeyQueueLength(), 1);
  EXPECT_EQ(captureBuffer.appended - before, in.size() + 2);
}

// A key pressed during a flood is served after one key-check slice of it,
// not after the whole burst. The clock moves a fixed step a reading, so
// a slice is a known number of runs.
TEST_F(MainLoopTest, AKeyWaitingDuringAFloodIsServedWithinOneKeyCheckSlice) {
  const long kStep = kKeyLookNs / 4;
  auto flood = [&](bool key) {
    UartLoopbackInject(std::string(kRingLimit, 'a'));
    if (key) KeyPushExtended(31);  // Alt-S: the shields
    long startMs = 1000;
    ClockMonotonicSetForTest(&startMs);
    ClockMonotonicStepForTest(kStep);
    uint64_t before = captureBuffer.appended;
    MainLoopBurstPass();
    ClockMonotonicSetForTest(nullptr);
    uint64_t taken = captureBuffer.appended - before;
    HostStreamBurst(60L * 1000000000L);
    return taken;
  };
  const uint64_t slice = (kKeyLookNs / kStep + 1) * kBurstRun;
  uint64_t withKey = flood(true);
  EXPECT_EQ(KeyQueueLength(), 0);
  EXPECT_NE(UartLoopbackTakeSent().find("shi up"), std::string::npos) << "the key was served in that pass";
  EXPECT_LE(withKey, slice);
  EXPECT_GT(flood(false), 2 * slice) << "without a key the burst goes on";
}

// What a burst leaves must be what one byte a pass leaves. The fault this
// caught: the sensor window's record is saved by every pass's clock step,
// and a scan opened later starts in the attribute it holds.
TEST_F(MainLoopTest, BurstsLeaveTheScreenAndRecordsAsOneByteAPass) {
  const std::string table =
      "\r\n   Sector Scan mag:1x (s:1 2)\r\n"
      "   +------------------------------+\r\n"
      "   |A  \x1b[1;33m 12.5   -40   90   3    |\r\n"
      "   +------------------------------+\r\n>";
  const std::string in = "Hello\r\n" + table + "\x1b[0;32mmore text\r\n" + table + "done\r\n";
  struct Run {
    std::vector<Cell> cells;
    std::vector<WindowRecord> records;
    std::string sent;
  };
  // Both runs must start alike, so the replay is started afresh, the clock stands still and the
  // random seed is fixed; otherwise clock text or random choices could differ between them.
  auto run = [&](void (*pass)()) {
    ReplayStart();
    TimeOfDay noon = {12, 1, 2, 3};
    ClockSetForTest(&noon);
    RandomSeed(1);
    online = true;
    UartLoopbackInject(in);
    // The limit on passes turns a pass that takes no bytes into a failed comparison instead of an
    // endless loop.
    for (int i = 0; i < 10000 && port.count.load() > 0; i++) pass();
    ClockSetForTest(nullptr);
    Run r;
    r.cells = ScreenCells(video.rows);
    // Window numbers start at 1, hence the extra element; record 0 is copied but not compared.
    r.records.assign(windowRecords, windowRecords + kMaxWindows + 1);
    r.sent = UartLoopbackTakeSent();
    return r;
  };
  Run one = run(MainLoopPass);
  Run burst = run(MainLoopBurstPass);
  ASSERT_EQ(one.cells.size(), burst.cells.size());
  // ASSERT stops at the first cell that differs instead of reporting thousands. The sizes were
  // compared first, so the index is valid for both runs.
  for (size_t i = 0; i < one.cells.size(); i++) {
    ASSERT_EQ(one.cells[i].ch, burst.cells[i].ch) << "cell " << i;
    ASSERT_EQ(one.cells[i].attr, burst.cells[i].attr) << "cell " << i;
  }
  for (int w = 1; w <= kMaxWindows; w++) {
    const WindowRecord &a = one.records[w], &b = burst.records[w];
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.x == b.x &&
                a.y == b.y && a.attr == b.attr)
        << "window " << w;
  }
  EXPECT_EQ(one.sent, burst.sent);
}
