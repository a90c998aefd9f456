/*
 * Holds the galaxy in one global and moves it forward in answer to typed bytes and clock ticks.
 * SimInit must come first: it resets that global, seeds the dice and places the scenario's ships.
 * SimConnect then gives a caller a player slot, SimInput gathers bytes into lines, and SimLine
 * hands each line to the handler for the player's phase. SimTick moves ships, runs combat and
 * restores prompts. Text for a player is appended to that player's out buffer, which the line code
 * drains at its own pace.
 */
#include "host/sim.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

Galaxy galaxy;

// The charted galaxy: small, near the origin, inside the full perimeter.
const Planet kPlanets[] = {
    {'1', "Tarsus", 2, -3, 400, 600, 250, 80, nullptr},
    {'2', "Miran", -5, 4, 700, 300, 250, 80, nullptr},
    {'3', "Kephos", 20, 20, 500, 300, 250, 80, nullptr},
    {'4', "Aldra", -12, -8, 500, 500, 300, 90, nullptr},
    {'5', "Vantar", 0, 1, 500, 500, 250, 80, "Vantar"},
    {'6', "Orrin", 8, -14, 200, 800, 250, 80, nullptr},
    {'7', "Sela", -18, 15, 600, 600, 250, 80, nullptr},
    {'8', "Dubh", 5, 5, 150, 150, 250, 80, nullptr},
    {'9', "Ixil", -3, -20, 500, 500, 350, 100, "Ixil Deep"},
};
const int kPlanetCount = (int)(sizeof kPlanets / sizeof kPlanets[0]);

const Cloud kClouds[] = {
    {6, 2, 7, 3},
    {-9, -2, -8, 0},
    {30, 30, 31, 30},
};
const int kCloudCount = (int)(sizeof kClouds / sizeof kClouds[0]);

const Wormhole kWormholes[] = {
    {"Styx", -6, 9, 500, 500, 150, 25, -25},
    {"Lethe", 16, -4, 300, 700, 150, -22, -18},
    {"Nyxa", 40, 40, 500, 500, 150, 3, 3},
};
const int kWormholeCount = (int)(sizeof kWormholes / sizeof kWormholes[0]);

// The players' programs answer this radio line with their version.
const char* const kVersionQueryCipher = "k3Vq9XwTz1Lr8NpA5e";

// --- scenarios: where the first player starts and who else is about ---

struct NpcRow {
  const char* name;
  const char* commander;
  long sx, sy;
  int ux, uy;
  int heading;
  // SpawnNpc marks any speed above 0 as impulse, so keep these values below 1.
  double speed;
  bool hostile;
};

static const NpcRow kWanderers[] = {
    {"Kestrel", "Vex", 4, 2, 500, 500, 90, 0.3, false},
    {"Marauder", "Grusk", -10, 10, 500, 500, 180, 0.4, true},
    {"Serene", "Ama", 12, -6, 500, 500, 270, 0.2, false},
    {"Tern", "Olo", -4, -5, 500, 500, 0, 0.25, false},
};

static const NpcRow kCombatShips[] = {
    {"Kestrel", "Vex", 5, 5, 800, 200, 0, 0.0, false},
    {"Tern", "Olo", 5, 5, 200, 900, 90, 0.0, false},
};

static const NpcRow kAmbushShips[] = {
    {"Marauder", "Grusk", 5, 5, 500, 100, 180, 0.0, true},
};

struct Scenario {
  const char* name;
  const char* about;
  long sx, sy;          // the first player's sector
  int ux, uy;           // and place in it
  int heading;
  double speed;         // 0 stopped, below 1 impulse, else warp
  int flux;
  int pods;
  double nextDx, nextDy;  // each later player starts this far from the one before
  const NpcRow* npcs;
  int npcCount;
  bool randomStart;     // the seed picks the sector near the origin
};

