/*
 * Takes one waiting key at a time and runs the action that a table gives for its code. Character
 * codes are offered to the history view first and then looked up in the edition's character table;
 * a code of 0 announces an extended key, whose scan code is read next and looked up in the
 * edition's own table, then in the shared one. Actions edit the command line, answer or open
 * prompts, send commands, or switch ship state that the panel shows. Commands that need the cloak
 * lowered pass through commandBuffer, where CloakWrap puts the cloak commands around them.
 */
#include "commands/hotkeys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_line.h"
#include "commands/config_dialog.h"
#include "commands/history_view.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "panel/panel.h"
#include "platform/keys.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/settings.h"
#include "state/ship_state.h"

uint8_t lastKey = 0;
// May stay null; the help screen then waits for its key without drawing a picture.
uint8_t* helpImage = nullptr;

// The sector where weapons may not be used.
constexpr int32_t kOriginX = 0;
constexpr int32_t kOriginY = 0;

static const char kMarker[] = "^M";

// Appends s to the command buffer, keeping what fits.
static void BufferAppend(const char* s) {
  // The subtraction below is unsigned, so the buffer must hold a terminated text of at most
  // kCommandBufferMax characters. The text added must not lie in the buffer itself.
  size_t have = std::strlen(commandBuffer);
  size_t room = kCommandBufferMax - have;
  size_t n = std::strlen(s);
  if (n > room) n = room;
  std::memcpy(commandBuffer + have, s, n);
  commandBuffer[have + n] = 0;
}

static void BufferSet(const char* s) {
  commandBuffer[0] = 0;
  BufferAppend(s);
}

static bool EndsWithMarker(const char* s) {
  size_t n = std::strlen(s);
  return n >= 2 && std::strcmp(s + n - 2, kMarker) == 0;
}

// An unknown sector counts as not being there, whatever the coordinates hold.
bool AtOrigin() { return ship.sectorKnown && ship.sectorX == kOriginX && ship.sectorY == kOriginY; }

// Works on commandBuffer in place and leaves it alone when the cloak is off. "jam" becomes "clo
// off^Mjam^Mclo on"; "dec^Mdec^Mdec^M" already ends in a marker and gets no second one before "clo
// on".
void CloakWrap() {
  if (!ship.cloakOn) return;
  char inner[kCommandBufferMax + 1];
  // The command is copied out first because BufferSet overwrites the buffer it stands in.
  std::strcpy(inner, commandBuffer);
  BufferSet("clo off^M");
  BufferAppend(inner);
  // A command that ends in a carriage return already separates itself.
  if (!EndsWithMarker(inner)) BufferAppend(kMarker);
  BufferAppend("clo on");
}

// Sends the command buffer, cloak-wrapped, unless weapons are refused here.
static void SendWrapped(const char* command, bool weapon) {
  // A refusal is only heard: nothing is sent and the buffer keeps its old text. Torpedoes and
  // mines pass weapon as true; decoys, jammer and zipper do not and go out anywhere.
  if (weapon && edition->keys.weaponRefused()) {
    FallingSweep();
    return;
  }
  BufferSet(command);
  CloakWrap();
  SendCommand(commandBuffer);
}

// A command followed by one character, such as "orb " and the planet.
static void SendWithChar(const char* command, char c) {
  // Built in a local buffer and sent as it is, so commandBuffer is not touched and no cloak
  // commands are added.
  char text[kCommandBufferMax + 1];
  std::snprintf(text, sizeof text, "%s%c", command, c);
  SendCommand(text);
}

void ShowHelpScreen() {
  HistoryViewClose();  // the help screen covers the terminal window too
  WindowRecord& current = windowRecords[currentWindow];
  SaveWindow(&current);
  // The full window must be active before AreaSize and SaveArea, which work on the active window,
  // and again before the picture is put back, or size and place would not match. The window that
  // was current comes last, from the record saved above.
  RestoreWindow(windowRecords[edition->windows.full]);
  uint8_t* screen = static_cast<uint8_t*>(std::malloc(AreaSize()));
  SaveArea(screen);
  RestoreWindow(windowRecords[edition->windows.help]);
  if (helpImage) RestoreArea(helpImage);
  // An extended key's leading 0 is passed over; its scan code ends the
  // wait, unless it was the mouse wheel's.
  for (;;) {
    if (ReadKey() != 0) break;
    uint8_t scan = ReadKey();
    if (scan != kScanWheelUp && scan != kScanWheelDown) break;
  }
  RestoreWindow(windowRecords[edition->windows.full]);
  RestoreArea(screen);
  std::free(screen);
  RestoreWindow(current);
}

