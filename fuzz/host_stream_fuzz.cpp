// Fuzz target: arbitrary host bytes through the emulator, the host stream
// and recognition, in the terminal window and in the sensor window.
#include <cstddef>
#include <cstdint>

#include "frame/reset.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseEdition(kEdition3);
  ResetProgram();
  settings.soundEnabled = 0;
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(size % 2 ? 43 : 50);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0xFE && currentWindow == 1) {  // now and then, route into the sensor window
      SwitchToWindow(1, 5);
      currentWindow = 5;
      hostStream.sensorRowOpen = false;
      continue;
    }
    HostStreamByte(data[i]);
  }
  UartLoopbackTakeSent();
  return 0;
}
