// The programs on network lines end to end: the COM port is the built-in
// modem and the test plays the host on a loopback listener.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

const char* const kVtrx3 = VTRX3_PATH;
const char* const kVtrx2 = VTRX2_PATH;
const int kStartMs = 10000;  // generous for sanitizer builds
const int kWaitMs = 10000;

struct SessionGuard {
  Session* s;
  ~SessionGuard() { SessionEnd(s); }
};

// A host on 127.0.0.1: takes one call, sends text, hangs up. What the
// program sends (telnet negotiation included) is collected.
struct Host {
  int listener = -1;
  int port = 0;
  int call = -1;
  std::string received;
  ~Host() {
    if (call >= 0) close(call);
    if (listener >= 0) close(listener);
  }
};

bool HostListen(Host* h) {
  h->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(h->listener, (sockaddr*)&a, sizeof a) != 0 || listen(h->listener, 1) != 0 ||
      getsockname(h->listener, (sockaddr*)&a, &len) != 0)
    return false;
  h->port = ntohs(a.sin_port);
  return true;
}

bool HostAnswer(Host* h, int timeoutMs) {
  pollfd p = {h->listener, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  h->call = accept4(h->listener, nullptr, nullptr, SOCK_CLOEXEC);
  return h->call >= 0;
}

bool HostWrite(Host* h, const std::string& text) {
  return send(h->call, text.data(), text.size(), MSG_NOSIGNAL) == (ssize_t)text.size();
}

// Reads what the program sent until it contains text.
bool HostHears(Host* h, const std::string& text, int timeoutMs) {
  for (int waited = 0; h->received.find(text) == std::string::npos; waited += 20) {
    if (waited >= timeoutMs) return false;
    pollfd p = {h->call, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[1024];
    ssize_t n = read(h->call, buf, sizeof buf);
    if (n <= 0) return false;
    h->received.append(buf, (size_t)n);
  }
  return true;
}

void HostHangUp(Host* h) {
  close(h->call);
  h->call = -1;
}

int Bells(Session* s) {
  std::string out = SessionOutput(s);
  return (int)std::count(out.begin(), out.end(), '\a');
}

std::string Here(const Host& h) { return "127.0.0.1:" + std::to_string(h.port); }

TEST(NetworkTelnet, Vtrx3ShowsTheHostAndGoesOfflineWhenItHangsUp) {
  Host host;
  ASSERT_TRUE(HostListen(&host));
  SessionGuard g{SessionStart(kVtrx3, {"p1", "dtelnet://" + Here(host)}, 80, 50, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(HostAnswer(&host, kStartMs)) << "the modem dials at start";
  ASSERT_TRUE(WaitForText(g.s, "Operating on Com port 1, address $3F8, IRQ 4.", kStartMs)) << ScreenDump(g.s);
  ASSERT_TRUE(WaitForText(g.s, "ONLINE", kWaitMs)) << ScreenDump(g.s);
  ASSERT_TRUE(WaitForText(g.s, "CONNECT", kWaitMs)) << ScreenDump(g.s);
  // Start-up sounds the carrier tone once and the connect once more; with
  // no sound device they are bells.
  // (The panel animation keeps the screen busy, so wait on the bells.)
  WaitFor(g.s, [&] { return Bells(g.s) >= 2; }, 2000);
  int bells = Bells(g.s);

  ASSERT_TRUE(HostWrite(&host, "\x1b[1;33mWelcome aboard, Commander.\x1b[0m\r\n"));
  ASSERT_TRUE(WaitForText(g.s, "Welcome aboard, Commander.", kWaitMs)) << ScreenDump(g.s);
  TypeText(g.s, "sca sh");
  PressKey(g.s, "Enter");
  EXPECT_TRUE(HostHears(&host, "sca sh\r", kWaitMs)) << "the typed command reaches the host";

  HostHangUp(&host);
  EXPECT_TRUE(WaitForText(g.s, "NO CARRIER", kWaitMs)) << ScreenDump(g.s);
  EXPECT_TRUE(WaitForText(g.s, "offline", kWaitMs)) << ScreenDump(g.s);
  if (bells > 0) {
    EXPECT_TRUE(WaitFor(g.s, [&] { return Bells(g.s) == bells + 1; }, kWaitMs))
        << "one carrier tone for the loss; bells " << Bells(g.s) << " were " << bells;
  }
  EXPECT_TRUE(SessionRunning(g.s)) << "the program keeps running offline";
  EXPECT_FALSE(HostAnswer(&host, 500)) << "and does not call again by itself";
}

TEST(NetworkModem, PlayerDialsFromTheCommandLineAndHangsUpWithPlusesAndATH) {
  Host host;
  ASSERT_TRUE(HostListen(&host));
  SessionGuard g{SessionStart(kVtrx3, {"modem"}, 80, 50, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(WaitForText(g.s, "Operating on Com port 1, address $3F8, IRQ 4.", kStartMs)) << ScreenDump(g.s);
  EXPECT_TRUE(WaitForText(g.s, "offline", kWaitMs)) << ScreenDump(g.s);
  EXPECT_TRUE(WaitForText(g.s, "To dial, type ATDT host[:port] and Enter.", kWaitMs)) << ScreenDump(g.s);
  TypeText(g.s, "ATDT " + Here(host));
  PressKey(g.s, "Enter");
  ASSERT_TRUE(HostAnswer(&host, kWaitMs)) << ScreenDump(g.s);
  EXPECT_TRUE(WaitForText(g.s, "ATDT " + Here(host), kWaitMs)) << "the modem echoes the command";
  EXPECT_TRUE(WaitForText(g.s, "CONNECT", kWaitMs)) << ScreenDump(g.s);
  EXPECT_TRUE(WaitForText(g.s, "ONLINE", kWaitMs)) << ScreenDump(g.s);
  ASSERT_TRUE(HostWrite(&host, "Enter your name: "));
  EXPECT_TRUE(WaitForText(g.s, "Enter your name:", kWaitMs)) << ScreenDump(g.s);
  // The program sends "+++" with its carriage return at once: that is the
  // escape, and the next line is a command for the modem again.
  TypeText(g.s, "+++");
  PressKey(g.s, "Enter");
  ASSERT_TRUE(HostHears(&host, "+++", kWaitMs));
  TypeText(g.s, "ATH");
  PressKey(g.s, "Enter");
  EXPECT_TRUE(WaitForText(g.s, "offline", kWaitMs)) << ScreenDump(g.s);
  char byte;
  pollfd p = {host.call, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, kWaitMs), 1);
  EXPECT_EQ(read(host.call, &byte, 1), 0) << "the host sees the hangup, and neither the Enter nor ATH";
  EXPECT_EQ(host.received.find("ATH"), std::string::npos);
}

TEST(NetworkTelnet, Vtrx2ReachesTheHostByItsSecondParameter) {
  Host host;
  ASSERT_TRUE(HostListen(&host));
  SessionGuard g{SessionStart(kVtrx2, {"2", "telnet://" + Here(host)}, 80, 25, nullptr)};
  ASSERT_NE(g.s, nullptr);
  ASSERT_TRUE(HostAnswer(&host, kStartMs));
  ASSERT_TRUE(WaitForText(g.s, "Operating on Com Port 2", kStartMs)) << ScreenDump(g.s);
  ASSERT_TRUE(WaitForText(g.s, "CONNECT", kWaitMs)) << ScreenDump(g.s);
  ASSERT_TRUE(HostWrite(&host, "Welcome aboard.\r\n"));
  EXPECT_TRUE(WaitForText(g.s, "Welcome aboard.", kWaitMs)) << ScreenDump(g.s);
  HostHangUp(&host);
  EXPECT_TRUE(WaitForText(g.s, "NO CARRIER", kWaitMs)) << ScreenDump(g.s);
}

struct SizeCase {
  const char* name;
  const char* program;
  std::vector<std::string> (*args)(const std::string& place);  // the COM line's parameters
  int terminalRows;         // the user's terminal, 80 columns wide
  int wantCols, wantRows;   // the terminal window
};

std::vector<std::string> Args3(const std::string& place) { return {"p1", "d" + place}; }
std::vector<std::string> Args2(const std::string& place) { return {"1", place}; }

// Asks with DO NAWS for the window size, as a telnet host does; false
// when no size came. The program sends no other subnegotiation unasked,
// so the first IAC SE ends the size.
bool TelnetWindowSize(Host* h, int* cols, int* rows) {
  const std::string kSb = "\xFF\xFA\x1F";
  if (!HostWrite(h, "\xFF\xFD\x1F") || !HostHears(h, "\xFF\xF0", kWaitMs)) return false;
  size_t at = h->received.find(kSb);
  if (at == std::string::npos || at + kSb.size() + 4 > h->received.size()) return false;
  const unsigned char* b = (const unsigned char*)h->received.data() + at + kSb.size();
  *cols = b[0] << 8 | b[1];
  *rows = b[2] << 8 | b[3];
  return true;
}

// The host learns the terminal window's size, not the user's terminal's:
// over telnet when it asks, and on a command's terminal from the start.
TEST(NetworkLines, HostIsToldTheTerminalWindowsSize) {
  const SizeCase cases[] = {
      {"vtrx3 at 50 rows", kVtrx3, Args3, 50, 80, 25},
      {"vtrx3 at 43 rows", kVtrx3, Args3, 43, 80, 18},
      {"vtrx3 on a 47-row terminal", kVtrx3, Args3, 47, 80, 18},
      {"vtrx2", kVtrx2, Args2, 25, 48, 22},
  };
  for (const SizeCase& c : cases) {
    Host host;
    ASSERT_TRUE(HostListen(&host));
    SessionGuard t{SessionStart(c.program, c.args("telnet://" + Here(host)), 80, c.terminalRows, nullptr)};
    ASSERT_NE(t.s, nullptr) << c.name;
    ASSERT_TRUE(HostAnswer(&host, kStartMs)) << c.name;
    int cols = 0, rows = 0;
    EXPECT_TRUE(TelnetWindowSize(&host, &cols, &rows)) << c.name;
    EXPECT_EQ(cols, c.wantCols) << c.name << " over telnet";
    EXPECT_EQ(rows, c.wantRows) << c.name << " over telnet";

    SessionGuard e{SessionStart(c.program, c.args("exec:printf 'size %s.\\n' \"$(stty size)\""), 80,
                                c.terminalRows, nullptr)};
    ASSERT_NE(e.s, nullptr) << c.name;
    std::string want = "size " + std::to_string(c.wantRows) + " " + std::to_string(c.wantCols) + ".";
    EXPECT_TRUE(WaitForText(e.s, want, kWaitMs)) << c.name << " on a command's terminal\n" << ScreenDump(e.s);
  }
}

}  // namespace