// Fills two fields at once, npcs and npcCount. The argument must be an array, since sizeof on a
// pointer would give a wrong count.
#define ROWS(a) a, (int)(sizeof a / sizeof a[0])
static const Scenario kScenarios[] = {
    {"demo", "the charted galaxy with its wanderers; the seed picks where you start",
     0, 0, 500, 500, 0, 0.0, kFluxFull, 5, 2000, 0, ROWS(kWanderers), true},
    {"autopilot", "stopped in sector 10 10, nothing near", 10, 10, 500, 500, 0, 0.0, kFluxFull, 5,
     2000, 0, nullptr, 0, false},
    {"gravity", "at impulse 50 towards planet 3 in sector 20 20", 20, 20, 500, 950, 0, 0.5,
     kFluxFull, 5, 2000, 0, nullptr, 0, false},
    {"combat", "sector 5 5 with two idle ships and planet 8", 5, 5, 500, 500, 0, 0.0, kFluxFull, 5,
     0, -400, ROWS(kCombatShips), false},
    {"lowflux", "sector 0 -6, flux nearly spent, three pods left", 0, -6, 500, 500, 0, 0.0, 100, 3,
     2000, 0, nullptr, 0, false},
    {"duel", "players start 400 apart in sector 5 5, no one else", 5, 5, 500, 500, 0, 0.0,
     kFluxFull, 5, 0, -400, nullptr, 0, false},
    {"ambush", "sector 5 5 with a hostile ship dead ahead", 5, 5, 500, 500, 0, 0.0, kFluxFull, 5,
     2000, 0, ROWS(kAmbushShips), false},
};
#undef ROWS
static const int kScenarioCount = (int)(sizeof kScenarios / sizeof kScenarios[0]);

// Picked by player slot modulo 8, so slots 0 and 8 would share a name.
static const char* const kPlayerShipNames[] = {"Dauntless", "Valiant", "Intrepid", "Resolute",
                                               "Vigilant",  "Audacity", "Tenacity", "Fortitude"};

// The text lives in a static string: the pointer holds until the next call, which rebuilds the
// list.
const char* SimScenarioList() {
  static std::string list;
  list.clear();
  for (int i = 0; i < kScenarioCount; i++)
    list += std::string("  ") + kScenarios[i].name + ": " + kScenarios[i].about + "\n";
  return list.c_str();
}

// An xorshift64* step, giving 0 to n-1 from the high bits of the product. Asking with n 0 returns
// 0 but still advances the state. Each call shifts the sequence for all later ones, so an added or
// removed draw changes how a given seed plays out.
uint32_t SimRandom(uint32_t n) {
  galaxy.rng ^= galaxy.rng >> 12;
  galaxy.rng ^= galaxy.rng << 25;
  galaxy.rng ^= galaxy.rng >> 27;
  uint64_t r = galaxy.rng * 2685821657736338717ull;
  return n == 0 ? 0 : (uint32_t)((r >> 33) % n);
}

// Places one row of a scenario as a ship without a player (-1). When the ship table is full the
// row is dropped silently.
static void SpawnNpc(const NpcRow& n) {
  int s = ShipCreate(-1, n.name, n.commander, (double)n.sx * kSectorUnits + n.ux,
                     (double)n.sy * kSectorUnits + n.uy);
  if (s < 0) return;
  Ship& sh = galaxy.ships[s];
  sh.heading = n.heading;
  sh.speed = n.speed;
  sh.motion = n.speed > 0 ? 'I' : 'S';
  sh.hostile = n.hostile;
  sh.shieldsUp = true;
  // Gives 10 to 29 ticks. The draw comes from the seeded dice, so the order of the rows affects
  // the result.
  sh.turnWait = 10 + (int)SimRandom(20);
  sh.fireWait = 3;
}

