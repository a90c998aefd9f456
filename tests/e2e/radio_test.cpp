// The older edition's radio end to end: its cipher table file, and two
// copies of the real program exchanging an enciphered line.
#include <gtest/gtest.h>

#include "harness.h"
#include "player.h"
#include "simulator_process.h"
#include "testfiles.h"

namespace {

const char* const kVtrx2 = VTRX2_PATH;
const int kExitMs = 10000;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

TEST(RadioTableFile, AMalformedTableEndsTheStartUpWithOneLine) {
  struct Case {
    std::string content;
    const char* line;
  };
  std::string table;
  for (char c = '!'; c <= '~'; c++) table += c;
  const Case cases[] = {
      {table.substr(2), "vtrx2.cip: holds 92 characters; a cipher table is 94 characters from '!' to '~'\n"},
      {table.substr(0, 9) + "\t" + table.substr(10), "vtrx2.cip: character 10 (code 9) is not one of '!' to '~'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string dir = TempDirMake();
    ASSERT_TRUE(FileWrite(dir + "/vtrx2.cip", c.content));
    SessionGuard g{SessionStart(kVtrx2, {"2", "{com}"}, 80, 25, dir.c_str())};
    ASSERT_TRUE(g.s);
    int code = -1;
    ASSERT_TRUE(SessionWaitExit(g.s, kExitMs, &code)) << ScreenDump(g.s);
    EXPECT_EQ(StripCr(SessionOutput(g.s)), c.line);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(SessionTermiosDiff(g.s), "");
    TempDirRemove(dir);
  }
}

const int kStartMs = 10000;
const int kWaitMs = 5000;

Session* StartVtrx2(const std::string& dir) {
  Session* s = SessionStart(kVtrx2, {"2", "{com}"}, 80, 25, dir.c_str());
  if (s && !WaitForText(s, "Operating on Com Port 2", kStartMs))
    ADD_FAILURE() << "vtrx2 did not show its start screen\n" << ScreenDump(s);
  return s;
}

// What the first program puts on its line when its player types a radio
// line and presses Enter.
std::string Typed(Session* s, const std::string& line) {
  HostTake(s);
  TypeText(s, line);
  PressKey(s, "Enter");
  if (!HostExpect(s, "\r", kWaitMs)) return "(nothing sent)";
  return HostTake(s);
}

// The older game shows a radio line to the other players as the sender's
// channel and ship, the text, and its prompt.
std::string AsHeard(const std::string& sent) {
  std::string text = sent.substr(sent.find("{*}"));
  text.pop_back();  // the carriage return that ended the line
  return "\r\n<A> The Alpha: " + text + ">\r\n>";
}

// The row where text shows, 0 when it does not.
int RowOf(Session* s, const std::string& text) {
  for (int row = 1; row <= 22; row++)
    if (ScreenRow(s, row).find(text) != std::string::npos) return row;
  return 0;
}

// Two copies of the real program: the first's enciphered line, carried
// by the host, reaches the second, which knows its ship letter from its
// first report.
TEST(RadioEndToEnd, TwoCopiesExchangeAnEncipheredLine) {
  std::string dirA = TempDirMake(), dirB = TempDirMake();
  SessionGuard a{StartVtrx2(dirA)};
  SessionGuard b{StartVtrx2(dirB)};
  ASSERT_TRUE(a.s && b.s);
  ASSERT_TRUE(HostSend(b.s, "\r\n   Vantarion Menu\r\n\r\nCommander Bones aboard: The Beta / B\r\n" +
                                std::string(38, '-') + "\r\nNavigational Report\r\n>"));

  std::string sent = Typed(a.s, "send A {*}Bmeet me at 250");
  ASSERT_EQ(sent.substr(0, 10), "send A {*}") << sent;
  EXPECT_EQ(sent.size(), 10 + 15 + 14 + 1u) << "the block is the message and 14 more";
  EXPECT_EQ(sent.find("meet"), std::string::npos) << "the message went out readable";
  ASSERT_TRUE(HostSend(b.s, AsHeard(sent)));
  ASSERT_TRUE(WaitForText(b.s, "meet me at 250", kWaitMs)) << ScreenDump(b.s);
  int row = RowOf(b.s, "meet me at 250");
  int col = static_cast<int>(ScreenRow(b.s, row).find("meet")) + 1;
  EXPECT_EQ(ScreenCell(b.s, col, row).fg.pc, 10) << "shown in light green";

  sent = Typed(a.s, "send A {*}*to~all ships");
  ASSERT_TRUE(HostSend(b.s, AsHeard(sent)));
  EXPECT_TRUE(WaitForText(b.s, "to all ships", kWaitMs)) << ScreenDump(b.s);

  // Not to this ship: dropped. The version query to all: answered.
  sent = Typed(a.s, "send A {*}Cnot for you");
  ASSERT_TRUE(HostSend(b.s, AsHeard(sent)));
  sent = Typed(a.s, "send A {*}^*ID");
  HostTake(b.s);
  ASSERT_TRUE(HostSend(b.s, AsHeard(sent)));
  EXPECT_TRUE(HostExpect(b.s, "set a hail\rsend a VTRX V1.03\r", kWaitMs)) << HostReceived(b.s);
  EXPECT_EQ(RowOf(b.s, "not for you"), 0) << ScreenDump(b.s);
  EXPECT_EQ(HostTake(b.s), "set a hail\rsend a VTRX V1.03\r");
  TempDirRemove(dirA);
  TempDirRemove(dirB);
}

// Two copies of vtrx2 aboard the simulator's older release on one telnet
// port: the host carries one's enciphered lines to the other, which
// learned its ship letter from a report.
TEST(RadioEndToEnd, TwoCopiesThroughTheOlderGame) {
  PlayerDir logDir;
  std::string log = logDir.path + "/typed.log";
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, VANTARION_HOST_PATH,
                             {"--fast", "--quick", "--hail", "0", "--release", "older", "--telnet", "0", "--log", log},
                             kStartMs));
  std::string line = "telnet://" + sim.where;
  SessionGuard a{SessionStart(kVtrx2, {"1", line}, 80, 25, nullptr)};
  ASSERT_TRUE(a.s && WaitForText(a.s, "the con is yours", kWaitMs)) << (a.s ? ScreenDump(a.s) : "");
  SessionGuard b{SessionStart(kVtrx2, {"1", line}, 80, 25, nullptr)};
  ASSERT_TRUE(b.s && WaitForText(b.s, "the con is yours", kWaitMs)) << (b.s ? ScreenDump(b.s) : "");

