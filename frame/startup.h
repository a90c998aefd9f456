// Start-up of the newer edition: the command line, the port, the files,
// the text mode and the first screen.
#pragma once
#include <cstdint>
#include <string>

#include "screen/windows.h"

enum CommandLineResult {
  CMDLINE_OK = 0,
  CMDLINE_EMPTY,          // no parameters: the usage text alone
  CMDLINE_BAD_PORT,       // "p" with a rest that is not 1..4
  CMDLINE_BAD_ADDRESS,    // "a" with a rest that is not a number
  CMDLINE_BAD_IRQ,        // "i" with a rest that is not a number
  CMDLINE_BAD_PARAMETER,  // another first letter
  CMDLINE_MISSING_PORT,   // no "p"
};

struct CommandLine {
  int comPortNumber;         // 1..4; 0 until a "p" is read
  std::string addressText;   // after "a", cut to 6 characters
  uint16_t address;          // 0: no override
  uint16_t irq;              // 0: no override
  std::string device;        // after "d"; empty: the port's default device
  std::string message;       // the error line, when not CMDLINE_OK
};

CommandLineResult ParseCommandLine(int argc, char** argv, CommandLine* out);

// Settled text mode rows for a terminal of the given size: 50 or 43, or
// 0 when it cannot show the mode.
int TextModeRows(int cols, int rows);

// The newer edition's window table for a screen of rows rows.
void BuildWindowTable(int rows, WindowRect* table);
// The same as the edition's window table form; returns the count.
int WindowTable3(int rows, WindowRect* table);

// Opens the COM port or ends the program with one line naming the port,
// its device and the system's error.
void OpenComPort(int n);
// Tells the line the size of the table's terminal window: what a telnet
// host hears and a command's terminal has.
void TellLineTheLayout(const WindowRect* table);
// Before the line opens: tells it the layout the text mode will get on
// the user's terminal as it is now, so that the host has the size from
// the start; nothing when the terminal cannot show the mode.
void TellLineTheComingLayout(int (*rowsFor)(int cols, int rows));
// Takes the user's terminal as the text mode. Returns the rows, or 0
// after writing the refusal and the size needed.
int TakeTextMode(int minRows, int (*rowsFor)(int cols, int rows), const char* refusal);

void StartUp(int argc, char** argv);
[[noreturn]] void ShowUsageAndHalt();
[[noreturn]] void ShutDown();
