// The COM-port driver against the loopback line (and once against a real
// pseudo-terminal, for the reader thread and the full-ring wake-up).
#include "serial/port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/uart.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read from the steady clock, so a change of the system time during a test cannot stretch or cut a
// measured wait.
long MsSince(Clock::time_point start) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Writes all of bytes unless the other side stops taking them for
// timeoutMs, so a stuck reader fails the test instead of hanging it.
void WriteAll(int fd, const std::string& bytes, int timeoutMs) {
  // Without O_NONBLOCK a write to a full line would block inside write() and the time limit in the
  // loop would not be looked at. The flag stays set on fd after the return.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t done = 0;
  Clock::time_point start = Clock::now();
  while (done < bytes.size() && MsSince(start) < timeoutMs) {
    // write() may take just part of what is offered, so done marks where the next attempt goes on.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += (size_t)n;
    } else if (n < 0 && errno == EAGAIN) {
      // EAGAIN means the line is full for now. The poll ends after at most 100 ms, which brings
      // the loop back to its time check.
      pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      // Another error ends the writing without a report; the caller notices it when the bytes it
      // received fall short of those it meant to send.
      break;
    }
  }
}


// Leaves the ring empty, so a test that runs several cases starts the next one with nothing
// waiting.
std::string DrainRing() {
  std::string out;
  while (PortByteWaiting()) out.push_back((char)PortReadByte());
  return out;
}

// A byte for position i that is neither XON nor XOFF.
uint8_t Plain(int i) {
  // 7 is odd, so the low byte runs through all 256 values before it repeats: i = 0 gives 1, i = 1
  // gives 8, i = 37 gives 260, stored as 4. Neighbours differ, so a lost or swapped byte shows in
  // a comparison.
  uint8_t b = (uint8_t)(i * 7 + 1);
  return b == kXon || b == kXoff ? (uint8_t)'.' : b;
}

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loopback is chosen before a test can open a port. The tests that need a real device turn
    // it off again themselves.
    UartUseLoopback(true);
    PortInit();
  }
  void TearDown() override {
    // Runs after a failed assertion too, and also when the test has closed the port already, which
    // is allowed.
    PortClose();
    UartUseLoopback(false);
  }
};

TEST_F(PortTest, RingHolds8192AndDropsTheNextUnexamined) {
  // No port is opened here: PortReceive works on the ring alone, so the driver's storage can be
  // tested without a line.
  for (int i = 0; i < kRingLimit; i++) PortReceive(Plain(i));
  EXPECT_EQ(port.count.load(), kRingLimit);
  PortReceive('Z');   // the 8193rd: dropped
  // Had this byte been examined, it would have set the hold; the check that follows would then
  // fail.
  PortReceive(kXoff); // dropped without being looked at
  EXPECT_FALSE(port.transmitHeld.load());
  EXPECT_EQ(port.count.load(), kRingLimit);

  EXPECT_EQ(PortReadByte(), Plain(0));
  PortReceive('Q');  // room again: stored
  EXPECT_EQ(port.count.load(), kRingLimit);

  // Starts at 1 because Plain(0) has been read above. 'Q' comes straight after the last stored
  // byte, with neither the 'Z' nor the XOFF between.
  std::string expected;
  for (int i = 1; i < kRingLimit; i++) expected.push_back((char)Plain(i));
  expected.push_back('Q');
  EXPECT_EQ(DrainRing(), expected);
}

TEST_F(PortTest, IndicesReturnToTheirSlotAfter8193Bytes) {
  // kRingLimit is the last slot, as the ring has one slot more than it holds bytes. From there the
  // very first byte makes the write index wrap to 0.
  for (int start : {0, 100, kRingLimit}) {
    PortInit();
    // Each store and read moves both indices on by one, so they reach start with the ring empty.
    for (int i = 0; i < start; i++) {
      PortReceive('x');
      PortReadByte();
    }
    ASSERT_EQ(port.writeIndex, start);
    // Keep the ring well filled so the indices are far apart on the way.
    std::string in, out;
    for (int i = 0; i < kRingSlots; i++) {
      in.push_back((char)Plain(i));
      PortReceive(Plain(i));
      // The first 5000 bytes stay in the ring; from then on each byte stored is matched by one
      // read. At most 5001 are waiting, well under the limit, so nothing is dropped, and 5000 are
      // left to drain at the end.
      if (i >= 5000) out.push_back((char)PortReadByte());
    }
    out += DrainRing();
    EXPECT_EQ(out, in) << "start " << start;
    // 8193 steps are one full circle of the slots, so both indices are back where they began,
    // whatever start was.
    EXPECT_EQ(port.writeIndex, start);
    EXPECT_EQ(port.readIndex, start);
  }
}

