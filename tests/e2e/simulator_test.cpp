// vtrx3 against the game host simulator, end to end: the simulator plays
// the game over telnet (or on a pseudo-terminal), the client reads it and
// answers, the screen is read back. Each case starts the simulator in a
// scenario that makes it short, at full speed with fast game time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "player.h"
#include "simulator_process.h"
#include "testfiles.h"

namespace {

const char* const kSimulator = VANTARION_HOST_PATH;

const char* const kSimulatorDefaults[] = {"--fast", "--quick", "--hail", "0"};

bool StartSimulator(Simulator* sim, const std::vector<std::string>& args) {
  std::vector<std::string> all(std::begin(kSimulatorDefaults), std::end(kSimulatorDefaults));
  all.insert(all.end(), args.begin(), args.end());
  return StartSimulator(sim, kSimulator, all, kWaitMs);
}

int StopSimulator(Simulator* sim) { return StopSimulator(sim, kWaitMs); }

// vtrx3 on the simulator's line, aboard once its panel names the commander.
Session* StartClient(const Simulator& sim, const char* commander = "Nova") {
  Session* s = SessionStart(kVtrx3, {"p1", SimulatorPortArg(sim)}, 80, 50, nullptr);
  if (s && !WaitForText(s, std::string("╡ Commander ") + commander + " ╞", kWaitMs, kCommandBottom))
    ADD_FAILURE() << "never boarded\n" << ScreenDump(s);
  return s;
}

// Is the text on one of the terminal window's rows?
bool InTerminalWindow(Session* s, const std::string& text) {
  for (int row = 23; row <= 47; row++)
    if (ScreenRow(s, row).find(text) != std::string::npos) return true;
  return false;
}

bool WaitInTerminalWindow(Session* s, const std::string& text) {
  return WaitFor(s, [&] { return InTerminalWindow(s, text); }, kWaitMs);
}

void TypeField(Session* s, const std::string& digits) {
  TypeText(s, digits);
  PressKey(s, "Enter");
}

const int kSectorX = 7, kDestination = 16, kSpeed = 33, kPlanetField = 78;

TEST(Simulator, AutopilotFliesToTheSectorAndStopsThere) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, {"--telnet", "0", "--scenario", "autopilot", "--tick", "150"}));
  PlayerSession g{StartClient(sim)};
  ASSERT_NE(g.s, nullptr);
  // Boarding brings a navigational report: the panel knows where we are.
  EXPECT_TEXT(g.s, kSectorX, PanelRow(4), "    10") << ScreenDump(g.s);
  EXPECT_TEXT(g.s, kSectorX, PanelRow(5), "    10");

  PressKey(g.s, "Alt-A");
  PressKey(g.s, "S");
  TypeField(g.s, "13");
  TypeField(g.s, "10");
  EXPECT_TEXT(g.s, kDestination, PanelRow(4), "    13");
  // The lock turns the ship to the east before it moves.
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Helm reports we are now heading 90 degrees, Sir.")) << ScreenDump(g.s);

  PressKey(g.s, "Alt-A");
  PressKey(g.s, "W");
  TypeField(g.s, "1");
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Helm reports leaving Sector 12 10 and entering Sector 13 10"))
      << ScreenDump(g.s);
  // Out of hyperspace at the destination, stopped, the lock done.
  EXPECT_TEXT(g.s, kSpeed, PanelRow(4), " stop") << ScreenDump(g.s);
  EXPECT_TEXT(g.s, kDestination, PanelRow(4), "xxxxxx");
  EXPECT_TEXT(g.s, kSectorX, PanelRow(4), "    13");
  EXPECT_TEXT(g.s, kSectorX, PanelRow(5), "    10");
  EXPECT_FALSE(InTerminalWindow(g.s, "entering Sector 14 10")) << "flew past the destination";
  EXPECT_EQ(StopSimulator(&sim), 0) << "SIGTERM ends the simulator cleanly";
}

TEST(Simulator, PlanetGravityCatchesTheShipAndItGoesIntoOrbit) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, {"--telnet", "0", "--scenario", "gravity", "--tick", "200"}));
  PlayerSession g{StartClient(sim)};
  ASSERT_NE(g.s, nullptr);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Entering gravity pull of planet 3")) << ScreenDump(g.s);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "We are now in stationary orbit around planet 3")) << ScreenDump(g.s);
  EXPECT_TEXT(g.s, kSpeed, PanelRow(4), "Orbit");
  EXPECT_TEXT(g.s, kPlanetField, PanelRow(2), "3");
  EXPECT_FALSE(InTerminalWindow(g.s, "escape horizon")) << "orbit came only at the horizon";
}

