// A program run as the foreground job of a terminal, under a session
// leader of ours, as a shell runs it. The leader holds the terminal until
// JobEnd: were the program the session leader, its exit would hang the
// terminal up and throw away what it wrote last before it was read.
#pragma once
#include <string>
#include <vector>

#include <sys/types.h>

struct Job {
  pid_t pid;      // the program
  pid_t leader;   // its session leader, our child
  int statusFd;   // from the leader: the program's pid, then its wait status
  int releaseFd;  // closing it lets the leader end
  bool exited;    // the program's wait status has arrived
  int exitCode;   // its exit status, or 128 + the signal that ended it
};

// Runs argv[0] (a path) with argv and env in workdir, with termSlave as its
// terminal: stdin, stdout, stderr and controlling terminal. False when it
// cannot run (j is then ended).
bool JobStart(Job* j, const std::vector<std::string>& argv, const std::vector<std::string>& env,
              int termSlave, const std::string& workdir);
// Waits at most timeoutMs (0: just looks) for the program to end.
bool JobEnded(Job* j, int timeoutMs);
void JobSignal(Job* j, int sig);
// Kills the program if it still runs and lets the leader go.
void JobEnd(Job* j);
