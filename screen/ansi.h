// The ANSI emulator: a state machine fed one received character at a
// time. Screen actions happen on the active window; the text to write at
// the cursor is returned.
#pragma once
#include <cstdint>

constexpr int kPendingMax = 50;
constexpr int kOutputMax = 255;

struct AnsiText {
  char s[kOutputMax + 1];
  int n;
};

struct AnsiState {
  char pending[kPendingMax + 2];  // the sequence so far, from ESC
  int pendingLength;
  AnsiText output;                // plain text of the current call
  int foreground;                 // PC colour, may carry bold (8) and blink (16)
  int background;                 // PC colour
  bool attributeChanged;          // a colour came since the last character
  bool bold;                      // SGR 1 seen
  bool blink;                     // SGR 5 seen
  bool reverse;                   // SGR 7 seen
  int savedRow;                   // from ESC[s; -1 when none
  int savedColumn;
  char final;                     // final character being acted on
};

// A final character and what it does.
struct AnsiFinal {
  char final;
  void (*action)();
};

extern AnsiState ansi;
extern const AnsiFinal kAnsiFinals[];  // the cursor rules bounded by 80x25
extern const int kAnsiFinalCount;

// An edition's own rows, looked up before the shared table.
void AnsiUseFinals(const AnsiFinal* finals, int count);
void AnsiInit();
const AnsiText& AnsiTranslate(uint8_t c);

// For final actions: the next numeric parameter (0..99) or -1.
int AnsiNextParameter();
void AnsiEmit(uint8_t c);
// Row and column of a position final; missing or below 1 become 1.
void AnsiReadPosition(int* row, int* column);
