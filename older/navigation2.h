// The older edition's autopilot and targets: steering by sector number,
// the arrival, the galaxy's edge, the destination entry and the target
// letter. They work on ship2 and the galaxy settings.
#pragma once
#include <cstdint>

// The destination is set and is not the sector the ship is in.
bool SectorLockApplies2();
// The sector lock applies and there is a course: both sectors in the
// galaxy. The shared autopilot (ResumeAutopilot, ApplySpeed) tests this,
// so that a speed change with no course still goes out straight on.
bool SectorLockSteers2();
// One helm command towards the destination, when both sectors are in the
// galaxy and differ.
void SteerToDestination2();
// At the destination: leave warp first, or stop and end the lock.
void CheckArrival2();
// Notes whether the ship is on the border of a galaxy that does not wrap;
// one beep on arriving there. Run by every panel redraw.
void CheckEdge();
// The ship stands on the border of a galaxy that does not wrap and the
// course the next speed command would keep points out of it.
bool CourseLeavesGalaxy2();
// The autopilot prompt's X: every lock off, nothing sent.
void AutopilotOff2();
// The destination alone off, as the heading or bearing lock takes over.
void SectorLockOff2();
// The ship is in the neutral zone, where weapons are not armed.
bool InNeutralZone();

// The sector entry in the panel's destination field; the panel window
// must be active. Blocks reading keys until the entry ends.
void EditDestination();
// The target choice: a letter up to the last ship, or a special ship when
// every ship is in the game; anything else changes nothing.
void SetTarget(char c);
// After the last ship letter changed: a target beyond it, or a special
// ship, becomes the last ship.
void FitTargetToLastShip();
// The target at start: the last ship, or 'Z' when that is '*'.
void TargetFromLastShip();
