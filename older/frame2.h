// The older edition's frame: one-parameter command line, fixed port
// table, 80x25 window table, its cursor rules and its shutdown.
#pragma once
#include <string>

#include "screen/ansi.h"
#include "screen/windows.h"

constexpr int kWindowCount2 = 11;
extern const WindowRect kWindowTable2[kWindowCount2];
extern const AnsiFinal kAnsiFinals2[];
extern const int kAnsiFinalCount2;

enum CommandLineResult2 { CMDLINE2_OK = 0, CMDLINE2_BAD_PORT, CMDLINE2_MISSING };

// The first parameter is the port 1..4; the second, when given, the
// device it leads to.
CommandLineResult2 ParseCommandLine2(int argc, char** argv, int* comPort, std::string* device,
                                     std::string* message);

// The window table form: kWindowTable2 whatever the rows.
int WindowTable2(int rows, WindowRect* table);
// The older edition's own start values, after the shared ones.
void StartValues2();
void StartUp2(int argc, char** argv);
// The help screen image, the sensor frame with its blank pages and the
// command frame, on a screen whose windows are set up.
void DrawStartFrames2();
[[noreturn]] void ShowUsageAndHalt2();
[[noreturn]] void ShutDown2();
