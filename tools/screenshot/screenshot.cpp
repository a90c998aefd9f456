// screenshot: plays a short scripted game against the host simulator and
// draws the client's screen as a PNG, for the README.
//
//   screenshot --host VANTARION_HOST --client VTRX3 --out FILE.png
//              [--older] [-- HOST_ARG...]
//
// --older: the client is vtrx2 on an 80x25 screen, against the
// simulator's older release.
//
// The simulator listens on a loopback port; the client dials it through
// its built-in modem, as a player would.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "screen_png.h"
#include "simulator_process.h"

namespace {

// What the player does before the picture is taken: each step presses
// keys, types a command or waits for the screen to show a text.
struct Step {
  const char* keys;  // comma-separated key names, or nullptr
  const char* type;  // a command line, sent with Enter, or nullptr
  const char* waitFor;
  int pauseMs;
};

const Step kScript[] = {
    {nullptr, nullptr, "Commander", 0},
    {"Alt-R,N", nullptr, "Navigational Report", 2000},
    {"Alt-P", nullptr, nullptr, 300},
    {nullptr, "sca sh A", "Bearing", 2500},
    {"Alt-0", nullptr, "Sector Scan", 4000},
    {nullptr, nullptr, nullptr, 0},
};

// The older game: the second report names the ship, a course is set by
// sector number, then a long-range scan fills its page.
const Step kOlderScript[] = {
    {nullptr, nullptr, "Ship ", 0},
    {"Alt-R,S", nullptr, "Systems Report", 1000},
    {"Alt-A,S,3,8,7", nullptr, "heading 135", 1000},
    {"Alt--", nullptr, "Long Range Scan", 2500},
    {nullptr, nullptr, nullptr, 0},
};

bool Play(Session* s, const Step& step) {
  if (step.keys) {
    std::string keys = step.keys;
    for (size_t from = 0; from <= keys.size();) {
      size_t comma = keys.find(',', from);
      if (comma == std::string::npos) comma = keys.size();
      if (!PressKey(s, keys.substr(from, comma - from))) return false;
      from = comma + 1;
    }
  }
  if (step.type) {
    TypeText(s, step.type);
    PressKey(s, "Enter");
  }
  if (step.waitFor && !WaitForText(s, step.waitFor, 20000)) return false;
  if (step.pauseMs) usleep(step.pauseMs * 1000);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: screenshot --host VANTARION_HOST --client VTRX3 --out FILE.png [--older] [-- HOST_ARG...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string hostPath, clientPath, out;
  std::vector<std::string> hostArgs;
  bool older = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--") {
      hostArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (a == "--older") {
      older = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    if (a == "--host") hostPath = argv[++i];
    else if (a == "--client") clientPath = argv[++i];
    else if (a == "--out") out = argv[++i];
    else return Usage();
  }
  if (hostPath.empty() || clientPath.empty() || out.empty()) return Usage();

  Simulator host;
  std::vector<std::string> args = {"--telnet", "0"};
  if (older) args.insert(args.end(), {"--release", "older"});
  args.insert(args.end(), hostArgs.begin(), hostArgs.end());
  if (!StartSimulator(&host, hostPath, args, 5000)) {
    std::fprintf(stderr, "screenshot: the simulator gave no place to connect\n");
    return 1;
  }
  const int cols = 80, rows = older ? 25 : 50;
  std::vector<std::string> clientArgs = {"p1", SimulatorPortArg(host)};
  if (older) clientArgs = {"1", "telnet://" + host.where};
  Session* s = SessionStart(clientPath.c_str(), clientArgs, cols, rows, nullptr);
  int status = 0;
  for (const Step* step = older ? kOlderScript : kScript; step->keys || step->type || step->waitFor; step++) {
    if (!s || !Play(s, *step)) {
      std::fprintf(stderr, "screenshot: the game did not go as scripted; the screen was:\n%s\n",
                   s ? ScreenDump(s).c_str() : "(no client)");
      status = 1;
      break;
    }
  }
  std::string why;
  if (status == 0 && !WriteScreenPng(out, cols, rows, [&](int c, int r) { return ScreenCell(s, c, r); }, &why)) {
    std::fprintf(stderr, "screenshot: %s\n", why.c_str());
    status = 1;
  }
  if (s) SessionEnd(s);
  StopSimulator(&host, 5000);
  return status;
}
