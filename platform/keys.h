// Keyboard: the terminal-sequence decoder and the queue of PC key codes.
// A read gives a character code, or 0 followed by a BIOS scan code.
#pragma once
#include <cstdint>

// A lone ESC is the Escape key once this long has passed with nothing
// after it. An unfinished sequence is given up after the same time.
constexpr int kEscDelayMs = 25;

// Feeds bytes read from the user's terminal into the decoder; complete
// keys are queued as PC codes. nowMs is a monotonic time in milliseconds,
// used for the lone-ESC rule.
void KeyDecoderFeed(const uint8_t* bytes, int n, long nowMs);
// Called when no byte has arrived; a lone ESC older than the ESC delay
// becomes the Escape key. Returns the milliseconds until that decision is
// due, or -1 when nothing is pending.
int KeyDecoderTick(long nowMs);
void KeyDecoderReset();

// Extended codes of no PC key: the mouse wheel turned over the wheel area,
// and the Shift forms of the keys that read back through the terminal
// window's history (the BIOS gave these the plain keys' codes).
constexpr uint8_t kScanWheelUp = 0xF0;
constexpr uint8_t kScanWheelDown = 0xF1;
constexpr uint8_t kScanShiftUp = 0xF2;
constexpr uint8_t kScanShiftDown = 0xF3;
constexpr uint8_t kScanShiftPgUp = 0xF4;
constexpr uint8_t kScanShiftPgDn = 0xF5;
// The screen cells (0-based, inclusive) over which a wheel report is a
// key; a wheel elsewhere, and every other mouse report, gives nothing.
// Until set: the whole screen.
void KeyWheelArea(int left, int top, int right, int bottom);

// The queue the program reads. KeyPressed reads what the terminal has
// (without blocking) before it answers.
bool KeyPressed();
// Blocks until a code is available (the help screen, the field editors,
// the configuration dialog read this way). While it waits the screen is
// rendered and a resize redrawn. A terminating signal ends the program
// through PlatformQuit: the program's shutdown, the terminal given back.
// With no terminal open and an empty queue there is nothing that could
// ever arrive: it reports that on stderr and aborts, so that a test that
// pushed too few keys fails instead of hanging.
uint8_t ReadKey();

// Test platform: put codes straight into the queue.
void KeyPush(uint8_t code);
void KeyPushExtended(uint8_t scan);
void KeyQueueClear();
int KeyQueueLength();
// Codes the queue can still take; the terminal is read only while there
// is room, so a paste waits in the terminal instead of being dropped.
int KeyQueueRoom();
