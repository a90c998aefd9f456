/*
 * Holds the older edition's ship state and sets its start values.
 */
#include "older/ship2.h"

OlderShipState ship2;

void OlderShipInit() { ship2 = OlderShipState{kNoSector, kNoSector, false, 0}; }
