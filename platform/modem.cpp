/*
 * Emulates a dial-up modem between a terminal and a network link, as a state machine that does no
 * I/O itself. Bytes from the terminal enter through ModemFromDte, which edits a command line,
 * aborts a dial or passes data on, depending on the mode. Replies, host data and requested actions
 * are added to the caller's ModemOutput, and the caller reports back with ModemConnected,
 * ModemDialFailed or ModemCarrierLost. All functions share the one global state, so ModemPowerOn
 * has to run first. Time comes in as nowMs, and ModemDeadline tells when ModemTick next has
 * something to do.
 */
#include "platform/modem.h"

#include <cctype>
#include <cstring>

ModemState modem;

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kBs = 8;
constexpr unsigned char kDel = 127;
constexpr unsigned char kEscapeChar = '+';

// A command's own verdict on the line being run.
constexpr int kGoOn = -1;     // next command of the line
// RunLine prints no result for this verdict; ModemConnected, ModemDialFailed or an aborting key
// gives it later.
constexpr int kPending = -2;  // the result comes later (a dial)

struct ModemWord {
  ModemCode code;
  const char* word;
};

static const ModemWord kModemWords[] = {
    {MODEM_OK, "OK"},     {MODEM_CONNECT, "CONNECT"}, {MODEM_NO_CARRIER, "NO CARRIER"},
    {MODEM_ERROR, "ERROR"}, {MODEM_BUSY, "BUSY"},     {MODEM_NO_ANSWER, "NO ANSWER"},
};

static const char kIdentity[] = "VTRX network modem";
static const char kDialHint[] = "To dial, type ATDT host[:port] and Enter.";

// Reads quiet and verbose at the moment of the answer, so a command that changes them already
// affects its own reply: ATQ1 succeeds without an OK. With verbose off the reply is one digit and
// a carriage return.
static void Result(ModemCode code, ModemOutput* out) {
  if (modem.quiet) return;
  if (!modem.verbose) {
    out->toDte += static_cast<char>('0' + code);
    out->toDte += '\r';
    return;
  }
  for (const ModemWord& w : kModemWords) {
    if (w.code != code) continue;
    out->toDte += "\r\n";
    out->toDte += w.word;
    out->toDte += "\r\n";
  }
}

// Clears the overflow flag along with the text; otherwise the next line would be answered with
// ERROR too.
static void ClearLine() {
  modem.lineLength = 0;
  modem.lineOverflow = false;
  modem.line[0] = 0;
}

// Shared by power-on and ATZ. The last target is left alone, so ATDL still redials after a reset.
static void Settings() {
  modem.echo = true;
  modem.verbose = true;
  modem.quiet = false;
}

void ModemPowerOn() {
  modem.mode = MODEM_COMMAND;
  modem.connected = false;
  Settings();
  ClearLine();
  modem.lastTarget[0] = 0;
  modem.sentData = false;
  modem.lastDataMs = 0;
  modem.plusCount = 0;
  modem.plusMs = 0;
  modem.guardMs = kModemGuardMs;
}

// ---------------------------------------------------------------- targets

