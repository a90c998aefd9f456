// The recognition pass over the capture buffer.
#pragma once

// Runs after every character appended while the terminal window is current.
void Recognise();

// Told the row of every reaction that runs, before it runs (the replay
// tool and tests); nullptr normally.
extern void (*reactionObserver)(int row);
