/*
 * Takes the program from its command line to the first screen, and shuts it down at exit. StartUp
 * runs the stages in order: parameters are parsed into a CommandLine and applied to the port, the
 * port opens, macros and settings load, and the user's terminal becomes a text mode of 43 or 50
 * rows with its windows. Because the port opens before the text mode is taken, a failed open is
 * reported as a plain line on stderr, while a refused terminal has to close the port again. The
 * edition's window table also gives the size told to the line, once before the port opens and
 * again when the windows are set up.
 */
#include "frame/startup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_line.h"
#include "frame/options.h"
#include "frame/program.h"
#include "frame/reset.h"
#include "frame/start_screens.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "screen/host_stream.h"
#include "screen/history.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/numbers.h"
#include "state/settings.h"

static const char* const kUsage[] = {
    "Vantarion Control Panel, Version 1.14",
    "Compiled:  15 February 1995",
    "Usage:  VTRX3 p<port> a$<address> i<irq>",
    "Where <port> is the com port number (1-4) [REQUIRED],",
    "      <address> is the base address of the port (in hexadecimal) [OPTIONAL],",
    "      <irq> is the IRQ number of the port [OPTIONAL].",
    "Parameters may appear in any order.",
    "Example:  \"vtrx3 p2 a$3f8 i5\" would start VTRX on com port 2",
    "      with a base address of 3f8h and IRQ 5.",
    "Program halted!",
};

static const char* const kLinuxHelp[] = {
    "Usage: vtrx3 [OPTION]... [telnet://HOST[:PORT] | modem | exec:COMMAND |",
    "                          p<port> ...]",
    "Plays Vantarion on a bulletin-board host, over telnet, a modem, a command such",
    "as ssh, or a serial line. For example:",
    "  vtrx3 telnet://bbs.example.org:2323",
    "  vtrx3 p1 d/dev/ttyUSB0 --speed 38400 --frame 8N1",
    "",
    "Where COM port 1 leads, given first (or after d in a p<port> line):",
    "  telnet://HOST[:PORT]     the built-in modem dials HOST (port 23) at start",
    "  modem                    the built-in modem on hook: dial ATDT HOST[:PORT]",
    "  \"exec:COMMAND\"           the line is COMMAND's terminal (run by /bin/sh -c)",
    "  p<port> [d<place>] [a<address>] [i<irq>]",
    "                           the game's own form: ports 1-4 lead to /dev/ttyS0-3",
    "                           unless d names a place, such as d/dev/ttyUSB0 (a",
    "                           serial device or a pseudo-terminal)",
    "",
    kHelpOptions,
    "",
    "Files, in the files' directory:",
    "  vtrx3.cfg   the settings (203 bytes), created with the defaults when missing",
    "  vtrx3.key   48 macro lines: 1-10 F1-F10, 13-22 Shift, 25-34 Ctrl, 37-46 Alt",
    "  VTRX3.LOG   the terminal text, appended while logging is on",
    "",
    kHelpEnvironment,
    "Leave with Alt-X then Y. The keys: Alt-V in the program. The manual: man vtrx3.",
    "",
    "The game's own usage (the address and IRQ are shown as given and select no",
    "hardware; quote a '$' for the shell: 'a$2E8'):",
};

// Both counts come from sizeof on the arrays themselves, so a line added to either text is counted
// without a change here. kUsage is also written directly by ShowUsageAndHalt.
static const ProgramTexts kTexts3 = {
    "vtrx3", "vtrx3 (VTRX) " VTRX_VERSION "\nVantarion Control Panel 1.14, for the newer release of the game",
    kUsage, sizeof kUsage / sizeof kUsage[0], kLinuxHelp, sizeof kLinuxHelp / sizeof kLinuxHelp[0],
};

// A run with no parameters gets the game's usage text; it cannot play, so
// its status is a usage error's.
void ShowUsageAndHalt() {
  TerminalClose();
  std::fputs("\a\n", stderr);
  WriteLines(stderr, kUsage, sizeof kUsage / sizeof kUsage[0]);
  WriteHelpPointer(stderr, kTexts3.name);
  std::exit(kExitUsage);
}

// What each letter of a parameter does with the rest of it.
static CommandLineResult TakePort(const char* rest, CommandLine* c) {
  int32_t v;
  // v is set only when ReadInteger returns 0, so that test must stay first. "p4" passes and "p5"
  // is refused.
  if (ReadInteger(rest, &v) != 0 || v < 1 || v > 4) {
    c->message = "Bad Com port number: " + ShownParameter(rest);
    return CMDLINE_BAD_PORT;
  }
  c->comPortNumber = v;
  return CMDLINE_OK;
}

