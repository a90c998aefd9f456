// The program's tones and the sound setting that silences all of them
// but the carrier tone. The setting's byte is kept in the settings record.
#pragma once
#include "state/settings.h"

// 1 on, any other value off.
inline bool SoundOn() { return settings.soundEnabled == 1; }

void RisingSweep();   // armed, switched on
void FallingSweep();  // refused, switched off
void ShortBeep();     // a bell from the host, an arrival
void CarrierTone();   // always sounds, whatever the sound setting
