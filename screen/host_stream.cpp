#include "screen/host_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "screen/ansi.h"
#include "screen/capture.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/flags.h"

HostStream hostStream = {false, true, false, 0, -1};

static void NoHook() {}
void (*hostCharacterHook)() = NoHook;
// Until a pass is installed that can tell, every character goes alone.
static int NoneQuiet(const char*, int) { return 0; }
int (*hostQuietRunHook)(const char* s, int n) = NoneQuiet;

const char kClosingFrameLine[] = "\r\n   +------------------------------+";

static bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

void HostStreamInit() {
  hostStream.lineWrapped = false;
  hostStream.sensorRowOpen = true;
  hostStream.sensorTableSeen = false;
  hostStream.lastCharacter = 0;
  CaptureReset(edition->screen.captureLength);
}

bool LogOpen() {
  if (!edition->screen.logName) return false;
  int err = 0;
  int fd = FileOpenAppend(edition->screen.logName, &err);
  if (fd < 0) return false;
  hostStream.logFd = fd;
  loggingOn = true;
  return true;
}

bool LogClose() {
  bool ok = hostStream.logFd < 0 || close(hostStream.logFd) == 0;
  hostStream.logFd = -1;
  loggingOn = false;
  return ok;
}

static bool LogAppend(char ch) {
  ssize_t n;
  do n = write(hostStream.logFd, &ch, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

// Writes as many of the n characters as it can; the number written
// before the first that failed, as one LogAppend each would have it.
static int LogAppendRun(const uint8_t* s, int n) {
  int done = 0;
  while (done < n) {
    ssize_t w = write(hostStream.logFd, s + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<int>(w);
  }
  return done;
}

// The line feed rule, on the text's first character; false when that
// character is not to be written.
static bool ShowsFirst(char first) {
  if (text.x != 1) return true;
  if (first == '\r' && IsPrintable(CaptureLast())) hostStream.lineWrapped = true;
  if (first == '\n' && hostStream.lineWrapped) {
    // The line filled the window and wrapped already; its LF would leave
    // an empty line.
    hostStream.lineWrapped = false;
    return false;
  }
  return true;
}

static void ShowInTerminal(const AnsiText& t) {
  if (ShowsFirst(t.s[0]))
    TextWrite(t.s, t.n);
  else
    TextWrite(t.s + 1, t.n - 1);
}

// One character the emulator handed back unchanged.
static void ShowCharInTerminal(uint8_t c) {
  if (c >= 0x20)
    TextPutGlyph(c);
  else if (ShowsFirst(static_cast<char>(c)))
    TextWriteChar(c);
}

void ShowInSensor(const AnsiText& t) {
  bool lastCell = TextWhereX() == TextWidth() && TextWhereY() == TextHeight();
  if (lastCell && t.n == 1) {
    // The last cell is written without scrolling the window.
    if (t.s[0] != '\r') FillAt(TextWhereX(), TextWhereY(), 1, static_cast<uint8_t>(t.s[0]), text.attr);
    TextWriteChar('\r');
    return;
  }
  TextWrite(t.s, t.n);
}

static bool ClosingFrameSeen() {
  int length = CaptureLength();
  if (length < kClosingFrameLength) return false;
  int from = length >= kClosingFrameLength + 3 ? length - kClosingFrameLength - 3 : 0;
  return std::memcmp(CaptureText() + from, kClosingFrameLine, kClosingFrameLength) == 0;
}

// Out of line: inlined, it gives every character of the terminal a
// stack frame.
[[gnu::noinline]] void RouteSensorChar(char ch) {
  if (ch == '|') {
    if (hostStream.sensorRowOpen) {
      TextClrEol();
    } else {
      hostStream.sensorRowOpen = true;
      hostStream.sensorTableSeen = true;
    }
  }
  if (ch == '\r') {
    hostStream.sensorRowOpen = false;
    if (TextWhereY() != TextHeight() && hostStream.sensorTableSeen) TextWriteChar('\n');
  }
  if (hostStream.sensorTableSeen && ClosingFrameSeen()) {
    CaptureClear();
    currentWindow = edition->windows.terminal;
    hostStream.sensorTableSeen = false;
    RestoreWindow(windowRecords[edition->windows.terminal]);
    TextWrite("\r\n");
  }
}

static void TakeCharacter(char ch) {
  CaptureAppend(ch);
  if (loggingOn && !LogAppend(ch)) {
    FallingSweep();
    LogClose();
    edition->panel.draw();
  }
  if (currentWindow == edition->windows.terminal) hostCharacterHook();
  if (currentWindow == edition->windows.sensor) edition->screen.routeSensorChar(ch);
}

// Any byte, through the emulator's whole state machine. Out of line, so
// that its copy of the text gives the plain path no stack frame.
[[gnu::noinline]] static void RouteByte(uint8_t b) {
  if (b == 0x07) {
    ShortBeep();
    return;
  }
  const AnsiText& t = AnsiTranslate(b);
  if (t.n == 0) return;
  if (currentWindow == edition->windows.terminal)
    ShowInTerminal(t);
  else if (hostStream.sensorRowOpen)
    edition->screen.showInSensor(t);
  // Recognition runs between the characters; keep our own copy of them.
  int n = t.n;
  if (n == 1) return TakeCharacter(t.s[0]);
  char copy[kOutputMax + 1];
  for (int i = 0; i < n; i++) copy[i] = t.s[i];
  for (int i = 0; i < n; i++) TakeCharacter(copy[i]);
}

void HostStreamByte(uint8_t b) {
  hostStream.lastCharacter = b;
  if (currentWindow == edition->windows.terminal && AnsiPassesThrough(b)) {
    // Nearly every byte: one character through to the terminal window.
    AnsiTranslatePlain(b);
    ShowCharInTerminal(b);
    return TakeCharacter(static_cast<char>(b));
  }
  RouteByte(b);
}

// Glyphs the emulator hands back unchanged, into the terminal window and
// the capture buffer, as one HostStreamByte each but for the pass.
static void ShowAndCapture(const uint8_t* s, int n) {
  // Every one of them would set the same attribute.
  AnsiTranslatePlain(s[n - 1]);
  for (int i = 0; i < n;) {
    int k = std::min(n - i, text.right - text.left + 2 - text.x);
    TextPutGlyphs(s + i, k);
    i += k;
  }
  CaptureAppendRun(reinterpret_cast<const char*>(s), n);
  hostStream.lastCharacter = s[n - 1];
}

// A run the pass has already noted. A log write that fails does so at one
// character, after which the rest is taken unlogged.
static void TakeQuietRun(const uint8_t* s, int n) {
  int logged = loggingOn ? LogAppendRun(s, n) : n;
  if (logged == n) return ShowAndCapture(s, n);
  ShowAndCapture(s, logged + 1);
  FallingSweep();
  LogClose();
  edition->panel.draw();
  if (logged + 1 < n) ShowAndCapture(s + logged + 1, n - logged - 1);
}

// Where the glyphs from s[i] end, no further than n: eight bytes at a
// time, a byte below 0x20 showing as its top bit (a borrow only ever
// reaches bytes after the first such byte).
static int GlyphsEnd(const uint8_t* s, int i, int n) {
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kSpaces = 0x2020202020202020ull, kTops = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (uint64_t below = (w - kSpaces) & ~w & kTops) return i + std::countr_zero(below) / 8;
  }
  while (i < n && s[i] >= 0x20) i++;
  return i;
}

void HostStreamRun(const uint8_t* s, int n) {
  int glyphsEnd = 0;  // s[i] up to here are glyphs
  for (int i = 0; i < n;) {
    if (currentWindow == edition->windows.terminal) {
      if (glyphsEnd <= i) glyphsEnd = GlyphsEnd(s, i, n);
      // Outside a sequence, glyphs pass through the emulator unchanged.
      int plain = ansi.pendingLength == 0 ? glyphsEnd - i : 0;
      int quiet = plain ? hostQuietRunHook(reinterpret_cast<const char*>(s + i), plain) : 0;
      if (quiet) TakeQuietRun(s + i, quiet);
      i += quiet;
      // The byte after a run is one the pass has work for, or no glyph.
      if (i < n) HostStreamByte(s[i++]);
      continue;
    }
    // Between two bytes a pass's clock step saves the current window's
    // record. The sensor window's is read again when the next scan opens
    // it (its attribute carries over), so it is kept as a pass keeps it.
    SaveWindow(&windowRecords[currentWindow]);
    HostStreamByte(s[i++]);
  }
}

void HostStreamStep() {
  if (!PortByteWaiting()) return;
  HostStreamByte(PortReadByte());
}

void HostStreamBurst(long budgetNs) {
  long deadline = ClockMonotonicNs() + budgetNs;
  for (;;) {
    const uint8_t* run;
    int n = PortPeekRun(&run, kBurstRun);
    if (n == 0) return;
    HostStreamRun(run, n);
    PortTake(n);
    if (ClockMonotonicNs() >= deadline) return;
  }
}
