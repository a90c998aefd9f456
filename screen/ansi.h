// The ANSI emulator: a state machine fed one received character at a
// time. Screen actions happen on the active window; the text to write at
// the cursor is returned.
#pragma once
#include <cstdint>

#include "platform/video.h"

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

void AnsiInit();
const AnsiText& AnsiTranslate(uint8_t c);

// For final actions: the next numeric parameter (0..99) or -1.
int AnsiNextParameter();
void AnsiEmit(uint8_t c);
void AnsiTakeRendition();  // emit's first step, once a colour came

// The text attribute emit sets from the colours.
inline uint8_t AnsiTextAttribute() {
  int fg = ansi.foreground;
  int fgPart = (fg >= 0 && fg <= 15) ? fg : ((fg & 15) | 0x80);
  return static_cast<uint8_t>(fgPart | (ansi.background & 7) * 16);
}

// Controls emit hands back unchanged: all but bell, backspace, vertical
// tab, form feed and escape.
constexpr uint32_t kAnsiPlainControls =
    ~((1u << 0x07) | (1u << 0x08) | (1u << 0x0B) | (1u << 0x0C) | (1u << 0x1B));

// AnsiTranslate(c) gives c alone, with no screen action but the attribute.
inline bool AnsiPassesThrough(uint8_t c) {
  return ansi.pendingLength == 0 && (c >= 0x20 || (kAnsiPlainControls >> c & 1));
}

// AnsiTranslate for such a character, without its dispatch: nearly every
// byte of the stream is one.
inline const AnsiText& AnsiTranslatePlain(uint8_t c) {
  if (ansi.attributeChanged) AnsiTakeRendition();
  TextSetAttr(AnsiTextAttribute());
  ansi.output.s[0] = static_cast<char>(c);
  ansi.output.s[1] = 0;
  ansi.output.n = 1;
  return ansi.output;
}
// Row and column of a position final; missing or below 1 become 1.
void AnsiReadPosition(int* row, int* column);
