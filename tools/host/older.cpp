// The older game release: the same galaxy and ships, placed by one
// sector number in a square of sectors numbered down one column after the
// other; its own wording, its report and scan layouts, a neutral zone,
// ships known by fixed letters.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/sim.h"

// Where a text is the older game's exact wording, every character counts.
const PhraseRow kOlderPhraseTable[] = {
    {SAY_WELCOME_ABOARD,
     "\r\nYou are being transported to your waiting ship, Commander %1$s\r\n"
     "\r\nWelcome aboard Commander %1$s, the con is yours.\r\n"},
    {SAY_WELCOME_BACK,
     "\r\nYou are being transported to your waiting ship, Commander %1$s\r\n"
     "\r\nWelcome back Commander %1$s, the con is yours...\r\n"},
    {SAY_BOARDING_STORY, "Orders, Sir?\r\n"},
    {SAY_LEAVING_ORBIT, "Leaving orbit, Sir!\r\n"},
    {SAY_SECTOR_CHANGE, "***\r\nHelm reports leaving Sector %ld and entering Sector %ld\r\n"},
    {SAY_PERIMETER, "***\r\nHelm reports we have reached the edge of the galaxy, Sir!\r\n"},
    {SAY_MINE_EXPLODES, "***\r\nA mine explodes in Sector %ld!\r\n"},
    {SAY_SHIELDS_HYPERSPACE, "Shields are not functional in Hyperspace, Sir!\r\n"},
    {SAY_DECOY_HYPERSPACE, "We would simply waste the decoy while in hyperspace, Sir!\r\n"},
    {SAY_NO_PHASER_POWER, "\r\nThere is insufficient phaser power to fire, Sir!\r\n"},

    {SAY_SCAN_SHIP,
     "\r\nScanning Ship %c (The %s)\r\n"
     "Commander........ %s\r\n"
     "Sector........... %ld\r\n"
     "Distance......... %ld\r\n"
     "Bearing: %d Heading: %d\r\n"
     "Speed............ %s\r\n"
     "Shields.......... %s\r\n"},
    {SAY_SCAN_PLANET,
     "\r\nPlanet %c, %s\r\n"
     "Sector........... %ld\r\n"
     "Distance......... %ld\r\n"
     "Bearing: %d degrees\r\n"
     "Gravity well..... %d\r\n"
     "%s"},
    {SAY_NO_SUCH_SHIP, "Ship %c is not within sensor range, Sir.\r\n"},
    {SAY_SECTOR_SCAN_HEADER, "\r\n   Sector Scan mag:1x (s:%4ld)\r\n"},
    {SAY_RANGE_SCAN_HEADER, "\r\n   Range Scan mag:%dx (s:%4ld)\r\n"},
    {SAY_LONG_RANGE_HEADER, "\r\n   Long Range Scan  (s:%4ld)\r\n"},
    {SAY_SCAN_TOP_LINE, "   +------------------------------+\r\n"},
    {SAY_SCAN_CLOSING_LINE, "   +------------------------------+\r\n"},
    {SAY_SCAN_WHAT, "Scan what, Sir? sh, pl, ra, se, lo or hy.\r\n"},

    // A report starts with the ship's line and the rule, then its title.
    {SAY_REPORT_SHIP_LINE, "\r\nReport for Commander %s: The %s / %c\r\n"},
    {SAY_NAV_TITLE, "Navigational Report\r\n"},
    {SAY_NAV_NAVIGATING, "Navigating in SS# %ld\r\n"},
    {SAY_NAV_ORBITING, "Orbiting Planet........... %c SS# %ld\r\n"},
    {SAY_NAV_HYPERSPACE, "Navigating Hyperspace (SS# %ld)\r\n"},
    {SAY_NAV_HEADING, "Galactic Heading...........  %3d\r\n"},
    {SAY_SYS_TITLE, "Systems Report\r\n"},
    {SAY_SYS_FLUX, "Neutron Flux................ %5d\r\n"},
    {SAY_SYS_SHIELDS_UP, "Shields (Mark-V).......... UP\r\n"},
    {SAY_SYS_SHIELDS_DOWN, "Shields (Mark-V).......... DOWN\r\n"},
    {SAY_SYS_CLOAK_ON, "Cloak......................ON\r\n"},
    {SAY_SYS_CLOAK_OFF, "Cloak...................... OFF\r\n"},
    {SAY_SYS_HEADING, "Heading.................... %3d\r\n"},
    {SAY_INV_TITLE, "Inventory Report\r\n"},
    {SAY_ACC_TITLE, "Accounting Division report\r\n"},

    {SAY_FREQ_WHAT, "Set which channel, Sir? set A..C and a frequency.\r\n"},
    {SAY_RADIO_LINE, "\r\n%s>\r\n"},
    {SAY_HELP,
     "\r\nHelm:    war N T, imp P T, rot T    (T: the turn in degrees)\r\n"
     "Scans:   sca sh L, sca pl N, sca ra 1..9, sca se, sca lo, sca hy\r\n"
     "Defence: shi, clo (each switches), flu, dec\r\n"
     "Attack:  pha B S, pha B, tor L, mis L N, min D\r\n"
     "Other:   orb N, rep acc/inv/nav/sys, set A..C F, send A..C text, nam NAME, quit\r\n"},
};
// Counted from the array itself, so a new phrase needs only its row above.
const int kOlderPhraseRows = (int)(sizeof kOlderPhraseTable / sizeof kOlderPhraseTable[0]);

