/*
 * Runs a program as a child with its standard output on a pipe, and learns from the first line
 * printed where to connect. Starting fills in the process id, the pipe's read end and the address;
 * stopping reaps the child and sets the id to -1, so the destructor will not signal a number that
 * may since have been reused.
 */
#include "simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

Simulator::~Simulator() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (out >= 0) close(out);
}

// Reads one line of the child's output, waiting at most timeoutMs.
static std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  for (int waited = 0; waited < timeoutMs;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      waited += 50;
      continue;
    }
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

bool StartSimulator(Simulator* sim, const std::string& path, const std::vector<std::string>& args,
                    int timeoutMs) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  sim->pid = fork();
  if (sim->pid == 0) {
    // The copy on descriptor 1 lacks close-on-exec, so it alone of the pipe survives execv.
    dup2(pipeFds[1], 1);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a child that dies early gives end of file instead of a
  // full timeout.
  close(pipeFds[1]);
  sim->out = pipeFds[0];
  if (sim->pid < 0) return false;
  std::string first = ReadLine(sim->out, timeoutMs);
  for (const char* tag : {"Telnet: ", "COM line: "})
    if (first.rfind(tag, 0) == 0) sim->where = first.substr(strlen(tag));
  return !sim->where.empty();
}

int StopSimulator(Simulator* sim, int timeoutMs) {
  kill(sim->pid, SIGTERM);
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    int status;
    if (waitpid(sim->pid, &status, WNOHANG) == sim->pid) {
      sim->pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10000);
  }
  return -1;
}

std::string SimulatorPortArg(const Simulator& sim) {
  return sim.where.rfind("/dev/", 0) == 0 ? "d" + sim.where : "dtelnet://" + sim.where;
}