TEST_F(PortTest, XonAndXoffSteerTheHoldAndNeverReachTheRing) {
  struct Case {
    std::string in;
    std::string ring;
    bool held;
  };
  const std::string xoff(1, (char)kXoff), xon(1, (char)kXon);
  const Case cases[] = {
      {xoff + "A" + xon, "A", false},
      {xoff, "", true},
      {xoff + "A", "A", false},  // any ordinary byte releases
      {xon, "", false},
      {xoff + xon + xoff, "", true},
      {"a" + xoff + "b" + xoff, "ab", true},
  };
  ASSERT_TRUE(PortOpen(1));
  for (const Case& c : cases) {
    // The hold outlives a case: the second one ends held. Clearing it here makes each result
    // depend on its own input.
    port.transmitHeld = false;
    UartLoopbackInject(c.in);
    EXPECT_EQ(DrainRing(), c.ring) << testing::PrintToString(c.in);
    EXPECT_EQ(port.transmitHeld.load(), c.held) << testing::PrintToString(c.in);
  }
}

// The reader hands bytes over a block at a time; the ring, the hold and
// what is dropped must be what the handler makes of them one by one.
TEST_F(PortTest, BlockHandlerActsAsTheByteHandler) {
  const std::string xoff(1, (char)kXoff), xon(1, (char)kXon);
  struct Case {
    const char* name;
    int filled;  // bytes waiting before the block
    bool held;
    std::string in;
  };
  // Near the limit the order matters. With one place free, the first XOFF is examined and takes no
  // room, 'a' releases the hold and fills the ring, and the last XOFF is dropped unseen, so the
  // result is a full ring and no hold. With two free, "ab" is stored and "cd" and the XOFF are
  // lost.
  const Case cases[] = {
      {"plain", 0, false, "abc"},
      {"hold and release", 0, false, "a" + xoff + "b" + xoff + xon + "c" + xoff},
      {"held before", 10, true, "xy"},
      {"held before, XON", 10, true, xon},
      {"fills the ring", kRingLimit - 2, false, "abcd" + xoff},
      {"XOFF in the last room", kRingLimit - 1, false, xoff + "a" + xoff},
      {"full", kRingLimit, false, "a" + xoff},
  };
  struct Result {
    std::string ring;
    bool held;
  };
  for (const Case& c : cases) {
    // r[0] comes from the byte handler and serves as the expected result for r[1], from the block
    // handler.
    Result r[2];
    for (int block = 0; block < 2; block++) {
      PortInit();
      for (int i = 0; i < c.filled; i++) PortReceive(Plain(i));
      // Set after the filling, because the ordinary bytes stored there would release the hold.
      port.transmitHeld = c.held;
      if (block)
        PortReceiveBlock(reinterpret_cast<const uint8_t*>(c.in.data()), (int)c.in.size());
      else
        for (char ch : c.in) PortReceive((uint8_t)ch);
      r[block] = {DrainRing(), port.transmitHeld.load()};
    }
    EXPECT_EQ(r[1].ring, r[0].ring) << c.name;
    EXPECT_EQ(r[1].held, r[0].held) << c.name;
  }
}

TEST_F(PortTest, RunsEndAtTheRingsLastSlotAndTakeReleasesThem) {
  // 8190 bytes in and out leave both indices at slot 8190, three slots before the end. The ten
  // digits then lie in two pieces: "012" in slots 8190 to 8192 and "3456789" from slot 0.
  for (int i = 0; i < kRingLimit - 2; i++) {
    PortReceive('x');
    PortReadByte();
  }
  std::string in = "0123456789";
  PortReceiveBlock(reinterpret_cast<const uint8_t*>(in.data()), (int)in.size());
  const uint8_t* run;
  // A run is one contiguous piece of memory, so it stops at the last slot although ten bytes are
  // waiting and 256 were asked for.
  ASSERT_EQ(PortPeekRun(&run, 256), 3);  // slots 8190 to 8192
  EXPECT_EQ(std::string((const char*)run, 3), "012");
  PortTake(3);
  EXPECT_EQ(port.readIndex, 0);
  // Here the caller's maximum sets the length: seven bytes lie in a row and four are given.
  ASSERT_EQ(PortPeekRun(&run, 4), 4);
  EXPECT_EQ(std::string((const char*)run, 4), "3456");
  PortTake(4);
  EXPECT_EQ(port.count.load(), 3);
  EXPECT_EQ(DrainRing(), "789");
  EXPECT_EQ(PortPeekRun(&run, 256), 0);
}

