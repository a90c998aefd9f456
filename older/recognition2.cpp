#include "older/recognition2.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/autopilot.h"
#include "commands/send.h"
#include "older/navigation2.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "recognition/helm_messages.h"
#include "recognition/pieces.h"
#include "recognition/ship_systems.h"
#include "screen/capture.h"
#include "state/ship_state.h"

constexpr uint16_t kFluxLoadBelow = 5000;
constexpr int kMissileLoad2 = 50000;  // the older game's fixed load

void SendWrappedForCloak2(const char* t) {
  if (ship.cloakOn)
    std::snprintf(commandBuffer, sizeof commandBuffer, "clo\r%s\rclo", t);
  else
    std::snprintf(commandBuffer, sizeof commandBuffer, "%s", t);
  SendCommand(commandBuffer);
}

// t up to its first sep; all of it when sep is not there. The older
// game's values fill their fixed width when long.
static Piece UpToOrAll(Piece t, std::string_view sep) {
  int i = IndexOf(t, sep);
  return i < 0 ? t : Head(t, i);
}

// t without its last character.
static Piece Chopped(Piece t) { return Piece{t.s, t.n > 0 ? t.n - 1 : 0}; }

static bool Read(Piece t, int32_t* v) { return ReadIntegerPiece(t, v) == 0; }

int16_t ReadSector2(Piece t) {
  int32_t v;
  return Read(t, &v) ? static_cast<int16_t>(v) : kNoSector;
}

// ---- boarding and the game menu ----

constexpr int kBoardingNameWidth = 10;

// The name after the transport line: its 10 characters up to their
// carriage return, none when they hold none.
static Piece TransportedName(const Match& m) {
  Piece ten = Head(m.more, kBoardingNameWidth);
  int cr = IndexOf(ten, "\r");
  return Head(ten, cr < 0 ? 0 : cr);
}

bool BoardingWelcomes2(const Match& m) {
  Piece b = BufferPiece();
  std::string name(TransportedName(m).s, TransportedName(m).n);
  std::string line = std::string(m.found.s, m.found.n) + name + "\r\n";
  if (!Holds(b, line)) return false;
  return Holds(b, "\r\nWelcome back Commander " + name + ", the con is yours...\r\n") ||
         Holds(b, "\r\nWelcome aboard Commander " + name + ", the con is yours.");
}

void TakeBoardingName2(const Match& m) {
  CopyPiece(ship.commanderName, kCommanderNameMax2, TransportedName(m));
}

void GameMenuLine2(const Match&) {
  ship2.shipLetter = 0;
  ship.shipName[0] = 0;
  ship.autoOrbit = true;
  ship.fluxPodsAvailable = true;
  ship.podsAsked = 0;
}

// ---- weapons ----

bool ScanningTarget2(const Match& m) {
  return ship.missileVolleyArmed && m.more.s[0] == ship.target && m.more.s[1] == ' ' && m.more.s[2] == '(';
}

void FireMissileVolley2(const Match&) {
  char t[kCommandBufferMax + 1];
  char c = ship.target;
  int k = kMissileLoad2;
  std::snprintf(t, sizeof t, "flu\rmis %c %d\rflu\rmis %c %d\rflu\rmis %c %d\rflu\rshi", c, k, c, k, c, k);
  SendWrappedForCloak2(t);
  ship.missileVolleyArmed = false;
}

void BearingLine2(const Match& m) {
  Piece w = m.more;  // six characters: the bearing, a blank, the rest
  int32_t v;
  bool read = Read(UpTo(w, " "), &v);
  ship.lastBearing = read ? static_cast<int16_t>(v) : 0;
  if (read) {
    bool usable = Holds(Tail(w, 2), "H");
    if (usable && (ship.fireMode == 'P' || ship.fireMode == 'H')) {
      char t[kCommandBufferMax + 1];
      if (ship.fireMode == 'P')
        std::snprintf(t, sizeof t, "pha %d %c\rshi", ship.lastBearing, ship.phaserSpread);
      else
        std::snprintf(t, sizeof t, "pha %d", ship.lastBearing);
      SendWrappedForCloak2(t);
      ship.fireMode = 'D';
      DrawPanel();
    }
    BearingReport();
  }
}

// ---- shields, power, cloak ----

void ShieldsKnockedDown2(const Match&) {
  // Down and up again at once: the panel shows both.
  CaptureClear();
  ship.shieldsUp = false;
  DrawPanel();
  ship.shieldsUp = true;
  DrawPanel();
}

void ShieldsRepaired2(const Match&) {
  ship.shieldsUp = false;
  SendCommand("shi");
}

void ShieldsLostForPower2(const Match&) {
  ship.shieldsUp = false;
  if (MayAskForPod()) SendCommand("flu\rshi");
}

void WeaponsLackPower2(const Match&) {
  SendCommand("shi");
}

void NeutronFluxLine2(const Match& m) {
  int32_t v;
  bool read = Read(UpToOrAll(m.more, "\r"), &v);
  ship.neutronFlux = static_cast<uint16_t>(v);  // 0 when unreadable
  if (read && ship.neutronFlux < kFluxLoadBelow) SendCommand("flu");
}