static CommandLineResult TakeAddress(const char* rest, CommandLine* c) {
  // Cut before it is read, so the number, the error message and the kept text agree: "a$2E8" keeps
  // "$2E8", and characters past the sixth have no effect.
  c->addressText = std::string(rest).substr(0, 6);
  int32_t v;
  if (ReadInteger(c->addressText.c_str(), &v) != 0) {
    c->message = "Bad Com port address: " + ShownParameter(c->addressText.c_str());
    return CMDLINE_BAD_ADDRESS;
  }
  c->address = static_cast<uint16_t>(v);
  return CMDLINE_OK;
}

static CommandLineResult TakeIrq(const char* rest, CommandLine* c) {
  int32_t v;
  if (ReadInteger(rest, &v) != 0) {
    c->message = "Bad Com port IRQ: " + ShownParameter(rest);
    return CMDLINE_BAD_IRQ;
  }
  // "i0" ends up the same as no "i" at all, since ApplyCommandLine takes 0 as no override.
  c->irq = static_cast<uint16_t>(v);
  return CMDLINE_OK;
}

static CommandLineResult TakeDevice(const char* rest, CommandLine* c) {
  // A lone "d" sets no message here; TakeParameter writes it for this result.
  if (*rest == 0) return CMDLINE_BAD_PARAMETER;
  c->device = rest;
  return CMDLINE_OK;
}

// A take function gets the text after its letter. If it fails with anything but
// CMDLINE_BAD_PARAMETER it must set the message itself, because TakeParameter returns that result
// as it is.
struct ParameterLetter {
  char letter;
  CommandLineResult (*take)(const char* rest, CommandLine* c);
};

static const ParameterLetter kParameterLetters[] = {
    {'P', TakePort}, {'A', TakeAddress}, {'I', TakeIrq}, {'D', TakeDevice},
};

static CommandLineResult TakeParameter(const char* p, CommandLine* c) {
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be. An
  // empty parameter gives letter 0, matches no entry and is refused without p + 1 being read.
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  for (const ParameterLetter& l : kParameterLetters) {
    if (l.letter != letter) continue;
    CommandLineResult r = l.take(p + 1, c);
    if (r != CMDLINE_BAD_PARAMETER) return r;
  }
  c->message = "Bad Parameter: " + ShownParameter(p);
  return CMDLINE_BAD_PARAMETER;
}

// Stops at the first bad parameter, with the fields read before it still set. A letter given twice
// keeps the later value.
CommandLineResult ParseCommandLine(int argc, char** argv, CommandLine* c) {
  *c = CommandLine{0, "", 0, 0, "", ""};
  if (argc < 2) return CMDLINE_EMPTY;
  // Only the first parameter may be a bare place; it is stored whole and the loop starts after it.
  // A later "d" replaces it.
  bool barePlace = IsBarePlace(argv[1]);
  if (barePlace) c->device = argv[1];
  for (int i = barePlace ? 2 : 1; i < argc; i++) {
    CommandLineResult r = TakeParameter(argv[i], c);
    if (r != CMDLINE_OK) return r;
  }
  // A place alone means port 1, but an explicit port wins: "modem p2" puts the modem on port 2.
  // This has to wait until the loop has seen every parameter.
  if (c->comPortNumber == 0 && barePlace) c->comPortNumber = 1;
  if (c->comPortNumber == 0) {
    c->message = "Missing Com port number.";
    return CMDLINE_MISSING_PORT;
  }
  return CMDLINE_OK;
}

int TextModeRows(int cols, int rows) {
  if (cols < 80 || rows < 43) return 0;
  // A terminal of 132 by 60 gets 50 rows, 80 by 49 gets 43, and 80 by 42 was already refused
  // above.
  return rows >= 50 ? 50 : 43;
}

int WindowTable3(int rows, WindowRect* table) {
  BuildWindowTable(rows, table);
  return kMaxWindows;
}

// Each row is left, top, right, bottom and colour attribute. The caller's array must hold
// kMaxWindows entries, as the whole table is copied.
void BuildWindowTable(int rows, WindowRect* table) {
  static const WindowRect kTable[kMaxWindows] = {
      {1, 23, 80, 0, 0x02},   // terminal window; bottom R-3
      {1, 17, 80, 41, 0x02},  // spare
      {1, 0, 80, 0, 0x1A},    // command window; R-2 to R
      {1, 41, 80, 43, 0x1A},  // spare
      {1, 1, 75, 17, 0x03},   // sensor window
      {49, 1, 80, 17, 0x03},  // spare
      {1, 17, 80, 22, 0x13},  // panel window
      {75, 1, 80, 17, 0x13},  // indicator column
      {32, 1, 49, 17, 0x13},  // spare
      {2, 2, 63, 16, 0x03},   // configuration window
      {1, 1, 80, 43, 0x1A},   // help window
      {1, 1, 80, 0, 0x02},    // full-screen window; bottom R
  };
  std::memcpy(table, kTable, sizeof kTable);
  // The shared constant stays untouched; only the copy gets the edges that depend on the screen.
  // With 50 rows the terminal window is 23 to 47 and the command window 48 to 50; with 43 they are
  // 23 to 40 and 41 to 43.
  table[0].bottom = rows - 3;
  table[2].top = rows - 2;
  table[2].bottom = rows;
  table[11].bottom = rows;
}

