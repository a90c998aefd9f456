// The harness against stand-in programs: small shell scripts whose every
// byte is known, so a failure here is the harness's own.
#include "harness.h"
#include "keynames.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs a shell script as the program; "$1" in the script is the COM line.
Session* StartScript(const std::string& script, int cols = 80, int rows = 25) {
  return SessionStart("/bin/sh", {"-c", script, "sh", "{com}"}, cols, rows, nullptr);
}

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

TEST(HarnessScreen, TextPositionGlyphsAndColours) {
  // Cells at columns 1.. of row 3: each case sets its colours then writes X.
  struct Case {
    const char* sgr;
    int fgPc, bgPc;
    bool blink;
  } cases[] = {
      {"\033[0;31m", 4, 0, false},               // ANSI red is PC red (4)
      {"\033[0;34;43m", 1, 6, false},            // blue on yellow: PC blue on brown
      {"\033[0;1;33m", 14, 0, false},            // bold yellow shows bright yellow
      {"\033[0;93;44m", 14, 1, false},           // aixterm bright yellow on blue
      {"\033[0;38;2;170;85;0m", 6, 0, false},    // 24-bit VGA brown
      {"\033[0;38;2;85;255;255;48;2;0;0;170m", 11, 1, false},
      {"\033[0;5;32m", 2, 0, true},
      {"\033[0;38;5;9m", 12, 0, false},          // 256-colour index 9: bright red
  };
  std::string script = "printf '\\033[2J\\033[1;1HHello \\342\\224\\202\\342\\225\\224 world'; printf '\\033[3;1H";
  for (const Case& c : cases) script += std::string(c.sgr).replace(0, 1, "\\033") + "X";
  script += "\\033[0m'; sleep 10";
  SessionGuard g{StartScript(script)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "XXXXXXXX", 5000, 3)) << ScreenDump(g.s);
  EXPECT_EQ(ScreenRow(g.s, 1), "Hello │╔ world");
  EXPECT_EQ(ScreenText(g.s, 7, 1, 2), "│╔");
  EXPECT_EQ(ScreenCell(g.s, 7, 1).codepoint, 0x2502u);
  EXPECT_EQ(ScreenRow(g.s, 2), "");
  for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); i++) {
    ScreenCellInfo c = ScreenCell(g.s, i + 1, 3);
    EXPECT_EQ(c.text, "X");
    EXPECT_EQ(c.fg.pc, cases[i].fgPc) << "case " << i;
    EXPECT_EQ(c.bg.pc, cases[i].bgPc) << "case " << i;
    EXPECT_EQ(c.blink, cases[i].blink) << "case " << i;
  }
  ScreenCellInfo plain = ScreenCell(g.s, 20, 3);
  EXPECT_TRUE(plain.fg.isDefault);
  EXPECT_EQ(plain.fg.pc, 7);  // the default colours are the PC's light grey on black
  EXPECT_EQ(plain.bg.pc, 0);
  ScreenCellInfo direct = ScreenCell(g.s, 5, 3);
  EXPECT_EQ(direct.fg.index, -1);
  EXPECT_EQ(direct.fg.r, 170);
  EXPECT_EQ(direct.fg.g, 85);
  EXPECT_EQ(direct.fg.b, 0);
  EXPECT_EQ(ScreenCell(g.s, 1, 3).fg.index, 1);
  EXPECT_FALSE(WaitForText(g.s, "absent", 200));
}

TEST(HarnessScreen, AlternateScreenCursorAndOutput) {
  SessionGuard g{StartScript(
      "printf 'main'; printf '\\033[?1049h\\033[?25l\\033[5;7Halt'; read x;"
      "printf '\\033[?25h\\033[?1049l'; sleep 10")};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "alt", 5000, 5));
  EXPECT_TRUE(ScreenAltActive(g.s));
  EXPECT_FALSE(ScreenCursorVisible(g.s));
  int col, row;
  ScreenCursor(g.s, &col, &row);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(ScreenRow(g.s, 1), "");
  TypeText(g.s, "\r");  // the terminal is still cooked: this ends the read
  ASSERT_TRUE(WaitFor(g.s, [&] { return !ScreenAltActive(g.s); }, 5000));
  EXPECT_TRUE(ScreenCursorVisible(g.s));
  EXPECT_EQ(ScreenRow(g.s, 1), "main");
  std::string out = SessionOutput(g.s);
  EXPECT_NE(out.find("\033[?1049l"), std::string::npos);
  EXPECT_LT(out.find("\033[?25l"), out.find("\033[?25h"));
}

