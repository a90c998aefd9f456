// Runs a test in a fresh working directory, for the program's files.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

struct TempDir {
  std::string path;
  char previous[4096];
};

inline void TempDirEnter(TempDir* t) {
  char tmpl[] = "/tmp/vtrx-test-XXXXXX";
  t->path = mkdtemp(tmpl);
  if (!getcwd(t->previous, sizeof t->previous)) t->previous[0] = 0;
  if (chdir(t->path.c_str()) != 0) std::abort();
}

inline void TempDirLeave(TempDir* t) {
  if (chdir(t->previous) != 0) std::abort();
  std::system(("rm -rf '" + t->path + "'").c_str());
}
