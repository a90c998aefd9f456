/*
 * Puts the program's units back to their start values and, as a separate step, sets up a blank
 * screen with its windows. Both functions read through edition, so an edition has to be installed
 * before either is called.
 */
#include "frame/reset.h"

#include "commands/command_line.h"
#include "commands/history_view.h"
#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "frame/frame.h"
#include "frame/start_screens.h"
#include "panel/panel.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/history.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/ship_state.h"

void ResetProgram() {
  // Comes first because StartScreensInit further down sets the image pointers to null, after which
  // the old blocks could no longer be freed.
  ReleaseStartScreens();
  PortInit();
  ShipStateInit();
  AnsiInit();
  HostStreamInit();
  hostCharacterHook = edition->recognition.pass;
  hostQuietRunHook = edition->recognition.quietRun;
  online = false;
  exitRequested = false;
  loggingOn = false;
  currentWindow = edition->windows.terminal;
  StartScreensInit();
  PanelInit();
  PromptsInit();
  HotKeysInit();
  CommandLineInit();
  SendInit();
  HistoryViewInit();
  edition->startValues();
}

void ResetScreen(int rows) {
  VideoReset(rows);
  WindowRect table[kMaxWindows];
  SetUpWindows(table, edition->windowTable(rows, table));
  HistoryInit();
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
}
