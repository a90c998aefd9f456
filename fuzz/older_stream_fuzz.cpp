// Fuzz target: arbitrary host bytes through the older edition's host
// stream and recognition pass, in the terminal window and in the sensor
// window, with the ship's sector and letter known now and then.
#include <cstddef>
#include <cstdint>

#include "frame/frame.h"
#include "older/replay2.h"
#include "older/ship2.h"
#include "platform/uart.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "state/edition.h"
#include "state/ship_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplayStart2();
  if (size > 0 && data[0] & 1) ship2.currentSector = 250;
  if (size > 0 && data[0] & 2) ship2.shipLetter = 'C';
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0xFE && currentWindow == edition->windows.terminal) {  // now and then, into the sensor window
      SwitchToWindow(currentWindow, edition->windows.sensor);
      currentWindow = edition->windows.sensor;
      hostStream.sensorRowOpen = false;
      continue;
    }
    HostStreamByte(data[i]);
  }
  UartLoopbackTakeSent();
  return 0;
}
