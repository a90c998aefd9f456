/*
 * Reads floors.txt into a Table, then scans the sources of the listed folders once, judging
 * includes as it goes and building a graph of which module includes which. The two circle checks
 * run on that finished graph, so they must come after the scan. Findings are appended to one
 * shared report string, and each check carries on after a finding so that a run shows as much as
 * it can. Only an unreadable or malformed table stops the run early.
 */
#include "tools/floors/floors.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A floor's place in Table::floors is its height: later rows stand higher. Rank reads that order,
// so it must stay the file's order.
struct Floor {
  std::string folder;
  std::set<std::string> may;  // folders it may include besides its own
};

struct UpArrow {
  std::string file;     // the including file
  std::string include;  // the included file
  bool seen;            // still in the tree
};

struct Table {
  std::vector<Floor> floors;
  std::vector<UpArrow> ups;
  std::vector<std::set<std::string>> circles;  // modules, each set one circle
};

using Graph = std::map<std::string, std::set<std::string>>;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A bad row does not stop the reading, so all bad rows are reported in one run; the false at the
// end keeps the half-read table from being used.
bool ReadTable(const std::string& root, Table* t, std::string* report) {
  std::ifstream in(root + "/floors.txt");
  if (!in) {
    *report += "floors.txt: cannot be read\n";
    return false;
  }
  bool ok = true;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    n++;
    std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    std::string where = "floors.txt:" + std::to_string(n) + ": ";
    // A floor may stand alone with no further folders; the size test keeps begin() + 2 within the
    // words.
    if (w[0] == "floor" && w.size() >= 2) {
      t->floors.push_back({w[1], std::set<std::string>(w.begin() + 2, w.end())});
    } else if (w[0] == "up" && w.size() >= 4) {
      t->ups.push_back({w[1], w[2], false});
    } else if (w[0] == "circle") {
      std::set<std::string> modules;
      size_t i = 1;
      // The first word without a slash starts the reason. "circle a/x b/y shared types" gives two
      // modules and stops at i = 3; "circle a/x a/x why" gives one, since the set drops the
      // repeat, and is refused.
      for (; i < w.size() && w[i].find('/') != std::string::npos; i++) modules.insert(w[i]);
      if (modules.size() < 2 || i == w.size()) {
        *report += where + "a circle names two modules or more, then why\n";
        ok = false;
      }
      t->circles.push_back(modules);
    } else {
      *report += where + "not a row: " + line + "\n";
      ok = false;
    }
  }
  return ok;
}

// A header and its source become one module: a/b.h and a/b.cpp both give a/b.
std::string Module(const std::string& path) { return path.substr(0, path.rfind('.')); }