// The time the program last had every received byte in hand: a look at
// the empty ring or the take that empties it, never a take that leaves
// bytes waiting.
TEST_F(PortTest, CaughtUpWhenTheRingIsFoundOrLeftEmpty) {
  auto at = [](long ms) { ClockMonotonicSetForTest(&ms); };
  const uint8_t* run;
  at(100);
  EXPECT_FALSE(PortByteWaiting());
  EXPECT_EQ(PortCaughtUpMs(), 100);
  PortReceive('a');
  PortReceive('b');
  PortReceive('c');
  at(200);
  EXPECT_TRUE(PortByteWaiting());
  PortReadByte();
  EXPECT_EQ(PortPeekRun(&run, 1), 1);
  PortTake(1);
  EXPECT_EQ(PortCaughtUpMs(), 100);
  at(300);
  PortReadByte();
  EXPECT_EQ(PortCaughtUpMs(), 300);
  PortReceive('d');
  at(400);
  PortTake(PortPeekRun(&run, 8));
  EXPECT_EQ(PortCaughtUpMs(), 400);
  at(500);
  EXPECT_EQ(PortPeekRun(&run, 8), 0);
  EXPECT_EQ(PortCaughtUpMs(), 500);
  ClockMonotonicSetForTest(nullptr);
}

