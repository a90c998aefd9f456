// The device line over real pseudo-terminal pairs: the test plays the host
// on the master side; a small sink stands in for the driver's ring.
#include "platform/uart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, from a clock that never steps back, so a change of system time
// cannot stretch or cut a timeout.
long MsSince(Clock::time_point start) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Writes all of bytes unless the other side stops taking them for
// timeoutMs, so a stuck reader fails the test instead of hanging it.
void WriteAll(int fd, const std::string& bytes, int timeoutMs) {
  // Without O_NONBLOCK a full line would block inside write and the deadline would not be looked
  // at again. The flag stays set on the descriptor afterwards.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t done = 0;
  Clock::time_point start = Clock::now();
  while (done < bytes.size() && MsSince(start) < timeoutMs) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += (size_t)n;
    } else if (n < 0 && errno == EAGAIN) {
      // Waits in slices of at most 100 ms, so the deadline can be passed by about one slice.
      pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      // Any other error ends the write early and without a report; the caller sees it only as
      // bytes missing at the far end.
      break;
    }
  }
}


// A sink that holds at most `limit` bytes until the test takes them.
struct TestSink {
  // Guards the fields below, which the line's reader and the test both touch. The one condition
  // variable serves both directions, bytes arriving and room appearing, hence notify_all and a
  // predicate in each wait.
  std::mutex lock;
  std::condition_variable changed;
  std::string held;    // received, not yet taken
  size_t limit;        // room is limit - held
  bool woken;          // wakeRoom was called
  bool overflow;       // a byte arrived with no room
};
TestSink sink;

void SinkReceive(uint8_t b) {
  std::lock_guard<std::mutex> hold(sink.lock);
  // The byte is kept even when there is no room, so an overflow shows in the flag without also
  // looking like lost data.
  if (sink.held.size() >= sink.limit) sink.overflow = true;
  sink.held.push_back((char)b);
  sink.changed.notify_all();
}
int SinkRoom() {
  std::lock_guard<std::mutex> hold(sink.lock);
  return (int)(sink.limit - sink.held.size());
}
void SinkWaitRoom() {
  std::unique_lock<std::mutex> hold(sink.lock);
  // The flag is tested along with the room, so a wake that comes before the wait starts is not
  // lost. It is cleared on the way out and ends one wait only.
  sink.changed.wait(hold, [] { return sink.held.size() < sink.limit || sink.woken; });
  sink.woken = false;
}
void SinkWakeRoom() {
  std::lock_guard<std::mutex> hold(sink.lock);
  sink.woken = true;
  sink.changed.notify_all();
}

// Takes up to max bytes, waiting at most timeoutMs for the first.
std::string SinkTake(size_t max, int timeoutMs) {
  std::unique_lock<std::mutex> hold(sink.lock);
  // On a timeout held is still empty, and the result is an empty string, which callers treat as
  // "nothing yet".
  sink.changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return !sink.held.empty(); });
  std::string out = sink.held.substr(0, max);
  sink.held.erase(0, out.size());
  // Taking bytes makes room, so a reader blocked in SinkWaitRoom has to be told.
  sink.changed.notify_all();
  return out;
}

// Gathers n bytes over several takes and never takes more than are still wanted. At the timeout it
// returns what it has, so a short result means bytes did not come.
std::string SinkTakeExactly(size_t n, int timeoutMs) {
  std::string out;
  Clock::time_point start = Clock::now();
  while (out.size() < n && MsSince(start) < timeoutMs) out += SinkTake(n - out.size(), 50);
  return out;
}

struct Pty {
  int master;
  std::string slave;
};

// If any step fails the slave name stays empty, which SetUp checks for. O_NOCTTY keeps the pair
// from becoming the test's controlling terminal.
Pty OpenPty() {
  Pty p{posix_openpt(O_RDWR | O_NOCTTY), ""};
  if (p.master >= 0 && grantpt(p.master) == 0 && unlockpt(p.master) == 0) p.slave = ptsname(p.master);
  return p;
}

// Returns once n bytes are in, at the timeout, or on an error. One read takes up to 256 bytes, so
// the result can be longer than n, which lets callers notice surplus output.
std::string ReadMaster(int fd, size_t n, int timeoutMs) {
  std::string out;
  Clock::time_point start = Clock::now();
  while (out.size() < n && MsSince(start) < timeoutMs) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) break;
    out.append(buf, (size_t)got);
  }
  return out;
}

// User and system time of the whole process, so work done on the reader's thread counts too.
long CpuMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000L + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

class UartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UartUseLoopback(false);
    sink.held.clear();
    sink.limit = 1 << 20;
    sink.woken = false;
    sink.overflow = false;
    UartSetSink({SinkReceive, SinkRoom, SinkWaitRoom, SinkWakeRoom, nullptr});
    pty = OpenPty();
    ASSERT_GE(pty.master, 0);
    ASSERT_FALSE(pty.slave.empty());
  }
  void TearDown() override {
    UartClose();
    if (pty.master >= 0) close(pty.master);
  }
  void OpenSlave() {
    int err = -1;
    // A failed ASSERT leaves only this helper; the test body carries on after it.
    ASSERT_EQ(UartOpen(pty.slave, &err), UART_OK) << err;
  }
  Pty pty;
};

// Every byte value, including the ones a cooked tty would act on.
std::string EveryByte() {
  // 264 bytes: the 256 values, then carriage return, line feed and the control characters a
  // terminal uses for flow control, signals, end of file and erase.
  std::string s;
  for (int i = 0; i < 256; i++) s.push_back((char)i);
  return s + "\r\n\x11\x13\x03\x04\x1a\x7f";
}

