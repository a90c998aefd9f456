#include "commands/send.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "panel/panel.h"
#include "platform/clock.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/ship_state.h"

char commandBuffer[kCommandBufferMax + 1];

static int turnsAwaited;
static int sectorsUnanswered;  // sector changes since the last answer
static long awaitedSinceMs;    // the latest turn sent or answer read

void SendInit() {
  commandBuffer[0] = 0;
  turnsAwaited = 0;
  sectorsUnanswered = 0;
  awaitedSinceMs = 0;
}

int WireText(const char* text, char* copy, int room) {
  if (room < kSendTextMax + 1) return 0;
  int n = static_cast<int>(strnlen(text, kSendTextMax));
  std::memcpy(copy, text, n);
  // A marker at the very end stands for the final carriage return.
  if (n >= 2 && copy[n - 2] == '^' && copy[n - 1] == 'M') n -= 2;
  int out = 0;
  for (int i = 0; i < n; i++) {
    if (copy[i] == '^' && i + 1 < n && copy[i + 1] == 'M') {
      copy[out++] = '\r';
      i++;
    } else {
      copy[out++] = copy[i];
    }
  }
  if (out == 0 || copy[out - 1] != '\r') copy[out++] = '\r';
  return out;
}

void SendCommand(const char* text) {
  char wire[2 * kSendTextMax + 2];
  int out = edition->wireText(text, wire, sizeof wire);
  // A line that refuses a byte within its bound refuses the rest too; give
  // up at once rather than wait out every byte.
  PortSendBytes(reinterpret_cast<const uint8_t*>(wire), out);
}

// Where a speed lies on the warp-factor scale. A NaN falls in none of the
// first three and is treated as unreadable.
enum SpeedClass : uint8_t {
  SPEED_WARP = 1,       // 1 or more
  SPEED_IMPULSE = 2,    // above 0, below 1
  SPEED_ZERO = 4,
  SPEED_NEGATIVE = 8,   // unreadable report
};

static SpeedClass ClassOf(double v) {
  if (v >= 1) return SPEED_WARP;
  if (v > 0) return SPEED_IMPULSE;
  if (v == 0) return SPEED_ZERO;
  return SPEED_NEGATIVE;
}

enum SpeedWord { WORD_WARP_DESIRED, WORD_WARP_ZERO, WORD_IMPULSE_DESIRED, WORD_IMPULSE_ZERO, WORD_ROTATE };

struct HelmRow {
  SpeedClass desired;
  uint8_t now;          // mask of SpeedClass values
  const char* motions;  // motion states that match; nullptr for any
  SpeedWord word;
};

constexpr uint8_t kAnySpeed = SPEED_WARP | SPEED_IMPULSE | SPEED_ZERO | SPEED_NEGATIVE;
constexpr uint8_t kBelowWarp = SPEED_IMPULSE | SPEED_ZERO | SPEED_NEGATIVE;

// First matching row wins. Leaving warp for impulse takes "war 0" first;
// the impulse value follows with a later helm command.
static const HelmRow kHelmTable[] = {
    {SPEED_WARP, kAnySpeed, nullptr, WORD_WARP_DESIRED},
    {SPEED_IMPULSE, SPEED_WARP, nullptr, WORD_WARP_ZERO},
    {SPEED_IMPULSE, kBelowWarp, nullptr, WORD_IMPULSE_DESIRED},
    {SPEED_ZERO, SPEED_WARP, nullptr, WORD_WARP_ZERO},
    {SPEED_ZERO, SPEED_IMPULSE, nullptr, WORD_IMPULSE_ZERO},
    {SPEED_ZERO, SPEED_ZERO, "MO", WORD_ROTATE},
    {SPEED_ZERO, SPEED_ZERO, "IS", WORD_IMPULSE_ZERO},
    {SPEED_ZERO, SPEED_ZERO, "W", WORD_WARP_ZERO},
};

static const HelmRow* FindHelmRow(double desired, double now, char motion) {
  for (const HelmRow& row : kHelmTable) {
    if (row.desired != ClassOf(desired) || !(row.now & ClassOf(now))) continue;
    if (row.motions && (motion == 0 || !std::strchr(row.motions, motion))) continue;
    return &row;
  }
  return nullptr;
}

// Writes the speed word into out; false when the table has no row.
static bool FormatSpeedWord(char* out, int size) {
  double desired = ship.desiredSpeed;
  const HelmRow* row = FindHelmRow(desired, ship.speed, ship.motionState);
  if (!row) return false;
  switch (row->word) {
    case WORD_WARP_DESIRED: std::snprintf(out, size, "war %.0f", std::trunc(desired)); break;
    case WORD_WARP_ZERO: std::snprintf(out, size, "war 0"); break;
    case WORD_IMPULSE_DESIRED: std::snprintf(out, size, "imp %.0f", std::nearbyint(desired * 100)); break;
    case WORD_IMPULSE_ZERO: std::snprintf(out, size, "imp 0"); break;
    case WORD_ROTATE: std::snprintf(out, size, "rot"); break;
  }
  return true;
}

