// The older game's messages: the reactions of the older edition's
// recognition pass where they differ from the newer one's. The older game
// ends most lines with CR LF, places the ship by one sector number and
// answers with the shorter commands "shi", "clo" and "mis <ship>".
#pragma once

#include "recognition/check_builder.h"

constexpr int kCommanderNameMax2 = 9;
constexpr int kShipNameMax2 = 19;

// Sends t, between "clo" and "clo" while the cloak is on.
void SendWrappedForCloak2(const char* t);

// Boarding: the name after "transported to your waiting ship, Commander ",
// believed when the welcome that follows names the same commander.
bool BoardingWelcomes2(const Match& m);
void TakeBoardingName2(const Match& m);
void GameMenuLine2(const Match& m);

bool ScanningTarget2(const Match& m);
void FireMissileVolley2(const Match& m);
void BearingLine2(const Match& m);

void ShieldsKnockedDown2(const Match& m);
void ShieldsRepaired2(const Match& m);
void ShieldsLostForPower2(const Match& m);
void WeaponsLackPower2(const Match& m);
void NeutronFluxLine2(const Match& m);
// "elds (Mark-" and one more character stand just before the phrase.
bool AfterShieldsMark2(const Match& m);
bool OnFollowsCloakLabel2(const Match& m);

// The report's ship line: " / " and the ship letter, then its rule line.
bool ShipLetterKnown2(const Match& m);
void ReportShipName2(const Match& m);
// The first report after the game menu: the letter after "/ ".
bool ShipLetterUnknown2(const Match& m);
void TakeShipLetter2(const Match& m);

void NavigationLine2(const Match& m);
void OrbitLine2(const Match& m);
void HyperspaceNavigationLine2(const Match& m);
void HeadingLine2(const Match& m);
void LeavingHyperspace2(const Match& m);
void RepairsCompleted2(const Match& m);
void DeadStop2(const Match& m);
void NewHeading2(const Match& m);
// A sector change that leaves the sector the program holds.
bool LeavesHeldSector2(const Match& m);
void SectorChange2(const Match& m);
void CloakLostForPower2(const Match& m);

// The sector number of an older report: the reading, or -1 when it fails.
int16_t ReadSector2(Piece t);
