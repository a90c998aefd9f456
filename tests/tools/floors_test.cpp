// The floors check on small trees: each breach is found and named with its
// file, line and include; the table's own exceptions let just theirs pass.
#include "tools/floors/floors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace {

const char kTable[] =
    "# bottom up\n"
    "floor low\n"
    "floor mid   low\n"
    "floor high  low mid\n";

// A tree that keeps its floors: low below mid below high.
const std::map<std::string, std::string> kTree = {
    {"low/a.h", "#pragma once\n"},
    {"low/a.cpp", "#include \"low/a.h\"\n\n#include <cstdio>\n"},
    {"mid/b.h", "#pragma once\n#include \"low/a.h\"\n"},
    {"high/c.cpp", "#include \"mid/b.h\"\n#include \"low/a.h\"\n"},
};

// A case can add or replace whole files but cannot remove one from the tree. Its finding is
// searched for as a substring, so the report may hold other lines too.
struct Case {
  const char* what;
  std::map<std::string, std::string> files;  // added to or replacing the tree's
  const char* tableRows;                     // added to the table
  bool passes;
  const char* finding;  // a line of the report, when it fails
};

// Several cases include high/e.h or bench/x.h without creating them, so the verdict has to come
// from the path in the include line. Circles are between modules, a header and its source counting
// as one: low/a.cpp includes low/d.h, which includes low/a.h, closing low/a -> low/d -> low/a
// though no file includes itself. Exceptions must stay in use: a kept arrow or circle that is gone
// fails the check.
const Case kCases[] = {
    {"the tree as it is", {}, "", true, ""},
    {"an include up a floor",
     {{"low/a.cpp", "#include \"low/a.h\"\n#include \"high/e.h\"\n"}},
     "",
     false,
     "low/a.cpp:2: includes \"high/e.h\": high/ stands above low/"},
    {"an include up a floor, indented and spaced",
     {{"mid/b.h", "#pragma once\n  #  include \"high/e.h\"  // why not\n"}},
     "",
     false,
     "mid/b.h:2: includes \"high/e.h\": high/ stands above mid/"},
    {"an include of a folder that is no floor",
     {{"mid/b.h", "#pragma once\n#include \"bench/x.h\"\n"}},
     "",
     false,
     "mid/b.h:2: includes \"bench/x.h\": bench/ is not a floor"},
    {"a lower floor its row does not name",
     {{"top/e.cpp", "#include \"low/a.h\"\n"}},
     "floor top  high\n",
     false,
     "top/e.cpp:1: includes \"low/a.h\": top/ may not include low/"},
    {"an upward arrow the table keeps",
     {{"low/a.cpp", "#include \"low/a.h\"\n#include \"high/e.h\"\n"}},
     "up low/a.cpp high/e.h  the reason\n",
     true,
     ""},
    {"a kept arrow that is gone",
     {},
     "up low/a.cpp high/e.h  the reason\n",
     false,
     "floors.txt: low/a.cpp no longer includes high/e.h"},
    {"a circle of modules",
     {{"low/d.h", "#pragma once\n#include \"low/a.h\"\n"}, {"low/a.cpp", "#include \"low/d.h\"\n"}},
     "",
     false,
     "a circle not in floors.txt: low/a -> low/d -> low/a"},
    {"a circle the table keeps",
     {{"low/d.h", "#pragma once\n#include \"low/a.h\"\n"}, {"low/a.cpp", "#include \"low/d.h\"\n"}},
     "circle low/a low/d  the reason\n",
     true,
     ""},
    {"a kept circle that no longer closes",
     {{"low/d.h", "#pragma once\n"}},
     "circle low/a low/d  the reason\n",
     false,
     "floors.txt: the circle of low/a no longer closes"},
    {"a floor with no folder", {}, "floor roof  low\n", false, "floors.txt: no folder roof/"},
    {"a row the table does not know", {}, "flor roof\n", false, "floors.txt:5: not a row: flor roof"},
};

// Paths are relative, so this must run after TempDirEnter. A bare name such as floors.txt has an
// empty parent, for which there is no directory to create.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream(path) << text;
}

TEST(Floors, EachBreachIsFoundAndNamed) {
  for (const Case& c : kCases) {
    // A new directory for each case keeps files added by one, such as low/d.h, out of the next
    // one's tree.
    TempDir dir;
    TempDirEnter(&dir);
    std::map<std::string, std::string> files = kTree;
    // Assigning by path replaces a file of the same name in the copy, leaving kTree intact for
    // later cases.
    for (const auto& [path, text] : c.files) files[path] = text;
    for (const auto& [path, text] : files) Write(path, text);
    Write("floors.txt", std::string(kTable) + c.tableRows);
    std::string report;
    bool passes = FloorsCheck(".", &report);
    // The result and report are already in memory, so the directory can go before the expectations
    // are checked.
    TempDirLeave(&dir);
    EXPECT_EQ(passes, c.passes) << c.what << "\n" << report;
    // For a passing case only the return value is checked, not what the report says.
    if (!c.passes) {
      EXPECT_NE(report.find(c.finding), std::string::npos) << c.what << "\n" << report;
    }
  }
}

}  // namespace
