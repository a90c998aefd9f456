#include "platform/lineinput.h"

#include <cstdint>

#include "platform/keys.h"
#include "platform/video.h"

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

// Takes the last echoed character off the screen. Echoing into the last
// column wraps the cursor to the next row at once, so the character may
// sit at the end of the row above.
static void EraseBack() {
  int x = TextWhereX();
  int y = TextWhereY();
  if (x > 1) {
    TextWriteChar(kBackspace);
    TextWriteChar(' ');
    TextWriteChar(kBackspace);
    return;
  }
  if (y == 1) return;  // scrolled out of the window
  // Writing the blank into the last column wraps again: put the cursor back.
  TextGotoXY(TextWidth(), y - 1);
  TextWriteChar(' ');
  TextGotoXY(TextWidth(), y - 1);
}

static bool Typeable(uint8_t code) { return code >= 32 && code != 127; }

int TextReadLine(char* out, int max) {
  int length = 0;
  for (;;) {
    uint8_t code = ReadKey();
    if (code == 0) {
      ReadKey();  // the scan code of an extended key
      continue;
    }
    if (code == kEnter) break;
    if (code == kBackspace) {
      if (length > 0) {
        length--;
        EraseBack();
      }
      continue;
    }
    if (!Typeable(code) || length >= max - 1) continue;
    out[length++] = static_cast<char>(code);
    TextWriteChar(code);
  }
  if (max > 0) out[length] = '\0';
  TextWriteChar('\r');
  TextWriteChar('\n');
  return length;
}