// Texts the newer release has no counterpart for.
static const char kNeutralZone[] = "Weapons may not be used in the Neutral Zone, Sir!\r\n";
// A pattern, not finished text: OlderHyperspaceScan fills in the sector number, a long, before
// sending it.
static const char kHyperspaceScanHeader[] = "\r\n   Hyperspace Scan  (s:%4ld)\r\n";
static const char kNotInHyperspace[] = "Hyperspace scans work only in hyperspace, Sir.\r\n";
// The bar between the corners has to be as long as kBoxColumns, here and in the closing line, or
// the frame will not meet the rows that BoxTable draws.
static const char kBoxTopLine[] =
    "   \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n";
static const char kBoxClosingLine[] =
    "   \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n";

// --- the square galaxy ---

int OlderSide() {
  // The sector numbers run from lowest to highest inclusive and should come to a square number: 1
  // to 100 gives a side of 10. A reversed range gives 0, a galaxy with no sectors.
  long n = galaxy.options.highestSector - galaxy.options.lowestSector + 1;
  return n > 0 ? (int)std::lround(std::sqrt((double)n)) : 0;
}

// Sector 0 0 of the charted galaxy sits in the middle of the square.
static long Offset() { return OlderSide() / 2; }

bool OlderInside(long sx, long sy) {
  // With a side of 10 the offset is 5 and the sectors run from -5 to 4 on both axes; with a side
  // of 5 they run from -2 to 2.
  long side = OlderSide(), off = Offset();
  return sx + off >= 0 && sx + off < side && sy + off >= 0 && sy + off < side;
}

// The number grows by 1 going down a column and by a whole side from one column to the next. With
// sectors 1 to 100, sector 0 0 is 1 + 5 * 10 + 5 = 56. Outside the square it is -1.
long SectorNumber(long sx, long sy) {
  if (!OlderInside(sx, sy)) return -1;
  return galaxy.options.lowestSector + (sx + Offset()) * OlderSide() + (sy + Offset());
}

long ShipSector(const Ship& s) { return SectorNumber(SectorOf(s.x), SectorOf(s.y)); }

static double Wrap(double v, double low, double span) {
  // fmod keeps the sign of its first argument, so positions below the low edge need one span
  // added. With low -5 and span 10, -6 leaves -1, becomes 9, and ends at 4.
  double r = std::fmod(v - low, span);
  return low + (r < 0 ? r + span : r);
}

// Answers whether a position lies outside the square. In a galaxy that wraps it never does: the
// position itself is moved round to the other side, so callers must go on with the changed values.
bool OlderPastEdge(double* x, double* y) {
  double low = -(double)Offset() * kSectorUnits, span = (double)OlderSide() * kSectorUnits;
  if (galaxy.options.wraps) {
    *x = Wrap(*x, low, span);
    *y = Wrap(*y, low, span);
    return false;
  }
  // The low edge belongs to the galaxy, the high edge does not, in keeping with OlderInside.
  return *x < low || *x >= low + span || *y < low || *y >= low + span;
}

