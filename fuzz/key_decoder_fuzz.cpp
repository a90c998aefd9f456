// Fuzz target: the terminal-key decoder. The first byte of each
// chunk header sets the chunk's length, the second how late it comes, so
// sequences are cut across reads and across the ESC delay.
#include <cstddef>
#include <cstdint>

#include "fuzz/check.h"
#include "platform/keys.h"

static void Check(bool ok) { FuzzCheck(ok); }

// Every extended key is 0 and a scan code: the queue never holds a
// dangling 0.
static void DrainQueue() {
  while (KeyQueueLength() > 0) {
    uint8_t code = ReadKey();
    if (code == 0) {
      Check(KeyQueueLength() > 0);
      ReadKey();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoderReset();
  KeyQueueClear();
  long now = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    int length = data[at] % 16 + 1;
    now += data[at + 1] % 40;
    at += 2;
    int n = static_cast<int>(size - at) < length ? static_cast<int>(size - at) : length;
    KeyDecoderFeed(data + at, n, now);
    at += static_cast<size_t>(n);
    int wait = KeyDecoderTick(now);
    Check(wait == -1 || (wait > 0 && wait <= kEscDelayMs));
    Check(KeyQueueLength() >= 0 && KeyQueueRoom() >= 0);
    if (data[at - 1] & 1) DrainQueue();
  }
  // Once the delay has passed nothing is left pending.
  Check(KeyDecoderTick(now + kEscDelayMs) == -1);
  DrainQueue();
  return 0;
}
