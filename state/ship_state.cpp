/*
 * Holds the ship state and gives it its start values. Until ShipStateInit runs, the zeroed struct
 * reads as a desired heading of 0 and a bearing lock at 0, since their "off" values are -1 and
 * 32767.
 */
#include "state/ship_state.h"

ShipState ship;

void ShipStateInit() {
  ship = ShipState{};
  ship.motionState = 'S';
  ship.speed = 0.0f;
  ship.heading = kNoHeading;
  ship.sectorX = 0;
  ship.sectorY = 0;
  ship.sectorKnown = false;
  ship.shieldsUp = false;
  ship.cloakOn = false;
  ship.fluxPodsAvailable = true;
  ship.podsAsked = 0;
  ship.neutronFlux = 0;
  ship.planet = '1';
  ship.autoOrbit = true;
  ship.target = ' ';
  ship.phaserSpread = '1';
  ship.mineDelay = 50;
  ship.fireMode = 'D';
  ship.missileVolleyArmed = false;
  ship.lastBearing = 0;
  ship.bearingLock = kBearingLockOff;
  ship.desiredHeading = kNoHeading;
  ship.desiredSpeed = 0.0f;
  ship.destinationX = 0;
  ship.destinationY = 0;
  ship.sectorLock = false;
  ship.commanderName[0] = 0;
  ship.shipName[0] = 0;
}