static int NormaliseTurn(int turn) {
  while (turn > 180) turn -= 360;
  while (turn < -179) turn += 360;
  return turn;
}

void SendHelm(int16_t turn) {
  char word[64];
  if (!FormatSpeedWord(word, sizeof word)) return;
  int t = NormaliseTurn(turn);
  std::snprintf(commandBuffer, sizeof commandBuffer, "%s %d", word, t);
  SendCommand(commandBuffer);
  // The host reports a new heading for every turn but a turn of 0.
  if (t == 0) return;
  if (!HelmTurnAwaited()) sectorsUnanswered = 0;
  turnsAwaited++;
  awaitedSinceMs = ClockMonotonicMs();
}

// Lines the program had in hand up to the bound brought no answer.
static bool AnswerOverdue() { return PortCaughtUpMs() - awaitedSinceMs >= kTurnAnswerBoundMs; }

bool HelmTurnAwaited() {
  if (turnsAwaited > 0 && AnswerOverdue()) turnsAwaited = 0;
  return turnsAwaited > 0;
}

void HelmTurnAnswered() {
  if (!HelmTurnAwaited()) return;
  turnsAwaited--;
  sectorsUnanswered = 0;
  awaitedSinceMs = ClockMonotonicMs();
}

void HelmSectorWhileAwaited() {
  if (HelmTurnAwaited() && ++sectorsUnanswered >= kSectorsUnansweredLimit) turnsAwaited = 0;
}

static bool HeadingLockOn() { return ship.desiredHeading >= 0; }

static int16_t TurnToDesiredHeading() {
  return static_cast<int16_t>(ship.desiredHeading - ship.heading);
}

void ApplySpeed() {
  if (edition->navigation.sectorLockApplies())
    edition->navigation.steerToDestination();
  else if (HeadingLockOn())
    SendHelm(TurnToDesiredHeading());
  else
    SendHelm(0);
}

void ApplySpeedOnReport() {
  if (HelmTurnAwaited())
    SendHelm(0);
  else
    ApplySpeed();
}

void TurnToward(int16_t direction) {
  if (!HeadingLockOn()) {
    SendHelm(direction);
    return;
  }
  ship.desiredHeading = direction;
  SendHelm(TurnToDesiredHeading());
  DrawPanel();
}

void TurnBy(int16_t delta) {
  if (!HeadingLockOn()) {
    SendHelm(delta);
    return;
  }
  int h = ship.desiredHeading + delta;
  while (h < 0) h += 360;
  while (h > 359) h -= 360;
  ship.desiredHeading = static_cast<int16_t>(h);
  SendHelm(TurnToDesiredHeading());
  DrawPanel();
}

// Impulse thresholds compare thousandths, so the error of the 32-bit
// value (0.88 is stored as 0.8799999...) never moves a step.
static long Thousandths(double v) { return std::lround(v * 1000); }

static double FasterThan(double d) {
  if (d >= 1) return d < 99999 ? std::trunc(d) + 1 : d;
  if (d == 0) return 0.11;
  if (d < 0) return d;
  long t = Thousandths(d);
  if (t < 880) return d + 0.11;
  if (t < 990) return 0.99;
  if (t == 990) return 1;
  return d;
}

static double SlowerThan(double d) {
  double w = std::trunc(d);
  if (w > 1) return w - 1;
  if (w == 1) return 0.99;
  if (d <= 0 || d >= 1) return d;
  long t = Thousandths(d);
  if (t > 110) return d - 0.11;
  if (t > 0) return 0;
  return d;
}

static double WarpToggled(double d) { return d >= 1 ? 0 : 1; }

static double ImpulseToggled(double d) {
  if (d >= 1 || d == 0) return 0.99;
  if (d > 0) return 0;
  return d;
}

static void ChangeDesiredSpeed(double (*step)(double)) {
  ship.desiredSpeed = static_cast<float>(step(ship.desiredSpeed));
  ApplySpeed();
  DrawPanel();
}

void Faster() { ChangeDesiredSpeed(FasterThan); }
void Slower() { ChangeDesiredSpeed(SlowerThan); }
void WarpToggle() { ChangeDesiredSpeed(WarpToggled); }
void ImpulseToggle() { ChangeDesiredSpeed(ImpulseToggled); }
