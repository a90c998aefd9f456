// The typed commands: a table of command words, each row's procedure
// reading its own arguments. Also the name question and the menu.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/sim.h"

// --- reading arguments ---

static const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// A whole number (optional sign); false, and p unmoved, when there is none.
static bool ReadInt(const char** p, long* value) {
  // Works on a local copy of the pointer, so a failed read leaves the caller free to try the same
  // text as something else.
  const char* q = SkipBlanks(*p);
  char* end;
  long v = strtol(q, &end, 10);
  // The number has to end at a blank or at the end of the line: "12" and "12 5" are read, "12x"
  // and "2.5" are refused whole and not cut to 12 or 2.
  if (end == q || (*end && *end != ' ' && *end != '\t')) return false;
  *value = v;
  *p = end;
  return true;
}

// A number that may have a fraction ("war 2.5" is read as warp 2).
static bool ReadReal(const char** p, double* value) {
  const char* q = SkipBlanks(*p);
  char* end;
  double v = strtod(q, &end);
  if (end == q || (*end && *end != ' ' && *end != '\t')) return false;
  *value = v;
  *p = end;
  return true;
}

// The next word, lower-cased, at most size - 1 characters.
static void ReadWord(const char** p, char* word, size_t size) {
  const char* q = SkipBlanks(*p);
  size_t n = 0;
  while (*q && *q != ' ' && *q != '\t') {
    // Characters beyond the buffer are dropped but still stepped over, so p ends up behind the
    // whole word. The words looked for are shorter than the buffers, so a cut word matches none of
    // them.
    if (n + 1 < size) word[n++] = (char)tolower((unsigned char)*q);
    q++;
  }
  word[n] = 0;
  *p = q;
}

// Trailing blanks count as the end. The commands use this to refuse lines with anything left over.
static bool AtEnd(const char* p) { return *SkipBlanks(p) == 0; }

// --- the command words ---

static void Unknown(int ship) { SayTo(ship, SAY_UNKNOWN_COMMAND); }

// "war N T", "imp P T", "rot T": a speed (not for rot) and a turn.
static void Helm(int ship, char word, const char* args) {
  double value = 0;
  long turn = 0;
  // A missing or malformed speed is refused, except for rot, which has none and goes straight to
  // the turn.
  if (word != 'R' && !ReadReal(&args, &value)) return Unknown(ship);
  // The turn may be left out and then stays 0, so "war 3" changes speed only, while "war 3 x" is
  // refused.
  if (!AtEnd(args) && !ReadInt(&args, &turn)) return Unknown(ship);
  if (!AtEnd(args)) return Unknown(ship);
  // The remainder keeps the sign: 400 becomes 40 and -400 becomes -40. It is taken while the value
  // is still a long, so the cast to int cannot overflow.
  HelmCommand(ship, word, value, (int)(turn % 360));
}

static void DoWar(int, int ship, const char* args) { Helm(ship, 'W', args); }
static void DoImp(int, int ship, const char* args) { Helm(ship, 'I', args); }
static void DoRot(int, int ship, const char* args) { Helm(ship, 'R', args); }

// Reads the kind of scan, then checks that exactly the argument this kind needs follows. Whatever
// does not fit, a known kind with a bad argument included, falls through to the last branch and
// gets the question back.
static void DoScan(int, int ship, const char* args) {
  char kind[8];
  ReadWord(&args, kind, sizeof kind);
  // rest looks at the argument without moving args, which the "ra" branch still needs at its place
  // behind the word.
  const char* rest = SkipBlanks(args);
  long n = 0;
  if (strcmp(kind, "sh") == 0 && rest[0] && AtEnd(rest + 1)) {
    // Ship letters are put in upper case here; a planet's id below is passed on as typed.
    ScanShip(ship, (char)toupper((unsigned char)rest[0]));
  } else if (strcmp(kind, "pl") == 0 && rest[0] && AtEnd(rest + 1)) {
    ScanPlanet(ship, rest[0]);
  } else if (strcmp(kind, "ra") == 0 && ReadInt(&args, &n) && AtEnd(args)) {
    RangeScan(ship, (int)n);
  } else if (strcmp(kind, "se") == 0 && AtEnd(rest)) {
    SectorScan(ship);
  } else if (strcmp(kind, "lo") == 0 && AtEnd(rest)) {
    LongRangeScan(ship);
  } else {
    SayTo(ship, SAY_SCAN_WHAT);
  }
}

