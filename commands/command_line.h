// The typed command line, repeat of the last command, and the macros.
#pragma once

constexpr int kCommandLineMax = 128;
constexpr int kMacroCount = 48;
constexpr int kMacroMax = 127;

extern char commandLine[kCommandLineMax + 1];
extern char lastCommand[kCommandLineMax + 1];
extern char macroLines[kMacroCount + 1][kMacroMax + 1];  // 1..48

void CommandLineInit();
void TypeChar(char c);
void EraseLast();
void ClearLine();
void InsertText(const char* text);
void SendLine();
void BackTab();
void ShowLength();
void LoadMacros(const char* fileName);
