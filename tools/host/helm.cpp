// Helm: speed words and turns, and the ships' motion through the galaxy
// with what they meet on the way.
#include <cmath>

#include "host/sim.h"

constexpr double kImpulseUnits = 2.0;   // units per tick for each per cent of impulse
constexpr double kStepUnits = 100.0;    // motion is checked for hazards this often
constexpr int kGravityPull = 20;        // units per tick towards the planet
constexpr int kGravityReminder = 5;     // ticks between "In gravity pull" reminders
constexpr int kHorizonDamage = 5;       // hull per tick at the escape horizon

// The fraction of a speed as a whole number from 0 to 999, so 0.25 gives 250. Rounding up to 1000
// would need a finer fraction than HelmCommand sets: its speeds are whole warps or whole
// hundredths.
static int Thousandths(double speed) {
  return (int)std::lround((speed - std::floor(speed)) * 1000.0);
}

static void SaySpeed(int ship, double speed) {
  // Speed goes out as two whole numbers, so impulse 25 is sent as 0 and 250, and warp 3 as 3 and
  // 0.
  SayTo(ship, SAY_SPEED_NOW, (int)std::floor(speed), Thousandths(speed));
}

static void StopDead(int ship) {
  Ship& s = galaxy.ships[ship];
  s.speed = 0;
  s.motion = 'S';
  SayTo(ship, SAY_DEAD_STOP);
}

// Hyperspace takes shields and cloak down with it.
static void EnterHyperspace(int ship, double speed) {
  Ship& s = galaxy.ships[ship];
  SayTo(ship, SAY_ENTERING_HYPERSPACE);
  s.motion = 'W';
  s.speed = speed;
  s.shieldsUp = false;
  s.shieldsCharging = false;
  s.cloakOn = false;
  s.cloakActivating = false;
  // Gravity() passes over ships in hyperspace, so the well left behind has to be cleared here.
  // Hazards() looks for a new well only while gravity is 0.
  s.orbit = 0;
  s.gravity = 0;
  s.nearHorizon = false;
  SayTo(ship, SAY_WARP_REPORT, (int)speed);
}

// word: 'W' war, 'I' imp, 'R' rot. value: warp factor or impulse per cent.
void HelmCommand(int ship, char word, double value, int turn) {
  // Refusals come first, then the turn, then the speed, so a refused command leaves heading and
  // speed alone. Speeds below 1 are impulse and speeds from 1 up are warp; the motion letter has
  // to agree with that.
  Ship& s = galaxy.ships[ship];
  if (s.motion == 'M') {
    SayTo(ship, SAY_HELM_UNDER_REPAIR);
    return;
  }
  double wanted = s.speed;
  if (word == 'W') {
    if (value > kMaxWarp) {
      SayTo(ship, SAY_WARP_TOO_HIGH, kMaxWarp);
      return;
    }
    // Part warps are cut off, and anything below 1, negative numbers included, means stop: 2.5
    // gives 2, 0.5 gives 0.
    wanted = value >= 1 ? std::floor(value) : 0;
  } else if (word == 'I') {
    if (s.motion == 'W') {
      SayTo(ship, SAY_IMPULSE_IN_HYPERSPACE);
      return;
    }
    // Held to whole per cents from 0 to 99, so impulse stays below 1 and cannot be taken for warp:
    // 150 gives 0.99.
    double pct = value < 0 ? 0 : value > 99 ? 99 : std::floor(value);
    wanted = pct / 100.0;
  }
  // Only a real speed breaks orbit. A turn, or a speed of 0, leaves the ship circling. The motion
  // becomes 'S' so that the code below starts the engines as from a standstill.
  if (s.motion == 'O' && word != 'R' && wanted > 0) {
    SayTo(ship, SAY_LEAVING_ORBIT);
    s.orbit = 0;
    s.motion = 'S';
  }
  turn = NormalizeTurn(turn);
  if (turn != 0) {
    s.heading = NormalizeHeading(s.heading + turn);
    SayTo(ship, SAY_HEADING_NOW, s.heading);
  }
  if (word == 'R') return;
  if (s.motion == 'W') {
    // Only war gets this far in hyperspace, since imp was refused and rot has returned. Asking for
    // the present speed changes nothing and says nothing.
    if (wanted >= 1) {
      if (wanted != s.speed) {
        s.speed = wanted;
        SaySpeed(ship, s.speed);
      }
      return;
    }
    SayTo(ship, SAY_LEAVING_HYPERSPACE);
    StopDead(ship);
    return;
  }
  if (wanted >= 1) {
    EnterHyperspace(ship, wanted);
  } else if (wanted > 0) {
    // From a standstill the engines are announced and the motion becomes 'I'; a ship already under
    // way only gets its new speed.
    if (s.speed <= 0 || s.motion == 'S') {
      SayTo(ship, SAY_ENGINES_FIRING, (int)std::lround(wanted * 100));
      s.motion = 'I';
      s.speed = wanted;
      SaySpeed(ship, s.speed);
    } else if (wanted != s.speed) {
      s.speed = wanted;
      SaySpeed(ship, s.speed);
    }
  } else if (s.speed > 0 && s.motion != 'O') {
    // An orbiting ship is not stopped, as that would set its motion to 'S' and so end the orbit. A
    // ship already at rest gets no message.
    StopDead(ship);
  }
}