static bool AllDigits(const std::string& s) {
  // The cast matters: a negative char passed to isdigit is undefined behaviour. An empty string
  // passes this test, so callers check for that themselves.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

static bool HostNameChars(const std::string& s) {
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

static bool V6Chars(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  return true;
}

static bool ParsePort(const std::string& s, int* port) {
  // The length limit comes before stoi, which throws on numbers too big for an int. Five digits
  // can still be too large, such as 65536, hence the range test below.
  if (s.empty() || s.size() > 5 || !AllDigits(s)) return false;
  int p = std::stoi(s);
  if (p < 1 || p > 65535) return false;
  *port = p;
  return true;
}

// Splits "host:port" or "[v6 address]:port". "[::1]:2323" has its bracket at index 4, giving the
// name "::1" and the rest ":2323". An IPv6 address without brackets fails, because its first colon
// is taken as the start of the port. A name of digits alone, like a phone number, is refused, and
// so is a colon with no port after it. host and port are written only on success.
bool ModemParseTarget(const std::string& text, std::string* host, int* port) {
  std::string name, rest;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = text.substr(1, close - 1);
    rest = text.substr(close + 1);
    if (name.empty() || !V6Chars(name)) return false;
  } else {
    size_t colon = text.find(':');
    name = text.substr(0, colon);
    rest = colon == std::string::npos ? "" : text.substr(colon);
    if (name.empty() || !HostNameChars(name) || AllDigits(name)) return false;
  }
  int p = kModemDefaultPort;
  if (!rest.empty() && (rest[0] != ':' || !ParsePort(rest.substr(1), &p))) return false;
  *host = name;
  *port = p;
  return true;
}

// ---------------------------------------------------------------- commands

static void StartDial(const std::string& target, ModemOutput* out) {
  std::strncpy(modem.lastTarget, target.c_str(), kModemTargetMax);
  // strncpy leaves no terminator when the target fills the whole length.
  modem.lastTarget[kModemTargetMax] = 0;
  modem.mode = MODEM_DIALING;
  out->actions |= MODEM_DIAL;
  out->target = target;
}

// Requests a hang-up only if a call is up, so a second H in the same line asks for nothing more.
static void GoOnHook(ModemOutput* out) {
  if (modem.connected) out->actions |= MODEM_HANG_UP;
  modem.connected = false;
  modem.mode = MODEM_COMMAND;
  modem.plusCount = 0;
}

static int SetEcho(int value, ModemOutput*) {
  modem.echo = value == 1;
  return kGoOn;
}

static int SetVerbose(int value, ModemOutput*) {
  modem.verbose = value == 1;
  return kGoOn;
}

static int SetQuiet(int value, ModemOutput*) {
  modem.quiet = value == 1;
  return kGoOn;
}

static int HangUp(int, ModemOutput* out) {
  GoOnHook(out);
  return kGoOn;
}

// Goes back to a call that was left with the escape sequence. Clearing sentData makes the time
// before the first byte count as silence, so "+++" works at once. Both outcomes end the command
// line.
static int ReturnOnline(int, ModemOutput*) {
  if (!modem.connected) return MODEM_NO_CARRIER;
  modem.mode = MODEM_ONLINE;
  modem.sentData = false;
  modem.plusCount = 0;
  return MODEM_CONNECT;
}

static int Identify(int, ModemOutput* out) {
  out->toDte += "\r\n";
  out->toDte += kIdentity;
  out->toDte += "\r\n";
  return kGoOn;
}

static int Reset(int, ModemOutput* out) {
  GoOnHook(out);
  Settings();
  return kGoOn;
}

struct ModemCommand {
  char letter;                            // upper case
  int maxValue;                           // highest number it takes; none is 0
  int (*run)(int value, ModemOutput* out);  // kGoOn, or the line's result
};

static const ModemCommand kModemCommands[] = {
    {'E', 1, SetEcho},      {'V', 1, SetVerbose}, {'Q', 1, SetQuiet}, {'H', 0, HangUp},
    {'O', 0, ReturnOnline}, {'I', 0, Identify},   {'Z', 0, Reset},
};

// The dial string: an optional T or P right after the D, blanks anywhere,
// an optional closing ';'. "L" alone redials the last host.
static int Dial(const char* text, ModemOutput* out) {
  if (modem.connected) return MODEM_ERROR;
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
  if (first == 'T' || first == 'P') text++;
  std::string target;
  for (const char* p = text; *p; p++)
    if (*p != ' ') target += *p;
  if (!target.empty() && target.back() == ';') target.pop_back();
  // With nothing dialled yet the last target is empty, which the parser refuses, so the answer is
  // ERROR.
  if (target == "L" || target == "l") target = modem.lastTarget;
  std::string host;
  int port;
  if (!ModemParseTarget(target, &host, &port)) return MODEM_ERROR;
  StartDial(target, out);
  return kPending;
}

static const ModemCommand* FindCommand(char letter) {
  for (const ModemCommand& c : kModemCommands)
    if (c.letter == letter) return &c;
  return nullptr;
}

// Runs the commands after "AT", left to right, up to the first failure.
static int RunCommands(const char* p, ModemOutput* out) {
  while (*p) {
    if (*p == ' ') {
      p++;
      continue;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
    if (letter == 'D') return Dial(p, out);
    const ModemCommand* c = FindCommand(letter);
    if (!c) return MODEM_ERROR;
    int value = 0;
    for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)); digits++) {
      // Three digits at most, which keeps value at 999 or below and far from overflow.
      if (digits == 3) return MODEM_ERROR;
      value = value * 10 + (*p++ - '0');
    }
    if (value > c->maxValue) return MODEM_ERROR;
    int verdict = c->run(value, out);
    if (verdict != kGoOn) return verdict;
  }
  return MODEM_OK;
}

static bool StartsWithAt(const char* p) {
  return (p[0] == 'A' || p[0] == 'a') && (p[1] == 'T' || p[1] == 't');
}

// A line that does not begin with AT is not meant for the modem: it is
// dropped without an answer, as a modem does.
static void RunLine(ModemOutput* out) {
  const char* p = modem.line;
  while (*p == ' ') p++;
  bool overflow = modem.lineOverflow;
  bool meant = StartsWithAt(p);
  // Copied before ClearLine empties the buffer that p points into.
  std::string copy = p;
  ClearLine();
  if (!meant) return;
  // An overlong line has lost characters, so none of it is run.
  int verdict = overflow ? MODEM_ERROR : RunCommands(copy.c_str() + 2, out);
  if (verdict != kPending) Result(static_cast<ModemCode>(verdict), out);
}

static void CommandByte(unsigned char b, ModemOutput* out) {
  // Echo comes before the byte is handled: the erase test needs the length before the deletion,
  // and the carriage return of ATE0 is still echoed.
  if (modem.echo) {
    if (b == kBs || b == kDel) {
      if (modem.lineLength > 0) out->toDte += "\b \b";
    } else {
      out->toDte += static_cast<char>(b);
    }
  }
  if (b == kCr) {
    RunLine(out);
  } else if (b == kBs || b == kDel) {
    if (modem.lineLength > 0) modem.line[--modem.lineLength] = 0;
  } else if (b == kLf || b == 0) {
    // the other half of a line ending, or nothing
  } else if (modem.lineLength < kModemLineMax) {
    modem.line[modem.lineLength++] = static_cast<char>(b);
    modem.line[modem.lineLength] = 0;
  } else {
    modem.lineOverflow = true;
  }
}