// The first row whose range holds the code wins, so an overlapping row further down would never
// run for the shared codes. The result tells Extended whether to try the next table.
bool DispatchKey(const KeyTable& table, uint8_t code) {
  for (int i = 0; i < table.count; i++) {
    const KeyRow& row = table.rows[i];
    if (code >= row.first && code <= row.last) {
      row.act(row, code);
      return true;
    }
  }
  return false;
}

// ---- Actions. Each takes its row and the code that chose it.

static void Erase(const KeyRow&, uint8_t) { EraseLast(); }
static void Insert(const KeyRow& row, uint8_t) { InsertText(row.text); }
static void CtrlEnter(const KeyRow&, uint8_t) {
  // Appended with a blank so that the marker is not taken as "send now".
  InsertText("^M ");
  // Takes the blank off again, which leaves the bare marker at the end of the typed line.
  EraseLast();
}
static void Enter(const KeyRow&, uint8_t) { SendLine(); }
// The code is itself the byte to send; it goes straight to the port, past the command line and
// SendCommand.
static void FlowByte(const KeyRow&, uint8_t code) { PortSendBytes(&code, 1); }

static void Escape(const KeyRow&, uint8_t) {
  // One press does one thing: an open prompt is closed and the typed line survives; only without a
  // prompt is the line cleared.
  if (promptState != 0) {
    ClosePrompt();
    return;
  }
  ClearLine();
  DrawPanel();
}

// While a prompt is open, characters answer it and do not reach the command line.
static void Printable(const KeyRow&, uint8_t code) {
  if (promptState != 0)
    AnswerPrompt(static_cast<char>(code));
  else
    TypeChar(static_cast<char>(code));
}

// The 0 only announced the key, so lastKey is overwritten with the scan code. A row in the
// edition's table hides a shared row for the same code.
static void Extended(const KeyRow&, uint8_t) {
  lastKey = ReadKey();
  if (!DispatchKey(*edition->keys.extended, lastKey)) DispatchKey(kSharedExtendedKeys, lastKey);
}

static void Configure(const KeyRow&, uint8_t) { ConfigDialog(); }
void KeyBackTab(const KeyRow&, uint8_t) { BackTab(); }
void KeySend(const KeyRow& row, uint8_t) { SendCommand(row.text); }
static void SendPlanet(const KeyRow& row, uint8_t) { SendWithChar(row.text, ship.planet); }
void KeyWarp(const KeyRow&, uint8_t) { WarpToggle(); }
void KeyImpulse(const KeyRow&, uint8_t) { ImpulseToggle(); }
// The row's arg is the letter that names the prompt, its text the line shown for it.
void KeyPrompt(const KeyRow& row, uint8_t) { OpenPrompt(static_cast<char>(row.arg), row.text); }
static void Wrapped(const KeyRow& row, uint8_t) { SendWrapped(row.text, false); }

// Under cloak this goes out as "clo off^Mtor @^Mtor @^Mtor @^Mshi up^Mclo on".
static void Torpedo(const KeyRow&, uint8_t) { SendWrapped("tor @^Mtor @^Mtor @^Mshi up", true); }

static void Mine(const KeyRow&, uint8_t) {
  char command[16];
  std::snprintf(command, sizeof command, "min %d", ship.mineDelay);
  SendWrapped(command, true);
}

// Sends one scan per ship letter: a stored 'C' scans A, B and C, and a value below 'A' scans
// nothing. The counter is an int so that it can pass even the highest byte value and end the loop.
static void NearbyShips(const KeyRow&, uint8_t) {
  int last = static_cast<uint8_t>(settings.scanCountLetter);
  for (int letter = 'A'; letter <= last; letter++) SendWithChar("sca sh ", static_cast<char>(letter));
}

// The orbit command goes out on every press, also on the one that switches autoOrbit off.
static void Orbit(const KeyRow&, uint8_t) {
  SendWithChar("orb ", ship.planet);
  ship.autoOrbit = !ship.autoOrbit;
  DrawPanel();
}

// The same key arms and disarms: from 'D', Alt-P gives 'P', Alt-H then changes to 'H', and Alt-H
// again returns to 'D'. A refusal also sets 'D', so a beam armed earlier does not stay armed.
// Disarming is tested first and therefore works where weapons are refused.
static void ArmBeam(const KeyRow& row, uint8_t) {
  char letter = static_cast<char>(row.arg);
  if (ship.fireMode == letter) {
    ship.fireMode = 'D';
    FallingSweep();
  } else if (edition->keys.weaponRefused()) {
    ship.fireMode = 'D';
    FallingSweep();
  } else {
    ship.fireMode = letter;
    SendCommand("sca sh @");
    RisingSweep();
  }
  DrawPanel();
}

