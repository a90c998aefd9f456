// Scans and reports: the game's multi-line texts, the scan tables with
// their frame lines.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/sim.h"

constexpr int kMapColumns = 30;   // inside the frame lines' "+...+"
// Also caps the ship list, because ScanTable prints at most one ship beside each map row.
constexpr int kMapRows = 15;
// In position units, like the distance it is compared with, not in sectors.
constexpr int kPlanetScanRange = 15 * kSectorUnits;

// The match is exact, including letter case. An unknown id gives nullptr, which callers must test
// before use; a found planet is a pointer into the shared table, not a copy.
const Planet* PlanetById(char id) {
  for (int i = 0; i < kPlanetCount; i++)
    if (kPlanets[i].id == id) return &kPlanets[i];
  return nullptr;
}

static std::string MotionText(const Ship& s) {
  char buf[40];
  switch (s.motion) {
    // The temporary from SpeedText lives until the end of this statement, and snprintf has copied
    // its characters by then.
    case 'W': snprintf(buf, sizeof buf, "warp %s", SpeedText(s.speed).c_str()); break;
    // Impulse is held as a fraction of warp one, so 0.5 reads as impulse 50. Rounding matters: in
    // double arithmetic 0.29 * 100 comes out just under 29, and a plain cast would show 28.
    case 'I': snprintf(buf, sizeof buf, "impulse %d", (int)std::lround(s.speed * 100)); break;
    case 'O': snprintf(buf, sizeof buf, "in orbit"); break;
    case 'M': snprintf(buf, sizeof buf, "in the dock"); break;
    default: snprintf(buf, sizeof buf, "stopped"); break;
  }
  return buf;
}

// SayTo is addressed by ship index but Raw by player, so lines sent through Raw need this step.
static int Viewer(int ship) { return galaxy.ships[ship].player; }

void ScanShip(int ship, char letter) {
  if (galaxy.options.older) return OlderScanShip(ship, letter);
  Ship& s = galaxy.ships[ship];
  // '@' stands for the ship held by fire control; other letters are resolved relative to the
  // scanning ship. Both routes use a negative index for "none", and the checks below must come
  // before the index is used.
  int target = letter == '@' ? s.lock : ShipByLetter(ship, letter);
  if (letter == '@' && target < 0) {
    SayTo(ship, SAY_LOCK_NONE);
    return;
  }
  if (target < 0) {
    SayTo(ship, SAY_NO_SUCH_SHIP, letter);
    return;
  }
  const Ship& t = galaxy.ships[target];
  char shields[16];
  // With the shields down the format has no conversion, and the extra level argument is simply
  // ignored, as C allows.
  snprintf(shields, sizeof shields, t.shieldsUp ? "UP %d%%" : "DOWN", t.shieldLevel);
  SayTo(ship, SAY_SCAN_SHIP, t.name, t.commander, SectorOf(t.x), SectorOf(t.y),
        (long)std::lround(DistanceTo(s, t.x, t.y)), BearingTo(s, t.x, t.y), t.heading,
        MotionText(t).c_str(), shields);
}

void ScanPlanet(int ship, char id) {
  const Ship& s = galaxy.ships[ship];
  const Planet* p = PlanetById(id);
  // The null test has to come first, since the second half reads through p. In older mode a planet
  // outside that release's area gets the same answer as an id that does not exist.
  if (!p || (galaxy.options.older && !OlderInside(p->sx, p->sy))) {
    SayTo(ship, SAY_PLANET_UNKNOWN, id);
    return;
  }
  // A planet is stored as a sector plus an offset within it. Converting to double before the
  // multiplication keeps the product out of integer arithmetic.
  double px = (double)p->sx * kSectorUnits + p->ux, py = (double)p->sy * kSectorUnits + p->uy;
  double d = DistanceTo(s, px, py);
  if (d > kPlanetScanRange) {
    SayTo(ship, SAY_PLANET_OUT_OF_RANGE, id);
    return;
  }
  // Stays empty for a planet without a starbase. The phrase ends in a bare "%s", so the line then
  // vanishes without leaving a blank one.
  char base[64] = "";
  if (p->base) snprintf(base, sizeof base, "Starbase......... %s\r\n", p->base);
  if (galaxy.options.older)
    SayTo(ship, SAY_SCAN_PLANET, p->id, p->name, SectorNumber(p->sx, p->sy), (long)std::lround(d),
          BearingTo(s, px, py), p->gravity, base);
  else
    SayTo(ship, SAY_SCAN_PLANET, p->id, p->name, p->sx, p->sy, (long)std::lround(d),
          BearingTo(s, px, py), p->gravity, base);
}

