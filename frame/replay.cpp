/*
 * Feeds recorded host bytes through HostStreamByte and turns what each one did into report lines.
 * Around a byte, ReplayBytes copies the ship state, lets reactions reach the static trace through
 * reactionObserver, then compares the copy with the new state and collects what was sent on the
 * loopback line. ReplayStart has to come first; it puts the line, the screen and the trace into a
 * known state. A caller with a watch of its own sets it by ReplayReset afterwards, since
 * ReplayStart installs an empty one.
 */
#include "frame/replay.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "frame/reset.h"
#include "frame/start_screens.h"
#include "platform/uart.h"
#include "platform/video.h"
#include "recognition/checks.h"
#include "recognition/recognise.h"
#include "screen/ansi.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "serial/port.h"
#include "state/edition.h"
#include "state/settings.h"

enum FieldKind { FIELD_CHAR, FIELD_BOOL, FIELD_INT16, FIELD_UINT16, FIELD_INT32, FIELD_FLOAT, FIELD_TEXT };

struct ShipField {
  const char* name;
  FieldKind kind;
  size_t offset;
  size_t size;
};

// The offset and size follow the member, but the kind is written by hand and has to fit its type,
// because FieldText reads the memory through it.
#define SHIP_FIELD(member, name, kind) {name, kind, offsetof(ShipState, member), sizeof(ShipState::member)}

// Changes are reported in this order, and a member without a row here goes unreported.
static const ShipField kShipFields[] = {
    SHIP_FIELD(motionState, "motion state", FIELD_CHAR),
    SHIP_FIELD(speed, "speed", FIELD_FLOAT),
    SHIP_FIELD(heading, "heading", FIELD_INT16),
    SHIP_FIELD(sectorX, "sector X", FIELD_INT32),
    SHIP_FIELD(sectorY, "sector Y", FIELD_INT32),
    SHIP_FIELD(sectorKnown, "sector known", FIELD_BOOL),
    SHIP_FIELD(shieldsUp, "shields up", FIELD_BOOL),
    SHIP_FIELD(cloakOn, "cloak on", FIELD_BOOL),
    SHIP_FIELD(fluxPodsAvailable, "flux pods available", FIELD_BOOL),
    SHIP_FIELD(neutronFlux, "neutron flux", FIELD_UINT16),
    SHIP_FIELD(planet, "planet", FIELD_CHAR),
    SHIP_FIELD(autoOrbit, "auto orbit", FIELD_BOOL),
    SHIP_FIELD(target, "target", FIELD_CHAR),
    SHIP_FIELD(phaserSpread, "phaser spread", FIELD_CHAR),
    SHIP_FIELD(mineDelay, "mine delay", FIELD_INT16),
    SHIP_FIELD(fireMode, "fire mode", FIELD_CHAR),
    SHIP_FIELD(missileVolleyArmed, "missile volley armed", FIELD_BOOL),
    SHIP_FIELD(lastBearing, "last bearing", FIELD_INT16),
    SHIP_FIELD(bearingLock, "bearing lock", FIELD_INT16),
    SHIP_FIELD(desiredHeading, "desired heading", FIELD_INT16),
    SHIP_FIELD(desiredSpeed, "desired speed", FIELD_FLOAT),
    SHIP_FIELD(destinationX, "destination X", FIELD_INT32),
    SHIP_FIELD(destinationY, "destination Y", FIELD_INT32),
    SHIP_FIELD(sectorLock, "sector lock", FIELD_BOOL),
    SHIP_FIELD(commanderName, "commander name", FIELD_TEXT),
    SHIP_FIELD(shipName, "ship name", FIELD_TEXT),
};

// Shows bytes as they would be typed in a C string.
static std::string Quoted(const char* s, size_t n) {
  std::string q = "\"";
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char esc[8];
    if (c == '\r') q += "\\r";
    else if (c == '\n') q += "\\n";
    else if (c == '"' || c == '\\') q += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c > 0x7E) { std::snprintf(esc, sizeof esc, "\\x%02X", c); q += esc; }
    else q += static_cast<char>(c);
  }
  return q + "\"";
}

