// The older edition's hot keys: the ordinary keys are both editions';
// its extended keys name the target, refuse weapons in the neutral zone
// and wrap commands in its own cloak commands.
#pragma once
#include "commands/hotkeys.h"

extern const KeyTable kExtendedKeys2;

// The older game's cloak wrap on the command buffer: "clo", the command,
// "clo", one carriage return between each (a command that ends in one
// needs no other).
void CloakWrap2();
