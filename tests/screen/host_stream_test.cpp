#include "screen/host_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/tone.h"
#include "screen/capture.h"
#include "state/flags.h"
#include "state/settings.h"
#include "support/edition_guard.h"
#include "support/screen_fixture.h"

static std::string Captured() { return std::string(CaptureText(), CaptureLength()); }

class HostStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsDefaults();
    FreshScreen(50);
    ToneRecordClear();
  }
};

TEST_F(HostStreamTest, BellBeepsAndLeavesNoTrace) {
  HostFeed("ab\x07" "c");
  EXPECT_EQ(Captured(), "abc");
  EXPECT_EQ(ScreenText(23, 1, 3), "abc");
  ASSERT_EQ(ToneRecordCount(), 1);
  EXPECT_EQ(ToneRecordAt(0).fromHz, 500);
  EXPECT_EQ(ToneRecordAt(0).ms, 50);

  settings.soundEnabled = 0;
  HostFeed("\x07");
  EXPECT_EQ(ToneRecordCount(), 1);
}

TEST_F(HostStreamTest, CaptureKeepsTheLatestCharacters) {
  std::string text;
  for (int i = 0; i < 181; i++) text += static_cast<char>('!' + i % 90);
  HostFeed(text);
  EXPECT_EQ(Captured(), text.substr(1));  // characters 2 to 181

  // The store slides; a long stream keeps exactly the newest text.
  std::string more;
  for (int i = 0; i < 10000; i++) more += static_cast<char>('a' + i % 26);
  HostFeed(more);
  EXPECT_EQ(Captured(), more.substr(more.size() - 180));

  EditionGuard older(kEdition2);
  HostStreamInit();
  HostFeed(more);
  EXPECT_EQ(Captured(), more.substr(more.size() - 160));
}

TEST_F(HostStreamTest, ColourSequencesAreNotCaptured) {
  HostFeed("\x1b[1;33mGold\x1b[0m.");
  EXPECT_EQ(Captured(), "Gold.");
  EXPECT_EQ(ScreenAttr(1, 23), 0x0E);
  EXPECT_EQ(ScreenAttr(5, 23), 0x07);
}

TEST_F(HostStreamTest, FullLineThenCrLfShowsNoEmptyLine) {
  HostFeed(std::string(80, 'A') + "\r\nnext");
  EXPECT_EQ(ScreenText(24, 1, 4), "next");
  EXPECT_EQ(Captured(), std::string(80, 'A') + "\r\nnext");

  // After an ordinary line end a second line feed is shown.
  FreshScreen(50);
  HostFeed("one\r\n\r\ntwo");
  EXPECT_EQ(ScreenText(25, 1, 3), "two");

  // A wrapped line ended by CR alone leaves the rule armed for a later LF.
  FreshScreen(50);
  HostFeed(std::string(80, 'B') + "\r");
  EXPECT_TRUE(hostStream.lineWrapped);
  HostFeed("\nC");
  EXPECT_EQ(ScreenText(24, 1, 1), "C");
  EXPECT_FALSE(hostStream.lineWrapped);
}

class LogTest : public HostStreamTest {
 protected:
  void SetUp() override {
    HostStreamTest::SetUp();
    char tmpl[] = "/tmp/vtrx-log-XXXXXX";
    dir = mkdtemp(tmpl);
    getcwd(old, sizeof old);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    LogClose();
    chdir(old);
    std::system(("rm -rf " + dir).c_str());
  }
  std::string dir;
  char old[4096];
};

TEST_F(LogTest, AppendsExactlyTheCapturedBytes) {
  { std::ofstream("VTRX3.LOG") << "old;"; }
  ASSERT_TRUE(LogOpen());
  HostFeed("\x1b[31mhit\x07\x08!\x1b[9z\r\n");
  LogClose();
  std::stringstream s;
  s << std::ifstream("VTRX3.LOG").rdbuf();
  EXPECT_EQ(s.str(), "old;hit\x08 \x08!\x1b[9z\r\n");
}

// A file size limit of nothing stands in for a full disk: each write fails.
TEST_F(LogTest, FailingWriteTurnsLoggingOffOnce) {
  ASSERT_TRUE(LogOpen());
  rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit none = before;
  none.rlim_cur = 0;
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  HostFeed("abc");
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);
  EXPECT_FALSE(loggingOn);
  ASSERT_EQ(ToneRecordCount(), 1);
  EXPECT_EQ(ToneRecordAt(0).kind, TONE_SWEEP);
  EXPECT_EQ(ToneRecordAt(0).fromHz, 4500);
  EXPECT_EQ(Captured(), "abc");
}

TEST_F(LogTest, OlderEditionHasNoLog) {
  EditionGuard older(kEdition2);
  EXPECT_FALSE(LogOpen());
  EXPECT_FALSE(loggingOn);
}

// The rows of a scan table and its closing frame line, behind a header
// that opened the sensor window.
static const char kTable[] =
    "\n   Shp  Name   Dist"
    "\r\n|  A  Raven     12 |"
    "\r\n|  B  Osprey    40 |"
    "\r\n   +------------------------------+";

static void OpenSensorWindow() {
  SwitchToWindow(1, 5);
  currentWindow = 5;
  hostStream.sensorRowOpen = false;
  CaptureClear();
}

