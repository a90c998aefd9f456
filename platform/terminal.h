// The user's terminal: raw mode, the alternate screen, the renderer,
// signals and the main loop's sleep. Only this module touches stdin/stdout
// as a terminal.
#pragma once

struct RenderView;
struct TextLayer;

enum TermResult { TERM_OK = 0, TERM_NOT_A_TTY, TERM_TOO_SMALL, TERM_IO };

// Size of the user's terminal, or 0,0 when it cannot be read.
void TerminalSize(int* cols, int* rows);

// Takes the terminal: saves its settings, raw mode, alternate screen,
// key modes; installs the signal handlers that give it back. Also makes
// every exit path (exit, a fatal signal) give it back.
TermResult TerminalOpen();
// Gives the terminal back exactly as found: settings, primary screen,
// cursor shown, key modes undone; the signals get their old handlers.
// Safe to call twice.
void TerminalClose();
bool TerminalIsOpen();

// Copies changed cells of video memory to the terminal now.
void TerminalRender();
// Renders unless a burst is running and the last frame is younger than
// 20 ms; call after every main-loop pass with whether work is waiting.
void TerminalRenderMaybe(bool busy);
// Called before every frame: fills view with the rows to show in place of
// video memory's (rows 0: none) and may move or hide the cursor in shown,
// a copy of the text layer. nullptr: video memory alone.
extern void (*terminalViewHook)(RenderView* view, TextLayer* shown);
// Forgets what the terminal shows, so the next render repaints all.
void TerminalInvalidate();

// Writes one bell to the terminal.
void TerminalBell();

// Sleeps until a key byte, a wake, a signal or timeoutMs, whichever is
// first. Reads arrived key bytes into the key decoder.
void PlatformWait(int timeoutMs);
// Wakes PlatformWait from any thread (the serial reader calls it).
void PlatformWake();
// A terminating signal (TERM, HUP, INT, QUIT) has arrived.
bool PlatformQuitRequested();

// The terminating signal that arrived (SIGHUP also when the terminal
// hung up), or 0.
int PlatformQuitSignal();

// Exit statuses beside 0 (done) and 128 + signal (ended by a signal).
constexpr int kExitFailure = 1;  // the run could not do its job
constexpr int kExitUsage = 2;    // the command line was wrong

// The status of a run that ends now: 128 + the terminating signal that
// ended it, or 0.
int PlatformExitStatus();

// The terminal answered the question of a mode's setting (DECRQM): value
// 1 or 3 set, 2 or 4 reset, 0 not known. The key decoder reads the answer.
void TerminalModeReported(int mode, int value);

// Ends the program: gives the terminal back and exits with code.
[[noreturn]] void PlatformHalt(int code);

// What ends the program when a terminating signal arrives while a dialog,
// an editor or the help screen reads keys: the program's own shutdown, so
// that the line and the log are given back as on every other way out.
// Until one is set, and during the shutdown itself, PlatformHalt.
void PlatformSetQuit(void (*quit)());
[[noreturn]] void PlatformQuit();

// For the key reads: reads what the terminal has sent, without blocking,
// into the key decoder (only as much as the key queue has room for).
void TerminalReadKeys();
// Sleeps until a key byte or a signal, or timeoutMs (-1: no limit), then
// reads the keys that came. Unlike PlatformWait it ignores wakes: the
// readers that block on keys leave received bytes waiting.
void TerminalWaitKey(int timeoutMs);
