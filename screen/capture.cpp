#include "screen/capture.h"

#include <cstring>

CaptureBuffer captureBuffer = {{}, 0, 0, kCaptureMax, 0, 0};

void CaptureReset(int limit) {
  captureBuffer.start = 0;
  captureBuffer.length = 0;
  captureBuffer.limit = limit;
  captureBuffer.emptied++;
}

void CaptureAppend(char c) {
  CaptureBuffer& b = captureBuffer;
  if (b.length >= b.limit) {  // the oldest character goes
    b.start++;
    b.length--;
  }
  if (b.start + b.length >= kCaptureStore) {
    std::memmove(b.store, b.store + b.start, b.length);
    b.start = 0;
  }
  b.store[b.start + b.length++] = c;
  b.appended++;
}

void CaptureClear() {
  captureBuffer.start = 0;
  captureBuffer.length = 0;
  captureBuffer.emptied++;
}
