// The built-in modem as a COM line: real dials to listeners on loopback,
// answers through the sink, the carrier following the connection.
#include "platform/modem_line.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/modem.h"
#include "platform/uart.h"
#include "support/line_peer.h"

namespace {

using namespace line_peer;

const int kWaitMs = 5000;

// The modem outlives UartClose, so each test also powers it off before and after. listener and
// host are sockets the fixture owns, with -1 for none; a test that closes one must set it back to
// -1, or TearDown would close that descriptor number again.
class ModemLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UartUseLoopback(false);
    UartClose();
    // Needed for OpenModem, which waits for a greeting that comes only once per power-on.
    ModemLinePowerOff();
    ModemLineSetAnswerMs(kModemAnswerMs);
    SinkUse();
  }
  void TearDown() override {
    UartClose();
    ModemLinePowerOff();
    ModemLineSetAnswerMs(kModemAnswerMs);
    if (listener >= 0) close(listener);
    if (host >= 0) close(host);
  }
  void Open(const std::string& path) {
    int err = 0;
    ASSERT_EQ(UartOpen(path, &err), UART_OK) << path << ": " << err;
  }
  // The modem on hook greets once per power-on, with OK and how to dial;
  // the tests then start from a clean sink.
  void OpenModem() {
    Open(kModemPath);
    ASSERT_TRUE(SinkWaitText("\r\nOK\r\nTo dial, type ATDT host[:port] and Enter.\r\n", kWaitMs)) << SinkSeen();
    // The wait gives a second greeting or a stray byte time to arrive, which the text wait before
    // it could not notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(SinkSeen(), "\r\nOK\r\nTo dial, type ATDT host[:port] and Enter.\r\n") << "once, and nothing else";
    SinkUse();
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) ASSERT_EQ(UartWriteByte(c, 1000), UART_OK);
  }
  void Listen() {
    listener = ListenLoopback(4, &port);
    ASSERT_GE(listener, 0);
  }
  std::string Here() { return "127.0.0.1:" + std::to_string(port); }
  // Dials the listener from the modem and takes the call.
  void DialIn() {
    Type("ATDT " + Here() + "\r");
    host = AcceptWithin(listener, kWaitMs);
    ASSERT_GE(host, 0);
    ASSERT_TRUE(SinkWaitText("\r\nCONNECT\r\n", kWaitMs)) << SinkSeen();
    ASSERT_TRUE(SinkWaitCarrier(true, kWaitMs));
  }
  int listener = -1;
  int port = 0;
  int host = -1;
};

struct DialOutcome {
  const char* name;
  const char* answer;
};

// Each kind of place a dial can reach, and what the modem says of it.
TEST_F(ModemLineTest, DialAnswersConnectBusyAndNoAnswer) {
  Listen();
  SilentListener silent;
  ASSERT_TRUE(SilentListenerOpen(&silent));
  const int refusing = RefusingPort();
  // A silent place is recognised only by the answer time running out, so that time is cut to stay
  // well inside the 3000 ms allowed for each row.
  ModemLineSetAnswerMs(300);
  OpenModem();
  struct Row {
    std::string dial;
    const char* answer;
    bool carrier;
  };
  // The row that connects has to come last: once online, the modem would pass a further dial
  // command to the host as data.
  const Row rows[] = {
      {"ATDT 127.0.0.1:" + std::to_string(refusing) + "\r",
       "\r\nBUSY\r\n127.0.0.1: the connection was refused\r\n", false},
      {"ATDT 127.0.0.1:" + std::to_string(silent.port) + "\r", "\r\nNO ANSWER\r\n", false},
      {"ATDT " + Here() + "\r", "\r\nCONNECT\r\n", true},
  };
  for (const Row& r : rows) {
    // A fresh sink for each row lets the exact comparison below cover this dial alone.
    SinkUse();
    Clock::time_point start = Clock::now();
    Type(r.dial);
    EXPECT_TRUE(SinkWaitText(r.answer, kWaitMs)) << r.dial << " gave: " << SinkSeen();
    EXPECT_EQ(SinkSeen(), r.dial + r.answer) << "echo, then the one result";
    EXPECT_LT(MsSince(start), 3000) << r.dial;
    EXPECT_EQ(UartCarrier(), r.carrier) << r.dial;
  }
  SilentListenerClose(&silent);
}

