// The typed command line, repeat of the last command, and the macros.
#pragma once

constexpr int kCommandLineMax = 128;
constexpr int kCommandLineTyped = 127;  // typing keeps a line at this or fewer
constexpr int kMacroCount = 48;
constexpr int kMacroMax = 127;
constexpr unsigned char kInputMark = 15;  // the sun character
constexpr unsigned char kInputMarkAttr = 0x9A;
constexpr unsigned char kLengthAttr = 0x1A;

extern char commandLine[kCommandLineMax + 1];
extern char lastCommand[kCommandLineMax + 1];
extern char macroLines[kMacroCount + 1][kMacroMax + 1];  // 1..48

// The newer edition's limit: kCommandLineTyped, whatever the line.
int TypedLineLimit(const char* line);

// Start values: the line, the last command and every macro empty.
void CommandLineInit();
// Each of these draws in the command window and gives the current window
// back with its cursor.
void TypeChar(char c);
void EraseLast();
void ClearLine();
// A text ending in "^M" is sent at once, leaving the line alone; any other
// is appended as far as it fits.
void InsertText(const char* text);
void SendLine();
void BackTab();
// The length counter right of the typing area; the command window must be
// the active window.
void ShowLength();
// Line k of the file becomes macro k, cut to 127 characters; a missing
// file, one that is no regular file, or missing lines give empty macros.
void LoadMacros(const char* fileName);