// Returns false for an unknown scenario name. The reset also drops the lineTyped hook, so a caller
// sets that afterwards, as main does. The options are copied but their scenario and commander
// strings are not, so those must outlive the game.
bool SimInit(const SimOptions& options) {
  galaxy = Galaxy{};
  galaxy.options = options;
  galaxy.rng = 0x9E3779B97F4A7C15ull ^ ((uint64_t)options.seed * 0x100000001B3ull);
  // Zero is a fixed point of the xorshift steps: from it every draw would be 0.
  if (galaxy.rng == 0) galaxy.rng = 1;
  galaxy.scenario = -1;
  const char* name = options.scenario ? options.scenario : "demo";
  for (int i = 0; i < kScenarioCount; i++)
    if (strcmp(kScenarios[i].name, name) == 0) galaxy.scenario = i;
  if (galaxy.scenario < 0) return false;
  for (int i = 0; i < kMaxShips; i++) galaxy.ships[i].used = false;
  const Scenario& sc = kScenarios[galaxy.scenario];
  for (int i = 0; i < sc.npcCount; i++)
    if (!options.older || OlderInside(sc.npcs[i].sx, sc.npcs[i].sy)) SpawnNpc(sc.npcs[i]);
  return true;
}

// --- geometry ---

long SectorOf(double units) { return (long)std::floor(units / kSectorUnits); }

// Brings an angle into -179..180, the shorter way round. A half turn has one form, since -180
// becomes 180; 350 becomes -10.
int NormalizeTurn(int degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -179) degrees += 360;
  return degrees;
}

int NormalizeHeading(int degrees) {
  // The remainder keeps the sign of its operand in C++: -90 stays -90 here and becomes 270 on the
  // next line.
  degrees %= 360;
  return degrees < 0 ? degrees + 360 : degrees;
}

int DirectionTo(double fromX, double fromY, double toX, double toY) {
  // The arguments are x first and y negated, so 0 points towards smaller y and degrees run
  // clockwise. From (0,0) to (100,0) this is atan2(100, 0), a heading of 90.
  double deg = std::atan2(toX - fromX, fromY - toY) * 180.0 / M_PI;
  return NormalizeHeading((int)std::lround(deg));
}

// Relative to the bow, positive to the right. With heading 350 and the target in direction 10, the
// difference of -340 becomes 20.
int BearingTo(const Ship& from, double toX, double toY) {
  return NormalizeTurn(DirectionTo(from.x, from.y, toX, toY) - from.heading);
}

double DistanceTo(const Ship& from, double toX, double toY) {
  return std::hypot(toX - from.x, toY - from.y);
}

std::string SpeedText(double speed) {
  char buf[32];
  // Keeps about four significant digits. The choice is made before rounding, so 9.9996 prints as
  // 10.000.
  if (speed < 10)
    snprintf(buf, sizeof buf, "%.3f", speed);
  else if (speed < 100)
    snprintf(buf, sizeof buf, "%.2f", speed);
  else
    snprintf(buf, sizeof buf, "%.1f", speed);
  return buf;
}

// Cuts text that does not fit and always ends it with a NUL. size must be at least 1, because size
// - 1 would wrap round at 0. The two buffers may overlap.
void CopyText(char* to, size_t size, const char* from) {
  size_t n = strlen(from);
  if (n >= size) n = size - 1;
  memmove(to, from, n);
  to[n] = 0;
}

// --- what the players see ---

// Text that comes while the player sits at the prompt starts a line of
// its own; Prompt puts the prompt, and what was typed so far, back.
void Raw(int player, const std::string& text) {
  Player& p = galaxy.players[player];
  if (!p.used) return;
  // Clearing the flag means only the first text after a prompt gets the extra line break, and it
  // lets the next Prompt call write again.
  if (p.atPrompt) {
    p.out += "\r\n";
    p.atPrompt = false;
  }
  p.out += text;
}