// "shi up", "clo off": a switch word.
static int OnOff(const char* args, const char* on, const char* off) {
  // Gives 1 for the on word, 0 for the off word and -1 for anything else, so callers must test for
  // a negative value before using the result as a yes or no.
  char word[8];
  ReadWord(&args, word, sizeof word);
  if (!AtEnd(args)) return -1;
  if (strcmp(word, on) == 0) return 1;
  if (strcmp(word, off) == 0) return 0;
  return -1;
}

static void DoShields(int, int ship, const char* args) {
  int up = OnOff(args, "up", "down");
  if (up < 0) return Unknown(ship);
  CommandShields(ship, up == 1);
}

static void DoCloak(int, int ship, const char* args) {
  int on = OnOff(args, "on", "off");
  if (on < 0) return Unknown(ship);
  CommandCloak(ship, on == 1);
}

// "pha B S" phasers with a spread, "pha B" the hyper-phaser.
static void DoPhasers(int, int ship, const char* args) {
  long bearing, spread = 0;
  if (!ReadInt(&args, &bearing)) return Unknown(ship);
  // Decided by whether anything follows the bearing, not by the spread's value: "pha 90" is the
  // hyper-phaser, "pha 90 0" an ordinary shot with spread 0.
  bool hyper = AtEnd(args);
  if (!hyper && (!ReadInt(&args, &spread) || spread < 0 || spread > 5 || !AtEnd(args)))
    return Unknown(ship);
  // The bearing is reduced as in Helm, so 450 becomes 90 and -90 stays -90.
  CommandPhasers(ship, (int)(bearing % 360), (int)spread, hyper);
}

// Torpedoes and missiles go for fire control's target, "@".
static bool AtTarget(const char** args) {
  // Moves args past the sign only on success. What may follow is the caller's affair: nothing for
  // a torpedo, the loading for a missile.
  const char* p = SkipBlanks(*args);
  if (*p != '@') return false;
  *args = p + 1;
  return true;
}

static void DoTorpedo(int, int ship, const char* args) {
  if (!AtTarget(&args) || !AtEnd(args)) return Unknown(ship);
  CommandTorpedo(ship);
}

static void DoMissile(int, int ship, const char* args) {
  long loading;
  // The order matters, since each reader starts where the one before it stopped: the target, then
  // the number, then the end of the line.
  if (!AtTarget(&args) || !ReadInt(&args, &loading) || !AtEnd(args)) return Unknown(ship);
  CommandMissile(ship, loading);
}

static void DoMine(int, int ship, const char* args) {
  long delay;
  if (!ReadInt(&args, &delay) || !AtEnd(args)) return Unknown(ship);
  CommandMine(ship, (int)delay);
}

static void DoOrbit(int, int ship, const char* args) {
  const char* p = SkipBlanks(args);
  // The first test keeps p + 1 from running past the terminator when no planet was named.
  if (!p[0] || !AtEnd(p + 1)) return Unknown(ship);
  CommandOrbit(ship, p[0]);
}

// "lock X"; a blank letter (or none) takes the lock off.
static void DoLock(int, int ship, const char* args) {
  const char* p = SkipBlanks(args);
  if (p[0] && !AtEnd(p + 1)) return Unknown(ship);
  // CommandLock gets a blank for "no target", whether the player typed nothing or only blanks.
  CommandLock(ship, p[0] ? (char)toupper((unsigned char)p[0]) : ' ');
}

static void DoReport(int, int ship, const char* args) {
  static const struct {
    const char* word;
    char kind;
  } kKinds[] = {{"acc", 'A'}, {"inv", 'I'}, {"nav", 'N'}, {"sys", 'S'}};
  char word[8];
  ReadWord(&args, word, sizeof word);
  // The word must match in full, so "rep inv" works and "rep inventory" gets the question.
  // Anything after the word also prevents a match.
  for (const auto& k : kKinds)
    if (strcmp(word, k.word) == 0 && AtEnd(args)) return Report(ship, k.kind);
  SayTo(ship, SAY_REPORT_WHAT);
}

