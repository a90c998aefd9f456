// The modem's command interpreter on its own: bytes in, answers, data and
// line actions out. The dialling itself is in modem_line_test.
#include "platform/modem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one run of typed bytes produced in total: both texts are joined in order, the action bits
// are ORed together, and target is the last non-empty one.
struct Step {
  std::string toDte, toHost, target;
  unsigned actions = 0;
};

// Feeds text as the program writes it, all at time nowMs.
Step Type(const std::string& text, long nowMs = 0) {
  Step s;
  for (unsigned char c : text) {
    // A fresh output for each byte, so an answer is added to the totals once, at the byte that
    // caused it.
    ModemOutput out{};
    ModemFromDte(c, nowMs, &out);
    s.toDte += out.toDte;
    s.toHost += out.toHost;
    s.actions |= out.actions;
    // Only the byte that completes a dial line brings a target; the empty ones of other bytes must
    // not wipe it.
    if (!out.target.empty()) s.target = out.target;
  }
  return s;
}

// Runs one event that comes from the line rather than the keyboard, such as ModemCarrierLost, and
// returns just the text the program would see.
std::string Events(void (*event)(ModemOutput*)) {
  ModemOutput out{};
  event(&out);
  return out.toDte;
}

// Goes online without typing a dial line. Both outputs are dropped, so the CONNECT text never
// shows up in a caller's checks. Call ModemPowerOn first, as the modem state is global and may be
// left over from an earlier case.
void DialAndConnect(const char* target) {
  ModemOutput out{};
  ModemDial(target, &out);
  ModemConnected(&out);
}

struct CommandCase {
  const char* before;  // typed first, its answers dropped
  const char* typed;
  const char* answer;  // what goes back to the program for typed
};

// Echo first (the command and its CR), then the result in the form the
// settings ask for.
const CommandCase kCommands[] = {
    {"", "AT\r", "AT\r\r\nOK\r\n"},
    {"", "at\r", "at\r\r\nOK\r\n"},
    {"", "AT E1 V1\r", "AT E1 V1\r\r\nOK\r\n"},
    {"", "ATE0\r", "ATE0\r\r\nOK\r\n"},
    {"ATE0\r", "AT\r", "\r\nOK\r\n"},
    {"ATE0\r", "ATE1\r", "\r\nOK\r\n"},
    {"", "ATV0\r", "ATV0\r0\r"},
    {"ATV0\r", "ATX\r", "ATX\r4\r"},
    {"ATV0\r", "ATV1\r", "ATV1\r\r\nOK\r\n"},
    {"", "ATQ1\r", "ATQ1\r"},
    {"ATQ1\r", "ATX\r", "ATX\r"},
    {"ATQ1\r", "ATQ0\r", "ATQ0\r\r\nOK\r\n"},
    {"", "ATE0V0\r", "ATE0V0\r0\r"},
    {"ATE0V0Q1\r", "ATZ\r", "\r\nOK\r\n"},
    {"", "ATI\r", "ATI\r\r\nVTRX network modem\r\n\r\nOK\r\n"},
    {"", "ATI0\r", "ATI0\r\r\nVTRX network modem\r\n\r\nOK\r\n"},
    {"", "ATH\r", "ATH\r\r\nOK\r\n"},
    {"", "ATH0\r", "ATH0\r\r\nOK\r\n"},
    {"", "ATO\r", "ATO\r\r\nNO CARRIER\r\n"},
    // Anything else is an error, and a line stops at its first error.
    {"", "ATX\r", "ATX\r\r\nERROR\r\n"},
    {"", "ATE2\r", "ATE2\r\r\nERROR\r\n"},
    {"", "ATH1\r", "ATH1\r\r\nERROR\r\n"},
    {"", "ATI9\r", "ATI9\r\r\nERROR\r\n"},
    {"", "ATS0=1\r", "ATS0=1\r\r\nERROR\r\n"},
    {"", "ATE0X\r", "ATE0X\r\r\nERROR\r\n"},  // E0 took effect before X failed...
    {"ATE0X\r", "AT\r", "\r\nOK\r\n"},     // ...and stays
    {"", "ATDT\r", "ATDT\r\r\nERROR\r\n"},
    {"", "ATDT 5551234\r", "ATDT 5551234\r\r\nERROR\r\n"},
    {"", "ATDT host:0\r", "ATDT host:0\r\r\nERROR\r\n"},
    {"", "ATDT host:65536\r", "ATDT host:65536\r\r\nERROR\r\n"},
    {"", "ATDT ho st!\r", "ATDT ho st!\r\r\nERROR\r\n"},
    {"", "ATDL\r", "ATDL\r\r\nERROR\r\n"},
    // Backspace takes back the last character typed.
    {"", "ATX\bE0\r", "ATX\b \bE0\r\r\nOK\r\n"},
    // Text that is no AT command is not for the modem: echoed, no answer.
    {"", "shi up\r", "shi up\r"},
    {"", "\r", "\r"},
};

