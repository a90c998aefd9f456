// The Linux side of the command line, beside the game's parameters:
// --help and --version, the settings options (--dir, --speed, --frame),
// a bare place as the first parameter, usage errors, and how a parameter
// is shown in a message.
#pragma once
#include <cstdio>
#include <string>

#include "platform/uart.h"

enum LinuxOption { LINUX_OPTION_NONE = 0, LINUX_OPTION_HELP, LINUX_OPTION_VERSION };

// The first of --help, -h, --version, -V on the line, wherever it stands.
LinuxOption FindLinuxOption(int argc, char** argv);

// What an edition tells about itself.
struct ProgramTexts {
  const char* name;              // "vtrx3"
  const char* version;           // the --version text
  const char* const* usage;      // the game's usage text; --help shows all
  int usageCount;                // but its last line, "Program halted!"
  const char* const* linuxHelp;  // --help begins with these, then the
  int linuxHelpCount;            // game's usage
};

// The settings a player may give beside the game's parameters.
struct LinuxSettings {
  std::string dir;        // --dir: where the game's files are; empty: not given
  LineSettings line;  // --speed, --frame; zeros: the line as found
};

// Takes --dir DIR, --speed N and --frame DPS (each also --name=VALUE) out
// of argv; the game's parameters stay, in order, and argc counts them.
// false with message at the first bad option.
bool TakeLinuxSettings(int* argc, char** argv, LinuxSettings* settings, std::string* message);

// TakeLinuxSettings, then puts the line's settings in force and keeps
// the files' directory for UseFilesDirectory. A bad option is a usage
// error.
void ApplyLinuxSettings(int* argc, char** argv, const char* name);
// Once the line is known good: the game's files go to --dir, else
// $VTRX_DIR, else the working directory. A directory that cannot be made
// or used ends the program with status 1.
void UseFilesDirectory();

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

// Stand-ins, in an edition's --help lines, for the blocks both editions
// share: the options and the environment with the exit statuses.
extern const char kHelpOptions[];
extern const char kHelpEnvironment[];

// The line saying where the usage is, after a usage error.
void WriteHelpPointer(FILE* out, const char* name);

// A usage error: the message and the pointer on stderr, status 2.
[[noreturn]] void UsageErrorHalt(const char* name, const std::string& message);
