// The autopilot: steering to a sector, holding a heading, keeping a
// scanned ship at a bearing.
#pragma once
#include <cstdint>

void SteerToDestination();
void SteerToDesiredHeading();
void ResumeAutopilot();
void CheckArrival();
void BearingReport();
void SetDesiredSpeed(const char* entry);
void SetHeadingLock(const char* entry);
void SetSectorLock(const char* entryX, const char* entryY);
void SetBearingLock(const char* entry);