TEST(ModemCommands, AnswersEachCommandAsTheSettingsSay) {
  for (const CommandCase& c : kCommands) {
    // The settings live in the global modem, so without this an ATE0 or ATQ1 of one row would
    // change the answers of the next.
    ModemPowerOn();
    Type(c.before);
    Step s = Type(c.typed);
    EXPECT_EQ(s.toDte, c.answer) << "before \"" << c.before << "\" typed \"" << c.typed << "\"";
    EXPECT_EQ(s.toHost, "") << c.typed;
  }
}

TEST(ModemCommands, ALineLongerThanTheModemKeepsIsAnError) {
  ModemPowerOn();
  // With the AT this is two characters over kModemLineMax before the carriage return. Only the end
  // of the answer is compared, which leaves open how much of the long line is echoed.
  Step s = Type("AT" + std::string(kModemLineMax, 'E') + "\r");
  EXPECT_TRUE(s.toDte.ends_with("\r\nERROR\r\n"));
  // The echo of ATE0 also shows that echo was still on after the rejected line.
  EXPECT_EQ(Type("ATE0\r").toDte, "ATE0\r\r\nOK\r\n");  // the next line is fresh
}

struct DialCase {
  const char* typed;
  const char* target;
};

const DialCase kDials[] = {
    {"ATDT bbs.example.net:2323\r", "bbs.example.net:2323"},
    {"ATDP bbs.example.net\r", "bbs.example.net"},
    {"ATD bbs.example.net\r", "bbs.example.net"},
    {"atdt 127.0.0.1 : 23\r", "127.0.0.1:23"},
    {"ATDT[::1]:2323;\r", "[::1]:2323"},
    {"ATDlocalhost\r", "localhost"},
};

TEST(ModemDial, DialStringBecomesTheTargetAndNoResultYet) {
  for (const DialCase& d : kDials) {
    ModemPowerOn();
    Step s = Type(d.typed);
    EXPECT_EQ(s.toDte, d.typed) << "only the echo before the dial's result";
    // Equality, not a bit test: the dial must be the sole action asked for. The cast matches the
    // unsigned type of Step::actions.
    EXPECT_EQ(s.actions, (unsigned)MODEM_DIAL) << d.typed;
    EXPECT_EQ(s.target, d.target) << d.typed;
    EXPECT_EQ(modem.mode, MODEM_DIALING) << d.typed;
  }
}

struct FailCase {
  ModemCode code;
  const char* verbose;
  const char* numeric;
};

// The verbose form is framed by CR LF on both sides; the numeric form is the digits and a single
// CR.
const FailCase kFailures[] = {
    {MODEM_BUSY, "\r\nBUSY\r\n", "7\r"},
    {MODEM_NO_ANSWER, "\r\nNO ANSWER\r\n", "8\r"},
    {MODEM_NO_CARRIER, "\r\nNO CARRIER\r\n", "3\r"},
};

