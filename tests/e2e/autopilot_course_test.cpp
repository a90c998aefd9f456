// The autopilot against the game host simulator over whole courses, at a
// modem's pace and flat out: the sector lock on a diagonal and along an
// axis, set while stopped or already at warp, and a heading lock taken
// over in the middle of a flight. What the client typed is read from the
// simulator's log of typed lines, which also gives the game tick of each.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "player.h"
#include "simulator_process.h"

namespace {

const char* const kSimulator = VANTARION_HOST_PATH;

// The simulator's own geometry: a warp factor crosses that many sectors a
// tick, impulse 99 crosses 198 units of a 1000-unit sector.
const double kImpulse99SectorsPerTick = 0.198;

const int kSectorX = 7, kDestinationX = 16, kSpeed = 33, kHeading = 34, kDesiredHeading = 42;

struct Pace {
  const char* name;
  int tickMs;
  bool fast;  // flat out; otherwise the simulator's 9600 bit/s
};
// The modem runs at the simulator's defaults, where the trouble was seen.
const Pace kModem = {"Modem", 1000, false};
const Pace kFlatOut = {"Fast", 150, true};

struct Typed {
  long tick;
  std::string line;
};

// The simulator's log: "tick node line", one typed line each.
std::vector<Typed> ReadTyped(const std::string& path) {
  std::vector<Typed> typed;
  std::istringstream in(FileRead(path));
  std::string row;
  while (std::getline(in, row)) {
    Typed t;
    int node;
    int used = 0;
    if (std::sscanf(row.c_str(), "%ld %d %n", &t.tick, &node, &used) < 2 || used == 0) continue;
    t.line = row.substr(used);
    typed.push_back(t);
  }
  return typed;
}

bool IsHelm(const std::string& line) {
  return line.rfind("war ", 0) == 0 || line.rfind("imp ", 0) == 0 || line.rfind("rot", 0) == 0;
}

std::vector<Typed> HelmSince(const std::vector<Typed>& typed, size_t from) {
  std::vector<Typed> helm;
  for (size_t i = from; i < typed.size(); i++)
    if (IsHelm(typed[i].line)) helm.push_back(typed[i]);
  return helm;
}

std::string Listing(const std::vector<Typed>& typed) {
  std::string s;
  for (const Typed& t : typed) s += std::to_string(t.tick) + " " + t.line + "\n";
  return s;
}

int PanelNumber(Session* s, int col, int row, int width) {
  std::string text = ScreenText(s, col, row, width);
  return std::atoi(text.c_str());  // "xxxxxx" reads 0; callers wait for digits first
}

int SectorX(Session* s) { return PanelNumber(s, kSectorX, PanelRow(4), 6); }
int SectorY(Session* s) { return PanelNumber(s, kSectorX, PanelRow(5), 6); }

// A shields report after the stop shows it as impulse 0.
bool Stopped(Session* s) {
  std::string speed = ScreenText(s, kSpeed, PanelRow(4), 5);
  return speed == " stop" || speed == "0.000";
}

void TypeField(Session* s, const std::string& text) {
  TypeText(s, text);
  PressKey(s, "Enter");
}

struct Game {
  PlayerDir dir;
  Simulator sim;
  Session* s = nullptr;
  Pace pace;
  std::string log() const { return dir.path + "/typed.log"; }
  ~Game() { SessionEnd(s); }
};

// The simulator in its empty autopilot scenario (stopped in sector
// 10 10, heading 0) and vtrx3 aboard, the panel showing where it is.
bool Start(Game* g, const Pace& pace) {
  g->pace = pace;
  std::vector<std::string> args = {"--pty", "--quick", "--hail", "0", "--scenario", "autopilot",
                                   "--tick", std::to_string(pace.tickMs), "--log", g->log()};
  if (pace.fast) args.push_back("--fast");
  if (!StartSimulator(&g->sim, kSimulator, args, kWaitMs)) return false;
  g->s = SessionStart(kVtrx3, {"p1", SimulatorPortArg(g->sim)}, 80, 50, g->dir.path.c_str());
  return g->s && WaitForText(g->s, "╡ Commander Nova ╞", kWaitMs, kCommandBottom) &&
         WaitForCell(g->s, kSectorX, PanelRow(4), "    10");
}

int TicksMs(const Game& g, double ticks) { return (int)(ticks * g.pace.tickMs); }

// Sets off at the given warp and waits until the ship has left its sector.
bool FlyNorthAtWarp(Game* g, int warp) {
  PressKey(g->s, "Alt-A");
  PressKey(g->s, "W");
  TypeField(g->s, std::to_string(warp));
  return WaitFor(g->s, [&] { return SectorY(g->s) < 10; }, kWaitMs + TicksMs(*g, 3));
}

struct Route {
  const char* name;
  int toX, toY;
};
const Route kDiagonal = {"Diagonal", 34, 28};  // 24 east, 18 south: 30 sectors, 127 degrees
const Route kAxis = {"Axis", 40, 10};          // 30 due east

struct Flight {
  Route route;
  int warpBefore;  // 0: the lock is set while stopped, then warp 3
  Pace pace;
};

std::string FlightName(const ::testing::TestParamInfo<Flight>& info) {
  const Flight& f = info.param;
  return std::string(f.route.name) + (f.warpBefore ? "FromWarp" + std::to_string(f.warpBefore) : "FromStandstill") +
         f.pace.name;
}

void PrintTo(const Flight& f, std::ostream* os) {
  *os << f.route.name << " from warp " << f.warpBefore << ", " << f.pace.name;
}
void PrintTo(const Pace& p, std::ostream* os) { *os << p.name; }

class SectorLockFlight : public ::testing::TestWithParam<Flight> {};

// The lock flies to a sector 30 away, leaves warp there and stops in it.
// Bounds, with D the distance in sectors from where the lock was set and
// w the warp: helm commands at most 2 for each sector the route crosses
// (|dx| + |dy|) and 8 for setting off and arriving; ticks from the first
// command at warp to the stop at most ceil((D + 2) / w) + 1, and, since a
// tick at warp can carry the ship up to w sectors past the destination
// before "war 0" is read, the way back at impulse 99.
TEST_P(SectorLockFlight, ArrivesStopsAndSendsAFewCommandsASector) {
  const Flight& f = GetParam();
  Game g;
  ASSERT_TRUE(Start(&g, f.pace)) << (g.s ? ScreenDump(g.s) : "no client");
  int warp = f.warpBefore ? f.warpBefore : 3;
  if (f.warpBefore) {
    ASSERT_TRUE(FlyNorthAtWarp(&g, f.warpBefore)) << ScreenDump(g.s);
  }

  int fromX = SectorX(g.s), fromY = SectorY(g.s);
  size_t before = ReadTyped(g.log()).size();
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "S");
  TypeField(g.s, std::to_string(f.route.toX));
  TypeField(g.s, std::to_string(f.route.toY));
  if (!f.warpBefore) {
    ASSERT_TRUE(WaitForCell(g.s, kDestinationX, PanelRow(4), "    " + std::to_string(f.route.toX)));
    PressKey(g.s, "Alt-A");
    PressKey(g.s, "W");
    TypeField(g.s, std::to_string(warp));
  }