// Reads a channel letter in either case and returns 0 to 2 for A to C, or -1 with args unmoved.
// The letter must stand alone: "a 123" gives 0, "ab" gives -1.
static int Channel(const char** args) {
  const char* p = SkipBlanks(*args);
  // With no argument p[0] is zero and c comes out negative, so the test below stops before it
  // looks at p[1].
  int c = toupper((unsigned char)p[0]) - 'A';
  if (c < 0 || c > 2 || (p[1] && p[1] != ' ')) return -1;
  *args = p + 1;
  return c;
}

static void DoFreq(int player, int ship, const char* args) {
  int c = Channel(&args);
  char freq[16];
  // The frequency is stored lower-cased and cut to 15 characters. DoSend compares with strcmp, so
  // two players who type the same word in different case still meet.
  ReadWord(&args, freq, sizeof freq);
  if (c < 0 || !freq[0] || !AtEnd(args)) return SayTo(ship, SAY_FREQ_WHAT);
  // The limit is the size of the local buffer, so the player's field must hold at least that many
  // bytes.
  snprintf(galaxy.players[player].freq[c], sizeof freq, "%s", freq);
  SayTo(ship, SAY_FREQ_SET, 'A' + c, freq);
}

// A radio message reaches every other player with a channel on the
// sender's frequency.
static void DoSend(int player, int ship, const char* args) {
  int c = Channel(&args);
  // The message is the whole rest of the line as typed, with case and inner blanks kept, which is
  // why ReadWord is not used here.
  const char* text = SkipBlanks(args);
  if (c < 0 || !*text) return SayTo(ship, SAY_SEND_WHAT);
  const char* freq = galaxy.players[player].freq[c];
  int heard = 0;
  for (int i = 0; i < kMaxPlayers; i++) {
    Player& o = galaxy.players[i];
    // The sender, empty slots and players not yet in the game, for instance still at the menu, are
    // passed over.
    if (i == player || !o.used || o.phase != PHASE_PLAYING) continue;
    for (int k = 0; k < 3; k++)
      if (strcmp(o.freq[k], freq) == 0) {
        Say(i, SAY_RADIO_LINE, text);
        Prompt(i);
        heard++;
        // One matching channel is enough; without the break a player tuned to the frequency on two
        // channels would get the message twice and be counted twice.
        break;
      }
  }
  SayTo(ship, heard ? SAY_RADIO_SENT : SAY_RADIO_NOBODY, 'A' + c);
}

static void DoName(int, int ship, const char* args) {
  // Takes the rest of the line, so a name may have several words. A name too long for the ship's
  // field is cut to fit.
  const char* name = SkipBlanks(args);
  if (!*name) return Unknown(ship);
  Ship& s = galaxy.ships[ship];
  snprintf(s.name, sizeof s.name, "%s", name);
  SayTo(ship, SAY_NEW_NAME, s.name);
}

static void DoHelp(int, int ship, const char*) { SayTo(ship, SAY_HELP); }

static void DoQuit(int player, int ship, const char*) {
  // The farewell is addressed through the ship, so it goes out before the ship is removed. The
  // menu text afterwards is addressed to the player, who has no ship any more.
  SayTo(ship, SAY_LEAVING_GAME);
  ShipRemove(ship);
  galaxy.players[player].phase = PHASE_MENU;
  Say(player, SAY_MENU);
}

// One row per command word. A row sets either run or bare: CommandLine tries run first and
// otherwise calls bare without a check, so a row with neither would call through a null pointer.
struct CommandRow {
  const char* word;
  void (*run)(int player, int ship, const char* args);
  void (*bare)(int ship);  // instead of run: a command that takes nothing
};

