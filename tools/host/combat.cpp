// Shields, cloak, power, weapons and what the game's own crews do.
#include <cmath>

#include "host/sim.h"

// Carries out the ships' combat orders and moves their timed effects on, all of it on the shared
// galaxy tables. An order runs through its refusals first, answers through SayTo, and changes the
// ship only once nothing stands in the way. Phasers strike within the order itself, while
// torpedoes, missiles and mines become records with a tick count that CombatTick later runs down.
// Every hit goes through Damage, which spends shields before hull and hands a dead ship to
// ShipDestroy. Ships refer to each other by slot index, so a slot's used flag has to be tested
// before its contents count, and a lock of -1 means none.
constexpr int kShieldDrain = 20;    // flux per tick with the shields up
constexpr int kCloakDrain = 30;     // flux per tick with the cloak on
// A threshold, not a price: raising the shields takes no flux itself. A ship with exactly 50 may
// raise them, and the next tick's drain leaves it 30.
constexpr int kShieldRaiseFlux = 50;
constexpr int kCloakRaiseFlux = 100;
constexpr int kPhaserShot = 40;     // bank charge one phaser shot takes
constexpr int kPhaserFlux = 200;
constexpr int kHyperFlux = 1000;
constexpr int kTorpedoFlux = 300;
constexpr int kJammerFlux = 500;
constexpr int kRechargeStep = 10;   // bank charge per tick, for as much flux
constexpr int kShieldRepairTicks = 20;
constexpr int kCloakRepairTicks = 25;
constexpr int kDockTicks = 20;
constexpr int kMineBlast = 400;     // units
constexpr int kNpcFireTicks = 8;

// True means the order is refused and the ship has already been told why, so callers just return.
static bool InHyperspace(int ship, PhraseId refusal) {
  if (galaxy.ships[ship].motion != 'W') return false;
  SayTo(ship, refusal);
  return true;
}

// Clears the lock of every ship aimed at this one and tells each holder. Cloaking and jamming
// share it.
static void DropLocksOn(int ship) {
  for (int i = 0; i < kMaxShips; i++) {
    Ship& o = galaxy.ships[i];
    if (o.used && o.lock == ship) {
      o.lock = -1;
      SayTo(i, SAY_LOCK_REMOVED);
    }
  }
}

// Lowering is accepted in any state; the checks apply to raising only, and the first that matches
// picks the answer. The level is left alone both ways, so shields lowered at 70 come back at 70.
void CommandShields(int ship, bool up) {
  Ship& s = galaxy.ships[ship];
  if (!up) {
    SayTo(ship, s.shieldsUp ? SAY_SHIELDS_NOW_DOWN : SAY_SHIELDS_SHUT_DOWN);
    s.shieldsUp = false;
    s.shieldsCharging = false;
    return;
  }
  if (!s.hasShields) {
    SayTo(ship, SAY_SHIELDS_NONE);
  } else if (s.motion == 'W') {
    SayTo(ship, SAY_SHIELDS_HYPERSPACE);
  } else if (s.cloakOn) {
    SayTo(ship, SAY_CLOAK_BLOCKS);
  } else if (s.shieldsBroken > 0) {
    SayTo(ship, SAY_SHIELDS_BEING_REPAIRED);
  } else if (s.shieldsUp) {
    SayTo(ship, SAY_SHIELDS_AT, s.shieldLevel);
  } else if (s.flux < kShieldRaiseFlux) {
    SayTo(ship, SAY_SHIELDS_NO_POWER_RAISE);
  } else {
    // Damage looks at shieldsUp alone, so the shields protect from this moment. The charging flag
    // only makes the next tick announce them as charged.
    s.shieldsUp = true;
    s.shieldsCharging = true;
    SayTo(ship, SAY_SHIELDS_ENERGIZING);
  }
}