TEST_F(HostStreamTest, ScanTableGoesIntoTheSensorWindow) {
  OpenSensorWindow();
  HostFeed(kTable);
  EXPECT_EQ(ScreenText(1, 1, 19), "  A  Raven     12 |");
  EXPECT_EQ(ScreenText(2, 1, 19), "  B  Osprey    40 |");
  EXPECT_EQ(ScreenText(3, 1, 5), "     ");  // frame lines are not shown
  EXPECT_EQ(currentWindow, 5);

  HostFeed("\r\n");  // two of the three characters after the frame line
  EXPECT_EQ(currentWindow, 5);
  HostFeed("X");
  EXPECT_EQ(currentWindow, 1);
  EXPECT_EQ(CaptureLength(), 0);
  EXPECT_FALSE(hostStream.sensorTableSeen);
  EXPECT_EQ(text.top, 22);  // the terminal window is active again
}

TEST_F(HostStreamTest, FrameLineWithoutRowsDoesNotSwitchBack) {
  OpenSensorWindow();
  HostFeed("\r\n   +------------------------------+\r\nabc");
  EXPECT_EQ(currentWindow, 5);
}

TEST_F(HostStreamTest, LastSensorCellIsWrittenWithoutScrolling) {
  OpenSensorWindow();
  hostStream.sensorRowOpen = true;
  TextGotoXY(1, 1);
  TextWrite("top");
  TextGotoXY(75, 17);
  HostFeed("Z");
  EXPECT_EQ(ScreenText(17, 75, 75), "Z");
  EXPECT_EQ(ScreenText(1, 1, 3), "top");  // no scroll
  EXPECT_EQ(TextWhereX(), 1);
}

TEST_F(HostStreamTest, SensorTextIsCapturedButNotShownInTheTerminal) {
  OpenSensorWindow();
  HostFeed("|abc");
  EXPECT_EQ(Captured(), "|abc");  // still captured
  EXPECT_EQ(ScreenText(23, 1, 3), "   ");
}

// Everything a byte can change on the screen side, folded into one value.
static uint64_t ScreenDigest() {
  uint64_t h = 1469598103934665603u;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; i++) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211u;
  };
  for (int r = 0; r < kVideoMaxRows; r++) mix(VideoRow(r), kVideoCols * sizeof(Cell));
  mix(CaptureText(), CaptureLength());
  int state[] = {text.left, text.top, text.right,       text.bottom,      text.x,
                 text.y,    text.attr, hostStream.lineWrapped, ansi.foreground, ansi.background,
                 ansi.attributeChanged, ansi.pendingLength};
  mix(state, sizeof state);
  return h;
}

// The routing of a byte into the terminal window as ordinary output of the
// emulator's whole text, with the line feed rule on its first character.
static void RouteAsOrdinaryOutput(uint8_t b) {
  if (b == 0x07) return;
  const AnsiText& t = AnsiTranslate(b);
  std::string s(t.s, t.n);
  if (s.empty()) return;
  bool atColumnOne = TextWhereX() == 1;
  char last = CaptureLast();
  if (atColumnOne && s[0] == '\r' && last >= 0x20 && last <= 0x7E) hostStream.lineWrapped = true;
  std::string shown = s;
  if (atColumnOne && s[0] == '\n' && hostStream.lineWrapped) {
    shown.erase(0, 1);
    hostStream.lineWrapped = false;
  }
  TextWrite(shown.data(), static_cast<int>(shown.size()));
  for (char ch : s) CaptureAppend(ch);
}

// Text with no game phrase in it: colours (reverse and blink too), full
// and wrapped lines, cursor and erase sequences, malformed ones, and every
// byte value on its own.
static std::string MixedStream() {
  static const char* const kPieces[] = {
      "alpha ", "beta ", "gamma, ", "x", "\r\n", "\r", "\n", "\b", "\x1b[1;31m", "\x1b[0m", "\x1b[7m", "\x1b[5;33m",
      "\x1b[44m", "\x1b[m", "\x1b[K", "\x1b[5;10H", "\x1b[3A", "\x1b[123A", "\x1bx", "\x1b[3\x1b", "\x1b[s", "\x1b[u",
  };
  const int pieces = sizeof kPieces / sizeof kPieces[0];
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  std::string s;
  for (int i = 0; i < 256; i++) s += "ab" + std::string(1, static_cast<char>(i));
  while (s.size() < 12000) {
    uint32_t pick = next() % 100;
    if (pick < 70)
      s += kPieces[next() % pieces];
    else if (pick < 75)
      s += std::string(80, 'L') + (next() % 2 ? "\r\n" : "\r");  // the line fills the window
    else if (pick < 76)
      s += "\x1b[2J";
    else
      s += static_cast<char>(next() % 256);
  }
  return s;
}

TEST_F(HostStreamTest, TerminalTextIsOrdinaryOutputOfTheEmulatorsText) {
  settings.soundEnabled = 0;
  const std::string stream = MixedStream();
  std::vector<uint64_t> expected;
  for (unsigned char b : stream) {
    RouteAsOrdinaryOutput(b);
    expected.push_back(ScreenDigest());
  }
  FreshScreen(50);
  for (size_t i = 0; i < stream.size(); i++) {
    HostStreamByte(static_cast<uint8_t>(stream[i]));
    ASSERT_EQ(ScreenDigest(), expected[i]) << "after byte " << i << " (0x" << std::hex
                                           << (static_cast<int>(stream[i]) & 0xFF) << ")";
  }
}
