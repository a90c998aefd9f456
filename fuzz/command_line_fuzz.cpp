// Fuzz target: both editions' command lines. The input is split at NUL
// bytes into parameters (the first byte chooses the edition). A line that
// parses gives a port of 1 to 4 and settings within their fields; one that
// does not says why in a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "fuzz/check.h"
#include "older/frame2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> params = {data[0] & 1 ? "vtrx2" : "vtrx3"};
  std::string cur;
  for (size_t i = 1; i < size && params.size() < 32; i++) {
    if (data[i] == 0) {
      params.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 1) params.push_back(cur);
  std::vector<char*> argv;
  for (std::string& p : params) argv.push_back(p.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(params.size());

  if (data[0] & 1) {
    int port = 0;
    std::string device, message;
    CommandLineResult2 r = ParseCommandLine2(argc, argv.data(), &port, &device, &message);
    if (r == CMDLINE2_OK)
      FuzzCheck(port >= 1 && port <= 4);
    else
      FuzzCheck(!message.empty());
  } else {
    CommandLine c;
    CommandLineResult r = ParseCommandLine(argc, argv.data(), &c);
    if (r == CMDLINE_OK) {
      FuzzCheck(c.comPortNumber >= 1 && c.comPortNumber <= 4);
      FuzzCheck(c.addressText.size() <= 6);
    } else if (r != CMDLINE_EMPTY) {
      FuzzCheck(!c.message.empty());
    }
  }
  return 0;
}