// The phrase itself is the printf format, so the arguments must match its placeholders in number
// and type; the compiler cannot check this. Text past 2047 characters is cut.
static void SayV(int player, PhraseId id, va_list args) {
  char buf[2048];
  vsnprintf(buf, sizeof buf, PhraseText(id), args);
  Raw(player, buf);
}

void Say(int player, PhraseId id, ...) {
  va_list args;
  va_start(args, id);
  SayV(player, id, args);
  va_end(args);
}

// Ships run by the game have no player and are skipped here, so callers can loop over all ships
// without testing for that.
void SayTo(int ship, PhraseId id, ...) {
  if (ship < 0 || !galaxy.ships[ship].used || galaxy.ships[ship].player < 0) return;
  va_list args;
  va_start(args, id);
  SayV(galaxy.ships[ship].player, id, args);
  va_end(args);
}

// Indexed by the player's phase, like kByPhase in SimLine: a new or reordered phase must change
// both tables.
static const PhraseId kPhasePrompts[] = {SAY_ASK_NAME, SAY_MENU_CHOICE, SAY_PROMPT};

void Prompt(int player) {
  Player& p = galaxy.players[player];
  // While the prompt still stands nothing is added, which lets SimTick call this every tick. A
  // caller about to be hung up on gets none, so the out buffer can run empty and the line can
  // close.
  if (!p.used || p.atPrompt || p.hangUp) return;
  p.out += PhraseText(kPhasePrompts[p.phase]);
  p.out += p.line;
  p.atPrompt = true;
}

// --- ships ---

int ShipCreate(int player, const char* name, const char* commander, double x, double y) {
  for (int i = 0; i < kMaxShips; i++) {
    Ship& s = galaxy.ships[i];
    // A destroyed ship of the game keeps its slot while respawnTicks is positive, so a newcomer
    // cannot overwrite the crew that is due back.
    if (s.used || s.respawnTicks > 0) continue;
    s = Ship{};
    s.used = true;
    s.player = player;
    CopyText(s.name, sizeof s.name, name);
    CopyText(s.commander, sizeof s.commander, commander);
    s.x = x;
    s.y = y;
    s.motion = 'S';
    s.hasShields = true;
    s.hasCloak = true;
    s.shieldLevel = 100;
    s.flux = kFluxFull;
    s.fluxPods = 5;
    s.phaserCharge = 100;
    s.torpedoes = 20;
    s.missiles = 10;
    s.mines = 10;
    s.decoys = 5;
    s.hull = 100;
    // 0 is a valid ship index, so no lock has to be -1.
    s.lock = -1;
    s.credits = 1000;
    return i;
  }
  return -1;
}

// Other ships in scan range, nearest first, are A, B, C... as this
// viewer sees them; a cloaked ship has no letter.
static int Visible(int viewer, int* order) {
  const Ship& v = galaxy.ships[viewer];
  int n = 0;
  for (int i = 0; i < kMaxShips; i++) {
    const Ship& s = galaxy.ships[i];
    if (i == viewer || !s.used || s.cloakOn) continue;
    if (DistanceTo(v, s.x, s.y) > kScanRange) continue;
    int at = n++;
    // An insertion sort by distance. If slot 1 is 300 away and slot 2 is 100 away, slot 1 goes in
    // first, then moves up for slot 2, which becomes A. Ships at equal distance stay in slot
    // order.
    while (at > 0 && DistanceTo(v, galaxy.ships[order[at - 1]].x, galaxy.ships[order[at - 1]].y) >
                         DistanceTo(v, s.x, s.y)) {
      order[at] = order[at - 1];
      at--;
    }
    order[at] = i;
  }
  return n;
}

// The older release names every ship by a letter of its own.
static bool SeenBy(int viewer, int ship) {
  const Ship& v = galaxy.ships[viewer];
  const Ship& s = galaxy.ships[ship];
  return ship != viewer && s.used && !s.cloakOn && DistanceTo(v, s.x, s.y) <= kScanRange;
}