TEST(ModemDial, FailedDialAnswersItsCodeAndRedialsTheLastHost) {
  for (const FailCase& f : kFailures) {
    for (bool verbose : {true, false}) {
      ModemPowerOn();
      if (!verbose) Type("ATV0\r");
      Type("ATDT bbs.example.net:2323\r");
      ModemOutput out{};
      ModemDialFailed(f.code, &out, "bbs.example.net: why");
      // The reason passed to ModemDialFailed follows the result as a line of its own in verbose
      // mode. In numeric mode it is left out, so the program reads "7\r" for busy and nothing
      // more.
      EXPECT_EQ(out.toDte, verbose ? std::string(f.verbose) + "bbs.example.net: why\r\n" : f.numeric);
      EXPECT_EQ(modem.mode, MODEM_COMMAND);
      // The target outlives the failed dial, in either result form. With no host dialled since
      // power-on, ATDL is an error, as kCommands has it.
      Step again = Type("ATDL\r");
      EXPECT_EQ(again.target, "bbs.example.net:2323");
      EXPECT_EQ(again.actions, (unsigned)MODEM_DIAL);
    }
  }
}

TEST(ModemDial, AnyByteDuringTheDialAbortsIt) {
  ModemPowerOn();
  Type("ATDT bbs.example.net\r");
  // The aborting byte is used up: it is neither echoed nor passed to a host.
  Step s = Type("x");
  EXPECT_EQ(s.toDte, "\r\nNO CARRIER\r\n");
  EXPECT_EQ(s.actions, (unsigned)MODEM_ABORT_DIAL);
  EXPECT_EQ(s.toHost, "");
  // The connection may complete just as the dial is aborted. ModemConnected then returns false and
  // prints nothing, and the caller has to drop the connection.
  ModemOutput late{};
  EXPECT_FALSE(ModemConnected(&late)) << "a connect after the abort must be hung up";
  EXPECT_EQ(late.toDte, "");
}

