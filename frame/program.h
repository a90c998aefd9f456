// The program body shared by both editions.
#pragma once

struct ProgramForms {
  void (*startUp)(int argc, char** argv);  // returns with the port open
  void (*shutDown)();                      // never returns
};

[[noreturn]] void ProgramBody(const ProgramForms& forms, int argc, char** argv);

// Writes a line on the user's terminal before the screen is taken or
// after it is given back.
void ConsoleLine(const char* s);