// The words must be in lower case and complete, since CommandLine lower-cases what was typed and
// compares it whole: "WAR" finds the first row, "warp" finds none. A new command needs a row here,
// and another in kOlderCommands if the older release has it too.
static const CommandRow kCommands[] = {
    {"war", DoWar, nullptr},
    {"imp", DoImp, nullptr},
    {"rot", DoRot, nullptr},
    {"sca", DoScan, nullptr},
    {"shi", DoShields, nullptr},
    {"clo", DoCloak, nullptr},
    {"pha", DoPhasers, nullptr},
    {"tor", DoTorpedo, nullptr},
    {"mis", DoMissile, nullptr},
    {"min", DoMine, nullptr},
    {"dec", nullptr, CommandDecoy},
    {"jam", nullptr, CommandJammer},
    {"zip", nullptr, CommandZipper},
    {"flu", nullptr, CommandFlux},
    {"orb", DoOrbit, nullptr},
    {"lock", DoLock, nullptr},
    {"rep", DoReport, nullptr},
    {"freq", DoFreq, nullptr},
    {"send", DoSend, nullptr},
    {"nam", DoName, nullptr},
    {"help", DoHelp, nullptr},
    {"?", DoHelp, nullptr},
    {"quit", DoQuit, nullptr},
};

// --- the older release's forms: switches without a word, weapons that
// name the ship's letter, no weapons in the neutral zone, "set" for a
// channel's frequency, and the hyperspace scan ---

static void DoScanOlder(int player, int ship, const char* args) {
  // Reads the kind through a copy, so that DoScan below still gets the arguments from the start
  // when this is not a hyperspace scan.
  const char* p = args;
  char kind[8];
  ReadWord(&p, kind, sizeof kind);
  if (strcmp(kind, "hy") == 0 && AtEnd(p)) return OlderHyperspaceScan(ship);
  DoScan(player, ship, args);
}

static void DoShieldsOlder(int player, int ship, const char* args) {
  // With no word the shields change to the opposite of their present state; "up" and "down" are
  // still understood.
  if (AtEnd(args)) return CommandShields(ship, !galaxy.ships[ship].shieldsUp);
  DoShields(player, ship, args);
}

static void DoCloakOlder(int player, int ship, const char* args) {
  const Ship& s = galaxy.ships[ship];
  // A cloak that is still activating counts as on, so a second bare "clo" asks for it to be
  // switched off.
  if (AtEnd(args)) return CommandCloak(ship, !(s.cloakOn || s.cloakActivating));
  DoCloak(player, ship, args);
}


static void DoPhasersOlder(int player, int ship, const char* args) {
  // The refusal sends its own text, so nothing more is said here.
  if (!RefusedInNeutralZone(ship)) DoPhasers(player, ship, args);
}

// "tor L", "mis L N": fire control takes the named ship first.
static bool AimAt(int ship, const char** args) {
  // With "@" the present lock is kept as it is. AimAt has three outcomes: false for a malformed
  // target, true with args moved on, and true with args null when the player has already been
  // answered.
  if (AtTarget(args)) return true;
  const char* p = SkipBlanks(*args);
  if (!p[0] || (p[1] && p[1] != ' ')) return false;
  char letter = (char)toupper((unsigned char)p[0]);
  int t = ShipByLetter(ship, letter);
  if (t < 0) {
    SayTo(ship, SAY_NO_SUCH_SHIP, letter);
    *args = nullptr;
    return true;
  }
  // CommandTorpedo and CommandMissile are given no target, so the letter has to become the ship's
  // lock before either is called.
  galaxy.ships[ship].lock = t;
  *args = p + 1;
  return true;
}

static void DoTorpedoOlder(int, int ship, const char* args) {
  // The zone is checked first, so a refused shot does not change the lock either.
  if (RefusedInNeutralZone(ship)) return;
  if (!AimAt(ship, &args)) return Unknown(ship);
  if (!args) return;
  if (!AtEnd(args)) return Unknown(ship);
  CommandTorpedo(ship);
}

static void DoMissileOlder(int, int ship, const char* args) {
  if (RefusedInNeutralZone(ship)) return;
  long loading;
  if (!AimAt(ship, &args)) return Unknown(ship);
  // Null means AimAt has already reported that there is no such ship. This must come before
  // ReadInt, which would read through the pointer.
  if (!args) return;
  if (!ReadInt(&args, &loading) || !AtEnd(args)) return Unknown(ship);
  CommandMissile(ship, loading);
}

