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