bool RefusedInNeutralZone(int ship) {
  if (ShipSector(galaxy.ships[ship]) != galaxy.options.neutralZone) return false;
  // A ship without a player has a negative number here; it is refused all the same, but there is
  // nobody to tell.
  if (galaxy.ships[ship].player >= 0) Raw(galaxy.ships[ship].player, kNeutralZone);
  return true;
}

// The reverse of SectorNumber, giving the middle of the sector: with sectors 1 to 100, number 56
// has i = 55, column 5 and row 5, which less the offset is sector 0 0. The sector must lie in the
// range and the side must not be 0.
void OlderPlace(long sector, double* x, double* y) {
  long i = sector - galaxy.options.lowestSector, side = OlderSide();
  *x = (double)(i / side - Offset()) * kSectorUnits + kSectorUnits / 2;
  *y = (double)(i % side - Offset()) * kSectorUnits + kSectorUnits / 2;
}

// Brings a position outside the square to the nearest sector on its edge and returns that sector's
// number. x and y move by whole sectors, so the place within the sector is kept: with a side of
// 10, column 7 becomes 4 and x drops by three sectors.
long OlderClampSector(long sx, long sy, double* x, double* y) {
  long low = -Offset(), high = OlderSide() - 1 - Offset();
  long cx = sx < low ? low : sx > high ? high : sx;
  long cy = sy < low ? low : sy > high ? high : sy;
  *x += (double)(cx - sx) * kSectorUnits;
  *y += (double)(cy - sy) * kSectorUnits;
  return SectorNumber(cx, cy);
}

// --- scans ---

static int Viewer(int ship) { return galaxy.ships[ship].player; }

// Speed in words for the ship scan: a speed of 0.25 on impulse reads "impulse 25". Any motion
// without a case of its own reads "stopped".
static std::string MotionText(const Ship& s) {
  char buf[40];
  if (s.motion == 'W')
    snprintf(buf, sizeof buf, "warp %s", SpeedText(s.speed).c_str());
  else if (s.motion == 'I')
    snprintf(buf, sizeof buf, "impulse %d", (int)std::lround(s.speed * 100));
  else
    snprintf(buf, sizeof buf, "%s", s.motion == 'O' ? "in orbit" : s.motion == 'M' ? "in the dock" : "stopped");
  return buf;
}

void OlderScanShip(int ship, char letter) {
  Ship& s = galaxy.ships[ship];
  // "@" stands for the ship's present lock, other letters are looked up. Both ways give a negative
  // number for no target, and the message then depends on which was asked.
  int target = letter == '@' ? s.lock : ShipByLetter(ship, letter);
  if (target < 0) {
    SayTo(ship, letter == '@' ? SAY_LOCK_NONE : SAY_NO_SUCH_SHIP, letter);
    return;
  }
  const Ship& t = galaxy.ships[target];
  char shields[16];
  // "DOWN" has no place for the level; the extra argument is simply ignored.
  snprintf(shields, sizeof shields, t.shieldsUp ? "UP %d%%" : "DOWN", t.shieldLevel);
  // The arguments follow the places in the SAY_SCAN_SHIP row above in order and type, so the two
  // must be changed together.
  SayTo(ship, SAY_SCAN_SHIP, LetterOf(ship, target), t.name, t.commander, ShipSector(t),
        (long)std::lround(DistanceTo(s, t.x, t.y)), BearingTo(s, t.x, t.y), t.heading,
        MotionText(t).c_str(), shields);
}

// The long range scan needs ten rows for its sectors and two more for the key, with a blank one
// between; the hyperspace scan stops adding ships when the rows run out.
constexpr int kBoxRows = 15;     // the sensor window's interior
constexpr int kBoxColumns = 30;

// A table in the box-drawing frame, every row as wide as the display.
static void BoxTable(int ship, const std::string (&rows)[kBoxRows]) {
  std::string text = kBoxTopLine;
  for (const std::string& r : rows) {
    // Long rows are cut and short ones filled with blanks, so the right-hand side of the frame
    // stays straight and unused rows come out empty.
    std::string row = r.substr(0, kBoxColumns);
    row.resize(kBoxColumns, ' ');
    text += "   \xBA" + row + "\xBA\r\n";
  }
  text += kBoxClosingLine;
  Raw(Viewer(ship), text);
}

