// The program frame: the main loop shared by both editions.
#pragma once

// Under a flood a pass routes host bytes for up to kHostBurstNs before it
// serves keys, the clock and the carrier: long enough that those are rare
// beside the bytes. Every kKeyLookNs it looks whether a key came, and ends
// the burst early if one did, so a key is not held up behind the flood.
constexpr long kHostBurstNs = 250000;
constexpr long kKeyLookNs = 50000;

// One pass: host byte, key, clock, carrier watch.
void MainLoopPass();
// The same, but the host stream takes every waiting byte for up to a
// quarter of a millisecond first; what is shown and sent is the same as
// with one byte a pass, only sooner.
void MainLoopBurstPass();
// Passes until exit is requested; sleeps when a pass found nothing to do.
void RunMainLoop();
