// The labelled lines of the game's reports, read as they scroll past.
#pragma once

#include "recognition/check_builder.h"

void ReportShipLine(const Match& m);
void NewShipName(const Match& m);
void NeutronFluxLine(const Match& m);
// The cloak label followed, somewhere, by "OFF" or "ON". The cloak and
// shields lines react as the ship-system messages do.
bool OffFollowsCloakLabel(const Match& m);
bool OnFollowsCloakLabel(const Match& m);
void NavigationLine(const Match& m);
void OrbitLine(const Match& m);
void HyperspaceNavigationLine(const Match& m);
void SpeedLine(const Match& m);
void HeadingLine(const Match& m);