TEST(Simulator, ArmedPhasersFireOnTheScannedBearing) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, {"--telnet", "0", "--scenario", "combat", "--tick", "200"}));
  PlayerSession g{StartClient(sim)};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-K");
  PressKey(g.s, "T");
  PressKey(g.s, "A");
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Fire Control locked on The Kestrel, Sir!")) << ScreenDump(g.s);
  EXPECT_TEXT(g.s, kPlanetField, PanelRow(3), "A");

  // Arming is over in a moment: the scan it asks for brings the bearing.
  PressKey(g.s, "Alt-P");
  // The Kestrel lies 45 degrees to starboard: the scan says so, and the
  // phasers go out on that bearing with the spread set.
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Bearing: 45 Heading: 0")) << ScreenDump(g.s);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Phasers fired at bearing 45, spread 1, Sir!")) << ScreenDump(g.s);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Phaser hit on The Kestrel at 424, Sir!"));
  EXPECT_TRUE(WaitFor(g.s, [&] { return ScreenCell(g.s, 77, 7).fg.pc == kBlack; }, kWaitMs))
      << "fired once, disarmed";
  // Firing takes the shields down; the client raises them again.
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Shields energizing, Sir!"));
}

TEST(Simulator, ShieldsLostForLackOfPowerComeBackWithAFluxPod) {
  PlayerDir dir;
  Simulator sim;
  const std::string log = dir.path + "/typed.log";
  ASSERT_TRUE(StartSimulator(&sim, {"--telnet", "0", "--scenario", "lowflux", "--tick", "100", "--log", log}));
  PlayerSession g{StartClient(sim)};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-S");
  EXPECT_TRUE(WaitFor(g.s, [&] { return ScreenCell(g.s, 76, 3).fg.pc == kLightGreen; }, kWaitMs))
      << "Shld up\n" << ScreenDump(g.s);
  // Shields eat the last of the flux within a few ticks.
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "due to lack of power, Sir!!!")) << ScreenDump(g.s);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Flux Pod loaded sir, Neutron Flux levels back to normal."))
      << ScreenDump(g.s);
  EXPECT_TRUE(WaitFor(g.s, [&] { return ScreenCell(g.s, 76, 3).fg.pc == kLightGreen; }, kWaitMs));
  // What the client typed: the player's "shi up", then its own answer
  // to the loss, a pod and the shields again.
  EXPECT_TRUE(WaitFor(g.s, [&] { return FileRead(log).find(" flu\n") != std::string::npos; }, kWaitMs));
  std::string typed = FileRead(log);
  size_t first = typed.find(" shi up\n"), pod = typed.find(" flu\n");
  ASSERT_NE(first, std::string::npos) << typed;
  EXPECT_LT(first, pod) << typed;
  EXPECT_NE(typed.find(" shi up\n", pod), std::string::npos) << typed;

  PressKey(g.s, "Alt-R");
  PressKey(g.s, "S");
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Flux Pods............... 2")) << ScreenDump(g.s);
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Shields (Mark-IV)...... UP"));
}

TEST(Simulator, SectorScanFillsTheSensorDisplayOverThePseudoTerminal) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, {"--pty", "--scenario", "combat"}));
  ASSERT_EQ(sim.where.rfind("/dev/", 0), 0u) << sim.where;
  PlayerSession g{StartClient(sim)};
  ASSERT_NE(g.s, nullptr);
  PressKey(g.s, "Alt-0");
  // The scan's name padded to 30 cells, then the column headings.
  EXPECT_TRUE(WaitForText(g.s, "═════╕Sector Scan mag:1x╒═══════╕Shp Distance Bearing Heading Speed╒═════",
                          kWaitMs, 1))
      << ScreenDump(g.s);
  EXPECT_TEXT(g.s, 2, 1, "═════╕Sector Scan mag:1x╒");
  // The ships beside the map, under the column headings, nearest first.
  EXPECT_TEXT(g.s, 32, 2, "|  A        424      45       0 0.000");
  EXPECT_TEXT(g.s, 32, 3, "|  B        500    -143      90 0.000");
  // The map: planet 8, the Kestrel (A), us, the Tern (B).
  struct Mark {
    int col, row;
    const char* text;
  } marks[] = {{6, 4, "8"}, {26, 5, "A"}, {17, 9, "*"}, {8, 15, "B"}, {32, 16, "|"}};
  for (const Mark& m : marks) EXPECT_TEXT(g.s, m.col, m.row, m.text);
  EXPECT_TRUE(InTerminalWindow(g.s, "Sector Scan mag:1x (s:5 5)"));
  EXPECT_FALSE(InTerminalWindow(g.s, "+------------------------------+")) << ScreenDump(g.s);

  // The closing frame line gave the terminal window back.
  PressKey(g.s, "Alt-R");
  PressKey(g.s, "N");
  EXPECT_TRUE(WaitInTerminalWindow(g.s, "Navigating SS# 5 5")) << ScreenDump(g.s);
  EXPECT_TEXT(g.s, 32, 2, "|  A        424      45       0 0.000");
}