void CommandCloak(int ship, bool on) {
  Ship& s = galaxy.ships[ship];
  if (!on) {
    SayTo(ship, s.cloakOn ? SAY_CLOAK_NOW_OFF : SAY_CLOAK_ALREADY_OFF);
    s.cloakOn = false;
    s.cloakActivating = false;
    return;
  }
  if (!s.hasCloak) {
    SayTo(ship, SAY_CLOAK_NONE);
  } else if (s.motion == 'W') {
    SayTo(ship, SAY_CLOAK_HYPERSPACE);
  } else if (s.cloakBroken > 0) {
    SayTo(ship, SAY_CLOAK_DAMAGED);
  } else if (s.cloakOn) {
    SayTo(ship, SAY_CLOAK_ACTIVE);
  } else if (s.flux < kCloakRaiseFlux) {
    // As with the shields, the 100 flux must be present but is not taken; the cloak costs
    // kCloakDrain on each tick it stays on.
    SayTo(ship, SAY_CLOAK_NO_POWER_RAISE);
  } else {
    if (s.shieldsUp) SayTo(ship, SAY_SHIELDS_NOW_DOWN);  // the cloak takes the shields' power
    s.shieldsUp = false;
    s.shieldsCharging = false;
    s.cloakOn = true;
    s.cloakActivating = true;
    SayTo(ship, SAY_CLOAK_ACTIVATING);
    DropLocksOn(ship);
  }
}

void CommandFlux(int ship) {
  Ship& s = galaxy.ships[ship];
  if (s.fluxPods <= 0) {
    SayTo(ship, SAY_FLUX_POD_NONE);
    return;
  }
  s.fluxPods--;
  s.flux = kFluxFull;
  SayTo(ship, SAY_FLUX_POD_LOADED);
}

// What every weapon needs: normal space, no cloak, the flux for it.
// Firing takes the shields down; the crew raises them again on order.
static bool ReadyToFire(int ship, int flux, PhraseId hyperspaceRefusal) {
  Ship& s = galaxy.ships[ship];
  if (InHyperspace(ship, hyperspaceRefusal)) return false;
  if (s.cloakOn) {
    SayTo(ship, SAY_CLOAK_BLOCKS);
    return false;
  }
  if (s.flux < flux) {
    SayTo(ship, SAY_NO_FLUX_TO_FIRE);
    return false;
  }
  return true;
}

// Takes the payment that ReadyToFire only checked. Call it once every refusal is past, so that a
// refused shot costs neither flux nor shields.
static void Fired(int ship, int flux) {
  Ship& s = galaxy.ships[ship];
  s.flux -= flux;
  s.shieldsUp = false;
  s.shieldsCharging = false;
}

// Applies a hit to shields first and passes on what they can't hold. A negative `by` means no
// attacker to name, and PHRASE_COUNT as `how` leaves out the opening message. The ship may be
// destroyed on return, so callers that go on using a slot must look at its used flag again.
void Damage(int ship, int by, int amount, PhraseId how) {
  Ship& t = galaxy.ships[ship];
  if (!t.used || amount <= 0) return;
  const char* attacker = by >= 0 ? galaxy.ships[by].name : "";
  if (how != PHRASE_COUNT) SayTo(ship, how, attacker);
  int toHull = amount;
  if (t.shieldsUp) {
    t.shieldLevel -= amount;
    toHull = 0;
    if (t.shieldLevel <= 0) {
      // The level is now zero or below, and its negative is the part that got through: level 30
      // hit by 40 gives -10, so 10 reaches the hull. A hit that brings it to exactly 0 breaks the
      // shields but spares the hull.
      toHull = -t.shieldLevel;
      t.shieldLevel = 0;
      t.shieldsUp = false;
      t.shieldsBroken = kShieldRepairTicks;
      SayTo(ship, SAY_SHIELDS_GONE);
    } else if (SimRandom(6) == 0) {
      t.shieldsUp = false;
      t.shieldsBroken = kShieldRepairTicks;
      SayTo(ship, SAY_SHIELDS_HIT_DAMAGED);
    } else {
      SayTo(ship, SAY_SHIELDS_AT, t.shieldLevel);
    }
  }
  if (toHull <= 0) return;
  t.hull -= toHull;
  if (t.hull <= 0) {
    ShipDestroy(ship, by);
    return;
  }
  SayTo(ship, SAY_HULL_DAMAGE, t.hull);
  if (t.hasCloak && t.cloakBroken == 0 && SimRandom(5) == 0) {
    SayTo(ship, t.cloakOn ? SAY_CLOAK_HIT_ON : SAY_CLOAK_HIT_OFF);
    t.cloakOn = false;
    t.cloakActivating = false;
    t.cloakBroken = kCloakRepairTicks;
  }
}