static bool InCloud(long sx, long sy) {
  for (int i = 0; i < kCloudCount; i++) {
    const Cloud& c = kClouds[i];
    // Both corners belong to the cloud, so x1 and y1 must not be greater than x2 and y2.
    if (sx >= c.x1 && sx <= c.x2 && sy >= c.y1 && sy <= c.y2) return true;
  }
  return false;
}

// Sector and offset within it are joined into one galaxy-wide coordinate, the same measure as a
// ship's x and y.
static double PlanetX(const Planet& p) { return (double)p.sx * kSectorUnits + p.ux; }
static double PlanetY(const Planet& p) { return (double)p.sy * kSectorUnits + p.uy; }

// The hazards of one stretch of normal space. False when the ship's
// course ended here (thrown through a wormhole).
static bool Hazards(int ship) {
  Ship& s = galaxy.ships[ship];
  long sx = SectorOf(s.x), sy = SectorOf(s.y);
  bool cloud = InCloud(sx, sy);
  // Acts only on the way in: inCloud remembers the last check, so a ship crossing the cloud is
  // thrown off course once and not at each step.
  if (cloud && !s.inCloud) {
    SayTo(ship, SAY_ENERGY_CLOUD);
    int drift = 15 + (int)SimRandom(31);
    // Travel() has worked out its step before this, so the new heading takes effect from the next
    // tick.
    s.heading = NormalizeHeading(s.heading + (SimRandom(2) ? drift : -drift));
  }
  s.inCloud = cloud;
  // The older release charts no wormholes.
  for (int i = 0; i < (galaxy.options.older ? 0 : kWormholeCount); i++) {
    const Wormhole& w = kWormholes[i];
    double wx = (double)w.sx * kSectorUnits + w.ux, wy = (double)w.sy * kSectorUnits + w.uy;
    bool inside = DistanceTo(s, wx, wy) <= w.radius;
    // lastWormhole keeps a ship from being thrown again by the wormhole it has just used while it
    // is still inside the radius. The mark is lifted below once the ship is outside.
    if (inside && s.lastWormhole != &w) {
      SayTo(ship, SAY_WORMHOLE, w.name);
      // The ship comes out in the middle of the target sector.
      s.x = (double)w.toX * kSectorUnits + kSectorUnits / 2;
      s.y = (double)w.toY * kSectorUnits + kSectorUnits / 2;
      s.lastWormhole = &w;
      return false;
    }
    if (!inside && s.lastWormhole == &w) s.lastWormhole = nullptr;
  }
  if (s.gravity == 0 && s.motion != 'O' && s.motion != 'M') {
    for (int i = 0; i < kPlanetCount; i++) {
      const Planet& p = kPlanets[i];
      // A well ends at its planet's sector border even where its radius reaches further; Gravity()
      // uses the same limits to let the ship go. Only one well can hold a ship at a time.
      if (p.sx == sx && p.sy == sy && DistanceTo(s, PlanetX(p), PlanetY(p)) <= p.gravity) {
        s.gravity = p.id;
        s.motion = s.speed > 0 ? 'I' : s.motion;
        SayTo(ship, SAY_GRAVITY_ENTER, p.id);
        break;
      }
    }
  }
  return true;
}

// True when the step would cross the perimeter; the ship stops short.
static bool AtPerimeter(double x, double y) {
  long sx = SectorOf(x), sy = SectorOf(y);
  return sx > kMaxCoordinate || sx < -kMaxCoordinate || sy > kMaxCoordinate || sy < -kMaxCoordinate;
}

