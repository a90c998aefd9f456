// The older edition's radio end to end: its cipher table file, and two
// copies of the real program exchanging an enciphered line.
#include <gtest/gtest.h>

#include "harness.h"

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

}  // namespace
