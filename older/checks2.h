// The older edition's recognition pass: its own ordered table of checks,
// walked by the same pass as the newer edition's.
#pragma once
#include <array>

#include "recognition/check_builder.h"

constexpr int kCheckRows2 = 55;
extern const std::array<Check, kCheckRows2> checkTable2;
extern const CheckTable checkTableOlder;

// Runs after every character appended while the terminal window is current.
void Recognise2();
// Characters the pass would only note; see QuietRunWith.
int QuietRun2(const char* s, int n);