static void ArmMissiles(const KeyRow&, uint8_t) {
  ship.missileVolleyArmed = !ship.missileVolleyArmed;
  // Asked only when the switch has just gone on, so disarming cannot be refused. A refused arming
  // takes the same path as disarming and sounds the same.
  if (ship.missileVolleyArmed && edition->keys.weaponRefused()) ship.missileVolleyArmed = false;
  if (ship.missileVolleyArmed) {
    SendCommand("sca sh @");
    RisingSweep();
  } else {
    FallingSweep();
  }
  DrawPanel();
}

// The flag is only read to choose the command; this action does not flip it itself.
static void Shields(const KeyRow&, uint8_t) { SendCommand(ship.shieldsUp ? "shi down" : "shi up"); }
static void Cloak(const KeyRow&, uint8_t) { SendCommand(ship.cloakOn ? "clo off" : "clo on"); }
static void Help(const KeyRow&, uint8_t) { ShowHelpScreen(); }
// InsertText decides what happens: a last command ending in "^M" is sent at once, any other is
// added to the line, where it can still be edited.
void KeyRepeat(const KeyRow&, uint8_t) { InsertText(lastCommand); }
// The row's arg is the macro number of its first key: Shift-F3 has code 86 in the row 84 to 93
// with arg 13, which gives 13 + 86 - 84 = macro 15.
void KeyMacro(const KeyRow& row, uint8_t code) { InsertText(macroLines[row.arg + code - row.first]); }
void KeyToward(const KeyRow& row, uint8_t) { TurnToward(static_cast<int16_t>(row.arg)); }
void KeyBy(const KeyRow& row, uint8_t) { TurnBy(static_cast<int16_t>(row.arg)); }
void KeyFaster(const KeyRow&, uint8_t) { Faster(); }
void KeySlower(const KeyRow&, uint8_t) { Slower(); }

static void HistoryToggle(const KeyRow&, uint8_t) {
  if (historyView.open)
    HistoryViewClose();
  else
    HistoryViewOpen();
}
// The sign of the row's arg is the direction: negative goes back in the history and opens a closed
// view.
static void HistoryRows(const KeyRow& row, uint8_t) { HistoryViewScroll(row.arg); }
static void HistoryPage(const KeyRow& row, uint8_t) { HistoryViewPage(row.arg); }

// Counts like KeyMacro: Alt-3 has code 122, so 1 + 122 - 120 sends "sca ra 3".
void KeyRangeScan(const KeyRow& row, uint8_t code) {
  char command[16];
  std::snprintf(command, sizeof command, "%s%d", row.text, row.arg + code - row.first);
  SendCommand(command);
}

// ---- The tables. Codes not listed are ignored.

static const KeyRow kCharacterRows[] = {
    {0, 0, Extended, 0, nullptr},
    {8, 8, Erase, 0, nullptr},             // Backspace
    {9, 9, Insert, 0, "    "},             // Tab
    {10, 10, CtrlEnter, 0, nullptr},       // Ctrl-Enter: the marker
    {13, 13, Enter, 0, nullptr},           // Enter
    {17, 17, FlowByte, 0, nullptr},        // Ctrl-Q: XON to the host
    {19, 19, FlowByte, 0, nullptr},        // Ctrl-S: XOFF
    {27, 27, Escape, 0, nullptr},          // ESC
    {32, 126, Printable, 0, nullptr},
};

// What arg and text mean depends on the action: a prompt's letter and line, a beam's letter, or
// the command to send. Actions that need neither get 0 and nullptr.
static const KeyRow kExtendedRows[] = {
    {3, 3, Configure, 0, nullptr},                                            // Ctrl-2
    {15, 15, KeyBackTab, 0, nullptr},                                         // Shift-Tab
    {16, 16, SendPlanet, 0, "sca pl "},                                       // Alt-Q
    {17, 17, KeyWarp, 0, nullptr},                                            // Alt-W
    {19, 19, KeyPrompt, 'R', "Report:  Accounting/Inventory/Navigational/Systems"},  // Alt-R
    {20, 20, Torpedo, 0, nullptr},                                            // Alt-T
    {21, 21, KeyPrompt, 'Y', "Yell on radio channel:  A..C"},                 // Alt-Y
    {22, 22, NearbyShips, 0, nullptr},                                        // Alt-U
    {23, 23, KeyImpulse, 0, nullptr},                                         // Alt-I
    {24, 24, Orbit, 0, nullptr},                                              // Alt-O
    {25, 25, ArmBeam, 'P', nullptr},                                          // Alt-P: phasers
    {30, 30, KeyPrompt, 'A', "Autopilot: Warp/Heading/Sector/Bearing/eXit"},  // Alt-A
    {31, 31, Shields, 0, nullptr},                                            // Alt-S
    {32, 32, Wrapped, 0, "dec^Mdec^Mdec^M"},                                  // Alt-D: decoys
    {33, 33, KeySend, 0, "flu"},                                              // Alt-F: flux pod
    {35, 35, ArmBeam, 'H', nullptr},                                          // Alt-H: hyper-phaser
    {36, 36, Wrapped, 0, "jam"},                                              // Alt-J: jammer
    {37, 37, KeyPrompt, 'K', "Change:  Planet/Target/Spread/Delay/Log"},      // Alt-K
    {38, 38, KeySend, 0, "sca sh @"},                                         // Alt-L
    {44, 44, Wrapped, 0, "zip"},                                              // Alt-Z: zipper
    {45, 45, KeyPrompt, 'X', "Do you really want to exit?"},                  // Alt-X
    {46, 46, Cloak, 0, nullptr},                                              // Alt-C
    {49, 49, Mine, 0, nullptr},                                               // Alt-N
    {50, 50, ArmMissiles, 0, nullptr},                                        // Alt-M

};

