// The command interpreter of the built-in Hayes-style modem: a state
// machine fed the bytes the program writes to its COM port and the events
// of the connection. It does no input or output of its own; every step
// says what goes back to the program, what goes to the host and what the
// line has to do. The line (modem_line) does the dialling.
#pragma once
#include <string>

constexpr int kModemLineMax = 80;     // characters of a command line kept
constexpr int kModemTargetMax = 255;  // characters of a host[:port]
constexpr int kModemGuardMs = 1000;   // escape guard time, both sides of "+++"
constexpr int kModemDefaultPort = 23;

enum ModemMode {
  MODEM_COMMAND,  // on hook, or escaped from a connection: AT commands
  MODEM_DIALING,  // a dial is under way; any byte aborts it
  MODEM_ONLINE,   // bytes go to the host
};

// Result codes; the values are the numbers shown under ATV0.
enum ModemCode {
  MODEM_OK = 0,
  MODEM_CONNECT = 1,
  MODEM_NO_CARRIER = 3,
  MODEM_ERROR = 4,
  MODEM_BUSY = 7,
  MODEM_NO_ANSWER = 8,
};

// What the line must do after a step. Several may be asked at once; the
// line does them in this order.
enum ModemAction : unsigned {
  MODEM_HANG_UP = 1,     // close the connection (no NO CARRIER follows)
  MODEM_ABORT_DIAL = 2,  // give up the dial under way
  MODEM_DIAL = 4,        // dial target
};

struct ModemOutput {
  std::string toDte;   // echo, texts and result codes for the program
  std::string toHost;  // data for the connection
  unsigned actions;    // ModemAction bits
  std::string target;  // host[:port] to dial, with MODEM_DIAL
};

struct ModemState {
  ModemMode mode;                        // see ModemMode
  bool connected;                        // a connection is up (online or escaped)
  bool echo;                             // E1: command-mode bytes are echoed
  bool verbose;                          // V1: result words; V0: numbers
  bool quiet;                            // Q1: no result codes at all
  char line[kModemLineMax + 1];          // command line being typed
  int lineLength;                        // characters in line
  bool lineOverflow;                     // more was typed than line holds
  char lastTarget[kModemTargetMax + 1];  // last dialled host[:port], for ATDL
  bool sentData;                         // a byte went online since CONNECT or ATO
  long lastDataMs;                       // when the last online byte came
  int plusCount;                         // escape characters in a row, 0..3
  long plusMs;                           // when the last of them came
  int guardMs;                           // escape guard time
};

extern ModemState modem;

// Power-on: on hook, E1 V1 Q0, nothing typed, no last number, the default
// guard time.
void ModemPowerOn();
// A byte the program wrote to the COM port, at monotonic time nowMs.
void ModemFromDte(unsigned char b, long nowMs, ModemOutput* out);
// Time passing: the guard time after "+++" may have run out.
void ModemTick(long nowMs, ModemOutput* out);
// When ModemTick next has something to do, or -1.
long ModemDeadline();
// Dials target as ATD would (the dial at start of a telnet:// line).
void ModemDial(const char* target, ModemOutput* out);
// The dial under way reached the host. False when no dial is under way
// any more (it was aborted): the line must hang up.
bool ModemConnected(ModemOutput* out);
// The dial under way failed with code (BUSY, NO ANSWER, NO CARRIER);
// why, when given, follows on a line of its own in verbose mode.
void ModemDialFailed(ModemCode code, ModemOutput* out, const char* why = nullptr);
// Power-on with nothing to dial: OK and how to dial.
void ModemGreet(ModemOutput* out);
// The connection went away.
void ModemCarrierLost(ModemOutput* out);
// The line closed: on hook, without a word.
void ModemHangUpSilently();

// Splits "host", "host:port", "[v6]" or "[v6]:port" (port 1..65535,
// default 23). A host of digits only is a telephone number, not a host.
bool ModemParseTarget(const std::string& text, std::string* host, int* port);