// Phasers hit whatever lies on the bearing within the spread, cloaked or
// not; the hyper-phaser is one narrow, heavy beam.
void CommandPhasers(int ship, int bearing, int spread, bool hyper) {
  Ship& s = galaxy.ships[ship];
  if (hyper) {
    if (!ReadyToFire(ship, kHyperFlux, SAY_WEAPONS_HYPERSPACE)) return;
    if (s.shieldsUp) {
      SayTo(ship, SAY_SHIELDS_UP_NO_FIRE);
      return;
    }
    if (s.phaserCharge < 100) {
      SayTo(ship, SAY_NO_POWER_TO_FIRE);
      return;
    }
  } else {
    if (!ReadyToFire(ship, kPhaserFlux, SAY_WEAPONS_HYPERSPACE)) return;
    if (s.phaserCharge < kPhaserShot) {
      SayTo(ship, SAY_NO_PHASER_POWER);
      return;
    }
  }
  bearing = NormalizeTurn(bearing);
  Fired(ship, hyper ? kHyperFlux : kPhaserFlux);
  s.phaserCharge = hyper ? 0 : s.phaserCharge - kPhaserShot;
  if (hyper)
    SayTo(ship, SAY_HYPER_PHASER_FIRED, bearing);
  else
    SayTo(ship, SAY_PHASERS_FIRED, bearing, spread);
  // Half-width of the beam in degrees to either side of the bearing. A wider spread hits more but
  // weaker: spread 2 gives a width of 8 and a power of 30, spread 0 a width of 2 and a power of
  // 40.
  int width = hyper ? 1 : 2 + 3 * spread;
  double range = hyper ? kHyperPhaserRange : kPhaserRange;
  bool hit = false;
  for (int i = 0; i < kMaxShips; i++) {
    Ship& t = galaxy.ships[i];
    if (i == ship || !t.used) continue;
    double d = DistanceTo(s, t.x, t.y);
    if (d > range || std::abs(NormalizeTurn(BearingTo(s, t.x, t.y) - bearing)) > width) continue;
    int power = hyper ? 60 : 40 - 5 * spread;
    // Strength falls off linearly to half at the edge of the range, so a hyper-phaser does 60 at
    // no distance and 30 at its limit.
    int amount = (int)std::lround(power * (1.0 - 0.5 * d / range));
    hit = true;
    SayTo(ship, SAY_PHASER_HIT, t.name, (long)std::lround(d));
    Damage(i, ship, amount, SAY_UNDER_FIRE);
    // Damage can end in ShipDestroy, so the firing ship's own slot is checked before the sweep
    // goes on.
    if (!galaxy.ships[ship].used) return;
  }
  if (!hit) SayTo(ship, SAY_PHASER_MISS);
}

static void Launch(int from, int to, bool missile, int damage) {
  for (Flight& f : galaxy.flights) {
    if (f.used) continue;
    double d = DistanceTo(galaxy.ships[from], galaxy.ships[to].x, galaxy.ships[to].y);
    // Flight time is fixed at launch from the distance then: 4500 units gives 1 + 2 = 3 ticks. The
    // target's later movement changes the outcome in Flights, not the arrival time.
    f = Flight{true, from, to, missile, damage, 1 + (int)(d / 2000)};
    return;
  }
}