std::string Top(const std::string& path) {
  size_t slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

const Floor* FindFloor(const Table& t, const std::string& folder) {
  for (const Floor& f : t.floors)
    if (f.folder == folder) return &f;
  return nullptr;
}

int Rank(const Table& t, const std::string& folder) {
  for (size_t i = 0; i < t.floors.size(); i++)
    if (t.floors[i].folder == folder) return int(i);
  return -1;
}

std::vector<std::string> SourcesOf(const std::string& root, const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // With ec a folder that cannot be opened yields no files instead of throwing; CheckIncludes
  // reports the missing folder itself. Subfolders are not entered.
  for (const auto& e : fs::directory_iterator(root + "/" + folder, ec)) {
    std::string ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
      files.push_back(folder + "/" + e.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the report's order the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The quoted include of a line, or "" when it has none.
std::string IncludeOf(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  // For #include "a/b.h" the quotes are at 9 and 15, so 5 characters are taken from 10. An include
  // in angle brackets has no quote and gives "".
  size_t open = line.find('"', i + 7);
  if (open == std::string::npos) return "";
  size_t close = line.find('"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The floor's own rights are tried first; an up row is marked seen only when it is what lets the
// include through.
bool Allowed(Table* t, const Floor& from, const std::string& file, const std::string& include) {
  std::string top = Top(include);
  if (top == from.folder || from.may.count(top)) return true;
  for (UpArrow& u : t->ups) {
    if (u.file == file && u.include == include) {
      u.seen = true;
      return true;
    }
  }
  return false;
}

// Called only for a refused include, to word the reason. The unknown folder must be tested first,
// as its rank of -1 would otherwise compare as the lowest floor.
std::string Breach(const Table& t, const Floor& from, const std::string& include) {
  std::string top = Top(include);
  if (Rank(t, top) < 0) return top.empty() ? "not a path of the tree" : top + "/ is not a floor";
  if (Rank(t, top) > Rank(t, from.folder)) return top + "/ stands above " + from.folder + "/";
  return from.folder + "/ may not include " + top + "/";
}

bool CheckIncludes(const std::string& root, Table* t, Graph* g, std::string* report) {
  bool ok = true;
  for (const Floor& f : t->floors) {
    if (!fs::is_directory(root + "/" + f.folder)) {
      *report += "floors.txt: no folder " + f.folder + "/\n";
      ok = false;
    }
    for (const std::string& file : SourcesOf(root, f.folder)) {
      std::ifstream in(root + "/" + file);
      int n = 0;
      (*g)[Module(file)];
      for (std::string line; std::getline(in, line);) {
        n++;
        std::string include = IncludeOf(line);
        if (include.empty()) continue;
        // Arrows enter the graph whether or not the include is allowed, so circles are found among
        // refused includes too. A source including its own header is left out, or it would be a
        // circle of one.
        if (FindFloor(*t, Top(include)) && Module(include) != Module(file))
          (*g)[Module(file)].insert(Module(include));
        if (Allowed(t, f, file, include)) continue;
        *report += file + ":" + std::to_string(n) + ": includes \"" + include + "\": " +
                   Breach(*t, f, include) + "\n";
        ok = false;
      }
    }
  }
  // Must wait until all floors are scanned, since any file read may still mark a row.
  for (const UpArrow& u : t->ups) {
    if (u.seen) continue;
    *report += "floors.txt: " + u.file + " no longer includes " + u.include + "\n";
    ok = false;
  }
  return ok;
}

bool InOneCircle(const Table& t, const std::string& a, const std::string& b) {
  for (const auto& c : t.circles)
    if (c.count(a) && c.count(b)) return true;
  return false;
}

// The modules reachable from one, along arrows inside its listed circle.
std::set<std::string> ReachInCircle(const Graph& g, const std::set<std::string>& circle,
                                    const std::string& from) {
  std::set<std::string> seen = {from};
  std::vector<std::string> todo = {from};
  while (!todo.empty()) {
    std::string m = todo.back();
    todo.pop_back();
    auto it = g.find(m);
    if (it == g.end()) continue;
    for (const std::string& next : it->second)
      if (circle.count(next) && seen.insert(next).second) todo.push_back(next);
  }
  return seen;
}

bool CheckListedCircles(const Table& t, const Graph& g, std::string* report) {
  bool ok = true;
  for (const auto& c : t.circles) {
    for (const std::string& m : c) {
      // The circle holds only if each member reaches all the others without leaving it. With a/x
      // and b/y including each other and c/z including a/x, the walk from a/x misses c/z, so the
      // row is reported.
      if (ReachInCircle(g, c, m) == c) continue;
      *report += "floors.txt: the circle of " + m + " no longer closes\n";
      ok = false;
      // One finding a circle is enough; the other members would mostly repeat it.
      break;
    }
  }
  return ok;
}

struct CircleSearch {
  const Table* t;
  const Graph* g;
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string* report;
  bool ok;
};

// Depth-first walk. An arrow to a module still on the path closes a circle; one to a finished
// module does not, as everything beyond it has been walked.
void Visit(CircleSearch* s, const std::string& m) {
  s->state[m] = 1;
  s->path.push_back(m);
  auto it = s->g->find(m);
  if (it != s->g->end()) {
    for (const std::string& next : it->second) {
      // Arrows between two members of a listed circle are not followed at all.
      if (InOneCircle(*s->t, m, next)) continue;
      if (s->state[next] == 1) {
        std::string text;
        // The path may begin before the circle: with p, a, b on it and an arrow from b to a, the
        // text starts at a and reads "a -> b -> a".
        auto from = std::find(s->path.begin(), s->path.end(), next);
        for (auto p = from; p != s->path.end(); ++p) text += *p + " -> ";
        *s->report += "a circle not in floors.txt: " + text + next + "\n";
        s->ok = false;
      } else if (s->state[next] == 0) {
        Visit(s, next);
      }
    }
  }
  s->path.pop_back();
  s->state[m] = 2;
}

bool CheckCircles(const Table& t, const Graph& g, std::string* report) {
  CircleSearch s = {&t, &g, {}, {}, report, true};
  // A module not met yet gets state 0 from the map's operator[]. Starting from each unvisited one
  // covers parts of the graph that no earlier start reaches.
  for (const auto& [m, _] : g)
    if (s.state[m] == 0) Visit(&s, m);
  return s.ok;
}

}  // namespace

bool FloorsCheck(const std::string& root, std::string* report) {
  Table t;
  if (!ReadTable(root, &t, report)) return false;
  Graph g;
  bool ok = CheckIncludes(root, &t, &g, report);
  // The check stands left of && so that it runs, and reports, even when ok is already false.
  ok = CheckListedCircles(t, g, report) && ok;
  ok = CheckCircles(t, g, report) && ok;
  return ok;
}