// --- the scan tables: a map of the area inside the frame, the ships
// beside it, one per row, under the display's column headings ---

struct Area {
  double left, top;     // units
  double width, height;
  // Both ends are inclusive. These must describe the same region as the unit fields above: Covers
  // decides by sectors, while Mark places by units.
  long x1, y1, x2, y2;  // the sectors covered
};

// Multiplying before dividing keeps a point on a cell's edge in that cell.
static int MapColumn(const Area& a, double x) { return (int)std::floor((x - a.left) * kMapColumns / a.width); }
// floor, unlike a cast, rounds downwards for negatives. A point half a cell above the area gives
// -0.5 and so row -1, which Mark rejects; a cast would give 0 and draw it on the top row.
static int MapRow(const Area& a, double y) { return (int)std::floor((y - a.top) * kMapRows / a.height); }

// Points outside the map are dropped silently. A later mark replaces an earlier one in the same
// cell, so the order of calls decides what stays visible.
static void Mark(char map[kMapRows][kMapColumns + 1], const Area& a, double x, double y, char c) {
  int col = MapColumn(a, x), row = MapRow(a, y);
  if (col < 0 || col >= kMapColumns || row < 0 || row >= kMapRows) return;
  map[row][col] = c;
}

// Tests whole sectors instead of map cells, so a ship is listed exactly when SectorOf puts it in
// one of the area's sectors.
static bool Covers(const Area& a, double x, double y) {
  long sx = SectorOf(x), sy = SectorOf(y);
  return sx >= a.x1 && sx <= a.x2 && sy >= a.y1 && sy <= a.y2;
}

// Builds the whole map first, from the background up: clouds, planets, wormholes, other ships,
// then our own. Only then are the rows printed, each with the ship listed at the same position, so
// list and map come from one pass over the letters.
static void ScanTable(int ship, const Area& a) {
  const Ship& s = galaxy.ships[ship];
  char map[kMapRows][kMapColumns + 1];
  for (int r = 0; r < kMapRows; r++) {
    memset(map[r], ' ', kMapColumns);
    // The extra column holds the terminator that lets each row be printed with "%s".
    map[r][kMapColumns] = 0;
  }
  // Only every fourth column is tried, starting one further right on each row: 0, 4, 8 on row 0,
  // then 1, 5, 9 on row 1, and back to 0 on row 4. Clouds thus show as diagonal hatching with
  // gaps.
  for (int i = 0; i < kCloudCount; i++)
    for (int r = 0; r < kMapRows; r++)
      for (int c = (r % 4); c < kMapColumns; c += 4) {
        // Samples the middle of the cell, so a sector boundary that falls between two cells cannot
        // be read as the wrong side.
        double x = a.left + (c + 0.5) * a.width / kMapColumns, y = a.top + (r + 0.5) * a.height / kMapRows;
        long sx = SectorOf(x), sy = SectorOf(y);
        if (sx >= kClouds[i].x1 && sx <= kClouds[i].x2 && sy >= kClouds[i].y1 && sy <= kClouds[i].y2)
          map[r][c] = '~';
      }
  for (int i = 0; i < kPlanetCount; i++) {
    const Planet& p = kPlanets[i];
    Mark(map, a, (double)p.sx * kSectorUnits + p.ux, (double)p.sy * kSectorUnits + p.uy, p.id);
  }
  // The older release's map shows no wormholes, hence the bound of zero.
  for (int i = 0; i < (galaxy.options.older ? 0 : kWormholeCount); i++) {
    const Wormhole& w = kWormholes[i];
    Mark(map, a, (double)w.sx * kSectorUnits + w.ux, (double)w.sy * kSectorUnits + w.uy, '@');
  }
  int listed[kMapRows];
  int n = 0;
  // The older release's readers take the last row's bar and the frame
  // under it as the end of the table, so that row lists no ship.
  int most = galaxy.options.older ? kMapRows - 1 : kMapRows;
  // Ships are listed in letter order. Once the list is full the loop ends, so ships with later
  // letters are neither listed nor marked.
  for (char letter = 'A'; letter <= 'Z' && n < most; letter++) {
    int t = ShipByLetter(ship, letter);
    if (t < 0) continue;
    const Ship& o = galaxy.ships[t];
    if (!Covers(a, o.x, o.y)) continue;
    Mark(map, a, o.x, o.y, letter);
    listed[n++] = t;
  }
  // Marked last so that our own position shows even when something else shares the cell.
  Mark(map, a, s.x, s.y, '*');
  Raw(Viewer(ship), PhraseText(SAY_SCAN_TOP_LINE));
  for (int r = 0; r < kMapRows; r++) {
    char row[160];
    int len = snprintf(row, sizeof row, "   |%s|", map[r]);
    if (r < n) {
      const Ship& o = galaxy.ships[listed[r]];
      // The widths follow the headings in SAY_SCAN_TOP_LINE and must change with them: the letter
      // falls under the S of "Shp", then come 8, 7, 7 and 5 characters. The frame part takes 35
      // characters and this part normally 36, well within the buffer.
      snprintf(row + len, sizeof row - (size_t)len, "  %c   %8ld %7d %7d %5s", LetterOf(ship, listed[r]),
               (long)std::lround(DistanceTo(s, o.x, o.y)), BearingTo(s, o.x, o.y), o.heading,
               SpeedText(o.speed).c_str());
    }
    Raw(Viewer(ship), std::string(row) + "\r\n");
  }
  Raw(Viewer(ship), PhraseText(SAY_SCAN_CLOSING_LINE));
}

