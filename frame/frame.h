// The program frame: program-wide flags, the tones, the main loop and
// shutdown shared by both editions.
#pragma once

extern bool exitRequested;  // the loop ends after the pass that sets it
extern bool online;         // the carrier was seen
extern bool loggingOn;      // the log file is open
extern int currentWindow;   // 1 terminal window, 5/6 sensor window

void RisingSweep();
void FallingSweep();
void ShortBeep();
void CarrierTone();  // always sounds, whatever the sound setting

// One pass: host byte, key, clock, carrier watch.
void MainLoopPass();
// The same, but the host stream takes every waiting byte for up to a
// quarter of a millisecond first; what is shown and sent is the same as
// with one byte a pass, only sooner.
void MainLoopBurstPass();
// Passes until exit is requested; sleeps when a pass found nothing to do.
void RunMainLoop();