// Leaves connected set: the call stays up, and ATO resumes it or ATH ends it.
static void Escape(ModemOutput* out) {
  modem.plusCount = 0;
  modem.mode = MODEM_COMMAND;
  ClearLine();
  Result(MODEM_OK, out);
}

// "+++" escapes when a guard time of silence lies before the first '+' and
// after the last, and the three come less than a guard time apart. The
// pluses themselves still go to the host. The program sends every typed
// line with a carriage return at once after it, so "+++" typed as a line
// of its own escapes at that carriage return, which goes nowhere.
static void OnlineByte(unsigned char b, long nowMs, ModemOutput* out) {
  if (b == kCr && modem.plusCount == 3 && nowMs - modem.plusMs < modem.guardMs) {
    Escape(out);
    return;
  }
  out->toHost += static_cast<char>(b);
  // Has to be worked out before lastDataMs is overwritten below. A fresh connection counts as
  // quiet.
  bool quietBefore = !modem.sentData || nowMs - modem.lastDataMs >= modem.guardMs;
  if (b != kEscapeChar) {
    modem.plusCount = 0;
  } else if (modem.plusCount == 0) {
    modem.plusCount = quietBefore ? 1 : 0;
  } else if (modem.plusCount < 3 && nowMs - modem.plusMs < modem.guardMs) {
    modem.plusCount++;
  } else {
    // A fourth plus lands here and cancels the sequence, so "++++" does not escape.
    modem.plusCount = 0;
  }
  modem.plusMs = nowMs;
  modem.sentData = true;
  modem.lastDataMs = nowMs;
}

// With a guard time of 1000 ms and the last plus at 5400, the escape happens at the first tick
// from 6400 on.
void ModemTick(long nowMs, ModemOutput* out) {
  if (modem.mode != MODEM_ONLINE || modem.plusCount != 3) return;
  if (nowMs - modem.plusMs < modem.guardMs) return;
  Escape(out);
}

// An absolute time on the nowMs clock, not a delay; -1 when no escape is pending.
long ModemDeadline() {
  if (modem.mode != MODEM_ONLINE || modem.plusCount != 3) return -1;
  return modem.plusMs + modem.guardMs;
}

void ModemFromDte(unsigned char b, long nowMs, ModemOutput* out) {
  // If the guard time ran out before this byte, the escape must happen first, so that the byte
  // goes to the command line and not to the host.
  ModemTick(nowMs, out);
  switch (modem.mode) {
    case MODEM_COMMAND:
      CommandByte(b, out);
      break;
    case MODEM_DIALING:  // a key during the dial hangs up, as on a modem
      // The key itself is swallowed. Leaving the dialing mode also makes a late ModemConnected
      // return false.
      modem.mode = MODEM_COMMAND;
      out->actions |= MODEM_ABORT_DIAL;
      Result(MODEM_NO_CARRIER, out);
      break;
    case MODEM_ONLINE:
      OnlineByte(b, nowMs, out);
      break;
  }
}

void ModemDial(const char* target, ModemOutput* out) {
  GoOnHook(out);
  ClearLine();
  StartDial(target, out);
}

// Returns false and changes nothing if no dial is waiting, for example after a key aborted it.
bool ModemConnected(ModemOutput* out) {
  if (modem.mode != MODEM_DIALING) return false;
  modem.mode = MODEM_ONLINE;
  modem.connected = true;
  modem.sentData = false;
  modem.plusCount = 0;
  Result(MODEM_CONNECT, out);
  return true;
}

void ModemDialFailed(ModemCode code, ModemOutput* out, const char* why) {
  if (modem.mode != MODEM_DIALING) return;
  modem.mode = MODEM_COMMAND;
  Result(code, out);
  // The explanation is for people, so it is left out when results are digits or switched off.
  if (!why || modem.quiet || !modem.verbose) return;
  out->toDte += why;
  out->toDte += "\r\n";
}

void ModemGreet(ModemOutput* out) {
  Result(MODEM_OK, out);
  if (modem.quiet || !modem.verbose) return;
  out->toDte += kDialHint;
  out->toDte += "\r\n";
}

// Tests connected rather than the mode, so a loss is also reported while the user is in command
// mode during a call. After ATH it stays silent. A half-typed command is dropped.
void ModemCarrierLost(ModemOutput* out) {
  if (!modem.connected) return;
  modem.connected = false;
  modem.mode = MODEM_COMMAND;
  modem.plusCount = 0;
  ClearLine();
  Result(MODEM_NO_CARRIER, out);
}

// Takes no ModemOutput: no result is printed and no hang-up is requested.
void ModemHangUpSilently() {
  modem.connected = false;
  modem.mode = MODEM_COMMAND;
  modem.plusCount = 0;
  ClearLine();
}