TEST(HarnessKeys, SequencesReachTheProgramUnchanged) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a", "a"},
      {"Alt-T", "\033t"},
      {"Alt-t", "\033t"},
      {"Alt-1", "\0331"},
      {"Alt-=", "\033="},
      {"Ctrl-Q", "\021"},
      {"Up", "\033[A"},
      {"Ctrl-Left", "\033[1;5D"},
      {"Ctrl-PgUp", "\033[5;5~"},
      {"Home", "\033[H"},
      {"Insert", "\033[2~"},
      {"Delete", "\033[3~"},
      {"F1", "\033OP"},
      {"F4", "\033OS"},
      {"F5", "\033[15~"},
      {"F10", "\033[21~"},
      {"Shift-F1", "\033[1;2P"},
      {"Ctrl-F10", "\033[21;5~"},
      {"Alt-F5", "\033[15;3~"},
      {"Shift-Tab", "\033[Z"},
      {"Tab", "\t"},
      {"Ctrl-Enter", "\033[13;5u"},
      {"Ctrl-J", "\n"},
      {"Ctrl-2", std::string(1, '\0')},
      {"Backspace", "\177"},
      {"Enter", "\r"},
      {"Escape", "\033"},
  };
  std::string all;
  for (const Case& c : cases) {
    EXPECT_EQ(KeySequence(c.name), c.bytes) << c.name;
    all += c.bytes;
  }
  EXPECT_EQ(KeySequence("Hyper-X"), "");
  EXPECT_EQ(KeySequence("Shift-"), "");

  // The program gets exactly these bytes, in order, on its terminal.
  SessionGuard g{StartScript("stty raw -echo; printf ready; head -c " +
                             std::to_string(all.size()) + " > keys.bin; printf done; sleep 10")};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "ready", 5000));
  EXPECT_FALSE(PressKey(g.s, "NoSuchKey"));
  for (const Case& c : cases) EXPECT_TRUE(PressKey(g.s, c.name)) << c.name;
  ASSERT_TRUE(WaitForText(g.s, "done", 5000)) << ScreenDump(g.s);
  EXPECT_EQ(FileRead(SessionWorkdir(g.s) + "/keys.bin"), all);
}

TEST(HarnessKeys, TypedTextAndTerminalReplies) {
  // The terminal answers a device-attributes query as the program's input.
  SessionGuard g{StartScript(
      "stty raw -echo; printf '\\033[c'; head -c 7 > reply.bin; printf ready;"
      "head -c 5 > typed.bin; printf done; sleep 10")};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "ready", 5000));
  EXPECT_EQ(FileRead(SessionWorkdir(g.s) + "/reply.bin"), "\033[?1;2c");
  TypeText(g.s, "ab\003cd");  // Ctrl-C in raw mode is just a byte
  ASSERT_TRUE(WaitForText(g.s, "done", 5000));
  EXPECT_EQ(FileRead(SessionWorkdir(g.s) + "/typed.bin"), "ab\003cd");
}

TEST(HarnessHost, BytesBothWaysAndCarrierDrop) {
  SessionGuard g{StartScript(
      "exec 3<>\"$1\"; printf 'ping\\r\\n' >&3; head -c 5 <&3 > from_host.bin; printf got;"
      "cat <&3; printf ' line closed'; sleep 10")};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(HostExpect(g.s, "ping\r\n", 5000));
  EXPECT_FALSE(HostExpect(g.s, "pong", 100));
  EXPECT_EQ(HostTake(g.s), "ping\r\n");
  EXPECT_EQ(HostReceived(g.s), "");
  // Bytes of every value pass; the line echoes nothing back.
  ASSERT_TRUE(HostSend(g.s, std::string("\0\263\311\r\n", 5)));
  ASSERT_TRUE(WaitForText(g.s, "got", 5000));
  EXPECT_EQ(FileRead(SessionWorkdir(g.s) + "/from_host.bin"), std::string("\0\263\311\r\n", 5));
  EXPECT_EQ(HostReceived(g.s), "");
  ASSERT_TRUE(HostSend(g.s, "more"));
  ASSERT_TRUE(WaitForText(g.s, "gotmore", 5000));
  HostClose(g.s);
  EXPECT_TRUE(WaitForText(g.s, "line closed", 5000)) << ScreenDump(g.s);
  EXPECT_FALSE(HostSend(g.s, "x"));
}

