/*
 * Keeps the ship's shield, cloak, weapon and power state in step with the host's messages and
 * sends the commands that answer them. Handlers record the new state in ship before they send.
 * Volleys and phaser fire go through SendWrappedForCloak, and the replies to lost shields, a lost
 * cloak or stopped engines first ask MayAskForPod.
 */
#include "recognition/ship_systems.h"

#include <cstdio>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "panel/panel.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "sound/tones.h"
#include "state/settings.h"
#include "state/ship_state.h"

void ImpulseUnlessDocked() {
  if (ship.motionState != 'M' && ship.motionState != 'O') ship.motionState = 'I';
}

// Builds the text in the shared commandBuffer, so t must not point into it. A text too long for
// the buffer is cut at its end, where "clo on" stands.
void SendWrappedForCloak(const char* t) {
  if (ship.cloakOn)
    std::snprintf(commandBuffer, sizeof commandBuffer, "clo off\r%s\rclo on", t);
  else
    std::snprintf(commandBuffer, sizeof commandBuffer, "%s", t);
  SendCommand(commandBuffer);
}

static void FallingSweeps(int n) {
  for (int i = 0; i < n; i++) FallingSweep();
}

bool MissileVolleyArmed(const Match&) { return ship.missileVolleyArmed; }

void FireMissileVolley(const Match&) {
  char t[kCommandBufferMax + 1];
  unsigned n = settings.missileFluxLoading;
  std::snprintf(t, sizeof t, "flu\rmis @ %u\rmis @ %u\rmis @ %u\rshi up", n, n, n);
  SendWrappedForCloak(t);
  // One arming gives one volley: MissileVolleyArmed is false again from here on.
  ship.missileVolleyArmed = false;
}

// Phasers take the spread and raise the shields after; the hyper-phaser
// takes the bearing alone.
static void FireOnBearing() {
  char t[kCommandBufferMax + 1];
  if (ship.fireMode == 'P')
    std::snprintf(t, sizeof t, "pha %d %c\rshi up", ship.lastBearing, ship.phaserSpread);
  else
    std::snprintf(t, sizeof t, "pha %d", ship.lastBearing);
  SendWrappedForCloak(t);
  // Leaves the two modes BearingLine fires on, so a later bearing does not fire again.
  ship.fireMode = 'D';
  DrawPanel();
}

void BearingLine(const Match& m) {
  Piece w = m.more;  // six characters: the bearing, a blank, the rest
  int32_t v;
  bool read = ReadIntegerPiece(UpTo(w, " "), &v) == 0;
  ship.lastBearing = read ? static_cast<int16_t>(v) : 0;
  if (read) {
    // The "H" is looked for from the third character on: "120 HE" reads as 120 and "0 HE" holds
    // it. An unreadable bearing stores 0 and neither fires nor reports.
    bool usable = Holds(Tail(w, 2), "H");
    if (usable && (ship.fireMode == 'P' || ship.fireMode == 'H')) FireOnBearing();
    BearingReport();
  }
}

void ShieldsRaised(const Match&) {
  ship.shieldsUp = true;
  ImpulseUnlessDocked();
}

void ShieldsDown(const Match&) {
  ship.shieldsUp = false;
}

void ShieldsRepaired(const Match&) {
  // Stays false until ShieldsRaised runs; sending the command does not count as shields up.
  ship.shieldsUp = false;
  SendCommand("shi up");
}

// A host that keeps refusing for power and never reports a pod loaded or
// none left would otherwise be answered for ever.
constexpr int kPodsAskedMax = 2;

// A true answer uses up one ask, so call it once per refusal and send when it agrees. After two
// asks it says no until FluxPodLoaded or GameMenuLine sets podsAsked back to 0.
bool MayAskForPod() {
  if (!ship.fluxPodsAvailable || ship.podsAsked >= kPodsAskedMax) return false;
  ship.podsAsked++;
  return true;
}

void ShieldsLostForPower(const Match&) {
  ship.shieldsUp = false;
  if (MayAskForPod()) SendCommand("flu\rshi up");
}

void WeaponsLackPower(const Match&) {
  SendCommand("shi up");
}

void FluxTooLowToFire(const Match&) {
  SendCommand("flu");
}

void HyperPhaserFired(const Match&) {
  FallingSweeps(3);
}

void PhasersFired(const Match&) {
  FallingSweeps(3);
  SendCommand("shi up");
}

void CloakUp(const Match&) {
  ship.cloakOn = true;
  ImpulseUnlessDocked();
}

void CloakDown(const Match&) {
  ship.cloakOn = false;
}

void CloakLostForPower(const Match&) {
  ship.cloakOn = false;
  if (MayAskForPod()) SendCommand("flu\rclo on");
}

void FireLockCleared(const Match&) {
  ship.target = ' ';
}

void TorpedoesFired(const Match&) {
  SendCommand("shi up");
}

void MissileFired(const Match&) {
  SendCommand("shi up");
}

void EnginesShutDown(const Match&) {
  if (MayAskForPod()) {
    SendCommand("flu");
    SendHelm(0);  // asks again for the desired speed
  }
}

void FluxPodLoaded(const Match&) {
  // A pod that loads proves there are some, even after OutOfFluxPods.
  ship.fluxPodsAvailable = true;
  ship.podsAsked = 0;
}

void OutOfFluxPods(const Match&) {
  ship.fluxPodsAvailable = false;
  ship.podsAsked = 0;
}
