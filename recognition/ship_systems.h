// Shields, cloak, weapons and power: the one-line messages and the
// commands that answer them at once.
#pragma once

#include "recognition/check_builder.h"

// Shields (or cloak) came up: a ship that is neither in orbit nor docked
// for repairs is then moving under impulse.
void ImpulseUnlessDocked();
// Whether a power refusal may be answered with a pod (and counts the ask):
// only while pods are thought to be left, and never more than a couple
// of times without a word from the host about its pods.
bool MayAskForPod();
// Sends t, between "clo off" and "clo on" while the cloak is on.
void SendWrappedForCloak(const char* t);

bool MissileVolleyArmed(const Match& m);
void FireMissileVolley(const Match& m);
void BearingLine(const Match& m);
void ShieldsRaised(const Match& m);
void ShieldsDown(const Match& m);
void ShieldsRepaired(const Match& m);
void ShieldsLostForPower(const Match& m);
void WeaponsLackPower(const Match& m);
void FluxTooLowToFire(const Match& m);
void HyperPhaserFired(const Match& m);
void PhasersFired(const Match& m);
void CloakUp(const Match& m);
void CloakDown(const Match& m);
void CloakLostForPower(const Match& m);
void FireLockCleared(const Match& m);
void TorpedoesFired(const Match& m);
void MissileFired(const Match& m);
void EnginesShutDown(const Match& m);
void FluxPodLoaded(const Match& m);
void OutOfFluxPods(const Match& m);