TEST(HarnessHost, SendGivesUpWhenNobodyReads) {
  SessionGuard g{StartScript("sleep 20")};
  ASSERT_NE(g.s, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HostSend(g.s, std::string(1 << 20, 'x'), 500));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HarnessProgram, ExitCodesSignalsAndTerminalSettings) {
  // Restores the settings it found when told to stop.
  SessionGuard tidy{StartScript(
      "old=$(stty -g); stty raw -echo; trap 'stty \"$old\"; exit 7' TERM; printf ready;"
      "while :; do sleep 1; done")};
  ASSERT_NE(tidy.s, nullptr);
  ASSERT_TRUE(WaitForText(tidy.s, "ready", 5000));
  EXPECT_NE(SessionTermiosDiff(tidy.s), "");
  EXPECT_TRUE(SessionRunning(tidy.s));
  int code = -1;
  EXPECT_FALSE(SessionWaitExit(tidy.s, 200, &code));
  SessionSignal(tidy.s, SIGTERM);
  ASSERT_TRUE(SessionWaitExit(tidy.s, 5000, &code));
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(SessionRunning(tidy.s));
  EXPECT_EQ(SessionTermiosDiff(tidy.s), "");

  // Killed in raw mode: the settings stay changed and the harness says so.
  SessionGuard messy{StartScript("stty raw -echo; printf ready; sleep 20")};
  ASSERT_NE(messy.s, nullptr);
  ASSERT_TRUE(WaitForText(messy.s, "ready", 5000));
  SessionSignal(messy.s, SIGKILL);
  ASSERT_TRUE(SessionWaitExit(messy.s, 5000, &code));
  EXPECT_EQ(code, 128 + SIGKILL);
  EXPECT_NE(SessionTermiosDiff(messy.s).find("lflag"), std::string::npos);

  // The terminal is the controlling one: Ctrl-C in cooked mode interrupts.
  // (cat, not a shell: a shell catches SIGINT around its fork.)
  SessionGuard cooked{SessionStart("/bin/cat", {}, 80, 25, nullptr)};
  ASSERT_NE(cooked.s, nullptr);
  TypeText(cooked.s, "hello\r");  // echoed by the terminal, then by cat
  ASSERT_TRUE(WaitForText(cooked.s, "hello", 5000, 2)) << ScreenDump(cooked.s);
  TypeText(cooked.s, "\003");
  ASSERT_TRUE(SessionWaitExit(cooked.s, 5000, &code)) << ScreenDump(cooked.s);
  EXPECT_EQ(code, 128 + SIGINT);

  EXPECT_EQ(SessionStart("/nonexistent/program", {}, 80, 25, nullptr), nullptr);
}

TEST(HarnessProgram, LastBytesBeforeTheEndAreKept) {
  // A pause, then the last bytes and the end at once: the news of the end
  // can overtake the bytes on their way through the pty.
  for (int i = 0; i < 10; i++) {
    SessionGuard g{StartScript("printf first; sleep 0.15; printf ' last'; exit 3")};
    ASSERT_NE(g.s, nullptr);
    int code = -1;
    ASSERT_TRUE(SessionWaitExit(g.s, 5000, &code));
    EXPECT_EQ(code, 3);
    ASSERT_EQ(StripCr(SessionOutput(g.s)), "first last") << "run " << i;
  }
}

TEST(HarnessProgram, WorkdirEnvironmentAndResize) {
  std::string dir = TempDirMake();
  ASSERT_NE(dir, "");
  ASSERT_TRUE(FileWrite(dir + "/seed.txt", "seeded"));
  SessionGuard g{SessionStart(
      "/bin/sh",
      {"-c", "trap 'stty size' WINCH;"
             "printf \"[$(cat seed.txt)][$TERM][${COLORTERM-none}][$EXTRA]\"; stty size;"
             "sleep 20 & wait; sleep 20"},
      80, 43, dir.c_str(), {"EXTRA=given"})};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "43 80", 5000)) << ScreenDump(g.s);
  EXPECT_EQ(ScreenRow(g.s, 1), "[seeded][xterm-256color][none][given]43 80");
  EXPECT_EQ(ScreenRows(g.s), 43);
  SessionResize(g.s, 100, 50);
  EXPECT_TRUE(WaitForText(g.s, "50 100", 5000)) << ScreenDump(g.s);
  EXPECT_EQ(ScreenRows(g.s), 50);
  SessionEnd(g.s);
  g.s = nullptr;
  EXPECT_EQ(FileRead(dir + "/seed.txt"), "seeded");  // a given workdir is kept
  TempDirRemove(dir);
  EXPECT_EQ(FileRead(dir + "/seed.txt"), "");
}

TEST(HarnessProgram, CpuTimeTellsBusyFromIdle) {
  SessionGuard busy{StartScript("while :; do :; done")};
  SessionGuard idle{StartScript("sleep 20")};
  ASSERT_NE(busy.s, nullptr);
  ASSERT_NE(idle.s, nullptr);
  long busyAt = SessionCpuTimeMs(busy.s), idleAt = SessionCpuTimeMs(idle.s);
  ASSERT_GE(busyAt, 0);
  ASSERT_GE(idleAt, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_GT(SessionCpuTimeMs(busy.s) - busyAt, 200);
  EXPECT_LT(SessionCpuTimeMs(idle.s) - idleAt, 50);
}

TEST(HarnessHelpers, StripCr) {
  EXPECT_EQ(StripCr("a\r\nb\r\r\n"), "a\nb\n");
}

}  // namespace
