// Shared set-up for the older edition's tests: its 80x25 screen with the
// start-up's frames, its forms installed, the COM line a loopback.
#pragma once
#include <string>

#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "frame/frame.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "older/frame2.h"
#include "older/galaxy.h"
#include "older/hotkeys2.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/keys.h"
#include "platform/tone.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"
#include "support/screen_fixture.h"

inline void FreshOlderScreen() {
  UseEdition(kEdition2);
  ResetProgram();
  TargetFromLastShip();
  ResetScreen(25);
  DrawStartFrames2();
  currentWindow = 1;
  RestoreWindow(windowRecords[1]);
  UartUseLoopback(true);
  PortOpen(1);
  ToneRecordClear();
  KeyQueueClear();
}

inline void OlderTearDown() {
  PortClose();
  ReleaseStartScreens();
  UseEdition(kEdition3);
}

inline std::string SentToHost() { return UartLoopbackTakeSent(); }

// Short beeps asked for since the last ToneRecordClear.
inline int ShortBeeps() {
  int n = 0;
  for (int i = 0; i < ToneRecordCount(); i++)
    if (ToneRecordAt(i).kind == TONE_STEADY && ToneRecordAt(i).fromHz == 500) n++;
  return n;
}

// Screen cell of the panel window's column and row (the box's top left
// is screen column 49, row 17).
inline std::string PanelText(int col, int row, int n) { return ScreenText(16 + row, 48 + col, 48 + col + n - 1); }
inline uint8_t PanelAttr(int col, int row) { return ScreenAttr(48 + col, 16 + row); }