static std::string FieldText(const ShipField& f, const ShipState& s) {
  const char* p = reinterpret_cast<const char*>(&s) + f.offset;
  char out[32];
  switch (f.kind) {
    case FIELD_CHAR: return std::string("'") + *p + "'";
    case FIELD_BOOL: return *reinterpret_cast<const bool*>(p) ? "true" : "false";
    case FIELD_INT16: std::snprintf(out, sizeof out, "%d", *reinterpret_cast<const int16_t*>(p)); break;
    case FIELD_UINT16: std::snprintf(out, sizeof out, "%u", *reinterpret_cast<const uint16_t*>(p)); break;
    case FIELD_INT32: std::snprintf(out, sizeof out, "%d", *reinterpret_cast<const int32_t*>(p)); break;
    // Nine significant digits are enough to tell neighbouring float values apart, so a small
    // change still shows as two different texts; 0.1 comes out as 0.100000001.
    case FIELD_FLOAT: std::snprintf(out, sizeof out, "%.9g", *reinterpret_cast<const float*>(p)); break;
    case FIELD_TEXT: return Quoted(p, std::strlen(p));
  }
  return out;
}

static bool FieldDiffers(const ShipField& f, const ShipState& a, const ShipState& b) {
  const char* pa = reinterpret_cast<const char*>(&a) + f.offset;
  const char* pb = reinterpret_cast<const char*>(&b) + f.offset;
  // The comparison stops at the NUL, so leftover bytes behind a shorter name do not count as a
  // change.
  if (f.kind == FIELD_TEXT) return std::strcmp(pa, pb) != 0;
  return std::memcmp(pa, pb, f.size) != 0;
}

std::string ShipDifferences(const ShipState& before, const ShipState& after) {
  std::string d;
  for (const ShipField& f : kShipFields) {
    if (!FieldDiffers(f, before, after)) continue;
    if (!d.empty()) d += "; ";
    d += std::string(f.name) + " " + FieldText(f, before) + " -> " + FieldText(f, after);
  }
  return d;
}

// The reactions of the byte being fed.
struct ReplayTrace {
  int rows[8];
  int count;
  long offset;  // bytes fed since the start
};

static ReplayTrace trace;
static ReplayWatch watch;

void ReplayReset(ReplayWatch w) {
  trace = ReplayTrace{};
  watch = w;
}

static void NoteReaction(int row) {
  // The ninth and later reactions to one byte are left out of the cause; the state changes they
  // make are still reported.
  if (trace.count < static_cast<int>(sizeof trace.rows / sizeof trace.rows[0])) trace.rows[trace.count++] = row;
}

static std::string Cause() {
  if (trace.count == 0) return "no check";
  std::string c;
  for (int i = 0; i < trace.count; i++) {
    const Check& k = edition->recognition.rows[trace.rows[i]];
    if (i) c += ", ";
    c += "check " + std::to_string(k.number) + " " + k.name;
  }
  return c;
}

void ReplayStart() {
  ResetProgram();
  settings.soundEnabled = 0;
  ship.mineDelay = settings.defaultMineDelay;
  // Set before PortOpen so that port 1 opens on the loopback and not on a real line.
  UartUseLoopback(true);
  PortOpen(1);
  ResetScreen(50);
  DrawStartScreens();
  // Throws away anything sent during start-up, which would otherwise be reported against the first
  // byte.
  UartLoopbackTakeSent();
  ReplayReset(ReplayWatch{nullptr, nullptr});
}

std::string ReplayBytes(const std::string& bytes) {
  std::string report;
  // The earlier observer is put back at the end, so reactions outside a replay go where they went
  // before.
  void (*observer)(int) = reactionObserver;
  reactionObserver = NoteReaction;
  for (unsigned char b : bytes) {
    ShipState before = ship;
    if (watch.note) watch.note();
    trace.count = 0;
    HostStreamByte(b);
    std::string changes = ShipDifferences(before, ship);
    std::string more = watch.changes ? watch.changes() : "";
    if (!more.empty()) changes += (changes.empty() ? "" : "; ") + more;
    // Taking the text after each byte ties a command to the byte that set it off.
    std::string sent = UartLoopbackTakeSent();
    std::string at = std::to_string(trace.offset) + " " + Cause() + ": ";
    if (!changes.empty()) report += at + changes + "\n";
    if (!sent.empty()) report += at + "sent " + Quoted(sent.data(), sent.size()) + "\n";
    // The offset lives in trace and not in a local, so a recording fed in several calls keeps
    // counting: after two calls of 100 bytes the next offset is 200.
    trace.offset++;
  }
  reactionObserver = observer;
  return report;
}
