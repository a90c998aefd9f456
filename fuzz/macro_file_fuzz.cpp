// Fuzz target: the macro file. Its bytes are written to a file and loaded
// as at start-up; each macro must be what a plain reading of the format
// gives: line k of the file (ended by CR LF, LF or CR; Ctrl-Z ends the
// text), cut to 127 characters.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "fuzz/check.h"

static std::vector<std::string> PlainReading(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (lines.size() < static_cast<size_t>(kMacroCount) && i < size && data[i] != 26) {
    std::string line;
    while (i < size && data[i] != '\n' && data[i] != '\r' && data[i] != 26) line.push_back(static_cast<char>(data[i++]));
    if (i < size && data[i] == '\r') {
      i++;
      if (i < size && data[i] == '\n') i++;
    } else if (i < size && data[i] == '\n') {
      i++;
    }
    line = line.substr(0, kMacroMax);
    lines.push_back(line.substr(0, std::strlen(line.c_str())));  // a NUL ends the C string
  }
  return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    char inMemory[] = "/dev/shm/vtrx-macro-fuzz-XXXXXX";  // a write per run
    char onDisk[] = "/tmp/vtrx-macro-fuzz-XXXXXX";
    const char* dir = mkdtemp(inMemory);
    if (!dir) dir = mkdtemp(onDisk);
    FuzzCheck(dir != nullptr);
    return std::string(dir) + "/vtrx3.key";
  }();
  std::FILE* f = std::fopen(file.c_str(), "wb");
  FuzzCheck(f != nullptr);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  LoadMacros(file.c_str());
  std::vector<std::string> lines = PlainReading(data, size);
  for (int k = 1; k <= kMacroCount; k++) {
    std::string want = static_cast<size_t>(k) <= lines.size() ? lines[k - 1] : "";
    FuzzCheck(want == macroLines[k]);
  }
  return 0;
}