void CommandTorpedo(int ship) {
  Ship& s = galaxy.ships[ship];
  // Asked ahead of the lock and the stock so that hyperspace is the reason given first;
  // ReadyToFire then repeats the test as part of its common checks.
  if (InHyperspace(ship, SAY_TORPEDO_HYPERSPACE)) return;
  if (s.lock < 0) {
    SayTo(ship, SAY_LOCK_NONE);
    return;
  }
  if (s.torpedoes <= 0) {
    SayTo(ship, SAY_TORPEDOES_OUT);
    return;
  }
  if (!ReadyToFire(ship, kTorpedoFlux, SAY_TORPEDO_HYPERSPACE)) return;
  Fired(ship, kTorpedoFlux);
  s.torpedoes--;
  SayTo(ship, SAY_TORPEDO_FIRED);
  Launch(ship, s.lock, false, 20);
}

void CommandMissile(int ship, long loading) {
  Ship& s = galaxy.ships[ship];
  if (InHyperspace(ship, SAY_WEAPONS_HYPERSPACE)) return;
  if (loading < 1 || loading > 50000) {
    SayTo(ship, SAY_MISSILE_LOADING);
    return;
  }
  if (s.lock < 0) {
    SayTo(ship, SAY_LOCK_NONE);
    return;
  }
  if (s.missiles <= 0) {
    SayTo(ship, SAY_MISSILES_OUT);
    return;
  }
  // The loading sets both price and force: 50000 costs 500 flux and does 5 + 25 = 30 damage, while
  // a loading below 100 costs no flux and does 5.
  int flux = (int)(loading / 100);
  if (!ReadyToFire(ship, flux, SAY_WEAPONS_HYPERSPACE)) return;
  Fired(ship, flux);
  s.missiles--;
  SayTo(ship, SAY_MISSILE_FIRED);
  Launch(ship, s.lock, true, 5 + (int)(loading / 2000));
}

void CommandMine(int ship, int delay) {
  Ship& s = galaxy.ships[ship];
  if (InHyperspace(ship, SAY_WEAPONS_HYPERSPACE)) return;
  if (delay < 1 || delay > 50) {
    SayTo(ship, SAY_MINE_DELAY);
    return;
  }
  if (s.mines <= 0) {
    SayTo(ship, SAY_MINES_OUT);
    return;
  }
  // With a price of 0 this is in effect the cloak check. Fired is not called, so laying a mine
  // leaves the shields up.
  if (!ReadyToFire(ship, 0, SAY_WEAPONS_HYPERSPACE)) return;
  for (Mine& m : galaxy.mines) {
    if (m.used) continue;
    m = Mine{true, ship, s.x, s.y, delay};
    // Taken from the stock only after a free slot was found, so a full mine table costs the ship
    // nothing.
    s.mines--;
    SayTo(ship, SAY_MINE_LAID, delay);
    return;
  }
  SayTo(ship, SAY_MINES_OUT);
}

void CommandDecoy(int ship) {
  Ship& s = galaxy.ships[ship];
  if (InHyperspace(ship, SAY_DECOY_HYPERSPACE)) return;
  if (s.decoys <= 0) {
    SayTo(ship, SAY_DECOYS_OUT);
    return;
  }
  s.decoys--;
  s.decoyTicks = 15;
  SayTo(ship, SAY_DECOY_LAUNCHED);
}

void CommandJammer(int ship) {
  if (!ReadyToFire(ship, kJammerFlux, SAY_WEAPONS_HYPERSPACE)) return;
  // Pays directly instead of through Fired, which keeps the shields up while jamming.
  galaxy.ships[ship].flux -= kJammerFlux;
  SayTo(ship, SAY_JAMMER_ON);
  DropLocksOn(ship);
}

