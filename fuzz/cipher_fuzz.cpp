// Fuzz target: arbitrary text as a received block. Whatever it reads must
// be a message of the plain alphabet, and any such message must come
// back through a block of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "older/cipher.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    CipherTableDefaults();
    ready = true;
  }
  const char* q = reinterpret_cast<const char*>(data);
  int n = size > 4096 ? 4096 : static_cast<int>(size);
  char message[kCipherMessageMax + 1];
  int length = Decipher(q, n, message);
  if (length < 0 || length > kCipherMessageMax || message[length] != 0) __builtin_trap();
  for (int i = 0; i < length; i++)
    if (message[i] < ' ' || message[i] > '}') __builtin_trap();
  if (length == 0) return 0;
  RandomSeed(size);
  char line[kCipherMarkerLength + kCipherMessageMax + 1];
  std::memcpy(line, kCipherMarker, kCipherMarkerLength);
  std::memcpy(line + kCipherMarkerLength, message, length);
  char sent[kEncipheredMax + 1];
  int m = Encipher(line, kCipherMarkerLength + length, sent);
  char again[kCipherMessageMax + 1];
  if (m != kCipherMarkerLength + length + kCipherBlockExtra) __builtin_trap();
  if (Decipher(sent + kCipherMarkerLength, m - kCipherMarkerLength, again) != length) __builtin_trap();
  if (std::memcmp(again, message, length) != 0) __builtin_trap();
  return 0;
}
