// Time of day with hundredths, monotonic milliseconds, and the program's
// random generator. Tests may set the time of day and the monotonic clock.
#pragma once
#include <cstdint>

struct TimeOfDay {
  int hour, minute, second, hundredth;
};

TimeOfDay ClockNow();
long ClockMonotonicMs();
long ClockMonotonicNs();
void ClockSetForTest(const TimeOfDay* t);  // nullptr: the system clock again
// The monotonic clock stands at ms (both readings) until set again.
void ClockMonotonicSetForTest(const long* ms);  // nullptr: the system clock again
// While it is set, each reading moves it on stepNs after it is read (0,
// as set: it stands still).
void ClockMonotonicStepForTest(long stepNs);

void RandomSeedFromClock();
void RandomSeed(uint32_t seed);
int RandomBelow(int n);  // uniform 0..n-1