void CommandZipper(int ship) {
  if (!ReadyToFire(ship, 0, SAY_WEAPONS_HYPERSPACE)) return;
  Ship& s = galaxy.ships[ship];
  int swept = 0;
  // Sweeps by sector, whoever laid the mine, the ship's own included. Clearing used is enough,
  // since Mines passes over free slots.
  for (Mine& m : galaxy.mines)
    if (m.used && SectorOf(m.x) == SectorOf(s.x) && SectorOf(m.y) == SectorOf(s.y)) {
      m.used = false;
      swept++;
    }
  SayTo(ship, SAY_ZIPPER, swept);
}

void CommandLock(int ship, char letter) {
  Ship& s = galaxy.ships[ship];
  if (letter == ' ') {
    s.lock = -1;
    SayTo(ship, SAY_LOCK_REMOVED);
    return;
  }
  int target = ShipByLetter(ship, letter);
  if (target < 0) {
    SayTo(ship, SAY_NO_SUCH_SHIP, letter);
    return;
  }
  // Neither range nor cloak is tested here; PowerAndTimers drops a lock that doesn't qualify on
  // the next tick.
  s.lock = target;
  SayTo(ship, SAY_LOCK_SET, galaxy.ships[target].name);
}

// The limits equal what a finished repair sets, so a ship fresh from the dock doesn't qualify
// again. Low flux alone is no reason to dock, though docking refills it.
static bool NeedsRepair(const Ship& s) {
  return s.hull < 100 || s.shieldsBroken > 0 || s.cloakBroken > 0 || s.fluxPods < 5 ||
         s.torpedoes < 20 || s.missiles < 10;
}

void CommandOrbit(int ship, char id) {
  Ship& s = galaxy.ships[ship];
  if (InHyperspace(ship, SAY_ORBIT_HYPERSPACE)) return;
  if (s.motion == 'O' || s.motion == 'M') {
    SayTo(ship, SAY_ORBIT_ALREADY);
    return;
  }
  const Planet* p = PlanetById(id);
  if (!p) {
    SayTo(ship, SAY_PLANET_UNKNOWN, id);
    return;
  }
  // Planets are stored as a sector and an offset within it, ships in absolute units, so the planet
  // is converted before measuring.
  double px = (double)p->sx * kSectorUnits + p->ux, py = (double)p->sy * kSectorUnits + p->uy;
  if (SectorOf(s.x) != p->sx || SectorOf(s.y) != p->sy || DistanceTo(s, px, py) > p->gravity + 50) {
    SayTo(ship, SAY_ORBIT_OUT_OF_RANGE, id);
    return;
  }
  s.motion = 'O';
  s.speed = 0;
  s.orbit = id;
  s.gravity = 0;
  s.nearHorizon = false;
  SayTo(ship, SAY_ORBIT_NOW, id);
  if (p->base && NeedsRepair(s)) {
    // Docking replaces the orbit state set just above; PowerAndTimers puts 'O' back when
    // repairTicks runs out.
    s.motion = 'M';
    s.repairTicks = kDockTicks;
    SayTo(ship, SAY_REPAIRS_BEGIN, p->base, kDockTicks);
  }
}

// --- every tick ---

