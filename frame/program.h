// The program body shared by both editions.
#pragma once

// Runs the installed edition: its start-up, the main loop, its shutdown.
[[noreturn]] void ProgramBody(int argc, char** argv);

// Writes a line on the user's terminal before the screen is taken or
// after it is given back.
void ConsoleLine(const char* s);
