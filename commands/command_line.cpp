#include "commands/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/send.h"
#include "platform/files.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "state/edition.h"

char commandLine[kCommandLineMax + 1];
char lastCommand[kCommandLineMax + 1];
char macroLines[kMacroCount + 1][kMacroMax + 1];

static void ClearMacros() {
  for (auto& line : macroLines) line[0] = 0;
}

void CommandLineInit() {
  commandLine[0] = 0;
  lastCommand[0] = 0;
  ClearMacros();
}

int TypedLineLimit(const char*) { return kCommandLineTyped; }

static int LineLength() { return static_cast<int>(std::strlen(commandLine)); }

static void BeginDrawing() { SwitchToWindow(currentWindow, edition->windows.command); }

// The common ending: the mark at the typing position, which the command
// window's record keeps, then the counter, then back to the current window.
static void EndDrawing() {
  FillAt(text.x, text.y, 1, kInputMark, kInputMarkAttr);
  SaveWindow(&windowRecords[edition->windows.command]);
  ShowLength();
  SwitchBack(currentWindow);
}

// A line longer than the typing area wraps in its one row, so only the
// last part stays visible, with the mark after it.
static void RedrawLine() {
  TextClrScr();
  TextWrite(commandLine);
}

void TypeChar(char c) {
  BeginDrawing();
  int n = LineLength();
  if (n < edition->commandLineLimit(commandLine)) {
    commandLine[n] = c;
    commandLine[n + 1] = 0;
    TextWriteChar(static_cast<uint8_t>(c));
  }
  EndDrawing();
}

void EraseLast() {
  BeginDrawing();
  int n = LineLength();
  if (n > 0) {
    commandLine[n - 1] = 0;
    RedrawLine();
  }
  EndDrawing();
}

void ClearLine() {
  BeginDrawing();
  commandLine[0] = 0;
  TextClrScr();
  EndDrawing();
}

static bool EndsWithMarker(const char* s) {
  size_t n = std::strlen(s);
  return n >= 2 && s[n - 2] == '^' && s[n - 1] == 'M';
}

void InsertText(const char* s) {
  if (EndsWithMarker(s)) {
    SendCommand(s);
    return;
  }
  BeginDrawing();
  int n = LineLength();
  int room = edition->commandLineLimit(commandLine) - n;
  if (room > 0) std::strncat(commandLine, s, room);
  RedrawLine();
  EndDrawing();
}

void SendLine() {
  std::strcpy(lastCommand, commandLine);
  SendCommand(commandLine);
  ClearLine();
}

void BackTab() {
  for (int i = 0; i < 4; i++) {
    int n = LineLength();
    if (n > 0 && commandLine[n - 1] == ' ') EraseLast();
  }
}

// The counter sits right of the typing area: the window is widened over
// it for the writes and narrowed back.
void ShowLength() {
  int x = text.x, y = text.y;
  TextWindow(text.left, text.top, text.right + 4, text.bottom);
  char digits[8];
  int n = std::snprintf(digits, sizeof digits, "%d", LineLength());
  WriteAt(75, 1, "   ", kLengthAttr);
  WriteAt(78 - n, 1, digits, n, kLengthAttr);
  TextWindow(text.left, text.top, text.right - 4, text.bottom);
  text.x = x;
  text.y = y;
}

// A DOS text file may end with Ctrl-Z.
constexpr int kEndOfText = 26;
// 48 full lines are some 6 KB; beyond this much nothing is read, so a
// huge file cannot hold up start-up.
constexpr long kMacroFileMax = 1L << 20;

struct MacroReader {
  std::FILE* f;
  long left;  // bytes still to be read
};

static int Next(MacroReader* r) {
  if (r->left <= 0) return EOF;
  int c = std::getc(r->f);
  if (c != EOF) r->left--;
  return c;
}

static void PutBack(MacroReader* r, int c) {
  std::ungetc(c, r->f);
  r->left++;
}

// Reads one line into out (cut to max characters, the rest skipped). A
// line ends at CR LF, LF or CR.
static void ReadMacroLine(MacroReader* r, char* out, int max) {
  int n = 0;
  for (;;) {
    int c = Next(r);
    if (c == EOF || c == '\n') break;
    if (c == kEndOfText) {
      PutBack(r, c);
      break;
    }
    if (c == '\r') {
      int next = Next(r);
      if (next != '\n' && next != EOF) PutBack(r, next);
      break;
    }
    if (n < max) out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
}

static bool AtEndOfText(MacroReader* r) {
  int c = Next(r);
  if (c == EOF) return true;
  PutBack(r, c);
  return c == kEndOfText;
}

// Only a regular file: a FIFO or a device could block start-up or never end.
static std::FILE* OpenMacroFile(const char* fileName) {
  int err = 0;
  int fd = FileOpenRegular(fileName, &err);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

void LoadMacros(const char* fileName) {
  ClearMacros();
  std::FILE* f = OpenMacroFile(fileName);
  if (!f) return;
  MacroReader r = {f, kMacroFileMax};
  for (int k = 1; k <= kMacroCount && !AtEndOfText(&r); k++) ReadMacroLine(&r, macroLines[k], kMacroMax);
  if (std::ferror(f)) {
    int err = errno;
    std::fclose(f);
    IoErrorHalt(fileName, err);
  }
  std::fclose(f);
}
