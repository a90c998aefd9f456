#include "screen/capture.h"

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

void CaptureClear() {
  captureBuffer.start = 0;
  captureBuffer.length = 0;
  captureBuffer.emptied++;
}
