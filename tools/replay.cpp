// replay [--edition vtrx3|vtrx2] [file]: runs a recorded session (the
// host's bytes, or the newer edition's log VTRX3.LOG) through the host
// stream headless and prints every change of the ship state and every
// command sent, with the check that caused it. The older edition keeps no
// log, so its session is always named.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/replay.h"
#include "older/replay2.h"
#include "state/edition.h"

static void StartNewer() {
  UseEdition(kEdition3);
  ReplayStart();
}

struct ReplayEdition {
  const char* name;
  const char* defaultFile;  // nullptr: a file must be named
  void (*start)();
};

static const ReplayEdition kEditions[] = {
    {"vtrx3", "VTRX3.LOG", StartNewer},
    {"vtrx2", nullptr, ReplayStart2},
};

static int Usage() {
  std::fprintf(stderr, "usage: replay [--edition vtrx3|vtrx2] [file]\n");
  return 2;
}

int main(int argc, char** argv) {
  const ReplayEdition* e = &kEditions[0];
  const char* name = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--edition") == 0 && i + 1 < argc) {
      e = nullptr;
      for (const ReplayEdition& k : kEditions)
        if (std::strcmp(argv[i + 1], k.name) == 0) e = &k;
      if (!e) return Usage();
      i++;
    } else if (!name && argv[i][0] != '-') {
      name = argv[i];
    } else {
      return Usage();
    }
  }
  if (!name) name = e->defaultFile;
  if (!name) return Usage();
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", name);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  e->start();
  std::fputs(ReplayBytes(bytes.str()).c_str(), stdout);
  return 0;
}