// Keys that act alike in both editions: looked up after the edition's own.
static const KeyRow kSharedExtendedRows[] = {
    {47, 47, Help, 0, nullptr},                                               // Alt-V
    {48, 48, KeyRepeat, 0, nullptr},                                          // Alt-B
    {59, 68, KeyMacro, 1, nullptr},                                           // F1..F10
    {71, 71, KeyToward, 315, nullptr},                                        // Home
    {72, 72, KeyToward, 0, nullptr},                                          // Up
    {73, 73, KeyToward, 45, nullptr},                                         // PgUp
    {75, 75, KeyToward, 270, nullptr},                                        // Left
    {77, 77, KeyToward, 90, nullptr},                                         // Right
    {79, 79, KeyToward, 225, nullptr},                                        // End
    {80, 80, KeyToward, 180, nullptr},                                        // Down
    {81, 81, KeyToward, 135, nullptr},                                        // PgDn
    {82, 82, KeyFaster, 0, nullptr},                                          // Insert
    {83, 83, KeySlower, 0, nullptr},                                          // Delete
    {84, 93, KeyMacro, 13, nullptr},                                          // Shift-F1..F10
    {94, 103, KeyMacro, 25, nullptr},                                         // Ctrl-F1..F10
    {104, 113, KeyMacro, 37, nullptr},                                        // Alt-F1..F10
    {115, 115, KeyBy, -15, nullptr},                                          // Ctrl-Left
    {116, 116, KeyBy, 15, nullptr},                                           // Ctrl-Right
    {117, 117, KeyBy, -30, nullptr},                                          // Ctrl-End
    {118, 118, KeyBy, 30, nullptr},                                           // Ctrl-PgDn
    {119, 119, KeyBy, -1, nullptr},                                           // Ctrl-Home
    {120, 128, KeyRangeScan, 1, "sca ra "},                                   // Alt-1..Alt-9
    {129, 129, KeySend, 0, "sca se"},                                         // Alt-0: sector
    {130, 130, KeySend, 0, "sca lo"},                                         // Alt-minus: long range
    {132, 132, KeyBy, 1, nullptr},                                            // Ctrl-PgUp
    {34, 34, HistoryToggle, 0, nullptr},                                      // Alt-G: the history
    {kScanWheelUp, kScanWheelUp, HistoryRows, -kWheelRows, nullptr},
    {kScanWheelDown, kScanWheelDown, HistoryRows, kWheelRows, nullptr},
    {kScanShiftUp, kScanShiftUp, HistoryRows, -1, nullptr},
    {kScanShiftDown, kScanShiftDown, HistoryRows, 1, nullptr},
    {kScanShiftPgUp, kScanShiftPgUp, HistoryPage, -1, nullptr},
    {kScanShiftPgDn, kScanShiftPgDn, HistoryPage, 1, nullptr},
};

// The counts come from the arrays, so a row can be added or taken out without changing a number
// here.
const KeyTable kCharacterKeys = {kCharacterRows, sizeof kCharacterRows / sizeof kCharacterRows[0]};
const KeyTable kExtendedKeys = {kExtendedRows, sizeof kExtendedRows / sizeof kExtendedRows[0]};
const KeyTable kSharedExtendedKeys = {kSharedExtendedRows, sizeof kSharedExtendedRows / sizeof kSharedExtendedRows[0]};

void HotKeysInit() { lastKey = 0; }

void HandleKey() {
  // Returns at once when no key is waiting, so the caller is not held up.
  if (!KeyPressed()) return;
  lastKey = ReadKey();
  // A 0 is kept from the view, which would take it for a character; the scan code is still to be
  // read. A key the view takes ends here, so an Escape that closes the view leaves the typed line
  // as it was.
  if (lastKey != 0 && HistoryViewTakesKey(lastKey)) return;
  DispatchKey(*edition->keys.characters, lastKey);
}
