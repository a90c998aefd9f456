#include "commands/hotkeys.h"

#include "platform/keys.h"

uint8_t lastKey = 0;

// Keys are read and not yet acted on.
void HandleKey() {
  if (!KeyPressed()) return;
  lastKey = ReadKey();
  if (lastKey == 0) lastKey = ReadKey();
}
