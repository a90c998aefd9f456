/*
 * Brings the older edition up and down and supplies its command-line form, window table and cursor
 * rules. StartUp2 settles the options, the port choice and the cipher table first, then opens the
 * port, reads macros and galaxy settings, takes the screen and draws the windows; later steps rely
 * on what earlier ones set. The drawing functions share the global text window and windowRecords,
 * so a window is restored from its record before it is drawn in. The cursor handlers work on
 * whichever window is active when a sequence arrives. ShutDown2 closes the port, clears the screen
 * and exits.
 */
#include "older/frame2.h"

#include <cstdio>
#include <cstdlib>

#include "commands/command_line.h"
#include "frame/options.h"
#include "frame/program.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "frame/startup.h"
#include "older/cipher.h"
#include "older/galaxy.h"
#include "older/galaxy_config.h"
#include "older/navigation2.h"
#include "older/panel2.h"
#include "older/sensor2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "recognition/sensor_display.h"
#include "screen/history.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/numbers.h"
#include "state/settings.h"
#include "state/ship_state.h"

// Left, top, right and bottom count from 1 and are inclusive; the last value is the colour.
// Neighbours share a border row: the sensor window ends on row 17 where the panel window begins,
// and the panel ends on row 23 where the command window begins, so the frame drawn later owns the
// shared row. The configuration window is the sensor window without its frame.
const WindowRect kWindowTable2[kWindowCount2] = {
    {1, 1, 48, 22, 0x02},   // terminal window
    {1, 17, 80, 41, 0x02},  // spare, partly below the screen
    {1, 23, 80, 25, 0x1A},  // command window
    {1, 41, 80, 43, 0x1A},  // spare, below the screen
    {1, 1, 32, 17, 0x03},   // spare
    {49, 1, 80, 17, 0x03},  // sensor window
    {49, 17, 80, 23, 0x13}, // panel window
    {32, 1, 49, 17, 0x13},  // spare
    {50, 2, 79, 16, 0x03},  // configuration window
    {1, 1, 80, 25, 0x1A},   // help window
    {1, 1, 80, 25, 0x02},   // full-screen window
};

// Used twice: ShowUsageAndHalt2 prints these lines, and kTexts2 hands them to the shared option
// code. Both take the count from sizeof, so a line can be added here alone.
static const char* const kUsage2[] = {
    "Vantarion Control Panel, Version 1.03",
    "Compiled:  30 Aug 1993",
    "Usage:  VTRX2 <port>",
    "Where <port> is 1-4.",
    "Program halted!",
};

static const char* const kLinuxHelp2[] = {
    "Usage: vtrx2 [OPTION]... [telnet://HOST[:PORT] | modem | exec:COMMAND |",
    "                          <port> [<place>]]",
    "Plays the older release of Vantarion on a bulletin-board host, over telnet, a",
    "modem, a command such as ssh, or a serial line. For example:",
    "  vtrx2 telnet://bbs.example.org:2323",
    "  vtrx2 1 /dev/ttyUSB0 --speed 38400 --frame 8N1",
    "",
    "Where COM port 1 leads, given first (or second, after the port number):",
    "  telnet://HOST[:PORT]     the built-in modem dials HOST (port 23) at start",
    "  modem                    the built-in modem on hook: dial ATDT HOST[:PORT]",
    "  \"exec:COMMAND\"           the line is COMMAND's terminal (run by /bin/sh -c)",
    "  <port> [<place>]         the game's own form: ports 1-4 lead to /dev/ttyS0-3",
    "                           unless a place follows, such as /dev/ttyUSB0 (a",
    "                           serial device or a pseudo-terminal)",
    "",
    kHelpOptions,
    "",
    "Files, in the files' directory:",
    "  vtrx2.cfg   the galaxy settings (84 bytes), created with the defaults",
    "  vtrx2.key   48 macro lines: 1-10 F1-F10, 13-22 Shift, 25-34 Ctrl, 37-46 Alt",
    "  vtrx2.cip   the radio cipher's table, when a group shares its own",
    "",
    kHelpEnvironment,
    "Leave with Alt-X then Y. The keys: Alt-V in the program. The manual: man vtrx2.",
    "",
    "The game's own usage:",
};

static const ProgramTexts kTexts2 = {
    "vtrx2", "vtrx2 (VTRX) " VTRX_VERSION "\nVantarion Control Panel 1.03, for the older release of the game",
    kUsage2, sizeof kUsage2 / sizeof kUsage2[0], kLinuxHelp2, sizeof kLinuxHelp2 / sizeof kLinuxHelp2[0],
};

// Only a command line the program cannot play with comes here.
void ShowUsageAndHalt2() {
  TerminalClose();
  WriteLines(stderr, kUsage2, sizeof kUsage2 / sizeof kUsage2[0]);
  WriteHelpPointer(stderr, kTexts2.name);
  std::exit(kExitUsage);
}