static void PowerAndTimers(int ship) {
  // Shields and cloak draw their flux before the phaser bank does, so the bank charges from what
  // is left.
  Ship& s = galaxy.ships[ship];
  if (s.shieldsCharging) {
    s.shieldsCharging = false;
    if (s.shieldsUp) SayTo(ship, SAY_SHIELDS_CHARGED);
  }
  if (s.cloakActivating) {
    s.cloakActivating = false;
    if (s.cloakOn) SayTo(ship, SAY_CLOAK_INVISIBLE);
  }
  if (s.shieldsUp) {
    if (s.flux < kShieldDrain) {
      s.shieldsUp = false;
      SayTo(ship, SimRandom(4) == 0 ? SAY_SHIELDS_NO_POWER_DROP_TYPO : SAY_SHIELDS_NO_POWER_DROP);
    } else {
      s.flux -= kShieldDrain;
      // Levels of 99 go straight to 100, as a step of 2 would overshoot.
      if (s.shieldLevel < 100) s.shieldLevel = s.shieldLevel > 98 ? 100 : s.shieldLevel + 2;
    }
  }
  if (s.cloakOn) {
    if (s.flux < kCloakDrain) {
      s.cloakOn = false;
      SayTo(ship, SAY_CLOAK_NO_POWER_DROP);
    } else {
      s.flux -= kCloakDrain;
    }
  }
  if (s.phaserCharge < 100 && s.flux >= kRechargeStep) {
    // One phaser shot from a full bank leaves 60, which takes four ticks and 40 flux to restore.
    s.phaserCharge += kRechargeStep;
    s.flux -= kRechargeStep;
  }
  // The test before the decrement keeps an idle count at 0, so the repair is announced once.
  // Mended shields return at level 50 and stay down until ordered up.
  if (s.shieldsBroken > 0 && --s.shieldsBroken == 0) {
    s.shieldLevel = 50;
    SayTo(ship, SAY_SHIELDS_REPAIRED);
  }
  if (s.cloakBroken > 0 && --s.cloakBroken == 0) SayTo(ship, SAY_CLOAK_REPAIRED);
  if (s.decoyTicks > 0) s.decoyTicks--;
  if (s.repairTicks > 0 && --s.repairTicks == 0) {
    s.hull = 100;
    s.shieldsBroken = 0;
    s.cloakBroken = 0;
    s.shieldLevel = 100;
    s.flux = kFluxFull;
    s.fluxPods = 5;
    s.torpedoes = 20;
    s.missiles = 10;
    s.motion = 'O';
    SayTo(ship, SAY_REPAIRS_DONE);
  }
  if (s.lock >= 0) {
    const Ship& t = galaxy.ships[s.lock];
    if (!t.used || t.cloakOn || DistanceTo(s, t.x, t.y) > kScanRange) {
      s.lock = -1;
      SayTo(ship, SAY_LOCK_REMOVED);
    }
  }
}

// The game's crews wander, keep near the charted galaxy, and the hostile
// ones close in on players and fire.
static void Crew(int ship) {
  Ship& s = galaxy.ships[ship];
  int prey = -1;
  double best = 2.0 * kScanRange;
  if (s.hostile)
    for (int i = 0; i < kMaxShips; i++) {
      const Ship& t = galaxy.ships[i];
      if (!t.used || t.player < 0 || t.cloakOn) continue;
      double d = DistanceTo(s, t.x, t.y);
      // Only ships within scan range count, and the strict comparison leaves the lower slot as
      // prey when two are equally near.
      if (d < best && d <= kScanRange) {
        best = d;
        prey = i;
      }
    }
  if (prey >= 0) {
    const Ship& t = galaxy.ships[prey];
    s.heading = DirectionTo(s.x, s.y, t.x, t.y);
    // Closes in until half the phaser range, then stops. Firing below needs only the full range,
    // so the crew also shoots on the approach.
    s.speed = best > kPhaserRange / 2 ? 0.4 : 0;
    s.motion = s.speed > 0 ? 'I' : 'S';
    if (s.fireWait > 0) s.fireWait--;
    if (s.fireWait == 0 && best <= kPhaserRange) {
      // Goes straight to Damage, so a crew's shot costs it no flux and leaves its shields up.
      Damage(prey, ship, 8 + (int)SimRandom(8), SAY_UNDER_FIRE);
      s.fireWait = kNpcFireTicks;
    }
    return;
  }
  if (s.speed <= 0) return;
  if (--s.turnWait > 0) return;
  s.turnWait = 20 + (int)SimRandom(30);
  // Past 25 sectors from the centre on either axis the crew heads back to the origin; otherwise it
  // turns by at most 60 degrees either way.
  if (std::fabs(s.x) > 25.0 * kSectorUnits || std::fabs(s.y) > 25.0 * kSectorUnits)
    s.heading = DirectionTo(s.x, s.y, 0, 0);
  else
    s.heading = NormalizeHeading(s.heading + (int)SimRandom(121) - 60);
}