  TypeText(b.s, "rep nav");
  PressKey(b.s, "Enter");
  ASSERT_TRUE(WaitForText(b.s, "Navigating in SS#", kWaitMs)) << ScreenDump(b.s);

  TypeText(a.s, "send A {*}*hello all ships");
  PressKey(a.s, "Enter");
  EXPECT_TRUE(WaitForText(b.s, "hello all ships", kWaitMs)) << ScreenDump(b.s);
  // The letter the game gave B's ship, as its report shows it.
  char letter = 0;
  std::string name;
  for (int row = 1; row <= 22 && !letter; row++) {
    std::string r = ScreenRow(b.s, row);
    size_t at = r.find(": The ");
    size_t slash = r.find(" / ", at == std::string::npos ? r.size() : at);
    if (at == std::string::npos || slash == std::string::npos || slash + 3 >= r.size()) continue;
    letter = r[slash + 3];
    name = r.substr(at + 6, slash - at - 6);
  }
  ASSERT_NE(letter, 0) << ScreenDump(b.s);
  // The next report gives the ship's name, and the command frame says it.
  TypeText(b.s, "rep nav");
  PressKey(b.s, "Enter");
  EXPECT_TRUE(WaitForText(b.s, std::string("Ship ") + letter + ":  The " + name, kWaitMs)) << ScreenDump(b.s);
  char other = letter == 'Z' ? 'Y' : static_cast<char>(letter + 1);
  TypeText(a.s, std::string("send A {*}") + other + "not for you");
  PressKey(a.s, "Enter");
  TypeText(a.s, std::string("send A {*}") + static_cast<char>(letter - 'A' + 'a') + "for you alone");
  PressKey(a.s, "Enter");
  EXPECT_TRUE(WaitForText(b.s, "for you alone", kWaitMs)) << ScreenDump(b.s);
  EXPECT_FALSE(WaitForText(b.s, "not for you", 0)) << ScreenDump(b.s);
  TypeText(a.s, "send A {*}^*ID");
  PressKey(a.s, "Enter");
  EXPECT_TRUE(WaitFor(b.s, [&] { return FileRead(log).find("send a VTRX V1.03") != std::string::npos; }, kWaitMs))
      << FileRead(log);
  EXPECT_NE(FileRead(log).find("set a hail"), std::string::npos) << FileRead(log);
  StopSimulator(&sim, kWaitMs);
}

}  // namespace
