// The game host simulator's world: one small galaxy, the ships in it, the
// players at the terminals, and the procedures that play the game. Pure
// logic: text in (typed lines), text out (each player's outbox), time in
// ticks. No input/output of its own, so tests drive it directly.
#pragma once
#include <cstdint>
#include <string>

#include "host/phrases.h"

constexpr int kMaxCoordinate = 32000;  // the perimeter, in sectors, on each axis
constexpr int kSectorUnits = 1000;     // a sector's side, in position units
constexpr int kMaxShips = 26;          // every ship, players' and the game's own
constexpr int kMaxPlayers = 8;
constexpr int kMaxWarp = 20;
constexpr int kFluxFull = 20000;       // a full charge of neutron flux
constexpr int kScanRange = 10 * kSectorUnits;    // ships show in scans out to here
constexpr int kPhaserRange = 3 * kSectorUnits;
constexpr int kHyperPhaserRange = 6 * kSectorUnits;
constexpr int kTorpedoRange = 5 * kSectorUnits;
constexpr int kMaxFlights = 32;        // torpedoes and missiles under way
constexpr int kMaxMines = 32;
constexpr int kMaxInput = 200;         // a typed line is cut here

struct Planet {
  char id;            // '1'..'9', the designator the game uses
  const char* name;
  long sx, sy;        // its sector
  int ux, uy;         // where in the sector, 0..999
  int gravity;        // radius of its gravity well, units
  int horizon;        // radius of its escape horizon, units
  const char* base;   // the starbase's name, or nullptr
};

struct Cloud {
  long x1, y1, x2, y2;  // the sectors it fills, inclusive
};

struct Wormhole {
  const char* name;     // four characters
  long sx, sy;
  int ux, uy, radius;
  long toX, toY;        // where it throws a ship out (sector centre)
};

struct Ship {
  bool used;
  int player;           // the player's slot, -1 for a ship of the game's own
  char name[24];        // reports print "The " before it
  char commander[30];
  double x, y;          // galactic position in units; sector = floor(x / 1000)
  int heading;          // 0..359, 0 towards smaller Y, 90 towards larger X
  char motion;          // 'S' stopped, 'I' impulse, 'W' warp, 'O' orbit, 'M' repairs
  double speed;         // warp factor; above 0 and below 1 is impulse
  bool hasShields, hasCloak;
  bool shieldsUp;
  bool shieldsCharging; // raised this tick; fully charged at the next
  int shieldLevel;      // 0..100
  int shieldsBroken;    // ticks until Damage Control has them back, 0 = working
  bool cloakOn;
  bool cloakActivating; // invisible from the next tick
  int cloakBroken;      // ticks until the cloak works again
  int flux;             // neutron flux
  int fluxPods;
  int phaserCharge;     // 0..100, the banks
  int torpedoes, missiles, mines, decoys;
  int decoyTicks;       // a decoy is out and draws torpedoes
  int hull;             // 0..100
  char orbit;           // the planet orbited, 0 none
  char gravity;         // the planet whose pull holds the ship, 0 none
  bool nearHorizon;     // the escape-horizon warning was given
  bool inCloud;
  const Wormhole* lastWormhole;
  int lock;             // fire control's target ship, -1 none
  int repairTicks;      // left of the maintenance at a base
  int jammedTicks;      // its fire control is blinded
  // ships of the game's own
  bool hostile;
  int fireWait;         // ticks until it may fire again
  int turnWait;         // ticks until it turns again
  int respawnTicks;     // a destroyed ship of the game's comes back
  long kills, credits;
};

enum Phase { PHASE_NAME, PHASE_MENU, PHASE_PLAYING };

struct Player {
  bool used;
  Phase phase;
  char commander[30];
  std::string line;     // what has been typed of the current line
  bool afterCr;         // the last typed byte was a carriage return
  std::string out;      // text for the player's terminal, not yet sent
  bool atPrompt;        // the last thing sent was the prompt
  int ship;             // the ship aboard, -1 none
  char freq[3][16];     // the frequencies of radio channels A..C
  long hailAt;          // the tick of the next version query
  bool hangUp;          // the player chose to leave the board
};

struct Flight {
  bool used;
  int from, to;         // ship indices
  bool missile;
  int damage;
  int ticks;            // until it arrives
};

struct Mine {
  bool used;
  int owner;
  double x, y;
  int ticks;
};

struct SimOptions {
  uint32_t seed;
  const char* scenario;   // a name from the scenario table
  bool quick;             // callers go straight aboard
  const char* commander;  // the first quick caller's name
  bool hasStart;          // --start given
  long startX, startY;
  int startHeading;
  double startSpeed;
  int hailTicks;          // version query interval, 0 = never
  // the older game release: one sector number, a square galaxy
  bool older;
  long lowestSector, highestSector, neutralZone;
  bool wraps;             // the galaxy's edges meet
  long startSector;       // --start in the older release, -1 none
};