TEST_F(ModemLineTest, NumericResultsUnderV0) {
  const int refusing = RefusingPort();
  OpenModem();
  Type("ATV0\r");
  // With V0 a result is a number and CR without line feeds: 0 stands for OK here, and the refused
  // dial below gives 7 where words would say BUSY.
  ASSERT_TRUE(SinkWaitText("ATV0\r0\r", kWaitMs));
  Type("ATDT 127.0.0.1:" + std::to_string(refusing) + "\r");
  EXPECT_TRUE(SinkWaitText("\r7\r", kWaitMs)) << SinkSeen();
  // Leaves time for an explanation to arrive, so that its absence means something.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(SinkSeen().find("refused"), std::string::npos) << "no words under V0";
}

TEST_F(ModemLineTest, KeysStayLiveWhileItDialsAndOneAbortsTheDial) {
  SilentListener silent;
  ASSERT_TRUE(SilentListenerOpen(&silent));
  OpenModem();
  Clock::time_point start = Clock::now();
  Type("ATDT 127.0.0.1:" + std::to_string(silent.port) + "\r");
  EXPECT_LT(MsSince(start), 200) << "the dial runs off the caller's thread";
  // Lets the dial get under way, so that the x meets a call in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Type("x");
  EXPECT_TRUE(SinkWaitText("\r\nNO CARRIER\r\n", 1000)) << SinkSeen();
  EXPECT_FALSE(UartCarrier());
  Type("AT\r");
  EXPECT_TRUE(SinkWaitText("AT\r\r\nOK\r\n", kWaitMs)) << "the modem takes commands again";
  start = Clock::now();
  Type("ATDT 127.0.0.1:" + std::to_string(silent.port) + "\r");
  // Closes while the second dial is still unanswered; the silent listener makes sure that it
  // cannot have finished.
  UartClose();
  EXPECT_LT(MsSince(start), 1000) << "closing during a dial does not wait for it";
  SilentListenerClose(&silent);
}

TEST_F(ModemLineTest, HostTextArrivesAndItsHangupIsNoCarrier) {
  Listen();
  OpenModem();
  DialIn();
  ASSERT_TRUE(SendAll(host, "Welcome, Commander.\r\n"));
  EXPECT_TRUE(SinkWaitText("Welcome, Commander.\r\n", kWaitMs));
  Type("AT\r");  // online this is data for the host
  std::string got;
  EXPECT_TRUE(ReadUntil(host, "AT\r", kWaitMs, &got));
  close(host);
  host = -1;
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  std::string seen = SinkSeen();
  EXPECT_TRUE(seen.ends_with("Welcome, Commander.\r\n\r\nNO CARRIER\r\n")) << seen;
  // Had the modem taken the AT typed online for a command, its echo and OK would stand here.
  EXPECT_EQ(seen.find("AT\r\r\nOK"), std::string::npos) << "no answer to data";
  Type("AT\r");
  EXPECT_TRUE(SinkWaitText("AT\r\r\nOK\r\n", kWaitMs)) << "command mode after the hangup";
}

