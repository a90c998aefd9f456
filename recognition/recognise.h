// The recognition pass over the capture buffer.
#pragma once

struct CheckTable;

// Runs after every character appended while the terminal window is current.
void Recognise();  // the newer edition's table
void RecogniseWith(const CheckTable& t);

// Told the row of every reaction that runs, before it runs (the replay
// tool and tests); nullptr normally.
extern void (*reactionObserver)(int row);