  int dx = std::abs(f.route.toX - fromX), dy = std::abs(f.route.toY - fromY);
  // The panel lags the ship by up to a tick's flight when the lock is set.
  double distance = std::hypot(dx, dy) + warp;
  int flightTicks = (int)std::ceil((distance + 2) / warp) + 1;
  int returnTicks = (int)std::ceil(warp / kImpulse99SectorsPerTick) + 1;
  int boundTicks = flightTicks + returnTicks;
  int boundCommands = 2 * (dx + dy + warp) + 8;

  auto arrived = [&] {
    return SectorX(g.s) == f.route.toX && SectorY(g.s) == f.route.toY &&
           Stopped(g.s) &&
           ScreenText(g.s, kDestinationX, PanelRow(4), 6) == "xxxxxx";
  };
  ASSERT_TRUE(WaitFor(g.s, arrived, kWaitMs + TicksMs(g, boundTicks + 5)))
      << ScreenDump(g.s) << Listing(HelmSince(ReadTyped(g.log()), before));
  // And it stays there: nothing more is typed while the game goes on.
  usleep(TicksMs(g, 3) * 1000);
  EXPECT_TRUE(arrived()) << ScreenDump(g.s);

  std::vector<Typed> helm = HelmSince(ReadTyped(g.log()), before);
  ASSERT_FALSE(helm.empty());
  std::string listing = Listing(helm);
  EXPECT_LE((int)helm.size(), boundCommands) << "from " << fromX << "," << fromY << "\n" << listing;
  EXPECT_EQ(helm.back().line, "imp 0 0") << listing;
  // Out of warp first, then the stop below it.
  bool leftWarp = false;
  for (const Typed& t : helm) leftWarp = leftWarp || t.line.rfind("war 0 ", 0) == 0;
  EXPECT_TRUE(leftWarp) << listing;

