// replay [file]: runs a recorded session (the host's bytes, or the log
// VTRX3.LOG) through the host stream headless and prints every change of
// the ship state and every command sent, with the check that caused it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "editions/edition.h"
#include "recognition/replay.h"

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "VTRX3.LOG";
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", name);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  UseEdition(kEdition3);
  ReplayStart();
  std::fputs(ReplayBytes(bytes.str()).c_str(), stdout);
  return 0;
}