void SectorScan(int ship) {
  const Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  Area a{(double)sx * kSectorUnits, (double)sy * kSectorUnits, kSectorUnits, kSectorUnits, sx, sy, sx, sy};
  if (galaxy.options.older)
    SayTo(ship, SAY_SECTOR_SCAN_HEADER, SectorNumber(sx, sy));
  else
    SayTo(ship, SAY_SECTOR_SCAN_HEADER, sx, sy);
  ScanTable(ship, a);
}

void RangeScan(int ship, int range) {
  if (range < 1 || range > 9) {
    SayTo(ship, SAY_SCAN_BAD_RANGE);
    return;
  }
  const Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  // The ship's own sector plus range on each side: range 1 spans 3 sectors, range 9 spans 19. The
  // map is centred on that sector, not on the ship itself.
  double side = (2.0 * range + 1) * kSectorUnits;
  Area a{(double)(sx - range) * kSectorUnits, (double)(sy - range) * kSectorUnits, side, side,
         sx - range, sy - range, sx + range, sy + range};
  if (galaxy.options.older)
    SayTo(ship, SAY_RANGE_SCAN_HEADER, range, SectorNumber(sx, sy));
  else
    SayTo(ship, SAY_RANGE_SCAN_HEADER, range, sx, sy);
  ScanTable(ship, a);
}

// Five by five sectors around the ship, a mark for what each holds:
// * us, digits ships, P planet, B base, @ wormhole, ~ cloud, . nothing.
void LongRangeScan(int ship) {
  if (galaxy.options.older) return OlderLongRangeScan(ship);
  const Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  SayTo(ship, SAY_LONG_RANGE_HEADER, sx, sy);
  // Eight spaces, the width of the "%7ld " label that opens each row below. Column numbers and
  // cells both take seven characters, which keeps them aligned.
  std::string text = "        ";
  char cell[32];
  for (long x = sx - 2; x <= sx + 2; x++) {
    snprintf(cell, sizeof cell, "%7ld", x);
    text += cell;
  }
  text += "\r\n";
  for (long y = sy - 2; y <= sy + 2; y++) {
    snprintf(cell, sizeof cell, "%7ld ", y);
    text += cell;
    for (long x = sx - 2; x <= sx + 2; x++) {
      // The star and the digit take at most two places, and the loops below stop at six, so the
      // terminator lands at index 6 at the latest.
      char mark[8];
      int n = 0;
      int ships = 0;
      for (int i = 0; i < kMaxShips; i++) {
        const Ship& o = galaxy.ships[i];
        // Cloaked ships are left out, so this scan does not give them away.
        if (o.used && i != ship && !o.cloakOn && SectorOf(o.x) == x && SectorOf(o.y) == y) ships++;
      }
      if (x == sx && y == sy) mark[n++] = '*';
      // Capped at 9 to stay a single character: twelve ships show as 9.
      if (ships > 0) mark[n++] = (char)('0' + (ships > 9 ? 9 : ships));
      for (int i = 0; i < kPlanetCount && n < 6; i++)
        if (kPlanets[i].sx == x && kPlanets[i].sy == y) mark[n++] = kPlanets[i].base ? 'B' : 'P';
      for (int i = 0; i < kWormholeCount && n < 6; i++)
        if (kWormholes[i].sx == x && kWormholes[i].sy == y) mark[n++] = '@';
      for (int i = 0; i < kCloudCount && n < 6; i++)
        if (x >= kClouds[i].x1 && x <= kClouds[i].x2 && y >= kClouds[i].y1 && y <= kClouds[i].y2)
          mark[n++] = '~';
      if (n == 0) mark[n++] = '.';
      mark[n] = 0;
      snprintf(cell, sizeof cell, "%7s", mark);
      text += cell;
    }
    text += "\r\n";
  }
  Raw(Viewer(ship), text);
}

