// The game host simulator as a child process, for tests and tools that
// play against it: started with its notes on a pipe, where the first line
// says where it serves.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct Simulator {
  pid_t pid = -1;
  int out = -1;       // its notes
  std::string where;  // "127.0.0.1:PORT" or the pseudo-terminal's device
  ~Simulator();       // kills it if it still runs
};

// Runs path with args; false when it gave no place to connect within
// timeoutMs.
bool StartSimulator(Simulator* sim, const std::string& path, const std::vector<std::string>& args,
                    int timeoutMs);
// SIGTERM, then the exit status (-1 when it did not end within timeoutMs).
int StopSimulator(Simulator* sim, int timeoutMs);
// The client's port argument for the simulator's line.
std::string SimulatorPortArg(const Simulator& sim);
