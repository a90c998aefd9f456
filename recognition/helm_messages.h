// The helm's reports: speed, hyperspace, orbit, repairs, heading, sector
// and the hazards of the galaxy.
#pragma once
#include <cstdint>

#include "recognition/check_builder.h"

// Motion state from a speed just read; an unreadable (negative) speed
// leaves it as it is. Warp drops the shields and the cloak.
void ClassifySpeed();
// A speed report's value, or minus the place of its first bad character.
float ReadSpeed(Piece t);
// A heading as the reports give it: the low 16 bits, or -1 when unreadable.
int16_t ReadHeading(Piece t);
// Sector X and Y from their two pieces; known when both were read.
void SetSector(Piece x, Piece y);

void SpeedChangeReport(const Match& m);
void WarpReport(const Match& m);
void HyperspaceRefusal(const Match& m);
void EnteringHyperspace(const Match& m);
bool NotAtWarp(const Match& m);
void EnginesFiring(const Match& m);
void LeavingHyperspace(const Match& m);
void LeavingOrbit(const Match& m);
void AlreadyInOrbit(const Match& m);
void RepairsCompleted(const Match& m);
void StationaryOrbit(const Match& m);
void MaintenanceBegun(const Match& m);
void DeadStop(const Match& m);
void NewHeading(const Match& m);
void SectorChange(const Match& m);
void EnergyCloud(const Match& m);
void PerimeterOrWormhole(const Match& m);
void GravityPull(const Match& m);
void EscapeHorizon(const Match& m);