constexpr std::string_view kShieldsMark2 = "elds (Mark-";

bool AfterShieldsMark2(const Match& m) {
  int before = static_cast<int>(m.found.s - CaptureText());
  int n = static_cast<int>(kShieldsMark2.size());
  return before >= n + 1 && std::memcmp(m.found.s - n - 1, kShieldsMark2.data(), n) == 0;
}

bool OnFollowsCloakLabel2(const Match& m) { return Holds(m.more, "ON"); }

void CloakLostForPower2(const Match&) {
  ship.cloakOn = false;
  if (MayAskForPod()) SendCommand("flu\rclo");
}

// ---- the report's ship line ----

// " / " and the letter end the ship line, just before the rule line.
static bool LetterBefore(const Match& m, char letter) {
  const char* end = m.found.s;
  return end - CaptureText() >= 4 && std::memcmp(end - 4, " / ", 3) == 0 && end[-1] == letter;
}

// The whole ship line must be held, not just the rule line under it.
constexpr int kShipLineHeld = 71;

bool ShipLetterKnown2(const Match& m) {
  return ship2.shipLetter != 0 && CaptureLength() > kShipLineHeld && LetterBefore(m, ship2.shipLetter);
}

void ReportShipName2(const Match&) {
  Piece b = BufferPiece();
  // The name follows the first ": The " (or stands from the sixth
  // character when there is none) and runs to the ship's letter.
  int e = IndexOf(b, ": The ") + 6;
  char tail[] = {' ', '/', ' ', ship2.shipLetter, '\r', '\n'};
  int f = IndexOf(b, std::string_view(tail, sizeof tail));
  Piece name = f > e ? Piece{b.s + e, f - e} : Piece{b.s, 0};
  CopyPiece(ship.shipName, kShipNameMax2, name);
}

constexpr int kSlashBack = 52;   // "/ " and the letter before the rule line
constexpr int kLetterBack = 50;

bool ShipLetterUnknown2(const Match&) {
  int n = CaptureLength();
  return ship2.shipLetter == 0 && n > kSlashBack && CaptureAt(n - kSlashBack) == '/';
}

void TakeShipLetter2(const Match&) {
  ship2.shipLetter = CaptureAt(CaptureLength() - kLetterBack);
}

// ---- navigation ----

void NavigationLine2(const Match& m) {
  ship2.currentSector = ReadSector2(Chopped(m.more));
}

constexpr int kOrbitSectorAfter = 6;  // the planet, then " SS# " before the sector

void OrbitLine2(const Match& m) {
  ship.planet = m.more.s[0];
  ship2.currentSector = ReadSector2(Chopped(Tail(m.more, kOrbitSectorAfter)));
  ship.speed = 0.0f;
  ship.desiredSpeed = 0.0f;
  ship.motionState = 'O';
  SteerToDestinationOnReport();
}

void HyperspaceNavigationLine2(const Match& m) {
  ship2.currentSector = ReadSector2(Chopped(m.more));
  ship.motionState = 'W';
  ship.shieldsUp = false;
  ship.cloakOn = false;
}

// The older game's heading: 0 when it cannot be read.
static int16_t ReadHeading2(Piece t) {
  int32_t v;
  return Read(t, &v) ? static_cast<int16_t>(v) : 0;
}

void HeadingLine2(const Match& m) {
  ship.heading = ReadHeading2(UpToOrAll(m.more, "\r"));
  ResumeAutopilotOnReport();
  CheckArrival2();
}

void LeavingHyperspace2(const Match&) {
  ship.motionState = 'I';
  ship.speed = 0.0f;
  ship.autoOrbit = true;
  SendCommand("shi");
  // Thrown out of hyperspace at an edge: warp on the same course would
  // only throw it out again, tick after tick.
  if (!CourseLeavesGalaxy2()) ApplySpeedOnReport();
}

void RepairsCompleted2(const Match&) {
  SendCommand("shi");
  ship.motionState = 'O';
  ship.speed = 0.0f;
  ship.desiredSpeed = 0.0f;
}

void DeadStop2(const Match&) {
  ship.motionState = 'S';
  ship.speed = 0.0f;
  CheckArrival2();
}

void NewHeading2(const Match& m) {
  ship.heading = ReadHeading2(UpToOrAll(m.more, " "));
  HelmTurnAnswered();
  ResumeAutopilotOnReport();
}

// The whole number: sector 29 is not left by a report that leaves 290.
bool LeavesHeldSector2(const Match&) {
  if (ship2.currentSector < 0) return false;
  char leaving[64];
  int n = std::snprintf(leaving, sizeof leaving, "***\r\nHelm reports leaving Sector %d and entering",
                        ship2.currentSector);
  return Holds(BufferPiece(), std::string_view(leaving, n));
}

void SectorChange2(const Match& m) {
  ship2.currentSector = ReadSector2(UpToOrAll(m.more, "\r"));
  SteerOnSectorChange();
  CheckArrival2();
}