struct Galaxy {
  SimOptions options;
  uint64_t rng;           // the game's dice
  long tick;
  int scenario;           // row of the scenario table
  Ship ships[kMaxShips];
  Player players[kMaxPlayers];
  Flight flights[kMaxFlights];
  Mine mines[kMaxMines];
  char boarded[kMaxPlayers * 4][30];  // commanders seen this run: "Welcome back"
  int boardedCount;
  int callers;            // players that ever called in
  void (*lineTyped)(int player, const std::string& line);  // a watcher, or nullptr
};

extern Galaxy galaxy;
extern const Planet kPlanets[];
extern const int kPlanetCount;
extern const Cloud kClouds[];
extern const int kCloudCount;
extern const Wormhole kWormholes[];
extern const int kWormholeCount;
extern const char* const kVersionQueryCipher;

// --- the world (sim.cpp) ---
bool SimInit(const SimOptions& options);  // false: no such scenario
const char* SimScenarioList();            // names, for the usage text
int SimConnect();                         // a new caller: its slot, -1 when full
void SimDisconnect(int player);
void SimInput(int player, const char* bytes, size_t n);  // typed bytes
void SimLine(int player, const std::string& line);       // one typed line
void SimTick();                                          // one step of game time
uint32_t SimRandom(uint32_t n);                          // 0..n-1

// --- geometry and text helpers (sim.cpp) ---
long SectorOf(double units);
int NormalizeTurn(int degrees);          // into -179..180
int NormalizeHeading(int degrees);       // into 0..359
int DirectionTo(double fromX, double fromY, double toX, double toY);  // 0..359
int BearingTo(const Ship& from, double toX, double toY);              // -179..180
double DistanceTo(const Ship& from, double toX, double toY);
void Say(int player, PhraseId id, ...);  // one phrase to a player, async-safe
void SayTo(int ship, PhraseId id, ...);  // to a ship's player; nothing for the game's ships
void Raw(int player, const std::string& text);
void Prompt(int player);
std::string SpeedText(double speed);     // "0.500", "12.00"
void CopyText(char* to, size_t size, const char* from);  // cut to size - 1

// --- ships (sim.cpp) ---
int ShipCreate(int player, const char* name, const char* commander, double x, double y);
void ShipDestroy(int ship, int by);
void ShipRemove(int ship);               // leaves the game: locks and flights on it end
char LetterOf(int viewer, int ship);     // 'A'.., ' ' when out of scan range
int ShipByLetter(int viewer, char letter);
void Damage(int ship, int by, int amount, PhraseId how);

// --- helm (helm.cpp) ---
void HelmCommand(int ship, char word, double value, int turn);
void MoveShips();

// --- weapons and defences (combat.cpp) ---
void CommandShields(int ship, bool up);
void CommandCloak(int ship, bool on);
void CommandFlux(int ship);
void CommandPhasers(int ship, int bearing, int spread, bool hyper);
void CommandTorpedo(int ship);
void CommandMissile(int ship, long loading);
void CommandMine(int ship, int delay);
void CommandDecoy(int ship);
void CommandJammer(int ship);
void CommandZipper(int ship);
void CommandLock(int ship, char letter);
void CommandOrbit(int ship, char planet);
void CombatTick();

// --- scans and reports (reports.cpp) ---
void ScanShip(int ship, char letter);
void ScanPlanet(int ship, char planet);
void SectorScan(int ship);
void RangeScan(int ship, int range);
void LongRangeScan(int ship);
void Report(int ship, char kind);  // 'N', 'S', 'I', 'A'
const Planet* PlanetById(char id);

// --- the older release (older.cpp): sector numbers running down one
// column after the other, a neutral zone, fixed ship letters ---
int OlderSide();                          // sectors along an edge
bool OlderInside(long sx, long sy);       // the square holds this sector
long SectorNumber(long sx, long sy);      // -1 outside the square
long ShipSector(const Ship& s);           // its sector number
bool OlderPastEdge(double* x, double* y); // wraps the point; true: beyond an edge that does not wrap
bool RefusedInNeutralZone(int ship);      // weapons: true, and said, in the neutral zone
void OlderPlace(long sector, double* x, double* y);  // the middle of a sector
long OlderClampSector(long sx, long sy, double* x, double* y);  // a start inside the square
void OlderScanShip(int ship, char letter);
void OlderHyperspaceScan(int ship);
void OlderLongRangeScan(int ship);
void OlderReportHead(int ship, PhraseId title);  // the ship's line, the rule, the title
void OlderNavReport(int ship);
void OlderSystemsReport(int ship);
void OlderRadio(int player, int ship, int channel, const char* text);
extern const PhraseRow kOlderPhraseTable[];
extern const int kOlderPhraseRows;

// --- typed commands (commands.cpp) ---
void CommandLine(int player, const std::string& line);
void MenuLine(int player, const std::string& line);
void NameLine(int player, const std::string& line);
void Board(int player);
