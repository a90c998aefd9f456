// The capture buffer: the latest characters of the translated stream,
// oldest first. Appending costs the same whatever the length: the text
// slides through a larger store and is moved back only when the store's
// end is reached.
#pragma once
#include <cstdint>

constexpr int kCaptureMax = 180;
constexpr int kCaptureStore = 4096;

struct CaptureBuffer {
  char store[kCaptureStore];
  int start;          // index of B[1] in store
  int length;         // L
  int limit;          // most characters held (180, or 160 in the older edition)
  uint64_t appended;  // characters appended since the program began
  uint32_t emptied;   // times the buffer was emptied or reset
};

extern CaptureBuffer captureBuffer;

void CaptureReset(int limit);
void CaptureSlide();  // moves the text back to the store's front
// Runs for every character of the stream, so it is inline.
inline void CaptureAppend(char c) {
  CaptureBuffer& b = captureBuffer;
  if (b.length >= b.limit) {  // the oldest character goes
    b.start++;
    b.length--;
  }
  if (b.start + b.length >= kCaptureStore) CaptureSlide();
  b.store[b.start + b.length++] = c;
  b.appended++;
}
// n CaptureAppend calls, leaving the store as they would.
void CaptureAppendRun(const char* s, int n);
void CaptureClear();
inline int CaptureLength() { return captureBuffer.length; }
// The text, contiguous, CaptureLength() characters.
inline const char* CaptureText() { return captureBuffer.store + captureBuffer.start; }
// B[i], 1-based.
inline char CaptureAt(int i) { return captureBuffer.store[captureBuffer.start + i - 1]; }
inline char CaptureLast() { return captureBuffer.length ? CaptureAt(captureBuffer.length) : 0; }
// Where B[1] stands in the whole stream: whoever remembers places in the
// buffer can tell which of them are still held.
inline uint64_t CaptureFirstPlace() { return captureBuffer.appended - captureBuffer.length; }
