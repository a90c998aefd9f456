// The ship state: the program's picture of the player's ship.
#pragma once
#include <cstdint>

constexpr int kCommanderNameMax = 29;
constexpr int kShipNameMax = 54;
constexpr int16_t kNoHeading = -1;
constexpr int16_t kBearingLockOff = 32767;

struct ShipState {
  char motionState;          // 'S' stopped, 'I' impulse, 'W' warp, 'O' orbit, 'M' repairs
  float speed;               // warp factor; negative: unreadable report
  int16_t heading;           // degrees; -1 none
  int32_t sectorX;
  int32_t sectorY;
  bool sectorKnown;          // both numbers of the last sector report read
  bool shieldsUp;
  bool cloakOn;
  bool fluxPodsAvailable;
  uint8_t podsAsked;         // pods the power answers asked for, no pod report since
  uint16_t neutronFlux;
  char planet;               // designator of the planet
  bool autoOrbit;            // orbit at once when gravity catches the ship
  char target;               // locked ship letter; ' ' none
  char phaserSpread;
  int16_t mineDelay;
  char fireMode;             // 'P' phasers armed, 'H' hyper-phaser, 'D' none
  bool missileVolleyArmed;
  int16_t lastBearing;
  int16_t bearingLock;       // 32767 off
  int16_t desiredHeading;    // -1 none
  float desiredSpeed;
  int32_t destinationX;
  int32_t destinationY;
  bool sectorLock;           // the autopilot steers to the destination
  char commanderName[kCommanderNameMax + 1];
  char shipName[kShipNameMax + 1];
};

extern ShipState ship;

// The start values; mine delay comes from the settings afterwards.
void ShipStateInit();
