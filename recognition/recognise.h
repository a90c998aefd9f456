// The recognition pass over the capture buffer.
#pragma once

struct CheckTable;

// Runs after every character appended while the terminal window is current.
void Recognise();  // the newer edition's table
void RecogniseWith(const CheckTable& t);

// How many of the n characters at s, appended one after the other, would
// each leave the pass nothing to do but note their arrival; the notes are
// brought past them as those passes would. The caller appends them.
int QuietRunWith(const CheckTable& t, const char* s, int n);
int QuietRun(const char* s, int n);  // the newer edition's table

// Told the row of every reaction that runs, before it runs (the replay
// tool and tests); nullptr normally.
extern void (*reactionObserver)(int row);