// In the newer release letters are worked out afresh on each call, so a ship's letter can change
// as ships move, and two viewers may use different letters for it. In the older one slot 2 is C to
// everyone who sees it. A blank means out of sight, or the viewer's own ship.
char LetterOf(int viewer, int ship) {
  if (galaxy.options.older) return SeenBy(viewer, ship) ? (char)('A' + ship) : ' ';
  int order[kMaxShips];
  int n = Visible(viewer, order);
  for (int i = 0; i < n; i++)
    if (order[i] == ship) return (char)('A' + i);
  return ' ';
}

int ShipByLetter(int viewer, char letter) {
  if (galaxy.options.older) {
    int i = letter - 'A';
    // The range test comes before SeenBy, which uses the number as an index.
    return i >= 0 && i < kMaxShips && SeenBy(viewer, i) ? i : -1;
  }
  int order[kMaxShips];
  int n = Visible(viewer, order);
  int i = letter - 'A';
  return i >= 0 && i < n ? order[i] : -1;
}

// Ends a ship and credits the ship in by, or nobody when that is negative. Other ships' locks are
// released and those in scan range are told while the ship's position and name still stand.
void ShipDestroy(int ship, int by) {
  Ship& s = galaxy.ships[ship];
  if (!s.used) return;
  for (int i = 0; i < kMaxShips; i++) {
    Ship& o = galaxy.ships[i];
    if (!o.used || i == ship) continue;
    if (o.lock == ship) {
      o.lock = -1;
      SayTo(i, SAY_LOCK_REMOVED);
    }
    if (DistanceTo(o, s.x, s.y) <= kScanRange) SayTo(i, SAY_TARGET_DESTROYED, s.name);
  }
  // Slots are reused, so a flight left running could later strike, or be credited to, a different
  // ship in the same slot.
  for (Flight& f : galaxy.flights)
    if (f.used && (f.to == ship || f.from == ship)) f.used = false;
  if (by >= 0 && galaxy.ships[by].used) {
    galaxy.ships[by].kills++;
    galaxy.ships[by].credits += 500;
  }
  if (s.player >= 0) {
    int p = s.player;
    Say(p, SAY_WE_ARE_DESTROYED, s.name);
    // A player's slot is free at once, with no respawn wait. The caller stays connected and goes
    // back to the menu; ship becomes -1 so that a later SimDisconnect does not remove whoever has
    // taken the slot.
    s.used = false;
    galaxy.players[p].ship = -1;
    galaxy.players[p].phase = PHASE_MENU;
    Say(p, SAY_MENU);
    return;
  }
  s.used = false;
  s.respawnTicks = 60;  // the game's crews come back later
}

// --- players ---

int SimConnect() {
  for (int i = 0; i < kMaxPlayers; i++) {
    Player& p = galaxy.players[i];
    if (p.used) continue;
    // Wipes all that the slot's last caller left, such as a pending hang-up or a half-typed line.
    p = Player{};
    p.used = true;
    p.ship = -1;
    p.phase = PHASE_NAME;
    snprintf(p.freq[0], sizeof p.freq[0], "%s", "fleet");
    snprintf(p.freq[1], sizeof p.freq[1], "%s", "local");
    snprintf(p.freq[2], sizeof p.freq[2], "%s", "guild");
    // Counts every caller since SimInit, not those present, so a number used in a quick name does
    // not come round again.
    galaxy.callers++;
    Say(i, SAY_BANNER, i + 1);
    if (galaxy.options.quick) {
      const char* base = galaxy.options.commander ? galaxy.options.commander : "Nova";
      // 26 characters of the base, three digits and the NUL fill the 30 bytes exactly. The first
      // caller is plain Nova by default, the third Nova3.
      char name[30];
      if (galaxy.callers == 1)
        snprintf(name, sizeof name, "%s", base);
      else
        snprintf(name, sizeof name, "%.26s%d", base, galaxy.callers);
      NameLine(i, name);
      MenuLine(i, "E");
    }
    Prompt(i);
    return i;
  }
  return -1;
}