// Five by five sectors around the ship: each sector's number over a mark
// for what it holds (* us, digits ships, P planet, B base, ~ cloud).
void OlderLongRangeScan(int ship) {
  const Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  SayTo(ship, SAY_LONG_RANGE_HEADER, ShipSector(s));
  std::string rows[kBoxRows];
  for (long dy = -2; dy <= 2; dy++) {
    // Each line of sectors takes two rows: dy -2 fills rows 0 and 1, dy 2 fills rows 8 and 9.
    std::string& numbers = rows[(dy + 2) * 2];
    std::string& marks = rows[(dy + 2) * 2 + 1];
    for (long dx = -2; dx <= 2; dx++) {
      // One unit inside the sector, so that the test below does not fall on a border.
      double px = (double)(sx + dx) * kSectorUnits + 1, py = (double)(sy + dy) * kSectorUnits + 1;
      char cell[16];
      // In a galaxy that wraps, px and py come back moved to the far side, and the window shows
      // the sectors found there. Otherwise a sector past the edge is drawn as dashes with no
      // marks.
      if (OlderPastEdge(&px, &py)) {
        numbers += "  --- ";
        marks += "      ";
        continue;
      }
      long x = SectorOf(px), y = SectorOf(py);
      // Six characters for each sector, and five sectors fill the 30 columns. The marks below are
      // padded to the same six, so they stay under their number.
      snprintf(cell, sizeof cell, "%5ld ", SectorNumber(x, y));
      numbers += cell;
      char mark[8];
      int n = 0, ships = 0;
      for (int i = 0; i < kMaxShips; i++) {
        const Ship& o = galaxy.ships[i];
        // Cloaked ships are left out of the count, and so is the scanning ship, which has its own
        // star.
        if (o.used && i != ship && !o.cloakOn && SectorOf(o.x) == x && SectorOf(o.y) == y) ships++;
      }
      if (dx == 0 && dy == 0) mark[n++] = '*';
      // One character has to do, so more than nine ships still show as 9.
      if (ships > 0) mark[n++] = (char)('0' + (ships > 9 ? 9 : ships));
      // Four marks are all a cell can show, so the star and the ships go in first, then planets,
      // then clouds, as far as there is room.
      for (int i = 0; i < kPlanetCount && n < 4; i++)
        if (kPlanets[i].sx == x && kPlanets[i].sy == y) mark[n++] = kPlanets[i].base ? 'B' : 'P';
      for (int i = 0; i < kCloudCount && n < 4; i++)
        if (x >= kClouds[i].x1 && x <= kClouds[i].x2 && y >= kClouds[i].y1 && y <= kClouds[i].y2)
          mark[n++] = '~';
      if (n == 0) mark[n++] = '.';
      mark[n] = 0;
      snprintf(cell, sizeof cell, "%4s  ", mark);
      marks += cell;
    }
  }
  rows[11] = " * us  P planet  B base";
  rows[12] = " ~ cloud  digits: ships";
  BoxTable(ship, rows);
}

// The ships at warp within twice the scan range, nearest first.
void OlderHyperspaceScan(int ship) {
  const Ship& s = galaxy.ships[ship];
  // The scan needs the ship itself at warp; nothing else is sent when it is not.
  if (s.motion != 'W') {
    Raw(Viewer(ship), kNotInHyperspace);
    return;
  }
  char header[64];
  snprintf(header, sizeof header, kHyperspaceScanHeader, ShipSector(s));
  Raw(Viewer(ship), header);
  std::string rows[kBoxRows];
  rows[0] = " Shp  Sector  Warp  Heading";
  int n = 1;
  // Row 0 holds the headings, so n starts at 1, and the loop ends when the window is full, which
  // keeps rows[n] inside the array.
  for (int i = 0; i < kMaxShips && n < kBoxRows; i++) {
    const Ship& o = galaxy.ships[i];
    if (!o.used || i == ship || o.motion != 'W' || DistanceTo(s, o.x, o.y) > 2 * kScanRange) continue;
    char row[64];
    // The letter comes straight from the ship's slot, 0 for A and 2 for C, so it is the same for
    // every viewer.
    snprintf(row, sizeof row, "  %c   %5ld  %4d  %5d", (char)('A' + i), ShipSector(o), (int)o.speed,
             o.heading);
    rows[n++] = row;
  }
  // n still at 1 means no ship was listed. The text goes in row 2 to leave a blank line under the
  // headings.
  if (n == 1) rows[2] = " Nothing moves in hyperspace.";
  BoxTable(ship, rows);
}

