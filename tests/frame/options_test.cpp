#include <gtest/gtest.h>

#include <vector>

#include "frame/options.h"

static LinuxOption Find(std::vector<const char*> params) {
  std::vector<char*> argv{const_cast<char*>("vtrx3")};
  for (const char* p : params) argv.push_back(const_cast<char*>(p));
  return FindLinuxOption(static_cast<int>(argv.size()), argv.data());
}

TEST(LinuxOptions, FoundWhereverTheyStand) {
  EXPECT_EQ(Find({}), LINUX_OPTION_NONE);
  EXPECT_EQ(Find({"--help"}), LINUX_OPTION_HELP);
  EXPECT_EQ(Find({"p1", "-h"}), LINUX_OPTION_HELP);
  EXPECT_EQ(Find({"-V"}), LINUX_OPTION_VERSION);
  EXPECT_EQ(Find({"x", "--version", "--help"}), LINUX_OPTION_VERSION);  // the first one counts
  // Near misses are parameters, refused by the game's own rules.
  EXPECT_EQ(Find({"-help", "--HELP", "-v", "--help=x", "h"}), LINUX_OPTION_NONE);
}

// The settings options come out of the line, whichever form and place;
// the game's parameters stay in order; a bad one names itself.
TEST(LinuxOptions, SettingsTakenOutOfTheLine) {
  struct Case {
    std::vector<const char*> params;
    const char* rest;     // the game's parameters left, joined by blanks
    const char* dir;
    int speed, dataBits;
    char parity;
    int stopBits;
    const char* error;    // the message when refused, else null
  } cases[] = {
      {{"p1"}, "p1", "", 0, 0, 'N', 1, nullptr},
      {{"--dir", "games", "p2", "dmodem"}, "p2 dmodem", "games", 0, 0, 'N', 1, nullptr},
      {{"p1", "--dir=a b", "i5"}, "p1 i5", "a b", 0, 0, 'N', 1, nullptr},
      {{"--speed", "38400", "p1", "--frame=7e2"}, "p1", "", 38400, 7, 'E', 2, nullptr},
      {{"--frame", "8N1", "--speed=115200", "1", "/dev/ttyUSB0"}, "1 /dev/ttyUSB0", "", 115200, 8, 'N', 1, nullptr},
      {{"--dir", "a", "--dir", "b", "p1"}, "p1", "b", 0, 0, 'N', 1, nullptr},  // the later one counts
      {{"--frame", "5O1", "p1"}, "p1", "", 0, 5, 'O', 1, nullptr},
      {{"--dir"}, "", "", 0, 0, 'N', 1, "--dir needs a value"},
      {{"p1", "--dir="}, "", "", 0, 0, 'N', 1, "--dir needs a directory"},
      {{"--speed", "9600x"}, "", "", 0, 0, 'N', 1, "Bad line speed: 9600x (bit/s, such as 9600, 38400 or 115200)"},
      {{"--speed", "-9600"}, "", "", 0, 0, 'N', 1, "Bad line speed: -9600 (bit/s, such as 9600, 38400 or 115200)"},
      {{"--speed", "12345"}, "", "", 0, 0, 'N', 1, "Bad line speed: 12345 (bit/s, such as 9600, 38400 or 115200)"},
      {{"--speed", "99999999999999999999"}, "", "", 0, 0, 'N', 1,
       "Bad line speed: 99999999999999999999 (bit/s, such as 9600, 38400 or 115200)"},
      {{"--frame", "9N1"}, "", "", 0, 0, 'N', 1,
       "Bad line framing: 9N1 (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)"},
      {{"--frame", "8N11"}, "", "", 0, 0, 'N', 1,
       "Bad line framing: 8N11 (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)"},
      {{"--frame", "8M1"}, "", "", 0, 0, 'N', 1,
       "Bad line framing: 8M1 (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)"},
      // Near misses are the game's parameters, refused by its own rules.
      {{"--directory", "x", "--speed9600"}, "--directory x --speed9600", "", 0, 0, 'N', 1, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("vtrx3")};
    for (const char* p : c.params) argv.push_back(const_cast<char*>(p));
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    LinuxSettings s;
    std::string message;
    bool ok = TakeLinuxSettings(&argc, argv.data(), &s, &message);
    std::string label = c.params.empty() ? "" : c.params[0];
    SCOPED_TRACE(label + (c.params.size() > 1 ? std::string(" ") + c.params[1] : ""));
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(message, c.error);
      continue;
    }
    ASSERT_TRUE(ok) << message;
    std::string rest;
    for (int i = 1; i < argc; i++) rest += (i > 1 ? " " : "") + std::string(argv[i]);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(s.dir, c.dir);
    EXPECT_EQ(s.line.speed, c.speed);
    EXPECT_EQ(s.line.dataBits, c.dataBits);
    if (c.dataBits) {
      EXPECT_EQ(s.line.parity, c.parity);
      EXPECT_EQ(s.line.stopBits, c.stopBits);
    }
  }
}

TEST(LinuxOptions, ParametersAreShownWithoutTheirControls) {
  struct Case {
    const char* in;
    const char* shown;
  } cases[] = {
      {"p9", "p9"},
      {"", ""},
      {"a$2E8 x", "a$2E8 x"},
      {"\x1b[2J\x1b]0;t\x07", "\\x1B[2J\\x1B]0;t\\x07"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
      {"del\x7f", "del\\x7F"},
      {"back\\x1B", "back\\\\x1B"},                 // a typed "\x1B" is not mistaken for ESC
      {"gr\xc3\xbc\xc3\x9f \xe2\x95\x94", "gr\xc3\xbc\xc3\x9f \xe2\x95\x94"},  // UTF-8 stays
      {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},            // C1 CSI, UTF-8 encoded
      {"\x9b" "2J", "\\x9B2J"},                     // C1 CSI, a raw byte
      {"\xc0\xaf", "\\xC0\\xAF"},                   // overlong "/"
      {"\xe2\x95", "\\xE2\\x95"},                   // cut short at the end
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(ShownParameter(c.in), c.shown) << c.shown;
}