// Takes a ship out without a battle: no kill is credited and no destruction announced. Locks and
// flights are cleared for the same reason as in ShipDestroy. The player's phase is left to the
// caller.
void ShipRemove(int ship) {
  for (int i = 0; i < kMaxShips; i++)
    if (galaxy.ships[i].used && galaxy.ships[i].lock == ship) {
      galaxy.ships[i].lock = -1;
      SayTo(i, SAY_LOCK_REMOVED);
    }
  for (Flight& f : galaxy.flights)
    if (f.used && (f.to == ship || f.from == ship)) f.used = false;
  galaxy.ships[ship].used = false;
  int player = galaxy.ships[ship].player;
  if (player >= 0) galaxy.players[player].ship = -1;
}

// The ship goes before the slot is freed. A second call for the same player does nothing.
void SimDisconnect(int player) {
  Player& p = galaxy.players[player];
  if (!p.used) return;
  if (p.ship >= 0) ShipRemove(p.ship);
  p.used = false;
  p.out.clear();
  p.line.clear();
}

void SimLine(int player, const std::string& line) {
  Player& p = galaxy.players[player];
  if (!p.used) return;
  static void (*const kByPhase[])(int, const std::string&) = {NameLine, MenuLine, CommandLine};
  // The handler may change the phase; Prompt reads it afterwards and so asks the question that
  // fits the new one.
  kByPhase[p.phase](player, line);
  if (galaxy.players[player].used) Prompt(player);
}

// Typed bytes: the host echoes them, a line ends at a carriage return
// (with or without its line feed or NUL) or a lone line feed.
void SimInput(int player, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; i++) {
    Player& p = galaxy.players[player];
    if (!p.used || p.hangUp) return;
    unsigned char c = (unsigned char)bytes[i];
    // The flag is kept in the player, not in a local, because a carriage return and its line feed
    // can arrive in separate calls: LineTake passes one byte at a time. CR LF makes one line,
    // while two line feeds make two.
    bool afterCr = p.afterCr;
    p.afterCr = c == '\r';
    if ((c == '\n' || c == 0) && afterCr) continue;
    if (c == '\r' || c == '\n') {
      std::string line = p.line;
      // Must be empty before the line is carried out, because Prompt repeats p.line after the new
      // prompt.
      p.line.clear();
      p.out += "\r\n";
      // The line break has just been echoed; with the flag still set, Raw would add a second one
      // before the answer.
      p.atPrompt = false;
      if (galaxy.lineTyped) galaxy.lineTyped(player, line);
      SimLine(player, line);
    } else if (c == 8 || c == 127) {
      // With nothing typed there is no echo, so a backspace cannot rub out the prompt.
      if (!p.line.empty()) {
        p.line.pop_back();
        p.out += "\b \b";
      }
    } else if (c >= 32 && c < 127 && p.line.size() < kMaxInput) {
      // Bytes outside printable ASCII, and any beyond kMaxInput, are dropped without an echo, so
      // the screen matches the stored line.
      p.line += (char)c;
      p.out += (char)c;
    }
  }
}