TEST(Simulator, TwoClientsMeetByRadioAndUnderFire) {
  Simulator sim;
  ASSERT_TRUE(StartSimulator(&sim, {"--telnet", "0", "--scenario", "duel", "--tick", "200"}));
  PlayerSession first{StartClient(sim, "Nova")};
  ASSERT_NE(first.s, nullptr);
  PlayerSession second{StartClient(sim, "Nova2")};
  ASSERT_NE(second.s, nullptr);

  PressKey(first.s, "Alt-Y");
  PressKey(first.s, "a");
  TypeText(first.s, "hello from the Dauntless");
  PressKey(first.s, "Enter");
  EXPECT_TRUE(WaitInTerminalWindow(second.s, "< hello from the Dauntless >")) << ScreenDump(second.s);
  EXPECT_TRUE(WaitInTerminalWindow(first.s, "Message sent on channel A, Sir."));

  // The second ship lies straight ahead of the first.
  PressKey(first.s, "Alt-K");
  PressKey(first.s, "T");
  PressKey(first.s, "A");
  EXPECT_TRUE(WaitInTerminalWindow(first.s, "Fire Control locked on The Valiant, Sir!")) << ScreenDump(first.s);
  PressKey(first.s, "Alt-P");
  EXPECT_TRUE(WaitInTerminalWindow(first.s, "Phasers fired at bearing 0, spread 1, Sir!")) << ScreenDump(first.s);
  EXPECT_TRUE(WaitInTerminalWindow(second.s, "We are under phaser fire from The Dauntless, Sir!"))
      << ScreenDump(second.s);
  EXPECT_TRUE(WaitInTerminalWindow(second.s, "Hull damage, Sir! Hull integrity at"));
}

// A caller of the simulator's line with no program: a socket to its
// telnet port or the pseudo-terminal itself. -1 when it cannot be reached.
int DialSimulator(const Simulator& sim) {
  if (sim.where.rfind("/dev/", 0) == 0) return open(sim.where.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)std::stoi(sim.where.substr(sim.where.find(':') + 1)));
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (fd >= 0 && connect(fd, (sockaddr*)&a, sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Reads from fd until done(all read) or ms pass.
template <typename Done>
std::string ReadUntil(int fd, Done done, int ms) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done(got) && std::chrono::steady_clock::now() < end) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, (size_t)n);
  }
  return got;
}

// The answers in the order they came: "h<heading>" for a turn, "S" for a
// systems report.
std::string AnswerSequence(const std::string& text) {
  static const std::string kHeading = "heading ", kDegrees = " degrees", kReport = "Systems Report";
  std::string seq;
  size_t at = 0;
  for (;;) {
    size_t h = text.find(kHeading, at), r = text.find(kReport, at);
    if (h == std::string::npos && r == std::string::npos) return seq;
    if (r < h) {
      seq += "S ";
      at = r + kReport.size();
      continue;
    }
    size_t digits = h + kHeading.size(), end = digits;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
    bool turn = end > digits && text.compare(end, kDegrees.size(), kDegrees) == 0;
    if (turn) seq += "h" + text.substr(digits, end - digits) + " ";
    at = turn ? end + kDegrees.size() : h + 1;
  }
}

// What a log entry "TICK 1 LINE" holds after its first caller's number;
// false for any other entry.
bool FirstCallersLine(const std::string& entry, std::string* line) {
  size_t end = 0;
  while (end < entry.size() && std::isdigit(static_cast<unsigned char>(entry[end]))) end++;
  if (end == 0 || entry.compare(end, 3, " 1 ") != 0) return false;
  *line = entry.substr(end + 3);
  return true;
}

// A script typing 300 commands in one write: each is taken whole and
// answered in turn, though the answers are far more than the line holds
// at once.
TEST(Simulator, AnswersEveryCommandOfABurstInOrder) {
  const int kRounds = 50;
  const char* const kRound[] = {"rot 1", "rep sys", "rep sys", "rep sys", "rep sys", "rep sys"};
  std::string burst, want, wantLogged;
  for (int i = 1; i <= kRounds; i++) {
    for (const char* command : kRound) {
      burst += std::string(command) + "\r";
      wantLogged += std::string(command) + "|";
    }
    want += "h" + std::to_string(i) + " S S S S S ";
  }
  for (const char* line : {"--pty", "--telnet"}) {
    PlayerDir dir;
    std::string log = dir.path + "/typed.log";
    std::vector<std::string> args = {"--tick", "60000", "--start", "0,0,0,0", "--log", log, line};
    if (std::string(line) == "--telnet") args.push_back("0");
    Simulator sim;
    ASSERT_TRUE(StartSimulator(&sim, args)) << line;
    int fd = DialSimulator(sim);
    ASSERT_GE(fd, 0) << line;
    ReadUntil(fd, [](const std::string& got) { return got.find("Navigating") != std::string::npos; }, kWaitMs);
    ASSERT_EQ(write(fd, burst.data(), burst.size()), (ssize_t)burst.size()) << line;
    std::string got = ReadUntil(fd, [&](const std::string& g) { return AnswerSequence(g) == want; }, 30000);
    close(fd);
    EXPECT_EQ(AnswerSequence(got), want) << line;
    // The log: "tick caller line", and once a telnet caller's terminal.
    std::istringstream typed(FileRead(log));
    std::string entry, logged, typedText;
    while (std::getline(typed, entry))
      if (FirstCallersLine(entry, &typedText) && typedText.rfind("(terminal", 0) != 0) logged += typedText + "|";
    EXPECT_EQ(logged, wantLogged) << line << ": every line logged whole";
  }
}

}  // namespace
