// Line input in the active window through the text layer: what the
// configuration dialogs read their numbers with.
#pragma once

// Reads keys until Enter: each character is echoed at the cursor and kept,
// Backspace takes the last one back off the line and the screen, extended
// keys and other control keys are ignored. Enter ends the line and moves
// the cursor to the start of the next row (scrolling at the bottom).
// out holds max bytes: at most max - 1 characters and a terminating NUL;
// further characters are not taken. Returns the length.
int TextReadLine(char* out, int max);