// The cursor rules bounded by the active window instead of 80x25.
static int WindowRight() { return text.right + 1; }
// The bounds in text count from 0 while cursor positions count from 1: the terminal window's last
// row, 22, is held as 21.
static int WindowBottom() { return text.bottom + 1; }

static void CursorDown2() {  // CUD
  int n = AnsiNextParameter();
  // -1 stands for a parameter that was not given, which moves by one.
  if (n == -1) n = 1;
  // Too long a move stops on the last row: from row 20, 5 down in the terminal window ends on 22,
  // not 25.
  int row = TextWhereY() + n <= WindowBottom() ? TextWhereY() + n : WindowBottom();
  TextGotoXY(TextWhereX(), row);
}

static void CursorRight2() {  // CUF writes blanks
  int n = AnsiNextParameter();
  if (n == -1) n = 1;
  // All or nothing: from column 40 of the 48-column terminal window, 8 to the right writes eight
  // blanks, while 9 writes none and only puts the cursor on column 48. What stood in between is
  // therefore erased in the first case and kept in the second.
  if (TextWhereX() + n <= WindowRight()) {
    for (int i = 0; i < n; i++) AnsiEmit(' ');
  } else {
    TextGotoXY(WindowRight(), TextWhereY());
  }
}

static void CursorPosition2() {  // CUP, HVP
  int row, column;
  AnsiReadPosition(&row, &column);
  // A position outside the window is dropped whole and the cursor stays where it was; it is not
  // pulled back to the edge as in CursorDown2.
  if (column > WindowRight() || row > WindowBottom()) return;
  TextGotoXY(column, row);
}

const AnsiFinal kAnsiFinals2[] = {
    {'B', CursorDown2}, {'C', CursorRight2}, {'H', CursorPosition2}, {'f', CursorPosition2}};
const int kAnsiFinalCount2 = sizeof kAnsiFinals2 / sizeof kAnsiFinals2[0];

// The row count is ignored. The caller's table must have room for kWindowCount2 entries.
int WindowTable2(int, WindowRect* table) {
  for (int i = 0; i < kWindowCount2; i++) table[i] = kWindowTable2[i];
  return kWindowCount2;
}

CommandLineResult2 ParseCommandLine2(int argc, char** argv, int* comPort, std::string* device,
                                     std::string* message) {
  *comPort = 0;
  // An empty device on return means none was named; StartUp2 then skips PortSetDevice.
  device->clear();
  if (argc < 2) {
    *message = "Missing parameter.";
    return CMDLINE2_MISSING;
  }
  // A place given without a port number is taken as port 1, and any further parameter is ignored.
  if (IsBarePlace(argv[1])) {
    *comPort = 1;
    *device = argv[1];
    return CMDLINE2_OK;
  }
  int32_t v;
  // The order matters: v is looked at only after ReadInteger has reported success. On failure
  // *comPort stays 0.
  if (ReadInteger(argv[1], &v) != 0 || v < 1 || v > 4) {
    *message = "Error in command line.  Com port: " + ShownParameter(argv[1]);
    return CMDLINE2_BAD_PORT;
  }
  *comPort = v;
  if (argc >= 3) *device = argv[2];
  return CMDLINE2_OK;
}

// Any screen of at least 80x25 gives 25 rows, so 132x50 still plays on 25; a smaller one gives 0,
// on which StartUp2 gives up. The same function serves the line's coming layout and TakeTextMode,
// which keeps the two in agreement.
static int TextModeRows2(int cols, int rows) { return cols >= 80 && rows >= 25 ? 25 : 0; }

void StartValues2() {
  SettingsDefaults();  // the galaxy settings replace these; sound on
  OlderShipInit();
  GalaxyDefaults();
  ship.heading = 0;
}

static void DrawCommandFrame2() {
  int command = edition->windows.command;
  currentWindow = command;
  RestoreWindow(windowRecords[command]);
  TextClrScr();
  DrawBox("", kDoubleFrame, 0x13, 0x13);
  // DrawBox has left the window inside the frame, so this is the first interior cell. The next
  // line moves the left edge past it, which keeps the prompt out of reach of the clear that
  // follows.
  FillAt(1, 1, 1, '>', 0x13);
  TextWindow(text.left + 1, text.top, text.right, text.bottom);
  TextClrScr();
  // The right edge comes in by three columns only after the clear, so those columns are blanked
  // too but typed text does not reach them.
  TextWindow(text.left, text.top, text.right - 3, text.bottom);
  FillAt(TextWhereX(), TextWhereY(), 1, 0x0F, 0x9A);
  // Saved last, so that restoring the command window later brings back the narrowed area and not
  // the full frame.
  SaveWindow(&windowRecords[command]);
}

static void DrawSensorFrame2() { DrawSensorPages2(); }

