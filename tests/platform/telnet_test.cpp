// Telnet lines against real peers on loopback: Debian's busybox telnetd
// running a script that plays a game host, and a small libtelnet server in
// the test for what busybox does not negotiate (binary, terminal type) and
// for the exact bytes on the wire.
#include "platform/telnet_line.h"

#include <libtelnet.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/modem_line.h"
#include "platform/uart.h"
#include "serial/port.h"
#include "support/line_peer.h"

namespace {

using namespace line_peer;

const int kWaitMs = 5000;

void TypeAll(const std::string& text) {
  for (unsigned char c : text) ASSERT_EQ(UartWriteByte(c, 1000), UART_OK);
}

void OpenLine(const std::string& path) {
  int err = 0;
  ASSERT_EQ(UartOpen(path, &err), UART_OK) << path << ": " << err;
}

// ---------------------------------------------------------------- the test's own server

struct Negotiation {
  int event;  // TELNET_EV_WILL, _WONT, _DO, _DONT as the client sent them
  int option;
};

// One connection at a time, pumped by the test thread.
struct Peer {
  int listener = -1;
  int port = 0;
  int fd = -1;
  telnet_t* t = nullptr;
  bool acceptsBinary = true;
  std::string raw;                   // bytes as the client sent them
  std::string data;                  // the client's data, decoded
  std::vector<Negotiation> answers;  // the client's negotiation
  std::string ttype;                 // the terminal type it told
  std::vector<int> rows;             // window rows it told (80 columns checked)
  bool closed = false;
};

Peer peer;

void PeerEvent(telnet_t* t, telnet_event_t* ev, void*) {
  switch (ev->type) {
    case TELNET_EV_DATA:
      peer.data.append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND:
      SendAll(peer.fd, std::string(ev->data.buffer, ev->data.size));
      break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
      peer.answers.push_back({ev->type, ev->neg.telopt});
      if (ev->type == TELNET_EV_WILL && ev->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(t);
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_IS) peer.ttype = ev->ttype.name;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (ev->sub.telopt == TELNET_TELOPT_NAWS && ev->sub.size == 4) {
        const unsigned char* b = (const unsigned char*)ev->sub.buffer;
        EXPECT_EQ(b[0] * 256 + b[1], 80);
        peer.rows.push_back(b[2] * 256 + b[3]);
      }
      break;
    default:
      break;
  }
}

bool PeerListen() {
  peer = Peer{};
  peer.listener = ListenLoopback(1, &peer.port);
  return peer.listener >= 0;
}

// Takes the call and says what a board says at once.
bool PeerAnswer(bool acceptsBinary) {
  peer.acceptsBinary = acceptsBinary;
  static const telnet_telopt_t withBinary[] = {
      {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
      {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
      {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},   {-1, 0, 0}};
  static const telnet_telopt_t withoutBinary[] = {
      {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},  {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
      {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO}, {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
      {-1, 0, 0}};
  peer.fd = AcceptWithin(peer.listener, kWaitMs);
  if (peer.fd < 0) return false;
  peer.t = telnet_init(acceptsBinary ? withBinary : withoutBinary, PeerEvent, 0, nullptr);
  telnet_negotiate(peer.t, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(peer.t, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(peer.t, TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(peer.t, TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(peer.t, TELNET_DO, TELNET_TELOPT_LINEMODE);  // both of these
  telnet_negotiate(peer.t, TELNET_WILL, TELNET_TELOPT_STATUS);  // must be refused
  return true;
}

// Reads from the client until done() holds or timeoutMs passed.
bool PeerPump(const std::function<bool()>& done, int timeoutMs) {
  Clock::time_point start = Clock::now();
  while (!done()) {
    long left = timeoutMs - MsSince(start);
    if (left <= 0 || peer.closed) return done();
    pollfd p = {peer.fd, POLLIN, 0};
    if (poll(&p, 1, (int)left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(peer.fd, buf, sizeof buf);
    if (n <= 0) {
      peer.closed = true;
      continue;
    }
    peer.raw.append(buf, (size_t)n);
    telnet_recv(peer.t, buf, (size_t)n);
  }
  return true;
}

bool Answered(int event, int option) {
  for (const Negotiation& n : peer.answers)
    if (n.event == event && n.option == option) return true;
  return false;
}

// A refusal of an option never asked for ends no negotiation on the
// server's side, so it is looked for on the wire.
bool Refused(unsigned char command, unsigned char option) {
  return peer.raw.find(std::string{'\xFF', (char)command, (char)option}) != std::string::npos;
}

std::string Answers() {
  std::string s = "ttype '" + peer.ttype + "' rows " + std::to_string(peer.rows.size()) + " answers";
  for (const Negotiation& n : peer.answers) s += " " + std::to_string(n.event) + "/" + std::to_string(n.option);
  return s;
}

void PeerSend(const std::string& data) { telnet_send(peer.t, data.data(), data.size()); }

void PeerClose() {
  if (peer.t) telnet_free(peer.t);
  if (peer.fd >= 0) close(peer.fd);
  if (peer.listener >= 0) close(peer.listener);
  peer.t = nullptr;
  peer.fd = peer.listener = -1;
}

class TelnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UartUseLoopback(false);
    ModemLinePowerOff();
    UartSetWindowSize(80, 25);
    SinkUse();
    ASSERT_TRUE(PeerListen());
  }
  void TearDown() override {
    UartClose();
    PeerClose();
    ModemLinePowerOff();
  }
  // Connects and lets the negotiation finish.
  void Connect(bool acceptsBinary = true) {
    OpenLine(kTelnetPrefix + std::string("127.0.0.1:") + std::to_string(peer.port));
    ASSERT_TRUE(PeerAnswer(acceptsBinary));
    ASSERT_TRUE(SinkWaitText("\r\nCONNECT\r\n", kWaitMs));
    bool done = PeerPump([] { return !peer.ttype.empty() && !peer.rows.empty() &&
                                      Refused(TELNET_WONT, TELNET_TELOPT_LINEMODE) &&
                                      Refused(TELNET_DONT, TELNET_TELOPT_STATUS); },
                         kWaitMs);
    ASSERT_TRUE(done) << "negotiation did not finish: " << Answers();
  }
  // What the program was given after CONNECT.
  std::string HostData() {
    std::string seen = SinkSeen();
    size_t at = seen.find("\r\nCONNECT\r\n");
    return at == std::string::npos ? seen : seen.substr(at + 11);
  }
};

TEST_F(TelnetTest, NegotiatesWhatABoardExpectsAndRefusesTheRest) {
  Connect();
  TelnetOptions o = TelnetNegotiated();
  EXPECT_TRUE(o.binaryUs && o.binaryHim) << "binary both ways";
  EXPECT_TRUE(o.sgaUs && o.sgaHim);
  EXPECT_TRUE(o.echoHim) << "the host echoes";
  EXPECT_TRUE(Answered(TELNET_EV_DO, TELNET_TELOPT_ECHO));
  EXPECT_EQ(peer.ttype, "ANSI");
  EXPECT_EQ(peer.rows, std::vector<int>{25});
  // The terminal window of a 43-row screen: the host hears the new size.
  UartSetWindowSize(80, 18);
  EXPECT_TRUE(PeerPump([] { return peer.rows.size() == 2; }, kWaitMs));
  EXPECT_EQ(peer.rows.back(), 18);
  EXPECT_EQ(HostData(), "") << "no negotiation reaches the program";
}

TEST_F(TelnetTest, HostDataArrivesWithoutTheProtocolAndWithFlowBytes) {
  Connect();
  PeerSend("A\xFF" "B\x11\x13");           // 0xFF goes as IAC IAC
  telnet_iac(peer.t, TELNET_NOP);
  telnet_iac(peer.t, TELNET_GA);
  telnet_subnegotiation(peer.t, 200, "xyz", 3);  // an option nobody agreed to
  telnet_negotiate(peer.t, TELNET_DO, 200);
  PeerSend("end\r\n");
  ASSERT_TRUE(SinkWaitText("end\r\n", kWaitMs)) << SinkSeen();
  EXPECT_EQ(HostData(), "A\xFF" "B\x11\x13" "end\r\n");
  EXPECT_TRUE(PeerPump([] { return Refused(TELNET_WONT, 200); }, kWaitMs));
}

// Every byte value, split at every possible place by a sink with little
// room, so that IAC IAC pairs straddle the reads.
TEST_F(TelnetTest, EscapedBytesSurviveSmallReads) {
  SinkUse(61);
  Connect();
  std::string all;
  for (int round = 0; round < 64; round++)
    for (int b = 0; b < 256; b++) all.push_back((char)(b ^ round));
  std::thread host([&] { PeerSend(all); });
  Clock::time_point start = Clock::now();
  while (HostData().size() < all.size() && MsSince(start) < 20000) {
    SinkTakeAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.join();
  EXPECT_FALSE(sink.overflow);
  std::string got = HostData();
  EXPECT_EQ(got.size(), all.size());
  EXPECT_TRUE(got == all);
}

struct WireCase {
  bool binary;      // the host agrees to binary
  const char* sent;
  std::string wire;  // what the host reads raw
};

TEST_F(TelnetTest, PlayerBytesAreEscapedAndCarriageReturnFollowsBinary) {
  const WireCase cases[] = {
      {true, "war 5\r", "war 5\r"},
      {false, "war 5\r", std::string("war 5\r\0", 7)},
      {true, "\xFF\x11\x13\n", "\xFF\xFF\x11\x13\n"},
      {false, "\xFF\x11\x13\n", "\xFF\xFF\x11\x13\n"},
  };
  for (const WireCase& c : cases) {
    UartClose();
    PeerClose();
    ModemLinePowerOff();
    ASSERT_TRUE(PeerListen());
    SinkUse();
    Connect(c.binary);
    EXPECT_EQ(TelnetNegotiated().binaryUs, c.binary);
    size_t before = peer.raw.size();
    TypeAll(c.sent);
    TypeAll("!");
    EXPECT_TRUE(PeerPump([&] { return peer.raw.find('!', before) != std::string::npos; }, kWaitMs));
    EXPECT_EQ(peer.raw.substr(before), c.wire + "!") << "binary " << c.binary << " sent " << c.sent;
  }
}

TEST_F(TelnetTest, BareCarriageReturnFromATextHostLosesItsPadding) {
  Connect(false);
  ASSERT_FALSE(TelnetNegotiated().binaryHim);
  SendAll(peer.fd, std::string("Sector 1\r\0ok\r\n\0", 15));
  ASSERT_TRUE(SinkWaitText("ok\r\n", kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(HostData(), std::string("Sector 1\rok\r\n\0", 14)) << "only a NUL after CR is padding";
}

// The driver above the line: XON and XOFF from the host act on sending as
// they do from a serial line, and the host going away is a lost carrier.
TEST_F(TelnetTest, DriverSeesFlowControlAndTheCarrier) {
  PortInit();
  PortSetDevice(1, kTelnetPrefix + std::string("127.0.0.1:") + std::to_string(peer.port));
  ASSERT_TRUE(PortOpen(1));
  ASSERT_TRUE(PeerAnswer(true));
  Clock::time_point start = Clock::now();
  auto waitUntil = [&](const std::function<bool()>& p) {
    start = Clock::now();
    while (!p() && MsSince(start) < kWaitMs) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return p();
  };
  EXPECT_TRUE(waitUntil([] { return PortCarrier(); }));
  PeerSend("\x13");
  EXPECT_TRUE(waitUntil([] { return port.transmitHeld.load(); })) << "XOFF holds sending";
  PeerSend("x");
  EXPECT_TRUE(waitUntil([] { return !port.transmitHeld.load(); })) << "any byte releases it";
  std::string ring;
  while (PortByteWaiting()) ring += (char)PortReadByte();
  EXPECT_EQ(ring, "\r\nCONNECT\r\nx");
  PeerClose();
  EXPECT_TRUE(waitUntil([] { return !PortCarrier(); }));
  PortClose();
}

std::string Iac(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back((char)b);
  return s;
}

// Subnegotiations of every length around libtelnet's buffer, with escaped
// 0xFF in them and ended by SE or, improperly, by another command: none of
// their content is ever host data.
TEST_F(TelnetTest, SubnegotiationsNeverReachTheProgramHoweverLong) {
  Connect();
  const size_t lengths[] = {0, 7, 512, 513, 16383, 16384, 16385, 70000};
  std::string expected;
  int n = 0;
  for (size_t length : lengths) {
    for (bool properEnd : {true, false}) {
      std::string content;
      for (size_t i = 0; i < length; i++) content.push_back(i % 97 == 3 ? '\xFF' : (char)('a' + i % 26));
      std::string escaped;
      for (char c : content) escaped += c == '\xFF' ? std::string("\xFF\xFF") : std::string(1, c);
      std::string mark = "<" + std::to_string(n++) + ">";
      std::string end = properEnd ? Iac({255, 240}) : Iac({255, 241});  // SE, or a NOP
      ASSERT_TRUE(SendAll(peer.fd, Iac({255, 250, 200}) + escaped + end + mark));
      expected += mark;
    }
  }
  PeerSend("end");
  expected += "end";
  ASSERT_TRUE(SinkWaitText("end", kWaitMs)) << HostData().substr(0, 200);
  std::string got = HostData();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << got.substr(0, 300);
  EXPECT_TRUE(UartCarrier());
}

// A zlib stream of fixed-Huffman blocks: one literal and back-references
// of 258 bytes, so a few kilobytes inflate to n copies of c.
std::string DeflatedRun(char c, size_t n) {
  std::string out = "\x78\x01";
  uint32_t bits = 0;
  int count = 0;
  auto put = [&](uint32_t v, int len) {  // LSB first
    bits |= v << count;
    count += len;
    while (count >= 8) {
      out.push_back((char)(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  auto code = [&](uint32_t v, int len) {  // Huffman codes go MSB first
    for (int i = len - 1; i >= 0; i--) put((v >> i) & 1, 1);
  };
  put(0, 1);                              // not the last block
  put(1, 2);                              // fixed Huffman
  code(0x30 + (uint8_t)c, 8);             // the literal
  for (size_t made = 1; made + 258 <= n; made += 258) {
    code(0xC5, 8);                        // length 258
    code(0, 5);                           // distance 1
  }
  return out;
}

// The option is refused when offered, and a host that starts it anyway
// is hung up on with a word why, before a byte of the stream shows; the
// ring, small here, never gets more than its room.
TEST_F(TelnetTest, CompressionIsRefusedAndStartingItAnywayHangsUp) {
  SinkUse(4096);
  Connect();
  ASSERT_TRUE(SendAll(peer.fd, Iac({255, 251, 86})));  // WILL COMPRESS2
  EXPECT_TRUE(PeerPump([] { return Refused(TELNET_DONT, 86); }, kWaitMs));
  SinkTakeAll();
  PeerSend("plain;");
  ASSERT_TRUE(SendAll(peer.fd, Iac({255, 250, 86, 255, 240}) + DeflatedRun('A', 660000)));
  // Nothing is taken from the sink for a while, as a busy program reads
  // nothing from its ring: the line must wait for room.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(sink.overflow);
  EXPECT_TRUE(SinkWaitText("\r\nNO CARRIER\r\n", kWaitMs)) << HostData().substr(0, 200);
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  std::string got = HostData();
  EXPECT_EQ(got.substr(0, 6), "plain;");
  EXPECT_NE(got.find("compressed"), std::string::npos) << got.substr(0, 200);
  EXPECT_EQ(got.find("AAAA"), std::string::npos);
  EXPECT_TRUE(PeerPump([] { return peer.closed; }, kWaitMs)) << "the connection is closed";
}

// ---------------------------------------------------------------- busybox telnetd

const char* const kBusybox = "/bin/busybox";

// The host's side of a session: greets, reads one command line, answers
// it, tells the window size it was given, sends a screenful of game text
// and logs off.
const char* const kHostScript =
    "#!/bin/sh\n"
    "printf 'Welcome to the Vantarion host.\\n'\n"
    "read line\n"
    "printf 'GOT:[%s]\\n' \"$line\"\n"
    "read line\n"
    "printf 'GOT:[%s]\\n' \"$line\"\n"
    "printf 'size %s\\n' \"$(stty size)\"\n"
    "i=0\n"
    "while [ $i -lt 300 ]; do\n"
    "  printf '***\\nHelm reports we are now heading %d\\n' $i\n"
    "  i=$((i+1))\n"
    "done\n"
    "printf 'Logged off.\\n'\n";

std::string GameText() {
  std::string s;
  for (int i = 0; i < 300; i++) s += "***\r\nHelm reports we are now heading " + std::to_string(i) + "\r\n";
  return s + "Logged off.\r\n";
}

class BusyboxTelnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UartUseLoopback(false);
    ModemLinePowerOff();
    UartSetWindowSize(80, 25);
    SinkUse(64);  // the ring fills: the host has to wait for the program
    ASSERT_EQ(system((std::string(kBusybox) + " telnetd --help >/dev/null 2>&1").c_str()) >> 8, 0)
        << "busybox with telnetd (Debian package busybox-static) is needed for this test";
    char dir[] = "/tmp/vtrx-telnetd-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    workdir = dir;
    script = workdir + "/host.sh";
    std::ofstream(script) << kHostScript;
    chmod(script.c_str(), 0755);
    port = RefusingPort();
    server = fork();
    if (server == 0) {
      std::string bind = "127.0.0.1:" + std::to_string(port);
      execl(kBusybox, "busybox", "telnetd", "-F", "-b", bind.c_str(), "-f", "/dev/null", "-l",
            script.c_str(), (char*)nullptr);
      _exit(127);
    }
    ASSERT_GT(server, 0);
    ASSERT_TRUE(ServerListens()) << "busybox telnetd did not start listening";
  }
  void TearDown() override {
    UartClose();
    ModemLinePowerOff();
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    if (!workdir.empty()) system(("rm -rf '" + workdir + "'").c_str());
  }
  // Probes with plain connects until the server takes one.
  bool ServerListens() {
    Clock::time_point start = Clock::now();
    while (MsSince(start) < kWaitMs) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons((uint16_t)port);
      bool ok = connect(fd, (sockaddr*)&a, sizeof a) == 0;
      close(fd);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string workdir, script;
  int port = 0;
  pid_t server = -1;
};

TEST_F(BusyboxTelnetTest, SessionWithARealTelnetServer) {
  OpenLine(kTelnetPrefix + std::string("127.0.0.1:") + std::to_string(port));
  ASSERT_TRUE(SinkWaitText("Welcome to the Vantarion host.\r\n", kWaitMs)) << SinkSeen();
  EXPECT_TRUE(UartCarrier());
  TelnetOptions o = TelnetNegotiated();
  EXPECT_TRUE(o.echoHim && o.sgaHim) << "the server echoes and sends no go-aheads";
  EXPECT_TRUE(o.nawsUs);
  EXPECT_EQ(o.nawsRows, 25);
  TypeAll("war 5\r");
  TypeAll("imp 50\r");
  ASSERT_TRUE(SinkWaitText("GOT:[imp 50]\r\n", kWaitMs)) << SinkSeen();
  EXPECT_NE(SinkSeen().find("GOT:[war 5]\r\n"), std::string::npos) << SinkSeen();
  ASSERT_TRUE(SinkWaitText("\r\nNO CARRIER\r\n", 20000)) << SinkSeen().size();
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs)) << "the server going away drops the carrier";
  std::string seen = SinkSeen();
  EXPECT_NE(seen.find("size 25 80\r\n"), std::string::npos) << "the server applied the window size\n" << seen.substr(0, 300);
  EXPECT_NE(seen.find("size 25 80\r\n" + GameText() + "\r\nNO CARRIER\r\n"), std::string::npos)
      << "game text arrives whole, then the hangup\n" << seen.substr(0, 200) << "\n...\n" << seen.substr(seen.size() - 200);
  EXPECT_EQ(seen.find('\xFF'), std::string::npos) << "no IAC reaches the program";
  EXPECT_FALSE(sink.overflow);
}

}  // namespace