static void Travel(int ship) {
  Ship& s = galaxy.ships[ship];
  // Warp costs twice its factor each tick, so warp 5 takes 10 flux; impulse costs 1 at any speed.
  // A ship that cannot pay the full cost does not move at all this tick.
  double cost = s.motion == 'W' ? 2.0 * s.speed : 1.0;
  if (s.flux < cost) {
    if (s.motion == 'W') SayTo(ship, SAY_LEAVING_HYPERSPACE_FORCED);
    SayTo(ship, SAY_FLUX_ENGINES_DOWN);
    s.speed = 0;
    s.motion = 'S';
    return;
  }
  s.flux -= (int)std::ceil(cost);
  double units = s.motion == 'W' ? s.speed * kSectorUnits : s.speed * 100.0 * kImpulseUnits;
  // Impulse 75 covers 150 units, which makes two steps of 75. The speed must be above 0, as
  // MoveShips() ensures, or steps would be 0 and the division below would fail.
  int steps = (int)std::ceil(units / kStepUnits);
  double rad = s.heading * M_PI / 180.0;
  // Heading 0 points towards smaller y and 90 towards larger x.
  double dx = std::sin(rad) * units / steps, dy = -std::cos(rad) * units / steps;
  for (int i = 0; i < steps; i++) {
    double nx = s.x + dx, ny = s.y + dy;
    bool older = galaxy.options.older;
    // The new position is tested before the ship takes it. In the older release the test may also
    // change nx and ny, carrying the ship round to the opposite edge.
    if (older ? OlderPastEdge(&nx, &ny) : AtPerimeter(nx, ny)) {
      if (s.motion == 'W') SayTo(ship, SAY_LEAVING_HYPERSPACE_FORCED);
      SayTo(ship, SAY_PERIMETER);
      if (older) SayTo(ship, SAY_DEAD_STOP);
      s.speed = 0;
      s.motion = 'S';
      return;
    }
    long ox = SectorOf(s.x), oy = SectorOf(s.y);
    s.x = nx;
    s.y = ny;
    long qx = SectorOf(s.x), qy = SectorOf(s.y);
    if ((qx != ox || qy != oy) && older)
      SayTo(ship, SAY_SECTOR_CHANGE, SectorNumber(ox, oy), SectorNumber(qx, qy));
    else if (qx != ox || qy != oy)
      SayTo(ship, SAY_SECTOR_CHANGE, ox, oy, qx, qy);
    // Ships in hyperspace pass over all hazards. After a wormhole the remaining steps are dropped,
    // as they belong to the old course.
    if (s.motion != 'W' && !Hazards(ship)) return;
  }
}

// A planet's gravity drags at any ship in normal space inside its well.
static void Gravity(int ship) {
  Ship& s = galaxy.ships[ship];
  if (s.gravity == 0 || s.motion == 'W' || s.motion == 'O' || s.motion == 'M') return;
  const Planet* p = PlanetById(s.gravity);
  double px = PlanetX(*p), py = PlanetY(*p);
  double d = DistanceTo(s, px, py);
  // Out of the radius or over the sector border the ship is free, and the horizon warning is armed
  // again for the next visit.
  if (d > p->gravity || SectorOf(s.x) != p->sx || SectorOf(s.y) != p->sy) {
    s.gravity = 0;
    s.nearHorizon = false;
    return;
  }
  if (d > 1) {
    // The pull is no longer than the distance left, so at 12 units the ship moves 12 and does not
    // shoot past the planet. Below 1 unit it is not moved, which also avoids dividing by a
    // distance near 0.
    double pull = d < kGravityPull ? d : kGravityPull;
    s.x += (px - s.x) / d * pull;
    s.y += (py - s.y) / d * pull;
  }
  if (d <= p->horizon) {
    // The warning comes once per approach, while the damage below is taken every tick.
    if (!s.nearHorizon) SayTo(ship, SAY_ESCAPE_HORIZON, p->id);
    s.nearHorizon = true;
    s.hull -= kHorizonDamage;
    if (s.hull <= 0) {
      ShipDestroy(ship, -1);
      // The ship is gone, so the damage report below must not be sent for it.
      return;
    }
    SayTo(ship, SAY_GRAVITY_DAMAGE, p->id, s.hull);
  } else if (galaxy.tick % kGravityReminder == 0) {
    SayTo(ship, SAY_GRAVITY_IN, p->id);
  }
}

// One tick of motion for each ship in use. Travel comes before Gravity, so a ship that enters a
// well is dragged in the same tick; ships lying still are dragged too.
void MoveShips() {
  for (int i = 0; i < kMaxShips; i++) {
    Ship& s = galaxy.ships[i];
    if (!s.used) continue;
    if ((s.motion == 'W' || s.motion == 'I') && s.speed > 0) Travel(i);
    if (galaxy.ships[i].used) Gravity(i);
  }
}