TEST_F(UartTest, HostBytesArriveUnchangedAndInOrder) {
  OpenSlave();
  std::string in = EveryByte();
  ASSERT_EQ(write(pty.master, in.data(), in.size()), (ssize_t)in.size());
  EXPECT_TRUE(SinkTakeExactly(in.size(), 3000) == in);
  // No echo back to the host.
  EXPECT_EQ(ReadMaster(pty.master, 1, 100), "");
}

TEST_F(UartTest, SentBytesReachTheHostUntranslated) {
  OpenSlave();
  std::string out = EveryByte();
  for (char c : out) ASSERT_EQ(UartWriteByte((uint8_t)c, 1000), UART_OK);
  // Asks for one byte more than was sent, 265 for 264, so the read runs its full 300 ms and a byte
  // added by translation would show.
  EXPECT_TRUE(ReadMaster(pty.master, out.size() + 1, 300) == out);
}

TEST_F(UartTest, SmallRoomLosesNothingOfAMegabyte) {
  sink.limit = 61;
  OpenSlave();
  std::string in(1 << 20, '\0');
  // The shifted term changes every 512 bytes. Without it the pattern would repeat every 256 bytes,
  // and blocks swapped or repeated at that distance would look right.
  for (size_t i = 0; i < in.size(); i++) in[i] = (char)(i * 131 + (i >> 9));
  // The host needs its own thread: a megabyte does not fit in the line's buffers, so writing it
  // all first would stall with nobody taking bytes.
  std::thread host([&] { WriteAll(pty.master, in, 30000); });
  std::string out;
  Clock::time_point start = Clock::now();
  size_t take = 1;
  while (out.size() < in.size() && MsSince(start) < 30000) {
    out += SinkTake(take, 100);
    take = take % 97 + 1;  // uneven takes leave uneven room
  }
  host.join();
  EXPECT_FALSE(sink.overflow);
  EXPECT_EQ(out.size(), in.size());
  EXPECT_TRUE(out == in);
}

TEST_F(UartTest, CloseEndsAReaderWaitingForRoom) {
  sink.limit = 4;
  OpenSlave();
  // Eight bytes for a room of four: the reader fills the sink with "abcd" and has to wait with the
  // rest.
  ASSERT_EQ(write(pty.master, "abcdefgh", 8), 8);
  Clock::time_point start = Clock::now();
  while (SinkRoom() > 0 && MsSince(start) < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(SinkRoom(), 0);
  UartClose();
  EXPECT_FALSE(UartIsOpen());
  // Waking the reader is not permission to deliver: "efgh" must not be pushed into a full sink.
  EXPECT_EQ(sink.held, "abcd");
}

TEST_F(UartTest, CarrierFollowsTheOtherEndWithoutSpinning) {
  OpenSlave();
  EXPECT_TRUE(UartCarrier());
  EXPECT_TRUE(UartClearToSend());
  close(pty.master);
  // Keeps TearDown from closing the same descriptor number twice.
  pty.master = -1;
  Clock::time_point start = Clock::now();
  while (UartCarrier() && MsSince(start) < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(UartCarrier());
  EXPECT_TRUE(UartClearToSend());
  EXPECT_EQ(UartWriteByte('x', 200), UART_ERR_WRITE);

  // A hung-up line must not keep the reader busy.
  long cpu = CpuMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A reader spinning on the hang-up would use about 500 ms here.
  EXPECT_LT(CpuMs() - cpu, 100);
}

TEST_F(UartTest, WriteGivesUpWhenTheHostStopsReading) {
  OpenSlave();
  UartResult r = UART_OK;
  int written = 0;
  while (written < (4 << 20) && (r = UartWriteByte('w', 50)) == UART_OK) written++;
  EXPECT_EQ(r, UART_ERR_WRITE);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(UartWriteByte('w', 100), UART_ERR_WRITE);
  long took = MsSince(start);
  // The second write must wait out its own timeout instead of failing at once; 90 leaves slack for
  // rounding.
  EXPECT_GE(took, 90);
  EXPECT_LT(took, 1000);
}

TEST_F(UartTest, LineIsRawWhileOpenAndAsFoundAfterClose) {
  termios before;
  // The settings are read through the master, which on a pseudo-terminal reports those of the
  // slave side, so the test need not open the slave itself.
  ASSERT_EQ(tcgetattr(pty.master, &before), 0);
  OpenSlave();
  termios during;
  ASSERT_EQ(tcgetattr(pty.master, &during), 0);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_cflag, before.c_cflag);  // speed and framing untouched
  EXPECT_EQ(cfgetospeed(&during), cfgetospeed(&before));

  // Both ways out give the settings back: the fatal-signal path and close.
  auto expectAsFound = [&](const char* way) {
    termios after;
    ASSERT_EQ(tcgetattr(pty.master, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag) << way;
    EXPECT_EQ(after.c_oflag, before.c_oflag) << way;
    EXPECT_EQ(after.c_lflag, before.c_lflag) << way;
    EXPECT_EQ(after.c_cflag, before.c_cflag) << way;
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]) << way;
  };
  // Restores while the line is still open, then closes it: the close that follows must leave the
  // found settings in place as well.
  UartRestoreFound();
  expectAsFound("restore");
  UartClose();
  expectAsFound("close");
}

TEST_F(UartTest, ClosedOrMissingLine) {
  int err = 0;
  EXPECT_EQ(UartOpen("/nonexistent/ttyX", &err), UART_ERR_OPEN);
  // The system's own error number comes back through the pointer.
  EXPECT_EQ(err, ENOENT);
  EXPECT_FALSE(UartIsOpen());
  EXPECT_FALSE(UartCarrier());
  EXPECT_EQ(UartWriteByte('x', 10), UART_ERR_CLOSED);
}

}  // namespace