  const std::string warpWord = "war " + std::to_string(warp) + " ";
  long startTick = -1;
  for (const Typed& t : helm)
    if (t.line.rfind(warpWord, 0) == 0) {
      startTick = t.tick;
      break;
    }
  ASSERT_GE(startTick, 0) << listing;
  EXPECT_LE(helm.back().tick - startTick, boundTicks) << listing;
  std::printf("%s from %d,%d: %zu helm commands for %d sectors, %ld ticks (bounds %d, %d)\n",
              ::testing::UnitTest::GetInstance()->current_test_info()->name(), fromX, fromY,
              helm.size(), dx + dy, helm.back().tick - startTick, boundCommands, boundTicks);
}

INSTANTIATE_TEST_SUITE_P(
    Courses, SectorLockFlight,
    ::testing::Values(Flight{kDiagonal, 0, kModem}, Flight{kDiagonal, 2, kModem}, Flight{kDiagonal, 3, kModem},
                      Flight{kAxis, 0, kModem}, Flight{kAxis, 2, kModem}, Flight{kAxis, 3, kModem},
                      Flight{kDiagonal, 0, kFlatOut}, Flight{kDiagonal, 2, kFlatOut},
                      Flight{kDiagonal, 3, kFlatOut}, Flight{kAxis, 0, kFlatOut}, Flight{kAxis, 2, kFlatOut},
                      Flight{kAxis, 3, kFlatOut}),
    FlightName);

class HeadingLockFlight : public ::testing::TestWithParam<Pace> {};

// Taken over from a sector lock at warp 3, with the sector lock's turns
// still on their way: the ship settles on the new heading and holds it
// with no more than the lock's turn and the answer to it.
TEST_P(HeadingLockFlight, HoldsTheHeadingAtWarp3) {
  Game g;
  ASSERT_TRUE(Start(&g, GetParam())) << (g.s ? ScreenDump(g.s) : "no client");
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "S");
  TypeField(g.s, "34");
  TypeField(g.s, "28");
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "W");
  TypeField(g.s, "3");
  ASSERT_TRUE(WaitFor(g.s, [&] { return SectorX(g.s) >= 16; }, kWaitMs + TicksMs(g, 6))) << ScreenDump(g.s);

  size_t before = ReadTyped(g.log()).size();
  PressKey(g.s, "Alt-A");
  PressKey(g.s, "H");
  TypeField(g.s, "200");
  ASSERT_TRUE(WaitForCell(g.s, kDesiredHeading, PanelRow(5), "200")) << ScreenDump(g.s);
  ASSERT_TRUE(WaitForCell(g.s, kHeading, PanelRow(5), "200")) << ScreenDump(g.s);
  int fromX = SectorX(g.s), fromY = SectorY(g.s);
  // 200 degrees: 0.94 sectors south and 0.34 west for each one flown.
  ASSERT_TRUE(WaitFor(g.s, [&] { return SectorY(g.s) >= fromY + 12; }, kWaitMs + TicksMs(g, 8)))
      << ScreenDump(g.s);
  int movedX = SectorX(g.s) - fromX, movedY = SectorY(g.s) - fromY;
  EXPECT_NEAR(movedX, -std::tan(20 * M_PI / 180) * movedY, 1.5) << movedX << "," << movedY;
  EXPECT_EQ(ScreenText(g.s, kHeading, PanelRow(5), 3), "200");

  std::vector<Typed> helm = HelmSince(ReadTyped(g.log()), before);
  EXPECT_LE(helm.size(), 3u) << Listing(helm);
  for (const Typed& t : helm) EXPECT_EQ(t.line.rfind("war 3 ", 0), 0u) << Listing(helm);
}

INSTANTIATE_TEST_SUITE_P(Paces, HeadingLockFlight, ::testing::Values(kModem, kFlatOut),
                         [](const ::testing::TestParamInfo<Pace>& info) { return std::string(info.param.name); });

}  // namespace
