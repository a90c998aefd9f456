// floors [ROOT]: checks the includes of the tree at ROOT (default .)
// against its floors.txt; exit 1 with one line a finding.
#include <cstdio>

#include "tools/floors/floors.h"

int main(int argc, char** argv) {
  std::string report;
  bool ok = FloorsCheck(argc > 1 ? argv[1] : ".", &report);
  std::fputs(report.c_str(), ok ? stdout : stderr);
  return ok ? 0 : 1;
}
