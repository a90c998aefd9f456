// End-to-end harness: runs a program on a pseudo-terminal as its user's
// terminal, plays the host on a second pseudo-terminal (its COM line) and
// reads the screen back through libvterm.
//
// The program runs as the terminal's foreground job under a session leader
// of the harness (job.h). A background thread drains both lines, so neither
// side ever blocks on a full buffer. Every wait has a timeout.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testfiles.h"
#include "vscreen.h"

struct Session;  // one running program, its terminal and its COM line

// Starts binary on a cols x rows terminal in workdir (nullptr: a fresh
// temporary directory, removed by SessionEnd). The token "{com}" in any
// argument is replaced by the COM line's device path. env entries
// ("NAME=value") are added to the environment, which has TERM=xterm-256color
// and no COLORTERM unless env sets one. Returns nullptr when it cannot start.
Session* SessionStart(const char* binary, const std::vector<std::string>& args,
                      int cols, int rows, const char* workdir,
                      const std::vector<std::string>& env = {});
// Kills the program if it still runs, closes everything, frees s.
void SessionEnd(Session* s);

const std::string& SessionWorkdir(Session* s);
const std::string& SessionComPath(Session* s);  // the COM line's device
int SessionPid(Session* s);

// --- the host's side of the COM line ---
// Writes bytes to the program's COM port; false when the program did not
// take them all within timeoutMs.
bool HostSend(Session* s, const std::string& bytes, int timeoutMs = 5000);
// Waits until what the program sent contains bytes.
bool HostExpect(Session* s, const std::string& bytes, int timeoutMs);
std::string HostReceived(Session* s);  // everything the program sent
std::string HostTake(Session* s);      // the same, and forgets it
// Stops (or resumes) reading the COM line, as a host that takes no more
// would: once the pty's buffer is full, the program's sends find no room.
void SessionPauseCom(Session* s, bool paused);
// Closes the host's end: the program's carrier drops.
void HostClose(Session* s);

// --- the user's keyboard ---
// Presses a key by name as xterm sends it (names: keynames.h). False for
// an unknown name (nothing is sent). Escape is followed by a pause, so
// that it is read as the key and not as the start of a sequence.
bool PressKey(Session* s, const std::string& name);
// Types text byte by byte as the keyboard would.
void TypeText(Session* s, const std::string& text);

// --- the user's screen ---
// Cells and colours: vscreen.h.
// Rows and columns are 1-based. ScreenRow drops trailing blanks.
std::string ScreenRow(Session* s, int row);
std::string ScreenText(Session* s, int col, int row, int len);
ScreenCellInfo ScreenCell(Session* s, int col, int row);
int ScreenRows(Session* s);
// The whole screen, rows joined by "\n", for failure messages.
std::string ScreenDump(Session* s);
void ScreenCursor(Session* s, int* col, int* row);
bool ScreenCursorVisible(Session* s);
bool ScreenAltActive(Session* s);

// Waits until pred() holds; pred is re-tested whenever the program wrote to
// its terminal or COM port, and once more at the deadline.
bool WaitFor(Session* s, const std::function<bool()>& pred, int timeoutMs);
// Waits until text shows anywhere (row 0) or on the given row.
bool WaitForText(Session* s, const std::string& text, int timeoutMs, int row = 0);
// Waits until the program has written nothing to its terminal for quietMs.
bool WaitForQuiet(Session* s, int quietMs, int timeoutMs);

// Resizes the terminal (the program gets SIGWINCH).
void SessionResize(Session* s, int cols, int rows);

// --- the program itself ---
void SessionSignal(Session* s, int sig);
// Stops (or resumes) reading the program's terminal, as a stalled pane or
// a suspended ssh would: once the pty's buffer is full, the program's
// writes to its terminal find no room.
void SessionPauseTerminal(Session* s, bool paused);
// Waits for the program to end. exitCode gets the exit status, or
// 128 + signal when a signal ended it. The output it wrote before it ended
// has been read when this returns true.
bool SessionWaitExit(Session* s, int timeoutMs, int* exitCode);
bool SessionRunning(Session* s);
// The raw bytes the program wrote to its terminal.
std::string SessionOutput(Session* s);
// The program's user and system CPU time so far.
long SessionCpuTimeMs(Session* s);
// "" when the terminal's settings equal those from before the start,
// otherwise the fields that differ.
std::string SessionTermiosDiff(Session* s);