TEST_F(ModemLineTest, EscapeThenATHHangsUpAndATDLCallsAgain) {
  Listen();
  OpenModem();
  // Shortened so that the 200 ms pauses below exceed the guard time without slowing the test.
  ModemLineSetGuardMs(150);
  DialIn();
  // The +++ counts as an escape only after a guard time of silence, so the pause has to come
  // before it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Type("+++");
  EXPECT_TRUE(SinkWaitText("\r\nOK\r\n", kWaitMs)) << "the OK comes a guard time after, by itself";
  EXPECT_TRUE(UartCarrier()) << "escaped, the connection stays";
  Type("ATO\r");
  EXPECT_TRUE(SinkWaitText("ATO\r\r\nCONNECT\r\n", kWaitMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Type("+++");
  // The OK of the first escape is still in the sink and would satisfy a wait for OK alone, so the
  // awaited text starts at the ATO that followed it.
  ASSERT_TRUE(SinkWaitText("ATO\r\r\nCONNECT\r\n\r\nOK\r\n", kWaitMs)) << SinkSeen();
  Type("ATH\r");
  EXPECT_TRUE(SinkWaitText("ATH\r\r\nOK\r\n", kWaitMs));
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  std::string got;
  EXPECT_TRUE(ReadToEnd(host, kWaitMs, &got)) << "the host sees the hangup";
  EXPECT_EQ(got.find("ATH"), std::string::npos) << "commands escaped are not sent";
  EXPECT_NE(got.find("+++"), std::string::npos) << "the escape characters are";
  close(host);
  host = -1;
  EXPECT_EQ(SinkSeen().find("NO CARRIER"), std::string::npos) << "a hangup asked for is no lost carrier";
  // Drops the earlier CONNECT results, which would otherwise satisfy the wait after the redial.
  SinkUse();
  Type("ATDL\r");
  host = AcceptWithin(listener, kWaitMs);
  EXPECT_GE(host, 0) << "ATDL dials the last host again";
  EXPECT_TRUE(SinkWaitText("\r\nCONNECT\r\n", kWaitMs));
}

TEST_F(ModemLineTest, HostTextWaitsForRoomAndArrivesWhole) {
  Listen();
  SinkUse(37);
  OpenModem();
  DialIn();
  // Removes the dial's echo and CONNECT, so that got can be compared with the host's text alone.
  SinkTakeAll();
  std::string text;
  for (int i = 0; i < 1500; i++) text += "Sector " + std::to_string(i) + " scanned.\r\n";
  // Sends from a thread of its own because a blocking send may have to wait until this thread
  // empties the sink; done in one thread, the two could wait for each other for good.
  std::thread sender([&] { SendAll(host, text); });
  std::string got;
  Clock::time_point start = Clock::now();
  // The time limit ends the loop if bytes are lost, and the comparison below then reports how many
  // came.
  while (got.size() < text.size() && MsSince(start) < 20000) {
    got += SinkTakeAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  EXPECT_FALSE(sink.overflow);
  EXPECT_TRUE(got == text) << got.size() << " of " << text.size();
}

TEST_F(ModemLineTest, TelnetPlaceDialsAtStartOnlyOnce) {
  Listen();
  Open(kTelnetPrefix + Here());
  host = AcceptWithin(listener, kWaitMs);
  ASSERT_GE(host, 0) << "the modem dials at start";
  EXPECT_TRUE(SinkWaitText("\r\nCONNECT\r\n", kWaitMs));
  EXPECT_TRUE(SinkWaitCarrier(true, kWaitMs));
  EXPECT_EQ(SinkSeen(), "\r\nCONNECT\r\n") << "no echo of a dial nobody typed";
  close(host);
  host = -1;
  EXPECT_TRUE(SinkWaitText("\r\nNO CARRIER\r\n", kWaitMs));
  EXPECT_TRUE(SinkWaitCarrier(false, kWaitMs));
  // The carrier watch reopens the port: that is no new start.
  UartClose();
  SinkUse();
  Open(kTelnetPrefix + Here());
  // A negative result means that no connection arrived within the 300 ms.
  EXPECT_LT(AcceptWithin(listener, 300), 0) << "no dial on a reopen";
  // No address is given: the modem still has the place from its first dial, although the port was
  // closed in between.
  Type("ATDL\r");
  host = AcceptWithin(listener, kWaitMs);
  EXPECT_GE(host, 0) << "the player redials";
  EXPECT_TRUE(SinkWaitText("\r\nCONNECT\r\n", kWaitMs));
}

TEST_F(ModemLineTest, ModemKeepsItsSettingsOverAReopen) {
  OpenModem();
  Type("ATE0\r");
  // The command's own line is still echoed, since echo is on while it is being typed; the AT after
  // the reopen is the first to show the setting.
  ASSERT_TRUE(SinkWaitText("ATE0\r\r\nOK\r\n", kWaitMs));
  UartClose();
  SinkUse();
  Open(kModemPath);
  Type("AT\r");
  EXPECT_TRUE(SinkWaitText("\r\nOK\r\n", kWaitMs));
  EXPECT_EQ(SinkSeen(), "\r\nOK\r\n") << "still no echo";
}

// No host, port 0, a name of digits only and a second colon are each turned down by the open
// itself with EINVAL, so no dial result has to be awaited.
TEST_F(ModemLineTest, BadTelnetPlacesDoNotOpen) {
  for (const char* path : {"telnet://", "telnet://host:0", "telnet://5551234", "telnet://host:23:1"}) {
    int err = 0;
    EXPECT_EQ(UartOpen(path, &err), UART_ERR_OPEN) << path;
    EXPECT_EQ(err, EINVAL) << path;
  }
}

}  // namespace