// Waits (up to 3 s) until nothing is left to send.
bool QueueDrained() {
  for (int i = 0; i < 300 && !PortSendQueueEmpty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return PortSendQueueEmpty();
}

int SendText(const std::string& t) { return PortSendBytes(reinterpret_cast<const uint8_t*>(t.data()), (int)t.size()); }

// The caller never waits for the line: what it does not take waits in
// the queue and goes whole after the release.
TEST_F(PortTest, TextSentWhileHeldGoesWholeAfterTheRelease) {
  ASSERT_TRUE(PortOpen(1));
  UartLoopbackInject(std::string(1, (char)kXoff));
  const std::string text = "shi up\r";
  Clock::time_point start = Clock::now();
  EXPECT_EQ(SendText(text), (int)text.size());
  EXPECT_EQ(SendText("sca\r"), 4);
  EXPECT_LT(MsSince(start), 100) << "the sender waited for the line";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(UartLoopbackTakeSent(), "") << "sent while held";
  UartLoopbackInject("B");
  ASSERT_TRUE(QueueDrained());
  EXPECT_EQ(UartLoopbackTakeSent(), text + "sca\r");
  EXPECT_FALSE(PortSendsLost());

  // A line that refuses a byte refuses the rest: nothing after it goes,
  // and the next text is tried afresh once the line takes bytes again.
  port.holdWaitMs = 100;
  port.transmitHeld = true;
  EXPECT_EQ(SendText(text), (int)text.size());
  ASSERT_TRUE(QueueDrained());
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  EXPECT_TRUE(PortSendsLost());
  port.transmitHeld = false;
  EXPECT_EQ(SendText("sca\r"), 4);
  EXPECT_EQ(UartLoopbackTakeSent(), "sca\r");
  EXPECT_FALSE(PortSendsLost());
}

// A line that takes nothing fills the queue; the texts beyond it are
// dropped, newest first, and that is told. Closing does not wait for the
// line.
TEST_F(PortTest, FullQueueDropsTheNewestTexts) {
  ASSERT_TRUE(PortOpen(1));
  UartLoopbackSetClearToSend(false);
  std::vector<std::string> texts;
  for (int i = 0; i < 200; i++) texts.push_back("sca sh " + std::to_string(i) + "\r");
  for (const std::string& t : texts) SendText(t);
  EXPECT_TRUE(PortSendsLost());
  UartLoopbackSetClearToSend(true);
  ASSERT_TRUE(QueueDrained());
  std::string sent = UartLoopbackTakeSent();
  std::string oldest;
  for (const std::string& t : texts)
    if (oldest.size() < sent.size()) oldest += t;
  EXPECT_EQ(sent, oldest);
  EXPECT_GT(sent.size(), 0u);
  EXPECT_LT(sent.size(), 200 * texts[0].size());

  UartLoopbackSetClearToSend(false);
  SendText(texts[0]);
  Clock::time_point start = Clock::now();
  PortClose();
  EXPECT_LT(MsSince(start), 500) << "closing waited for the line";
  EXPECT_EQ(UartLoopbackTakeSent(), "");
}

TEST_F(PortTest, LoopbackKeepsWhatTheFullRingCannotTake) {
  ASSERT_TRUE(PortOpen(1));
  std::string in;
  // 8200 bytes: 8192 fill the ring and 8 stay pending in the loopback. Three reads then let the
  // pump move three of them, which leaves 5.
  for (int i = 0; i < kRingLimit + 8; i++) in.push_back((char)Plain(i));
  UartLoopbackInject(in);
  EXPECT_EQ(port.count.load(), kRingLimit);
  EXPECT_EQ(UartLoopbackPending(), 8);
  std::string out;
  for (int i = 0; i < 3; i++) out.push_back((char)PortReadByte());
  UartLoopbackPump();
  EXPECT_EQ(UartLoopbackPending(), 5);
  out += DrainRing();
  UartLoopbackPump();
  out += DrainRing();
  EXPECT_EQ(out, in);
}

TEST_F(PortTest, HeldSendIsReleasedByXonOrAnyOrdinaryByte) {
  for (char release : {(char)kXon, 'B'}) {
    PortInit();
    ASSERT_TRUE(PortOpen(1));
    UartLoopbackInject(std::string(1, (char)kXoff));
    bool sent = false;
    std::thread sender([&] { sent = PortSendByte('x'); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(UartLoopbackTakeSent(), "") << "sent while held";
    // Taken before the release is injected, so the measured time covers the whole wake-up of the
    // waiting sender.
    Clock::time_point released = Clock::now();
    UartLoopbackInject(std::string(1, release));
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_LT(MsSince(released), 500);
    EXPECT_EQ(UartLoopbackTakeSent(), "x");
    PortClose();
  }
}

TEST_F(PortTest, HoldOnlyLastsWhileTheCarrierIsPresent) {
  ASSERT_TRUE(PortOpen(1));
  UartLoopbackSetCarrier(false);
  // Handed straight to the driver, so the hold is set although the line has no carrier.
  PortReceive(kXoff);
  Clock::time_point start = Clock::now();
  EXPECT_TRUE(PortSendByte('a'));
  EXPECT_LT(MsSince(start), 500);

  // Losing the carrier during a hold lets the waiting byte go.
  UartLoopbackSetCarrier(true);
  PortReceive(kXoff);
  bool sent = false;
  std::thread sender([&] { sent = PortSendByte('b'); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  UartLoopbackSetCarrier(false);
  sender.join();
  EXPECT_TRUE(sent);
  // What was sent has not been collected since the start, so 'a' is still there in front of 'b'.
  EXPECT_EQ(UartLoopbackTakeSent(), "ab");
}

TEST_F(PortTest, WaitsRunOutAtTheirBoundAndSendNothing) {
  ASSERT_TRUE(PortOpen(1));
  port.ctsWaitMs = 200;
  port.holdWaitMs = 200;
  struct Case {
    const char* name;
    bool cts;
    bool held;
  };
  // Each case blocks on one condition alone: the first lacks clear-to-send without a hold, the
  // second has clear-to-send but is held. So each bound is tested by itself.
  for (const Case& c : {Case{"no clear-to-send", false, false}, Case{"held by XOFF", true, true}}) {
    UartLoopbackSetClearToSend(c.cts);
    port.transmitHeld = c.held;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(PortSendByte('x')) << c.name;
    long took = MsSince(start);
    // The lower limit is a little under the 200 ms bound, to allow for rounding in the timing; the
    // upper one leaves room for a busy machine.
    EXPECT_GE(took, 190) << c.name;
    EXPECT_LT(took, 1000) << c.name;
    EXPECT_EQ(UartLoopbackTakeSent(), "") << c.name;
  }
}

TEST_F(PortTest, ClearToSendIsAwaitedOnlyWhenAsked) {
  ASSERT_TRUE(PortOpen(1));
  UartLoopbackSetClearToSend(false);
  bool sent = false;
  std::thread sender([&] { sent = PortSendByte('c'); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  UartLoopbackSetClearToSend(true);
  sender.join();
  EXPECT_TRUE(sent);

  UartLoopbackSetClearToSend(false);
  // Clear-to-send is still off, so 'd' can go out just because the driver no longer asks for it.
  port.waitForCts = false;
  EXPECT_TRUE(PortSendByte('d'));
  EXPECT_EQ(UartLoopbackTakeSent(), "cd");
}

TEST_F(PortTest, BaseAndIrqComeFromTheTableOfTheOpenPort) {
  struct Case {
    int n;
    uint16_t base, irq;
    const char* device;
  };
  const Case defaults[] = {{1, 0x3F8, 4, "/dev/ttyS0"},
                           {2, 0x2F8, 3, "/dev/ttyS1"},
                           {3, 0x3E8, 4, "/dev/ttyS2"},
                           {4, 0x2E8, 3, "/dev/ttyS3"}};
  EXPECT_EQ(PortBase(), kNoPort);
  EXPECT_EQ(PortIrq(), kNoPort);
  for (const Case& c : defaults) {
    EXPECT_EQ(PortDevice(c.n), c.device);
    ASSERT_TRUE(PortOpen(c.n));
    EXPECT_EQ(PortBase(), c.base) << c.n;
    EXPECT_EQ(PortIrq(), c.irq) << c.n;
  }
  PortClose();
  EXPECT_EQ(PortBase(), kNoPort);
  EXPECT_EQ(PortIrq(), kNoPort);
  EXPECT_FALSE(PortSendByte('x'));
}

TEST_F(PortTest, OverridesTakeEffectAtTheNextOpen) {
  ASSERT_TRUE(PortOpen(3));
  PortSetBase(3, 0x3E0);
  PortSetIrq(3, 5);
  // The open port keeps the values it was opened with; the new ones are in the table but not yet
  // in use.
  EXPECT_EQ(PortBase(), 0x3E8);
  EXPECT_EQ(PortIrq(), 4);
  ASSERT_TRUE(PortOpen(3));
  EXPECT_EQ(PortBase(), 0x3E0);
  EXPECT_EQ(PortIrq(), 5);
  // PortInit gives the defaults back.
  PortInit();
  ASSERT_TRUE(PortOpen(3));
  EXPECT_EQ(PortIrq(), 4);
}

TEST_F(PortTest, ReopenPassesThroughClosedAndKeepsTheRing) {
  ASSERT_TRUE(PortOpen(2));
  UartLoopbackInject("ab");
  PortReceive(kXoff);
  ASSERT_TRUE(PortOpen(2));
  // Opening the port that is already open opens the line a second time, yet the stored bytes and
  // the hold survive it.
  EXPECT_EQ(UartLoopbackOpenCount(), 2);
  EXPECT_EQ(PortBase(), 0x2F8);
  EXPECT_TRUE(port.transmitHeld.load());
  EXPECT_EQ(DrainRing(), "ab");
  PortClose();
  PortClose();  // closing a closed port does nothing
  EXPECT_EQ(PortBase(), kNoPort);
  EXPECT_EQ(UartLoopbackOpenCount(), 2);
}

TEST_F(PortTest, OpenFailureReportsTheSystemError) {
  UartUseLoopback(false);
  PortSetDevice(1, "/nonexistent/ttyX");
  EXPECT_FALSE(PortOpen(1));
  EXPECT_EQ(port.lastErrno, ENOENT);
  EXPECT_FALSE(port.open);
  EXPECT_EQ(PortBase(), kNoPort);
  EXPECT_FALSE(PortCarrier());
  // The numbers just outside the table of ports 1 to 4 are refused with EINVAL.
  for (int n : {0, 5}) {
    EXPECT_FALSE(PortOpen(n)) << n;
    EXPECT_EQ(port.lastErrno, EINVAL) << n;
  }
}

// The reader thread fills the ring from a pseudo-terminal; a burst larger
// than the ring waits in the line until the main loop makes room.
TEST_F(PortTest, BurstLargerThanTheRingArrivesWholeFromAPty) {
  UartUseLoopback(false);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // A pseudo-terminal's other end can be opened by name once grantpt and unlockpt have been
  // called, so both come before PortOpen.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  PortSetDevice(1, ptsname(master));
  ASSERT_TRUE(PortOpen(1)) << port.lastErrno;
  EXPECT_TRUE(PortCarrier());

  // 24653 bytes: the ring has to fill and wrap several times, and the odd 77 keep the end off a
  // multiple of its size.
  const int total = 3 * kRingLimit + 77;
  std::string in;
  for (int i = 0; i < total; i++) in.push_back((char)Plain(i));
  // The line cannot take the whole burst while the ring is full, so the writing has to go on
  // beside the reads below.
  std::thread host([&] { WriteAll(master, in, 10000); });
  // Let the ring fill up before the first read.
  Clock::time_point start = Clock::now();
  while (port.count.load() < kRingLimit && MsSince(start) < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(port.count.load(), kRingLimit);

  std::string out;
  while ((int)out.size() < total && MsSince(start) < 10000) {
    if (PortByteWaiting())
      out.push_back((char)PortReadByte());
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.join();
  EXPECT_EQ(out.size(), in.size());
  // Compared as a truth value, so a failure does not print both long strings.
  EXPECT_TRUE(out == in);

  // Closing the master hangs up the line. The driver learns of it in its own time, so the loss of
  // carrier is awaited for up to 2 seconds.
  close(master);
  start = Clock::now();
  while (PortCarrier() && MsSince(start) < 2000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(PortCarrier());
  PortClose();
}

// Once the ring is full the reader waits until the loop has taken a block
// before it reads again, instead of following it a byte or two at a time.
TEST_F(PortTest, FullRingIsReadAgainOnlyOnceABlockIsFree) {
  UartUseLoopback(false);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  PortSetDevice(1, ptsname(master));
  ASSERT_TRUE(PortOpen(1)) << port.lastErrno;
  std::string in;
  for (int i = 0; i < 2 * kRingLimit; i++) in.push_back((char)Plain(i));
  std::thread host([&] { WriteAll(master, in, 10000); });
  Clock::time_point start = Clock::now();
  while (port.count.load() < kRingLimit && MsSince(start) < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(port.count.load(), kRingLimit);

  std::string out;
  const uint8_t* run;
  int n = PortPeekRun(&run, 100);
  out.append((const char*)run, n);
  PortTake(n);
  // Gives the reader time to do the wrong thing: if it read again for 100 free places, the count
  // would be back at 8192 instead of 8092.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(port.count.load(), kRingLimit - 100) << "read again for a little room";

  while ((int)out.size() < 4096) {
    // The request shrinks as out grows, so exactly 4096 bytes have been taken when the loop ends.
    // By then the reader must go on and fill the ring again.
    n = PortPeekRun(&run, 4096 - (int)out.size());
    out.append((const char*)run, n);
    PortTake(n);
  }
  start = Clock::now();
  while (port.count.load() < kRingLimit && MsSince(start) < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(port.count.load(), kRingLimit);
  while ((int)out.size() < (int)in.size() && MsSince(start) < 10000) {
    n = PortPeekRun(&run, 4096);
    out.append((const char*)run, n);
    PortTake(n);
    if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.join();
  EXPECT_TRUE(out == in);
  close(master);
  PortClose();
}

// A burst's commands are held back and leave in order: at the burst's end,
// before a single byte sent meanwhile, and before the line closes.
TEST_F(PortTest, GatheredTextsLeaveInOrder) {
  ASSERT_TRUE(PortOpen(1));
  auto send = [](const std::string& t) { return PortSendBytes(reinterpret_cast<const uint8_t*>(t.data()), (int)t.size()); };
  PortGatherBegin();
  // A gathered text counts as sent in full, although nothing has reached the line yet.
  EXPECT_EQ(send("ab\r"), 3);
  EXPECT_EQ(send("cd\r"), 3);
  EXPECT_EQ(UartLoopbackTakeSent(), "");
  // A single byte is not gathered; the texts held so far must go out ahead of it to keep the
  // order.
  EXPECT_TRUE(PortSendByte('x'));
  EXPECT_EQ(UartLoopbackTakeSent(), "ab\rcd\rx");
  std::string many;
  // The texts are 62 or 63 bytes long, 6290 in all. Some may leave before the end, so just the
  // whole and its order are checked after PortGatherEnd.
  for (int i = 0; i < 100; i++) {  // more texts and bytes than are held at once
    std::string t = std::to_string(i) + std::string(60, 'm') + "\r";
    send(t);
    many += t;
  }
  PortGatherEnd();
  EXPECT_EQ(UartLoopbackTakeSent(), many);
  EXPECT_EQ(send("ef\r"), 3);  // not gathering: at once
  EXPECT_EQ(UartLoopbackTakeSent(), "ef\r");
  PortGatherBegin();
  send("gh\r");
  // Closing while still gathering must send the held text first, or the last command would be
  // lost.
  PortClose();
  EXPECT_EQ(UartLoopbackTakeSent(), "gh\r");
  PortGatherEnd();
}

}  // namespace
