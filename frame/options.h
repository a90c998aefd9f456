// The Linux side of the command line, beside the game's parameters:
// --help and --version, a bare place as the first parameter, usage
// errors, and how a parameter is shown in a message.
#pragma once
#include <cstdio>
#include <string>

enum LinuxOption { LINUX_OPTION_NONE = 0, LINUX_OPTION_HELP, LINUX_OPTION_VERSION };

// The first of --help, -h, --version, -V on the line, wherever it stands.
LinuxOption FindLinuxOption(int argc, char** argv);

// What an edition tells about itself.
struct ProgramTexts {
  const char* name;              // "vtrx3"
  const char* version;           // the --version line
  const char* const* usage;      // the game's usage text; --help shows all
  int usageCount;                // but its last line, "Program halted!"
  const char* const* linuxHelp;  // then a blank line and these
  int linuxHelpCount;
};

// Answers --help or --version on stdout and ends the program (status 0);
// returns when the line has neither.
void TakeLinuxOptions(int argc, char** argv, const ProgramTexts& texts);

// The first parameter is a place a COM port can lead to (telnet://...,
// modem, exec:...), given without the "d".
bool IsBarePlace(const char* parameter);

// A parameter as a message shows it: printable text as it is, control
// characters and bytes that are not UTF-8 as \xHH, a backslash doubled.
// Nothing typed can then move the cursor or retitle the terminal.
std::string ShownParameter(const char* parameter);

void WriteLines(FILE* out, const char* const* lines, int count);

// The line saying where the usage is, after a usage error.
void WriteHelpPointer(FILE* out, const char* name);

// A usage error: the message and the pointer on stderr, status 2.
[[noreturn]] void UsageErrorHalt(const char* name, const std::string& message);
