// The COM port as a command: "exec:COMMAND" runs `/bin/sh -c COMMAND`
// (the user's own command line, quoting and all) with a pseudo-terminal
// as its standard input, output and error, and as its controlling
// terminal, so that programs such as ssh that want a terminal get one.
// The terminal is in the modes a terminal emulator gives its child (echo,
// line editing, CR read as the end of a line, NL written as CR NL,
// signal keys), and TERM names the description that matches the
// emulator: ansi.sys where the system has it, else ansi. The carrier is
// the command running.
//
// The command runs at the first open of its place; a reopen after it ended
// (the carrier watch reopens a port that lost its carrier) does not start
// it again, so a command that fails at once is not run over and over.
// Closing the line hangs up the command's session (SIGHUP, then SIGKILL
// when it is still there after kExecGraceMs) and reaps it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/uart.h"

constexpr const char* kExecPrefix = "exec:";
constexpr int kExecGraceMs = 1000;
constexpr const char* kExecTerminalType = "ansi.sys";
constexpr const char* kExecFallbackTerminalType = "ansi";

UartResult ExecLineOpen(const std::string& path, const UartSink& sink, int* errnoOut);
void ExecLineClose();
UartResult ExecLineWriteByte(uint8_t b, int timeoutMs);
bool ExecLineCarrier();
// The pseudo-terminal's size (kept for later commands). 80 x 24 until set.
void ExecLineSetWindowSize(int cols, int rows);

// Test platform: the process id of the last command started, or 0.
int ExecLineChildPid();
// Test platform: the next open of any place starts its command.
void ExecLineForget();
// Test platform: the system's terminfo places (nullptr: the usual ones).
void ExecLineSetTerminfoSystemDirs(const std::vector<std::string>* dirs);