// --- reports: title, rule, the ship's line, labelled lines ---

static void ReportHead(int ship, PhraseId title) {
  // InventoryReport and AccountingReport serve both releases, and this switch is what gives them
  // the older heading.
  if (galaxy.options.older) return OlderReportHead(ship, title);
  const Ship& s = galaxy.ships[ship];
  SayTo(ship, title);
  SayTo(ship, SAY_REPORT_RULE);
  SayTo(ship, SAY_REPORT_SHIP_LINE, s.commander, s.name);
}

static void NavReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  ReportHead(ship, SAY_NAV_TITLE);
  // In orbit the orbit line stands for the course and the speed.
  if (s.motion == 'O' || s.motion == 'M') {
    // A ship in the dock ('M') is reported by the planet it orbits too.
    SayTo(ship, SAY_NAV_ORBITING, s.orbit, sx, sy);
  } else {
    SayTo(ship, s.motion == 'W' ? SAY_NAV_HYPERSPACE : SAY_NAV_NAVIGATING, sx, sy);
    SayTo(ship, SAY_NAV_SPEED, SpeedText(s.speed).c_str());
  }
  // Subtracting the sector's origin leaves the offset inside it: 150 units into sector 2 gives
  // 150. The cast drops any fraction.
  SayTo(ship, SAY_NAV_POSITION, (int)(s.x - (double)sx * kSectorUnits),
        (int)(s.y - (double)sy * kSectorUnits));
  SayTo(ship, SAY_NAV_HEADING, s.heading);
}

static void SystemsReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  ReportHead(ship, SAY_SYS_TITLE);
  SayTo(ship, SAY_SYS_FLUX, s.flux);
  SayTo(ship, SAY_SYS_PODS, s.fluxPods);
  // Damage takes precedence: broken shields read as out whatever shieldsUp says. The cloak line
  // below follows the same rule.
  SayTo(ship, s.shieldsBroken > 0 ? SAY_SYS_SHIELDS_OUT
              : s.shieldsUp      ? SAY_SYS_SHIELDS_UP
                                 : SAY_SYS_SHIELDS_DOWN);
  SayTo(ship, SAY_SYS_SHIELD_LEVEL, s.shieldLevel);
  SayTo(ship, s.cloakBroken > 0 ? SAY_SYS_CLOAK_OUT : s.cloakOn ? SAY_SYS_CLOAK_ON : SAY_SYS_CLOAK_OFF);
  SayTo(ship, SAY_SYS_PHASERS, s.phaserCharge);
  SayTo(ship, SAY_SYS_HULL, s.hull);
  SayTo(ship, SAY_SYS_HEADING, s.heading);
}

static void InventoryReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  ReportHead(ship, SAY_INV_TITLE);
  // Counts are int here to suit the "%d" in SAY_INV_LINE, whereas the accounting rows use long for
  // "%ld". Labels longer than 24 characters would push the numbers out of line.
  const struct {
    const char* label;
    int count;
  } rows[] = {{"Photon Torpedoes", s.torpedoes}, {"Guided Missiles", s.missiles},
              {"Space Mines", s.mines},          {"Decoys", s.decoys},
              {"Flux Pods", s.fluxPods}};
  for (const auto& r : rows) SayTo(ship, SAY_INV_LINE, r.label, r.count);
}

static void AccountingReport(int ship) {
  const Ship& s = galaxy.ships[ship];
  ReportHead(ship, SAY_ACC_TITLE);
  const struct {
    const char* label;
    long value;
  } rows[] = {{"Credits", s.credits}, {"Ships destroyed", s.kills},
              {"Stardate (centocks)", galaxy.tick}};
  for (const auto& r : rows) SayTo(ship, SAY_ACC_LINE, r.label, r.value);
}

// The older release lays out navigation and systems its own way.
void Report(int ship, char kind) {
  // Each row pairs a report letter, matched exactly, with its normal and older maker. Where both
  // are the same function, the differences come from ReportHead and the phrase lookup.
  static const struct {
    char kind;
    void (*make)(int ship);
    void (*older)(int ship);
  } kReports[] = {{'N', NavReport, OlderNavReport},
                  {'S', SystemsReport, OlderSystemsReport},
                  {'I', InventoryReport, InventoryReport},
                  {'A', AccountingReport, AccountingReport}};
  // The return ends the function after the matching report, so the question below is asked only
  // for an unknown letter.
  for (const auto& r : kReports)
    if (r.kind == kind) return (galaxy.options.older ? r.older : r.make)(ship);
  SayTo(ship, SAY_REPORT_WHAT);
}