// --- reports: the ship's line, the rule, then the title and its lines ---

void OlderReportHead(int ship, PhraseId title) {
  // The three opening lines the older reports share; each report passes its own title and must
  // call this before its own lines.
  const Ship& s = galaxy.ships[ship];
  SayTo(ship, SAY_REPORT_SHIP_LINE, s.commander, s.name, (char)('A' + ship));
  SayTo(ship, SAY_REPORT_RULE);
  SayTo(ship, title);
}

void OlderNavReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  OlderReportHead(ship, SAY_NAV_TITLE);
  // In orbit or in the dock the planet takes the place of the speed line; the other ships get
  // their sector and speed, worded by whether they are at warp.
  if (s.motion == 'O' || s.motion == 'M') {
    SayTo(ship, SAY_NAV_ORBITING, s.orbit, ShipSector(s));
  } else {
    SayTo(ship, s.motion == 'W' ? SAY_NAV_HYPERSPACE : SAY_NAV_NAVIGATING, ShipSector(s));
    SayTo(ship, SAY_NAV_SPEED, SpeedText(s.speed).c_str());
  }
  SayTo(ship, SAY_NAV_HEADING, s.heading);
}

void OlderSystemsReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  OlderReportHead(ship, SAY_SYS_TITLE);
  SayTo(ship, SAY_SYS_FLUX, s.flux);
  // Damage is looked at first, so broken shields are reported as out whatever their switch says.
  // The cloak below follows the same order.
  SayTo(ship, s.shieldsBroken > 0 ? SAY_SYS_SHIELDS_OUT
              : s.shieldsUp      ? SAY_SYS_SHIELDS_UP
                                 : SAY_SYS_SHIELDS_DOWN);
  SayTo(ship, s.cloakBroken > 0 ? SAY_SYS_CLOAK_OUT : s.cloakOn ? SAY_SYS_CLOAK_ON : SAY_SYS_CLOAK_OFF);
  SayTo(ship, SAY_SYS_HEADING, s.heading);
}

// --- radio ---

constexpr size_t kLineWidth = 79;  // the board breaks longer lines

// The board breaks a long radio line into lines of its width, but never
// inside the cipher marker, which the readers look for whole.
static std::string BreakLines(const std::string& line) {
  std::string out;
  size_t column = 0;
  size_t marker = line.find("{*}");
  for (size_t i = 0; i < line.size(); i++) {
    // Only the second and third characters of the marker are protected, so a break may still fall
    // just before it. With the marker at position 78 the line runs on to 81 characters and breaks
    // after it. Only the first marker in the line is looked for.
    bool inMarker = marker != std::string::npos && i > marker && i < marker + 3;
    if (column >= kLineWidth && !inMarker) {
      out += "\r\n";
      column = 0;
    }
    out += line[i];
    column++;
  }
  return out;
}

// Sends to the same listeners as DoSend, but with the channel and the ship's name in front and the
// line broken to the board's width. The caller has already checked the channel and that there is a
// text.
void OlderRadio(int player, int ship, int channel, const char* text) {
  const char* freq = galaxy.players[player].freq[channel];
  char head[64];
  snprintf(head, sizeof head, "<%c> The %s: ", 'A' + channel, galaxy.ships[ship].name);
  // The heading is joined on before breaking, as it takes up columns of the first line too.
  std::string line = BreakLines(head + std::string(text));
  int heard = 0;
  for (int i = 0; i < kMaxPlayers; i++) {
    Player& o = galaxy.players[i];
    if (i == player || !o.used || o.phase != PHASE_PLAYING) continue;
    for (int k = 0; k < 3; k++)
      if (strcmp(o.freq[k], freq) == 0) {
        Say(i, SAY_RADIO_LINE, line.c_str());
        Prompt(i);
        heard++;
        // A listener with the frequency on several channels gets the message once and counts once.
        break;
      }
  }
  // The sender learns only whether anyone heard, not how many.
  SayTo(ship, heard ? SAY_RADIO_SENT : SAY_RADIO_NOBODY, 'A' + channel);
}