TEST(ModemOnline, ConnectThenDataGoesToTheHostUnechoedUntilTheCarrierGoes) {
  ModemPowerOn();
  Type("ATDT bbs.example.net\r");
  ModemOutput out{};
  EXPECT_TRUE(ModemConnected(&out));
  EXPECT_EQ(out.toDte, "\r\nCONNECT\r\n");
  Step s = Type("ATH\r");
  EXPECT_EQ(s.toHost, "ATH\r") << "online, AT commands are data";
  EXPECT_EQ(s.toDte, "");
  EXPECT_EQ(s.actions, 0u);
  EXPECT_EQ(Events(ModemCarrierLost), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(modem.mode, MODEM_COMMAND);
  EXPECT_EQ(Type("AT\r").toDte, "AT\r\r\nOK\r\n");
  EXPECT_EQ(Events(ModemCarrierLost), "") << "no carrier to lose";
}

struct Timed {
  long ms;
  char byte;
};

// tickAt is the time of the single ModemTick after the bytes, which is where the escape completes.
struct EscapeCase {
  const char* name;
  std::vector<Timed> bytes;  // after CONNECT at 0 ms, guard 1000 ms
  long tickAt;
  bool escapes;
};

// The last plus at 5200 plus the 1000 ms guard gives 6200: a tick then escapes, one at 6199 does
// not. A gap of 1000 ms between two pluses is already too long. Connecting does not count as data,
// so pluses at 0 ms need no quiet before them.
const EscapeCase kEscapes[] = {
    {"quiet before and after", {{5000, '+'}, {5100, '+'}, {5200, '+'}}, 6200, true},
    {"at once after connect", {{0, '+'}, {1, '+'}, {2, '+'}}, 1002, true},
    {"after-guard not yet over", {{5000, '+'}, {5100, '+'}, {5200, '+'}}, 6199, false},
    {"data just before", {{4500, 'x'}, {5000, '+'}, {5100, '+'}, {5200, '+'}}, 7000, false},
    {"a byte after the third", {{5000, '+'}, {5100, '+'}, {5200, '+'}, {5300, 'x'}}, 7000, false},
    {"a fourth plus", {{5000, '+'}, {5100, '+'}, {5200, '+'}, {5300, '+'}}, 7000, false},
    {"pluses too far apart", {{5000, '+'}, {6000, '+'}, {6100, '+'}}, 8000, false},
};

TEST(ModemOnline, EscapeNeedsAGuardTimeOfQuietOnBothSides) {
  for (const EscapeCase& e : kEscapes) {
    ModemPowerOn();
    DialAndConnect("bbs.example.net");
    std::string toHost;
    for (const Timed& t : e.bytes) {
      ModemOutput out{};
      ModemFromDte((unsigned char)t.byte, t.ms, &out);
      toHost += out.toHost;
      // The pluses themselves draw no answer; OK may come only from the tick below.
      EXPECT_EQ(out.toDte, "") << e.name;
    }
    EXPECT_EQ(toHost.size(), e.bytes.size()) << e.name << ": the escape characters go to the host too";
    ModemOutput out{};
    ModemTick(e.tickAt, &out);
    EXPECT_EQ(out.toDte, e.escapes ? "\r\nOK\r\n" : "") << e.name;
    EXPECT_EQ(modem.mode, e.escapes ? MODEM_COMMAND : MODEM_ONLINE) << e.name;
  }
}

// The program sends a typed line and its carriage return at once, so
// "+++" typed as a line of its own is the escape, at its carriage return.
TEST(ModemOnline, PlusesTypedAsALineOfTheirOwnEscapeAtOnce) {
  struct LineCase {
    const char* name;
    long quietMs;        // since the last data before the line
    const char* line;    // sent at once
    bool escapes;
    const char* toHost;  // what reached the host of the line
  } cases[] = {
      {"+++ alone after a quiet second", 1000, "+++\r", true, "+++"},
      {"+++ alone, data just before", 999, "+++\r", false, "+++\r"},
      {"part of a longer line", 5000, "say +++\r", false, "say +++\r"},
      {"four pluses", 5000, "++++\r", false, "++++\r"},
      {"two pluses", 5000, "++\r", false, "++\r"},
  };
  for (const LineCase& c : cases) {
    ModemPowerOn();
    DialAndConnect("bbs.example.net");
    // Sets the time of the last data to 1000, from which quietMs counts. A line at 2000 has had
    // exactly the guard time of quiet and escapes; one at 1999 has not. On an escape the carriage
    // return is swallowed, so the host gets "+++" alone.
    Type("shi up\r", 1000);
    Step s = Type(c.line, 1000 + c.quietMs);
    EXPECT_EQ(s.toHost, c.toHost) << c.name;
    EXPECT_EQ(s.toDte, c.escapes ? "\r\nOK\r\n" : "") << c.name;
    EXPECT_EQ(modem.mode, c.escapes ? MODEM_COMMAND : MODEM_ONLINE) << c.name;
    // Well past the guard time, a tick must neither repeat the OK nor turn a line that did not
    // escape into a late escape.
    ModemOutput later{};
    ModemTick(1000 + c.quietMs + 5000, &later);
    EXPECT_EQ(later.toDte, "") << c.name << ": no second OK";
  }
  // Escaped so, the next line is a command: ATH hangs up.
  ModemPowerOn();
  DialAndConnect("bbs.example.net");
  Type("+++\r", 5000);
  Step hang = Type("ATH\r", 5100);
  EXPECT_EQ(hang.toDte, "ATH\r\r\nOK\r\n");
  EXPECT_EQ(hang.toHost, "");
  EXPECT_EQ(hang.actions, (unsigned)MODEM_HANG_UP);
}

TEST(ModemOnline, EscapedTheConnectionStaysForATOAndGoesWithATH) {
  ModemPowerOn();
  DialAndConnect("bbs.example.net");
  Type("+++", 5000);
  // The deadline is the third plus at 5000 plus the guard of 1000, the time at which ModemTick has
  // work to do. It is -1 when nothing is pending.
  EXPECT_EQ(ModemDeadline(), 6000);
  ModemOutput out{};
  ModemTick(6000, &out);
  // Everything below types commands, which would go to the host as data if the escape had failed,
  // so the test stops here.
  ASSERT_EQ(modem.mode, MODEM_COMMAND);
  EXPECT_EQ(ModemDeadline(), -1);
  EXPECT_EQ(Type("ATDT other.example\r", 7000).toDte, "ATDT other.example\r\r\nERROR\r\n")
      << "no dial while connected";
  Step back = Type("ATO\r", 7000);
  EXPECT_EQ(back.toDte, "ATO\r\r\nCONNECT\r\n");
  EXPECT_EQ(Type("data", 7100).toHost, "data");
  // The last data went out at 7100, so the quiet before these pluses is 1900 ms, more than the
  // guard.
  Type("+++", 9000);
  ModemTick(10000, &out);
  Step hang = Type("ATH\r", 10000);
  EXPECT_EQ(hang.toDte, "ATH\r\r\nOK\r\n");
  EXPECT_EQ(hang.actions, (unsigned)MODEM_HANG_UP);
  // ATH clears the connection at once, without waiting for ModemCarrierLost, so the ATO below
  // finds nothing to return to.
  EXPECT_FALSE(modem.connected);
  EXPECT_EQ(Type("ATO\r").toDte, "ATO\r\r\nNO CARRIER\r\n");
}

TEST(ModemOnline, ATZHangsUpAndRestoresTheSettings) {
  ModemPowerOn();
  DialAndConnect("bbs.example.net");
  Type("+++", 5000);
  ModemOutput out{};
  ModemTick(6000, &out);
  Type("ATE0V0\r", 6000);
  Step z = Type("ATZ\r", 6000);
  // ATZ itself is not echoed, as echo was still off while it was typed, but its result is already
  // verbose: the settings are restored before the answer is made.
  EXPECT_EQ(z.toDte, "\r\nOK\r\n");
  EXPECT_EQ(z.actions, (unsigned)MODEM_HANG_UP);
  EXPECT_TRUE(modem.echo);
  EXPECT_TRUE(modem.verbose);
}

struct TargetCase {
  const char* text;
  bool ok;
  const char* host;
  int port;
};

// Without a port the result is 23, and a given one must be 1 to 65535 with nothing after it.
// Brackets around an IPv6 address are stripped. Digits alone are refused as a host, though a
// dotted address is accepted. For refused rows the host and port are fillers that are not
// compared.
const TargetCase kTargets[] = {
    {"bbs.example.net", true, "bbs.example.net", 23},
    {"bbs.example.net:2323", true, "bbs.example.net", 2323},
    {"127.0.0.1:65535", true, "127.0.0.1", 65535},
    {"[::1]", true, "::1", 23},
    {"[::1]:2323", true, "::1", 2323},
    {"my-host_1", true, "my-host_1", 23},
    {"", false, "", 0},
    {":23", false, "", 0},
    {"host:", false, "", 0},
    {"host:0", false, "", 0},
    {"host:99999", false, "", 0},
    {"host:23x", false, "", 0},
    {"host:23:24", false, "", 0},
    {"5551234", false, "", 0},
    {"[::1", false, "", 0},
    {"[]:23", false, "", 0},
    {"[::1]23", false, "", 0},
    {"host/path", false, "", 0},
};

TEST(ModemTargets, HostAndPortAreSplitAndChecked) {
  for (const TargetCase& t : kTargets) {
    // Starting values that no row expects, so a successful parse that left either one unset would
    // be noticed.
    std::string host = "unchanged";
    int port = -1;
    EXPECT_EQ(ModemParseTarget(t.text, &host, &port), t.ok) << t.text;
    if (!t.ok) continue;
    EXPECT_EQ(host, t.host) << t.text;
    EXPECT_EQ(port, t.port) << t.text;
  }
}

}  // namespace
