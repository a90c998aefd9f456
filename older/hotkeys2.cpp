/*
 * Turns the older edition's extended keys into ship commands, prompts and changes of the shared
 * ship state. A key's row names an action and may give it a letter or a text, so one action can
 * serve several keys. Simple commands go straight to SendCommand. Torpedoes and decoys are first
 * put into commandBuffer, then wrapped there by CloakWrap2, then sent; the wrap works in place, so
 * that order matters. The beam and missile keys toggle a mode, scan the target when it becomes
 * armed, and redraw the panel.
 */
#include "older/hotkeys2.h"

#include <cstdio>
#include <cstring>

#include "commands/prompts.h"
#include "commands/send.h"
#include "older/galaxy.h"
#include "older/galaxy_dialog.h"
#include "older/navigation2.h"
#include "panel/panel.h"
#include "sound/tones.h"
#include "state/ship_state.h"

// Two plain characters, '^' and 'M', not a carriage return byte; CloakWrap2 compares the last two
// characters of a command with them.
static const char kMarker[] = "^M";

// Appends as much of s as still fits and cuts the rest. The text already there must not exceed
// kCommandBufferMax, since the room left is an unsigned difference.
static void BufferAppend(const char* s) {
  size_t have = std::strlen(commandBuffer);
  size_t n = std::strlen(s);
  if (n > kCommandBufferMax - have) n = kCommandBufferMax - have;
  std::memcpy(commandBuffer + have, s, n);
  commandBuffer[have + n] = 0;
}

// With the cloak on, "shi" becomes "clo^Mshi^Mclo"; with it off the buffer stays as it is.
void CloakWrap2() {
  if (!ship.cloakOn) return;
  char inner[kCommandBufferMax + 1];
  std::strcpy(inner, commandBuffer);
  commandBuffer[0] = 0;
  BufferAppend("clo^M");
  BufferAppend(inner);
  size_t n = std::strlen(inner);
  // The length is tested first, so that inner + n - 2 cannot point before the start of an empty or
  // one-character text.
  if (n < 2 || std::strcmp(inner + n - 2, kMarker) != 0) BufferAppend(kMarker);
  BufferAppend("clo");
}

static void SendWithChar(const char* command, char c) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%c", command, c);
  SendCommand(text);
}

// ---- actions ----





static void Configure(const KeyRow&, uint8_t) { GalaxyDialog(); }
static void SendPlanet(const KeyRow& row, uint8_t) { SendWithChar(row.text, ship.planet); }
static void SendTarget(const KeyRow& row, uint8_t) { SendWithChar(row.text, ship.target); }

static void EncryptPrompt(const KeyRow&, uint8_t) {
  char text[32];
  std::snprintf(text, sizeof text, "Encrypt to:  A..%c/*", galaxy.lastShipLetter);
  OpenPrompt('E', text);
}

// For target B the text is "tor B^Mtor B^Mtor B^Mshi". It has no marker at its end, so CloakWrap2
// adds one before the closing "clo".
static void Torpedo2(const KeyRow&, uint8_t) {
  if (InNeutralZone()) return;  // not even a sound
  char command[kCommandBufferMax + 1];
  char t = ship.target;
  std::snprintf(command, sizeof command, "tor %c^Mtor %c^Mtor %c^Mshi", t, t, t);
  std::strcpy(commandBuffer, command);
  CloakWrap2();
  SendCommand(commandBuffer);
}

// There is no neutral zone test here, unlike Torpedo2. The text ends in a marker, so the wrap adds
// no second one.
static void Decoys2(const KeyRow&, uint8_t) {
  std::strcpy(commandBuffer, "dec^Mdec^Mdec^M");
  CloakWrap2();
  SendCommand(commandBuffer);
}

static bool SpecialShip(char c) { return c >= '!' && c <= ')'; }

// Every ship up to the target; a special target means all 26 letters and
// then the nine specials.
static void AllShips(const KeyRow&, uint8_t) {
  // Target C sends three scans, for A, B and C; a special target sends 26 + 9 = 35. Any other
  // character sends nothing.
  char t = ship.target;
  if (t >= 'A' && t <= 'Z') {
    for (char c = 'A'; c <= t; c++) SendWithChar("sca sh ", c);
  } else if (SpecialShip(t)) {
    for (char c = 'A'; c <= 'Z'; c++) SendWithChar("sca sh ", c);
    for (char c = '!'; c <= ')'; c++) SendWithChar("sca sh ", c);
  }
}

