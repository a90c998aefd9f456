// The older edition: 80x25 screen, one-parameter command line, no log.
#include "editions/edition.h"
#include "frame/program.h"

int main(int argc, char** argv) {
  UseEdition(kEdition2);
  ProgramBody(argc, argv);
}
