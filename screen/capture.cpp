/*
 * Keeps the text as the stretch of store from start, length characters long; appends copy behind
 * its end and, once limit is reached, advance start instead of growing it.
 */
#include "screen/capture.h"

#include <algorithm>
#include <cstring>

CaptureBuffer captureBuffer = {{}, 0, 0, kCaptureMax, 0, 0};

void CaptureReset(int limit) {
  captureBuffer.start = 0;
  captureBuffer.length = 0;
  captureBuffer.limit = limit;
  captureBuffer.emptied++;
}

void CaptureSlide() {
  CaptureBuffer& b = captureBuffer;
  std::memmove(b.store, b.store + b.start, b.length);
  b.start = 0;
}

void CaptureAppendRun(const char* s, int n) {
  CaptureBuffer& b = captureBuffer;
  while (n > 0) {
    // The longest stretch that needs no slide: while the buffer fills,
    // characters go after the text; once full, the front moves with them.
    int k;
    if (b.length < b.limit) {
      k = std::min(n, std::min(b.limit - b.length, kCaptureStore - b.start - b.length));
      if (k > 0) {
        std::memcpy(b.store + b.start + b.length, s, k);
        b.length += k;
      }
    } else {
      // Length stays put here, so k characters leave the front: from start 0 and length 180, one
      // copy takes up to 3916.
      k = std::min(n, kCaptureStore - b.start - b.length);
      if (k > 0) {
        std::memcpy(b.store + b.start + b.length, s, k);
        b.start += k;
      }
    }
    if (k > 0) {
      b.appended += k;
    } else {
      // The text touches the store's end; CaptureAppend slides it and counts this character in
      // appended itself.
      k = 1;
      CaptureAppend(*s);
    }
    s += k;
    n -= k;
  }
}

void CaptureClear() {
  captureBuffer.start = 0;
  captureBuffer.length = 0;
  captureBuffer.emptied++;
}