static void Respawn(int ship) {
  // A copy, because ShipCreate may fill this very slot while it is still being given the old name
  // and commander.
  Ship old = galaxy.ships[ship];
  old.respawnTicks = 0;
  galaxy.ships[ship].respawnTicks = 0;
  double x = ((double)SimRandom(30) - 15) * kSectorUnits + 500;
  double y = ((double)SimRandom(30) - 15) * kSectorUnits + 500;
  int s = ShipCreate(-1, old.name, old.commander, x, y);
  if (s < 0) return;
  // The new ship may sit in a different slot from the old one, so the rest is set through the
  // returned index.
  Ship& n = galaxy.ships[s];
  n.hostile = old.hostile;
  n.heading = (int)SimRandom(360);
  n.speed = 0.3;
  n.motion = 'I';
  n.shieldsUp = true;
  n.turnWait = 20;
  n.fireWait = kNpcFireTicks;
}

static void Flights() {
  for (Flight& f : galaxy.flights) {
    if (!f.used || --f.ticks > 0) continue;
    // Freed before the outcome is worked out, so each flight is settled once, whichever way it
    // ends.
    f.used = false;
    Ship& from = galaxy.ships[f.from];
    Ship& to = galaxy.ships[f.to];
    if (!from.used || !to.used) continue;
    // Measured on arrival between the two ships' present positions, so a target that has moved out
    // of range by then escapes.
    if (DistanceTo(from, to.x, to.y) > kTorpedoRange) {
      SayTo(f.from, f.missile ? SAY_MISSILE_MISS : SAY_TORPEDO_MISS);
      continue;
    }
    // Only torpedoes are fooled, and the decoy isn't used up by one. PowerAndTimers counts down
    // before flights land, so a decoy set to 15 ticks covers the next 14 ticks' arrivals.
    if (!f.missile && to.decoyTicks > 0) {
      SayTo(f.to, SAY_DECOY_TAKES_TORPEDO);
      SayTo(f.from, SAY_TORPEDO_MISS);
      continue;
    }
    SayTo(f.from, f.missile ? SAY_MISSILE_HIT : SAY_TORPEDO_HIT, to.name);
    Damage(f.to, f.from, f.damage, f.missile ? SAY_HIT_BY_MISSILE : SAY_HIT_BY_TORPEDO);
  }
}

static void Mines() {
  for (Mine& m : galaxy.mines) {
    if (!m.used || --m.ticks > 0) continue;
    m.used = false;
    for (int i = 0; i < kMaxShips; i++) {
      Ship& s = galaxy.ships[i];
      if (!s.used) continue;
      double d = DistanceTo(s, m.x, m.y);
      if (d <= kScanRange && galaxy.options.older)
        SayTo(i, SAY_MINE_EXPLODES, SectorNumber(SectorOf(m.x), SectorOf(m.y)));
      else if (d <= kScanRange)
        SayTo(i, SAY_MINE_EXPLODES, SectorOf(m.x), SectorOf(m.y));
      // The layer isn't exempt and takes the same 30 as others within the blast. PHRASE_COUNT
      // suppresses Damage's opening message, as the explosion has its own.
      if (d <= kMineBlast) Damage(i, m.owner, 30, PHRASE_COUNT);
    }
  }
}

// Ships go first, then flights, then mines, so hits that land this tick meet shields and decoys as
// this tick's drain and timers left them. An empty slot only counts down to its respawn.
void CombatTick() {
  for (int i = 0; i < kMaxShips; i++) {
    Ship& s = galaxy.ships[i];
    if (!s.used) {
      if (s.respawnTicks > 0 && --s.respawnTicks == 0) Respawn(i);
      continue;
    }
    PowerAndTimers(i);
    if (s.player < 0 && s.used) Crew(i);
  }
  Flights();
  Mines();
}
