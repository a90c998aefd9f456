// Files and directories for end-to-end tests: each program runs in a
// fresh temporary directory, where the tests put and read its files.
#pragma once
#include <string>

std::string TempDirMake();  // "" when it cannot be made
void TempDirRemove(const std::string& dir);
std::string FileRead(const std::string& path);  // "" when missing
bool FileExists(const std::string& path);
bool FileWrite(const std::string& path, const std::string& bytes);
// s with every '\r' removed: the terminal's output processing turns "\n"
// into "\r\n", and a program may write either.
std::string StripCr(const std::string& s);