static void DoSendOlder(int player, int ship, const char* args) {
  int c = Channel(&args);
  const char* text = SkipBlanks(args);
  // The same checks as in DoSend; only the delivery differs, since OlderRadio adds the sender's
  // heading and breaks the line.
  if (c < 0 || !*text) return SayTo(ship, SAY_SEND_WHAT);
  OlderRadio(player, ship, c, text);
}

// The counterpart of kCommands for the older release: no jam or zip, "set" in place of "freq", and
// the older forms of scan, shields, cloak, weapons and send. Rows whose behaviour does not differ
// share the same procedures.
static const CommandRow kOlderCommands[] = {
    {"war", DoWar, nullptr},
    {"imp", DoImp, nullptr},
    {"rot", DoRot, nullptr},
    {"sca", DoScanOlder, nullptr},
    {"shi", DoShieldsOlder, nullptr},
    {"clo", DoCloakOlder, nullptr},
    {"pha", DoPhasersOlder, nullptr},
    {"tor", DoTorpedoOlder, nullptr},
    {"mis", DoMissileOlder, nullptr},
    {"min", DoMine, nullptr},
    {"dec", nullptr, CommandDecoy},
    {"flu", nullptr, CommandFlux},
    {"orb", DoOrbit, nullptr},
    {"lock", DoLock, nullptr},
    {"rep", DoReport, nullptr},
    {"set", DoFreq, nullptr},
    {"send", DoSendOlder, nullptr},
    {"nam", DoName, nullptr},
    {"help", DoHelp, nullptr},
    {"?", DoHelp, nullptr},
    {"quit", DoQuit, nullptr},
};

// Runs one typed line for a player in the game: the first word picks a row from the release's
// table and the untouched rest goes to that row's procedure.
void CommandLine(int player, const std::string& line) {
  int ship = galaxy.players[player].ship;
  const char* p = line.c_str();
  char word[16];
  ReadWord(&p, word, sizeof word);
  if (!word[0]) return;  // an empty line only gets the prompt again
  bool older = galaxy.options.older;
  const CommandRow* rows = older ? kOlderCommands : kCommands;
  // The count has to come from the arrays themselves, since rows is only a pointer and no longer
  // knows their length.
  size_t count = older ? sizeof kOlderCommands / sizeof kOlderCommands[0] : sizeof kCommands / sizeof kCommands[0];
  for (size_t i = 0; i < count; i++) {
    const CommandRow& c = rows[i];
    if (strcmp(word, c.word) != 0) continue;
    if (c.run) return c.run(player, ship, p);
    // Commands without arguments have no procedure to check the line, so leftover text is refused
    // here.
    return AtEnd(p) ? c.bare(ship) : Unknown(ship);
  }
  Unknown(ship);
}

void NameLine(int player, const std::string& line) {
  Player& p = galaxy.players[player];
  const char* name = SkipBlanks(line.c_str());
  // A blank answer leaves the phase unchanged, so the next line is taken as an answer to the same
  // question.
  if (!*name) return;
  snprintf(p.commander, sizeof p.commander, "%s", name);
  // The numbers shown come from the player's slot: slot 0 gives 100 and 1, slot 4 gives 104 and 5.
  Say(player, SAY_ID_LINE, p.commander, 100 + player, player + 1);
  p.phase = PHASE_MENU;
  Say(player, SAY_MENU);
}

void MenuLine(int player, const std::string& line) {
  Player& p = galaxy.players[player];
  // Only the first character that is not a blank counts, in either case. An empty line yields
  // zero, which matches no choice and is passed over in silence.
  char choice = (char)toupper((unsigned char)*SkipBlanks(line.c_str()));
  if (choice == 'E') {
    Board(player);
  } else if (choice == 'I') {
    Say(player, SAY_INSTRUCTIONS);
    Say(player, SAY_MENU);
  } else if (choice == 'Q') {
    Say(player, SAY_GOODBYE);
    // Only marks the player for hanging up, after the goodbye has been said.
    p.hangUp = true;
  }
}
