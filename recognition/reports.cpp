#include "recognition/reports.h"

#include <cstring>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "panel/panel.h"
#include "recognition/helm_messages.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "state/edition.h"
#include "state/ship_state.h"

constexpr uint16_t kFluxLoadBelow = 5000;

void ReportShipLine(const Match& m) {
  // The whole line on which ": The " stands: back to the control
  // character before it, on to the carriage return after it.
  Piece b = BufferPiece();
  int position = static_cast<int>(m.found.s - b.s) + 1;  // 1-based
  while (position > 1 && static_cast<uint8_t>(CaptureAt(position)) > 31) position--;
  CopyPiece(ship.shipName, kShipNameMax, UpTo(Tail(b, position), "\r"));
}

void NewShipName(const Match& m) {
  char* the = std::strstr(ship.shipName, ": The ");
  if (the)
    the[6] = 0;  // keep the line up to the old name
  else
    ship.shipName[0] = 0;
  int kept = static_cast<int>(std::strlen(ship.shipName));
  CopyPiece(ship.shipName + kept, kShipNameMax - kept, UpTo(m.more, ".\r"));
}

void NeutronFluxLine(const Match& m) {
  int32_t v;
  bool read = ReadIntegerPiece(UpTo(m.more, "\r"), &v) == 0;
  ship.neutronFlux = static_cast<uint16_t>(v);  // 0 when unreadable
  // Load a pod even when none is thought to be left: the report knows.
  if (read && ship.neutronFlux < kFluxLoadBelow) SendCommand("flu");
}

bool OffFollowsCloakLabel(const Match& m) { return Holds(m.more, "OFF"); }

// From the label's last character on.
bool OnFollowsCloakLabel(const Match& m) { return Holds(Piece{m.more.s - 1, m.more.n + 1}, "ON"); }

void NavigationLine(const Match& m) {
  SetSector(UpTo(m.more, " "), Between(m.more, " ", "\r"));
}

void OrbitLine(const Match& m) {
  ship.planet = m.more.s[0];
  Piece b = BufferPiece();
  int q = IndexOf(b, " SS# ");
  if (q >= 0) {
    Piece t = Tail(b, q + 5);
    SetSector(UpTo(t, "  "), Between(t, "  ", "\r"));
  }
  ship.speed = 0.0f;
  ship.desiredSpeed = 0.0f;
  ship.motionState = 'O';
  SteerToDestinationOnReport();
}

void HyperspaceNavigationLine(const Match& m) {
  SetSector(UpTo(m.more, " "), Between(m.more, " ", ")"));
  ship.motionState = 'W';
  ship.shieldsUp = false;
  ship.cloakOn = false;
}

void SpeedLine(const Match& m) {
  ship.speed = ReadSpeed(UpTo(m.more, "\r"));
  ClassifySpeed();
}

void HeadingLine(const Match& m) {
  ship.heading = ReadHeading(UpTo(m.more, "\r"));
  ResumeAutopilotOnReport();
  edition->navigation.checkArrival();
}
