// The autopilot: steering to a sector, holding a heading, keeping a
// scanned ship at a bearing.
#pragma once
#include <cstdint>

// How a field entry ended: complete (Enter, or complete by itself), ESC,
// or the X or Z key.
enum FieldEnd { FIELD_COMPLETE, FIELD_ESCAPE, FIELD_X, FIELD_Z };

bool AtDestination();
// Sector lock on, sector known, not yet at the destination.
bool SectorLockApplies();
// The sides of the galaxy a ship stands on; a galactic heading leaves it
// through one of them when it points out (one along the side stays in).
struct EdgeSides {
  bool lowX, highX, lowY, highY;
};
bool HeadingLeavesThrough(int heading, EdgeSides sides);
// The ship stands on the perimeter and the course the next speed command
// keeps points out through it; false while the sector or heading is unknown.
bool CourseLeavesPerimeter();

void SteerToDestination();
void SteerToDesiredHeading();
void ResumeAutopilot();
void CheckArrival();
// The forms the host's reports call. While a turn sent is still awaited
// (HelmTurnAwaited) they send no new turn: the answer to the last one
// steers. The player's entries and keys call the plain forms above and
// always act. A sector change also counts towards giving up the wait.
void ResumeAutopilotOnReport();
void SteerToDestinationOnReport();
void SteerOnSectorChange();
void BearingReport();

// The rules applied after the autopilot prompt's field editors. Each takes
// the editor's text and how the entry ended; ESC keeps the old value, which
// then goes through the same rule.
void SetDesiredSpeed(const char* entry, FieldEnd end);
void SetHeadingLock(const char* entry, FieldEnd end);
// The Y entry is not looked at when the X entry ended with X or Z.
void SetSectorLock(const char* entryX, FieldEnd endX, const char* entryY, FieldEnd endY);
void SetBearingLock(const char* entry, FieldEnd end);
// The prompt's X answer: every lock off, nothing sent.
void AutopilotOff();
// The sector lock alone off: another lock takes over.
void SectorLockOff();
