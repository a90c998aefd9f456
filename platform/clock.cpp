#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <random>

static bool clockFixed = false;
static TimeOfDay fixedTime;
static bool monotonicFixed = false;
static long fixedMonotonicNs;
static long monotonicStepNs;

static long FixedMonotonicNs() {
  long now = fixedMonotonicNs;
  fixedMonotonicNs += monotonicStepNs;
  return now;
}
static std::mt19937 generator;

TimeOfDay ClockNow() {
  if (clockFixed) return fixedTime;
  timeval tv;
  gettimeofday(&tv, nullptr);
  // The panel asks on every redraw; the broken-down time changes only
  // with the second.
  static time_t cachedSecond = -1;
  static tm local;
  if (tv.tv_sec != cachedSecond) {
    localtime_r(&tv.tv_sec, &local);
    cachedSecond = tv.tv_sec;
  }
  // Microseconds are cut, not rounded, to 0..99: 987654 gives 98.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

long ClockMonotonicMs() {
  if (monotonicFixed) return FixedMonotonicNs() / 1000000L;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

long ClockMonotonicNs() {
  if (monotonicFixed) return FixedMonotonicNs();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000L + ts.tv_nsec;
}

void ClockSetForTest(const TimeOfDay* t) {
  clockFixed = t != nullptr;
  if (t) fixedTime = *t;
}

void ClockMonotonicStepForTest(long stepNs) { monotonicStepNs = stepNs; }

void ClockMonotonicSetForTest(const long* ms) {
  monotonicFixed = ms != nullptr;
  monotonicStepNs = 0;
  if (ms) fixedMonotonicNs = *ms * 1000000L;
}

void RandomSeedFromClock() {
  TimeOfDay t = ClockNow();
  // Hundredths since midnight: 23:59:59.99 gives 8639999, well within 32 bits.
  RandomSeed(static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredth));
}

void RandomSeed(uint32_t seed) { generator.seed(seed); }

int RandomBelow(int n) {
  // For zero or negative n the distribution's range would be invalid; returning here also leaves
  // the generator's sequence where it was.
  if (n <= 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}