void DrawStartFrames2() {
  // The help window covers the whole screen, so its image has to be drawn before the frames that
  // are to stay visible.
  edition->drawHelpImage();
  DrawSensorFrame2();
  DrawCommandFrame2();
}

// A byte that is neither on nor off gets no line.
static void WriteSwitchLine(const char* label, uint8_t value) {
  // Also guards the choice below, which would show any value other than 1 as OFF.
  if (value > 1) return;
  char line[48];
  std::snprintf(line, sizeof line, "%s%s", label, value == 1 ? "ON" : "OFF");
  TextWriteLn(line);
}

static void WriteGalaxySummary() {
  char line[64];
  std::snprintf(line, sizeof line, "Lowest Sector:  %u", galaxy.lowestSector);
  TextWriteLn(line);
  std::snprintf(line, sizeof line, "Neutral Zone:  %u", galaxy.neutralZone);
  TextWriteLn(line);
  std::snprintf(line, sizeof line, "Highest Sector:  %u", galaxy.highestSector);
  TextWriteLn(line);
  WriteSwitchLine("Galaxy Wrap:  ", galaxy.galaxyWraps);
  std::snprintf(line, sizeof line, "Last Ship Letter:  %c", galaxy.lastShipLetter);
  TextWriteLn(line);
  WriteSwitchLine("Sound:  ", settings.soundEnabled);
  // Such a galaxy was kept as read; say why nothing of it will work.
  if (!GalaxyUsable(galaxy)) TextWriteLn("Galaxy unusable: no sector lies in it.");
  TextWriteLn("");
  TextWriteLn("");
}

static void WriteBanner2(int comPort) {
  // The terminal window stays current after the banner, so text written next continues below the
  // summary.
  currentWindow = edition->windows.terminal;
  RestoreWindow(windowRecords[currentWindow]);
  TextClrScr();
  TextWriteLn("Vantarion Control Panel, Version 1.03");
  TextWriteLn("Compiled:  30 Aug 1993");
  char line[64];
  std::snprintf(line, sizeof line, "Operating on Com Port %d", comPort);
  TextWriteLn(line);
  TextWriteLn("");
  WriteGalaxySummary();
}

// Before the port and the screen are taken: a table file the group of
// players cannot all share must not pass unnoticed.
static void LoadCipherTable2() {
  std::string message;
  // Must come before the load: without a file CipherTableLoad leaves the table as it finds it, and
  // that has to be the built-in one.
  CipherTableDefaults();
  CipherTableResult r = CipherTableLoad(kCipherTableFile, &message);
  if (r == CIPHER_TABLE_OK || r == CIPHER_TABLE_DEFAULT) return;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

void StartUp2(int argc, char** argv) {
  RandomSeedFromClock();
  ResetProgram();
  TakeLinuxOptions(argc, argv, kTexts2);
  // argc goes in by address, so ParseCommandLine2 works with the count this call leaves.
  ApplyLinuxSettings(&argc, argv, kTexts2.name);
  int comPort;
  std::string device, message;
  CommandLineResult2 r = ParseCommandLine2(argc, argv, &comPort, &device, &message);
  if (r == CMDLINE2_MISSING) {
    std::fprintf(stderr, "%s\n", message.c_str());
    ShowUsageAndHalt2();
  }
  if (r != CMDLINE2_OK) UsageErrorHalt(kTexts2.name, message);
  // The cipher table, macros and galaxy settings are opened by bare file names, so the directory
  // has to be settled before the first of them is read.
  UseFilesDirectory();
  LoadCipherTable2();
  PortInit();
  // The device has to be known before OpenComPort opens the port.
  if (!device.empty()) PortSetDevice(comPort, device);
  TellLineTheComingLayout(TextModeRows2);
  OpenComPort(comPort);
  LoadMacros("vtrx2.key");
  // Needed before the panel and banner are drawn, since the banner lists these values.
  LoadGalaxyConfig();
  if (TakeTextMode(25, TextModeRows2, "VTRX2 needs an 80-column, 25-row screen.") == 0) std::exit(kExitFailure);
  WindowRect table[kMaxWindows];
  // The inner call fills table and returns its count before SetUpWindows runs, so table needs no
  // values beforehand.
  SetUpWindows(table, edition->windowTable(25, table));
  HistoryInit();
  TellLineTheLayout(table);
  DrawStartFrames2();
  DrawPanel();
  WriteBanner2(comPort);
  CarrierTone();
}

void ShutDown2() {
  PortClose();
  ReleaseStartScreens();
  // Bounds from 0: the whole 80x25 screen, so that the clear is not confined to the window last in
  // use.
  TextWindow(0, 0, 79, 24);
  TextClrScr();
  // Puts the cleared screen out while the terminal is still open.
  TerminalRender();
  TerminalClose();
  std::exit(PlatformExitStatus());
}