// Gives the player a ship and starts play. The place comes from the scenario, then the dice if it
// has a random start, then the start option, each overriding the one before.
void Board(int player) {
  Player& p = galaxy.players[player];
  const Scenario& sc = kScenarios[galaxy.scenario];
  // Counted before the new ship exists, so the first player aboard gets 0 and no offset. Ships of
  // the game do not count.
  int others = 0;
  for (int i = 0; i < kMaxShips; i++)
    if (galaxy.ships[i].used && galaxy.ships[i].player >= 0) others++;
  long sx = sc.sx, sy = sc.sy;
  int heading = sc.heading;
  double speed = sc.speed;
  if (sc.randomStart) {
    // Sectors -3 to 3. The cast comes before the subtraction because 0 - 3 in unsigned arithmetic
    // would wrap to a huge number. These draws are made even when a start option then replaces
    // them.
    sx = (long)SimRandom(7) - 3;
    sy = (long)SimRandom(7) - 3;
    heading = (int)SimRandom(8) * 45;
  }
  if (galaxy.options.hasStart) {
    sx = galaxy.options.startX;
    sy = galaxy.options.startY;
    heading = galaxy.options.startHeading;
    speed = galaxy.options.startSpeed;
  }
  // In duel the second player has others = 1 and nextDy = -400, so the place within the sector is
  // 500 across and 500 - 400 = 100 down.
  double x = (double)sx * kSectorUnits + sc.ux + others * sc.nextDx;
  double y = (double)sy * kSectorUnits + sc.uy + others * sc.nextDy;
  if (galaxy.options.older) {
    // 0 can be a real sector number, so -1 marks that none was given. The spacing is added again
    // because OlderPlace sets x and y anew.
    if (galaxy.options.startSector >= 0) {
      OlderPlace(galaxy.options.startSector, &x, &y);
      x += others * sc.nextDx;
      y += others * sc.nextDy;
    }
    // Comes last, as the spacing between players may carry a ship over the edge of the galaxy.
    OlderClampSector(SectorOf(x), SectorOf(y), &x, &y);
  }
  int s = ShipCreate(player, kPlayerShipNames[player % 8], p.commander, x, y);
  if (s < 0) return;
  Ship& ship = galaxy.ships[s];
  ship.heading = NormalizeHeading(heading);
  ship.speed = speed;
  ship.motion = speed >= 1 ? 'W' : speed > 0 ? 'I' : 'S';
  // Only the first player aboard takes the scenario's flux and pods, such as 100 and 3 in lowflux;
  // others keep the full load from ShipCreate.
  if (others == 0) {
    ship.flux = sc.flux;
    ship.fluxPods = sc.pods;
  }
  p.ship = s;
  p.phase = PHASE_PLAYING;
  // Looked up before the name is added, or everyone would be welcomed back. Names stay listed
  // after a disconnect; once the list is full, new names are no longer remembered.
  bool back = false;
  for (int i = 0; i < galaxy.boardedCount; i++)
    if (strcmp(galaxy.boarded[i], p.commander) == 0) back = true;
  if (!back && galaxy.boardedCount < (int)(sizeof galaxy.boarded / sizeof galaxy.boarded[0]))
    CopyText(galaxy.boarded[galaxy.boardedCount++], sizeof galaxy.boarded[0], p.commander);
  Say(player, back ? SAY_WELCOME_BACK : SAY_WELCOME_ABOARD, p.commander);
  Say(player, SAY_BOARDING_STORY, ship.name);
  Report(s, 'N');
  // Other players' programs ask soon after someone comes aboard.
  if (galaxy.options.hailTicks > 0) p.hailAt = galaxy.tick + galaxy.options.hailTicks / 10 + 1;
}

// The clock advances first, so all that follows sees the new tick. Prompts come last, so that
// everything said during the tick stands above them.
void SimTick() {
  galaxy.tick++;
  MoveShips();
  CombatTick();
  for (int i = 0; i < kMaxPlayers; i++) {
    Player& p = galaxy.players[i];
    if (!p.used) continue;
    // The older release's programs are asked in cipher, which this host does not speak.
    if (p.phase == PHASE_PLAYING && galaxy.options.hailTicks > 0 && !galaxy.options.older &&
        galaxy.tick >= p.hailAt) {
      Say(i, SAY_VERSION_QUERY, kVersionQueryCipher);
      // With the default of 300, Board sets the first query 300 / 10 + 1 = 31 ticks after
      // boarding; from then on they are 300 apart.
      p.hailAt = galaxy.tick + galaxy.options.hailTicks;
    }
    Prompt(i);
  }
}