static void Orbit(const KeyRow&, uint8_t) {
  SendWithChar("orb ", ship.planet);
  // The command goes out on both presses, the one that sets the flag and the one that clears it.
  // The panel shows the flag as the planet's colour, hence the redraw.
  ship.autoOrbit = !ship.autoOrbit;
  DrawPanel();
}

// Armed only outside the neutral zone; the scan finds the target's bearing.
static void ArmBeam2(const KeyRow& row, uint8_t) {
  char letter = static_cast<char>(row.arg);
  // The armed beam's own key gives 'D', neither beam, while the other beam's key switches straight
  // over: from 'P', Alt-P gives 'D' and Alt-H gives 'H'.
  ship.fireMode = ship.fireMode == letter ? 'D' : letter;
  if (ship.fireMode == letter && !InNeutralZone()) {
    SendWithChar("sca sh ", ship.target);
    RisingSweep();
  } else {
    // Reached by switching off and by arming in the neutral zone, where the letter just set is
    // taken back.
    ship.fireMode = 'D';
    FallingSweep();
  }
  DrawPanel();
}

static void ArmMissiles2(const KeyRow&, uint8_t) {
  ship.missileVolleyArmed = !ship.missileVolleyArmed;
  if (ship.missileVolleyArmed && !InNeutralZone()) {
    SendWithChar("sca sh ", ship.target);
    RisingSweep();
  } else {
    ship.missileVolleyArmed = false;
    FallingSweep();
  }
  DrawPanel();
}

// ---- the table, looked up before the shared one (turns, speed, macros,
// scans by number, repeat, help); codes in neither (Alt-G, Alt-J, Alt-Z
// and Alt-N among them) do nothing ----

static const KeyRow kExtendedRows2[] = {
    {3, 3, Configure, 0, nullptr},                                        // Ctrl-2
    {15, 15, KeyBackTab, 0, nullptr},                                     // Shift-Tab
    {16, 16, SendPlanet, 0, "sca pl "},                                   // Alt-Q
    {17, 17, KeyWarp, 0, nullptr},                                        // Alt-W
    {18, 18, EncryptPrompt, 0, nullptr},                                  // Alt-E
    {19, 19, KeyPrompt, 'R', "Report:  Navigational/Systems/Accounting"}, // Alt-R
    {20, 20, Torpedo2, 0, nullptr},                                       // Alt-T
    {21, 21, KeyPrompt, 'Y', "Yell on radio channel:  A..C"},             // Alt-Y
    {22, 22, AllShips, 0, nullptr},                                       // Alt-U
    {23, 23, KeyImpulse, 0, nullptr},                                     // Alt-I
    {24, 24, Orbit, 0, nullptr},                                          // Alt-O
    {25, 25, ArmBeam2, 'P', nullptr},                                     // Alt-P: phasers
    {30, 30, KeyPrompt, 'A', "Autopilot: Warp/Heading/Sector/Bearing/X"}, // Alt-A
    {31, 31, KeySend, 0, "shi"},                                          // Alt-S
    {32, 32, Decoys2, 0, nullptr},                                        // Alt-D
    {33, 33, KeySend, 0, "flu"},                                          // Alt-F: flux pod
    {35, 35, ArmBeam2, 'H', nullptr},                                     // Alt-H: hyper-phasers
    {37, 37, KeyPrompt, 'K', "Change:  Planet/Target/Spread"},            // Alt-K
    {38, 38, SendTarget, 0, "sca sh "},                                   // Alt-L
    {45, 45, KeyPrompt, 'X', "Do you really want to quit?"},              // Alt-X
    {46, 46, KeySend, 0, "clo"},                                          // Alt-C
    {50, 50, ArmMissiles2, 0, nullptr},                                   // Alt-M
    {131, 131, KeySend, 0, "sca hy"},                                     // Alt-equals: hyperspace
};

// The header's extern declaration gives this const table external linkage; without that include it
// would be local to this source.
const KeyTable kExtendedKeys2 = {kExtendedRows2, sizeof kExtendedRows2 / sizeof kExtendedRows2[0]};