void OpenComPort(int n) {
  if (!PortOpen(n)) {
    std::fprintf(stderr, "Cannot open Com port %d (%s): %s\n", n, PortDevice(n).c_str(),
                 UartErrorText(port.lastErrno));
    std::exit(kExitFailure);
  }
  port.waitForCts = true;
  if (PortCarrier()) online = true;
}

static void ApplyCommandLine(int argc, char** argv) {
  TakeLinuxOptions(argc, argv, kTexts3);
  ApplyLinuxSettings(&argc, argv, kTexts3.name);
  CommandLine c;
  CommandLineResult r = ParseCommandLine(argc, argv, &c);
  // Must come before the general error branch, since an empty command line carries no message to
  // show.
  if (r == CMDLINE_EMPTY) ShowUsageAndHalt();
  PortInit();
  if (r != CMDLINE_OK) UsageErrorHalt(kTexts3.name, c.message);
  UseFilesDirectory();
  // The overrides go in after PortInit and before OpenComPort, which opens the port with whatever
  // device is set by then.
  if (c.address != 0) PortSetBase(c.comPortNumber, c.address);
  if (c.irq != 0) PortSetIrq(c.comPortNumber, c.irq);
  if (!c.device.empty()) PortSetDevice(c.comPortNumber, c.device);
  TellLineTheComingLayout(TextModeRows);
  OpenComPort(c.comPortNumber);
}

void TellLineTheLayout(const WindowRect* table) {
  int cols, rows;
  // Window numbers count from 1 and table entries from 0, hence the subtraction.
  WindowSize(table[edition->windows.terminal - 1], &cols, &rows);
  UartSetWindowSize(cols, rows);
}

void TellLineTheComingLayout(int (*rowsFor)(int cols, int rows)) {
  int cols, rows;
  TerminalSize(&cols, &rows);
  int mode = rowsFor(cols, rows);
  if (mode == 0) return;
  // A scratch table, used only for its terminal window's size; no window is set up from it.
  WindowRect table[kMaxWindows];
  edition->windowTable(mode, table);
  TellLineTheLayout(table);
}

// Takes the user's terminal as the text mode; a terminal that is too
// small, or none, cannot show it.
int TakeTextMode(int minRows, int (*rowsFor)(int cols, int rows), const char* refusal) {
  int cols, rows;
  TerminalSize(&cols, &rows);
  int mode = rowsFor(cols, rows);
  // TerminalOpen is not tried when the size is already refused. Either failure ends here with the
  // port closed.
  if (mode == 0 || TerminalOpen() != TERM_OK) {
    PortClose();
    std::fprintf(stderr, "%s\n", refusal);
    if (cols == 0 && rows == 0)  // no size at all: no terminal
      std::fprintf(stderr, "The standard input and output must be a terminal of at least 80 by %d.\n", minRows);
    else
      std::fprintf(stderr, "The terminal must be at least 80 columns by %d rows (it is %d by %d).\n", minRows,
                   cols, rows);
    return 0;
  }
  VideoReset(mode);
  return mode;
}

void StartUp(int argc, char** argv) {
  RandomSeedFromClock();
  ResetProgram();
  ApplyCommandLine(argc, argv);
  // Loaded after ApplyCommandLine, which calls UseFilesDirectory, because the name has no
  // directory of its own.
  LoadMacros("vtrx3.key");
  LoadConfig();
  int rows = TakeTextMode(43, TextModeRows, "VTRX3 requires EGA or VGA!");
  if (rows == 0) std::exit(kExitFailure);
  WindowRect table[kMaxWindows];
  // The inner call fills table and returns its count before SetUpWindows starts, so the windows
  // are built from finished entries.
  SetUpWindows(table, edition->windowTable(rows, table));
  HistoryInit();
  // Told again from the table now in use: the earlier size came from a separate reading of the
  // terminal, which may have been resized since.
  TellLineTheLayout(table);
  DrawStartScreens();
  CarrierTone();
}

void ShutDown() {
  PortClose();
  // errno is read straight after the failed LogClose; a call placed between them could overwrite
  // the reason.
  if (loggingOn && !LogClose()) IoErrorHalt(edition->screen.logName, errno);
  ReleaseStartScreens();
  TerminalClose();
  std::exit(PlatformExitStatus());
}
