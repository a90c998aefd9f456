// The program frame: the main loop shared by both editions.
#pragma once

// One pass: host byte, key, clock, carrier watch.
void MainLoopPass();
// The same, but the host stream takes every waiting byte for up to a
// quarter of a millisecond first; what is shown and sent is the same as
// with one byte a pass, only sooner.
void MainLoopBurstPass();
// Passes until exit is requested; sleeps when a pass found nothing to do.
void RunMainLoop();
