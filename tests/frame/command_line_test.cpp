/*
 * Runs tables of command lines through ParseCommandLine and the older ParseCommandLine2, and
 * checks which number of text rows suits a terminal size. Parse and Parse2 build an argv with the
 * program name in front, as main would receive it, and hand the parser's outputs back to the test.
 * Each table gives the result code together with the values stored, so it also fixes what remains
 * stored when a parameter is refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/startup.h"
#include "older/frame2.h"

// The entries point straight at the caller's string literals and the const is cast away only to
// fit the argv type, so the parser must not write through them.
static CommandLineResult Parse(std::vector<const char*> params, CommandLine* c) {
  std::vector<char*> argv{const_cast<char*>("vtrx3")};
  for (const char* p : params) argv.push_back(const_cast<char*>(p));
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), c);
}

// The numbers are checked after errors too, and hold what was read before parsing stopped: {"p2",
// "x"} is refused at "x" but leaves port 2, while {"xp1", "p1"} stops at once and leaves port 0.
struct CommandLineCase {
  std::vector<const char*> params;
  CommandLineResult result;
  const char* message;
  int port;
  uint16_t address, irq;
};

// Letters work in either case and a repeated parameter replaces the earlier one, so "p2" "p3"
// gives port 3. Addresses are decimal unless "$" leads: "a1016" is 0x3F8, while "a3f8" is no
// number and is refused. A lone "a$2F8" is stored before the lack of a port is reported.
TEST(CommandLine, ParametersAndErrors) {
  const CommandLineCase cases[] = {
      {{}, CMDLINE_EMPTY, "", 0, 0, 0},
      {{"p2"}, CMDLINE_OK, "", 2, 0, 0},
      {{"P3", "A$2E8", "I5"}, CMDLINE_OK, "", 3, 0x2E8, 5},
      {{"p2", "p3"}, CMDLINE_OK, "", 3, 0, 0},
      {{"p1", "a1016"}, CMDLINE_OK, "", 1, 0x3F8, 0},
      {{"p1", "a3f8"}, CMDLINE_BAD_ADDRESS, "Bad Com port address: 3f8", 1, 0, 0},
      {{"p1", "a$3F8000"}, CMDLINE_OK, "", 1, 0xF800, 0},  // cut to "$3F800", low 16 bits
      {{"p"}, CMDLINE_BAD_PORT, "Bad Com port number: ", 0, 0, 0},
      {{"p0"}, CMDLINE_BAD_PORT, "Bad Com port number: 0", 0, 0, 0},
      {{"p5"}, CMDLINE_BAD_PORT, "Bad Com port number: 5", 0, 0, 0},
      {{"p2", "x"}, CMDLINE_BAD_PARAMETER, "Bad Parameter: x", 2, 0, 0},
      {{"p2", "ifoo"}, CMDLINE_BAD_IRQ, "Bad Com port IRQ: foo", 2, 0, 0},
      {{"p1", "i0", "a0"}, CMDLINE_OK, "", 1, 0, 0},
      {{"a$2F8"}, CMDLINE_MISSING_PORT, "Missing Com port number.", 0, 0x2F8, 0},
      {{"xp1", "p1"}, CMDLINE_BAD_PARAMETER, "Bad Parameter: xp1", 0, 0, 0},
      {{"d"}, CMDLINE_BAD_PARAMETER, "Bad Parameter: d", 0, 0, 0},
      // What the user typed is shown, but never as controls for the terminal.
      {{"x\x1b]0;owned\x07"}, CMDLINE_BAD_PARAMETER, "Bad Parameter: x\\x1B]0;owned\\x07", 0, 0, 0},
      {{"p\t1"}, CMDLINE_BAD_PORT, "Bad Com port number: \\x091", 0, 0, 0},
  };
  for (const CommandLineCase& k : cases) {
    CommandLine c;
    // The case without parameters needs a label of its own, because params[0] of an empty vector
    // must not be read.
    std::string label = k.params.empty() ? "(none)" : k.params[0];
    EXPECT_EQ(Parse(k.params, &c), k.result) << label;
    EXPECT_EQ(c.message, k.message) << label;
    EXPECT_EQ(c.comPortNumber, k.port) << label;
    EXPECT_EQ(c.address, k.address) << label;
    EXPECT_EQ(c.irq, k.irq) << label;
  }
}

// The device is all the text after the "d", in either case of that letter, and it may stand before
// or after the port. Both parses use the same CommandLine, so the second also shows that an
// earlier device is replaced.
TEST(CommandLine, DeviceParameterNamesWhereThePortLeads) {
  CommandLine c;
  ASSERT_EQ(Parse({"p1", "d/dev/pts/7"}, &c), CMDLINE_OK);
  EXPECT_EQ(c.device, "/dev/pts/7");
  ASSERT_EQ(Parse({"D/dev/ttyUSB0", "p2"}, &c), CMDLINE_OK);
  EXPECT_EQ(c.device, "/dev/ttyUSB0");
}

TEST(CommandLine, ABarePlaceFirstLeadsComPortOneThere) {
  struct Case {
    std::vector<const char*> params;
    CommandLineResult result;
    int port;
    const char* device;
  } cases[] = {
      {{"telnet://bbs.example.org:2323"}, CMDLINE_OK, 1, "telnet://bbs.example.org:2323"},
      {{"modem"}, CMDLINE_OK, 1, "modem"},
      {{"exec:ssh bbs@host"}, CMDLINE_OK, 1, "exec:ssh bbs@host"},
      {{"modem", "p3", "a$2E8"}, CMDLINE_OK, 3, "modem"},  // a "p" still chooses the port
      {{"modem", "d/dev/pts/4"}, CMDLINE_OK, 1, "/dev/pts/4"},  // a later "d" replaces it
      {{"p2", "modem"}, CMDLINE_BAD_PARAMETER, 2, ""},     // only as the first parameter
      {{"/dev/ttyUSB0"}, CMDLINE_BAD_PARAMETER, 0, ""},    // a device needs its "d"
      {{"modems"}, CMDLINE_BAD_PARAMETER, 0, ""},
  };
  for (const Case& k : cases) {
    CommandLine c;
    EXPECT_EQ(Parse(k.params, &c), k.result) << k.params[0];
    EXPECT_EQ(c.comPortNumber, k.port) << k.params[0];
    EXPECT_EQ(c.device, k.device) << k.params[0];
  }
}

// Below 80 columns or 43 rows the answer is 0. From 43 to 49 rows it is 43, and from 50 rows up it
// stays 50 however large the terminal is, as 132 by 60 shows.
TEST(CommandLine, TextModeRowsForTheTerminalSize) {
  EXPECT_EQ(TextModeRows(80, 50), 50);
  EXPECT_EQ(TextModeRows(132, 60), 50);
  EXPECT_EQ(TextModeRows(80, 49), 43);
  EXPECT_EQ(TextModeRows(80, 43), 43);
  EXPECT_EQ(TextModeRows(80, 42), 0);
  EXPECT_EQ(TextModeRows(79, 50), 0);
  EXPECT_EQ(TextModeRows(0, 0), 0);
}

static CommandLineResult2 Parse2(std::vector<const char*> params, int* port, std::string* device,
                                 std::string* message) {
  std::vector<char*> argv{const_cast<char*>("vtrx2")};
  for (const char* p : params) argv.push_back(const_cast<char*>(p));
  return ParseCommandLine2(static_cast<int>(argv.size()), argv.data(), port, device, message);
}

// The port is a bare digit here, so "p2" is refused, and surplus parameters such as "extra" and
// "more" do no harm. A place given first chooses port 1.
TEST(CommandLineOlder, OneParameter) {
  struct Case {
    std::vector<const char*> params;
    CommandLineResult2 result;
    const char* message;
    int port;
  } cases[] = {
      {{"2"}, CMDLINE2_OK, "", 2},
      {{"4", "extra", "more"}, CMDLINE2_OK, "", 4},
      {{"0"}, CMDLINE2_BAD_PORT, "Error in command line.  Com port: 0", 0},
      {{"5"}, CMDLINE2_BAD_PORT, "Error in command line.  Com port: 5", 0},
      {{"p2"}, CMDLINE2_BAD_PORT, "Error in command line.  Com port: p2", 0},
      {{"\x1b[2J"}, CMDLINE2_BAD_PORT, "Error in command line.  Com port: \\x1B[2J", 0},
      {{}, CMDLINE2_MISSING, "Missing parameter.", 0},
      {{"telnet://bbs.example.org"}, CMDLINE2_OK, "", 1},
  };
  for (const Case& k : cases) {
    // port gets no value here, so ParseCommandLine2 has to store one on every path, 0 when it
    // refuses, before the check below reads it.
    int port;
    std::string device, message;
    EXPECT_EQ(Parse2(k.params, &port, &device, &message), k.result);
    // The text is compared only after a refusal; these cases set no rule for message after a
    // success.
    if (k.result != CMDLINE2_OK) {
      EXPECT_EQ(message, k.message);
    }
    EXPECT_EQ(port, k.port);
  }
  // After a port number, a second parameter that is a place becomes the device.
  int port;
  std::string device, message;
  Parse2({"2", "/dev/pts/9"}, &port, &device, &message);
  EXPECT_EQ(device, "/dev/pts/9");
}
