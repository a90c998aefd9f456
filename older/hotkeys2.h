// The older edition's hot keys: the ordinary keys are both editions';
// of the extended keys, those that act as in the newer edition.
#pragma once
#include "commands/hotkeys.h"

extern const KeyTable kExtendedKeys2;
