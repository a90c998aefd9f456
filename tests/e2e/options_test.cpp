// The command line as a Linux user meets it: the options beside the
// game's parameters, what each form prints first, and its exit status.
// The programs run with pipes for their output, so stdout and stderr are
// told apart; nothing here needs a terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Ran {
  int code = -1;    // exit status, 128 + signal, or -1 when it did not end
  std::string out;  // what it wrote to stdout
  std::string err;  // what it wrote to stderr
};

// Runs binary with args in a scratch directory, stdin /dev/null, and
// waits at most 10 s for it to end.
Ran RunProgram(const std::string& binary, const std::vector<std::string>& args) {
  Ran r;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
  char dir[] = "/tmp/vtrx-options-XXXXXX";
  if (!mkdtemp(dir)) return r;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(dir) != 0) _exit(126);
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, 10000) > 0) {
    for (int i = 0; i < 2; i++) {
      if (!fds[i].revents) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, n);
      } else {
        fds[i].fd = -1;
        open--;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status;
  if (open == 0 && waitpid(pid, &status, 0) == pid) {
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  rmdir(dir);  // the refusals below write no file
  return r;
}

std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

const char kUsage3[] = "Usage: vtrx3 [OPTION]... [telnet://HOST[:PORT] | modem | exec:COMMAND |";
const char kUsage2[] = "Usage: vtrx2 [OPTION]... [telnet://HOST[:PORT] | modem | exec:COMMAND |";

TEST(Options, EachFormItsFirstLineAndItsStatus) {
  const std::string vtrx3 = VTRX3_PATH, vtrx2 = VTRX2_PATH, host = VANTARION_HOST_PATH;
  const std::string runSh = RUN_SH_PATH;
  struct Case {
    std::string binary;
    std::vector<std::string> args;
    bool toStdout;       // the first line is on stdout, and stderr is empty
    const char* first;   // the first line
    int code;
  } cases[] = {
      {vtrx3, {"--help"}, true, kUsage3, 0},
      {vtrx3, {"-h"}, true, kUsage3, 0},
      {vtrx3, {"p1", "x", "-h"}, true, kUsage3, 0},
      {vtrx3, {"--version"}, true, "vtrx3 (VTRX) " VTRX_VERSION, 0},
      {vtrx3, {"-V"}, true, "vtrx3 (VTRX) " VTRX_VERSION, 0},
      {vtrx3, {}, false, "\a", 2},
      {vtrx3, {"--dir", "d"}, false, "\a", 2},  // the options alone: no game parameter
      {vtrx3, {"p9"}, false, "Bad Com port number: 9", 2},
      {vtrx3, {"--verbose"}, false, "Bad Parameter: --verbose", 2},
      {vtrx3, {"p1", "\x1b]2;x\x07"}, false, "Bad Parameter: \\x1B]2;x\\x07", 2},
      {vtrx3, {"p1", "--speed"}, false, "--speed needs a value", 2},
      {vtrx3, {"--speed=12345", "p1"}, false, "Bad line speed: 12345 (bit/s, such as 9600, 38400 or 115200)", 2},
      {vtrx3, {"--frame", "8X1", "p1"}, false,
       "Bad line framing: 8X1 (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)", 2},
      {vtrx3, {"--dir=", "p1"}, false, "--dir needs a directory", 2},
      {vtrx3, {"--dir", "/dev/null/x", "p1"}, false, "Cannot keep the game's files in /dev/null/x: Not a directory", 1},
      {vtrx3, {"p1", "d/nonexistent"}, false, "Cannot open Com port 1 (/nonexistent): No such file or directory", 1},
      {vtrx3, {"telnet://"}, false, "Cannot open Com port 1 (telnet://): Invalid argument", 1},
      {vtrx2, {"--help"}, true, kUsage2, 0},
      {vtrx2, {"-V"}, true, "vtrx2 (VTRX) " VTRX_VERSION, 0},
      {vtrx2, {}, false, "Missing parameter.", 2},
      {vtrx2, {"9"}, false, "Error in command line.  Com port: 9", 2},
      {vtrx2, {"--speed", "9600", "9"}, false, "Error in command line.  Com port: 9", 2},
      {vtrx2, {"1", "--frame", "8N3"}, false,
       "Bad line framing: 8N3 (data bits 5-8, parity N, E or O, stop bits 1 or 2, such as 8N1)", 2},
      {vtrx2, {"modem!"}, false, "Error in command line.  Com port: modem!", 2},
      {host, {"--help"}, true, "usage: vantarion_host [--pty] [--telnet PORT] [--bind ADDRESS]", 0},
      {host, {"-h"}, true, "usage: vantarion_host [--pty] [--telnet PORT] [--bind ADDRESS]", 0},
      {host, {"--version"}, true, "vantarion_host (VTRX) " VTRX_VERSION, 0},
      {host, {"--nonsense"}, false, "vantarion_host: what is --nonsense?", 2},
      {runSh, {"--help"}, true, "usage: ./run.sh [--older] [SIMULATOR OPTION...]", 0},
  };
  for (const Case& c : cases) {
    std::string label = c.binary.substr(c.binary.rfind('/') + 1);
    for (const std::string& a : c.args) label += " " + a;
    SCOPED_TRACE(label);
    Ran r = RunProgram(c.binary, c.args);
    EXPECT_EQ(r.code, c.code);
    if (c.toStdout) {
      EXPECT_EQ(FirstLine(r.out), c.first);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(FirstLine(r.err), c.first);
      EXPECT_EQ(r.out, "");
    }
  }
}

// --help covers what a newcomer needs beyond the game's own usage.
TEST(Options, HelpNamesTheLinuxAdditions) {
  Ran r = RunProgram(VTRX3_PATH, {"--help"});
  for (const char* needed : {"telnet://HOST[:PORT]", "modem", "exec:COMMAND", "d/dev/ttyUSB0", "vtrx3.cfg",
                             "vtrx3.key", "VTRX3.LOG", "COLORTERM", "VTRX_DIR", "--dir DIR", "--speed N",
                             "--frame DPS", "stty", "Exit status", "--version", "Alt-V"})
    EXPECT_NE(r.out.find(needed), std::string::npos) << needed;
  EXPECT_EQ(r.out.find("Program halted!"), std::string::npos);
  // The Linux forms come first, the game's usage after them.
  EXPECT_LT(r.out.find("--dir DIR"), r.out.find("Vantarion Control Panel, Version 1.14"));
  // The version names the game release each program serves.
  EXPECT_NE(RunProgram(VTRX3_PATH, {"--version"}).out.find("Control Panel 1.14"), std::string::npos);
  EXPECT_NE(RunProgram(VTRX2_PATH, {"--version"}).out.find("Control Panel 1.03"), std::string::npos);
  Ran r2 = RunProgram(VTRX2_PATH, {"--help"});
  for (const char* needed : {"telnet://HOST[:PORT]", "modem", "exec:COMMAND", "vtrx2.key", "--dir DIR", "Exit status"})
    EXPECT_NE(r2.out.find(needed), std::string::npos) << needed;
}

// A directory the settings cannot be created in is named in the report.
// Root writes anywhere a mode forbids, so it gets a folder of sysfs.
TEST(Options, UnwritableFilesDirectoryIsNamed) {
  std::string dir = "/sys";
  char made[] = "/tmp/vtrx-readonly-XXXXXX";
  if (geteuid() != 0) {
    ASSERT_NE(mkdtemp(made), nullptr);
    ASSERT_EQ(chmod(made, 0555), 0);
    dir = made;
  } else {
    int probe = open("/sys/vtrx-probe", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (probe >= 0) {
      close(probe);
      unlink("/sys/vtrx-probe");
      GTEST_SKIP() << "no directory here refuses root";
    }
  }
  Ran r = RunProgram(VTRX3_PATH, {"--dir", dir, "modem"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "I/O error on " + dir + "/vtrx3.cfg: Permission denied (the directory " + dir +
                       " cannot be written)\n");
  if (dir == made) rmdir(made);
}

}  // namespace
