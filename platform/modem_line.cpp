#include "platform/modem_line.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/modem.h"
#include "platform/telnet_line.h"
#include "platform/terminal.h"

constexpr int kReadChunk = 4096;

struct ModemLine {
  std::mutex lock;          // guards the interpreter and everything below but carrier
  UartSink sink;            // the driver's receive side
  std::string poweredPath;  // the place the modem was powered on for
  std::string toDte;        // answers the sink had no room for yet
  std::string fromHost;     // the host's bytes the sink had no room for yet (line thread)
  bool running;             // the line thread runs
  bool stop;                // the line thread must end
  pthread_t thread;         // the line thread
  int wakeFd;               // eventfd: the line thread has work
  int sock;                 // the connection the line thread reads, or -1
  // Work for the line thread, asked by the interpreter's steps.
  bool hangUpAsked;        // ATH, ATZ
  bool abortAsked;         // a byte during the dial
  bool dialAsked;          // ATD, or the dial at start
  bool lostAsked;          // a write to the host failed
  std::string dialTarget;  // host[:port] of dialAsked
  // The dialler: one thread per dial, at most one at a time.
  bool dialerRunning;     // started and not yet joined
  pthread_t dialer;       // runs NetConnect
  int dialAbortFd;        // eventfd: the dialler gives up
  std::string dialHost;   // what it dials
  int dialPort;           // on which port
  bool dialDone;          // it has finished: result below
  NetResult dialResult;   // how it went
  int dialFd;             // its socket when connected
  bool dialAbandoned;     // the modem stopped waiting for it
  long dialDeadlineMs;    // NO ANSWER after this; -1 when not waiting
  int answerMs;           // the no-answer bound
  std::atomic<bool> carrier;  // the connection is up
};

static ModemLine line = {{}, {}, {}, {}, {}, false, false, {}, -1, -1, false, false, false, false, {},
                         false, {}, -1, {}, 0, false, NET_ABORTED, -1, false, -1, kModemAnswerMs, {false}};

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

static void Signal(int fd) {
  uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

static void Drain(int fd) {
  uint64_t count;
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// From the program's side: the line thread may sleep in poll or, on a
// full sink, in waitRoom.
static void Wake() {
  Signal(line.wakeFd);
  if (line.sink.wakeRoom) line.sink.wakeRoom();
}

static void SetCarrier(bool on) {
  if (line.carrier.exchange(on) == on) return;
  if (line.sink.lineChanged) line.sink.lineChanged();
  PlatformWake();
}

// Gives the sink what it has room for; true when anything went.
static bool GiveSink(std::string* bytes) {
  int room = line.sink.room();
  size_t given = room > 0 ? std::min(bytes->size(), static_cast<size_t>(room)) : 0;
  if (given == 0) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes->data());
  if (line.sink.receiveBlock) {
    line.sink.receiveBlock(p, static_cast<int>(given));
  } else {
    for (size_t i = 0; i < given; i++) line.sink.receive(p[i]);
  }
  bytes->erase(0, given);
  return true;
}

// The host's bytes, then the answers that came after them, in order, as
// far as the sink has room; the rest wait. Never more than the room: the
// ring drops what does not fit.
static void Deliver() {
  bool gave = GiveSink(&line.fromHost);
  if (line.fromHost.empty()) gave = GiveSink(&line.toDte) || gave;
  if (gave) PlatformWake();
}

// Whatever the decoding makes of a read, it waits here for room.
static void HostBytes(const uint8_t* bytes, size_t n) {
  line.fromHost.append(reinterpret_cast<const char*>(bytes), n);
}

// Takes an interpreter step's output; the line thread does the work.
static void Take(const ModemOutput& out) {
  line.toDte += out.toDte;
  if (out.actions & MODEM_HANG_UP) line.hangUpAsked = true;
  if (out.actions & MODEM_ABORT_DIAL) line.abortAsked = true;
  if (out.actions & MODEM_DIAL) {
    line.dialAsked = true;
    line.dialTarget = out.target;
  }
}

// ---------------------------------------------------------------- dialling

static void* Dialler(void*) {
  UartThreadSignals();
  std::string host;
  int port, abortFd;
  {
    std::lock_guard<std::mutex> hold(line.lock);
    host = line.dialHost;
    port = line.dialPort;
    abortFd = line.dialAbortFd;
  }
  int fd = -1;
  NetResult result = NetConnect(host, port, abortFd, &fd);
  {
    std::lock_guard<std::mutex> hold(line.lock);
    line.dialDone = true;
    line.dialResult = result;
    line.dialFd = fd;
  }
  Signal(line.wakeFd);
  return nullptr;
}

// Waits for the dialler, which has finished or has been told to give up.
static void JoinDialler(std::unique_lock<std::mutex>& hold) {
  if (!line.dialerRunning) return;
  hold.unlock();
  pthread_join(line.dialer, nullptr);
  hold.lock();
  line.dialerRunning = false;
}

// Joins an abandoned dialler and throws away what it reached.
static void ReapDialler(std::unique_lock<std::mutex>& hold) {
  JoinDialler(hold);
  if (line.dialDone && line.dialResult == NET_CONNECTED) close(line.dialFd);
  line.dialDone = false;
  line.dialFd = -1;
}

static void AbandonDial() {
  if (!line.dialerRunning) return;
  line.dialAbandoned = true;
  line.dialDeadlineMs = -1;
  Signal(line.dialAbortFd);
}

static void StartDial(std::unique_lock<std::mutex>& hold) {
  ReapDialler(hold);  // an abandoned one may still be looking a name up
  Drain(line.dialAbortFd);
  ModemOutput out{};
  if (!ModemParseTarget(line.dialTarget, &line.dialHost, &line.dialPort)) {
    ModemDialFailed(MODEM_ERROR, &out);
    Take(out);
    return;
  }
  line.dialDone = false;
  line.dialAbandoned = false;
  line.dialFd = -1;
  if (pthread_create(&line.dialer, nullptr, Dialler, nullptr) != 0) {
    ModemDialFailed(MODEM_NO_CARRIER, &out);
    Take(out);
    return;
  }
  line.dialerRunning = true;
  line.dialDeadlineMs = NowMs() + line.answerMs;
}

struct DialFailure {
  NetResult result;
  ModemCode code;
  const char* why;  // after the host's name, on the line after the code
};

static const DialFailure kDialFailures[] = {
    {NET_REFUSED, MODEM_BUSY, "the connection was refused"},
    {NET_NO_HOST, MODEM_NO_CARRIER, "no such host name"},
    {NET_UNREACHABLE, MODEM_NO_CARRIER, "the host cannot be reached"},
};

static void DialFailed(NetResult r, ModemOutput* out) {
  for (const DialFailure& f : kDialFailures) {
    if (f.result != r) continue;
    std::string why = line.dialHost + ": " + f.why;
    ModemDialFailed(f.code, out, why.c_str());
    return;
  }
  ModemDialFailed(MODEM_NO_CARRIER, out);
}

static void FinishDial(std::unique_lock<std::mutex>& hold) {
  JoinDialler(hold);
  line.dialDone = false;
  line.dialDeadlineMs = -1;
  int fd = line.dialFd;
  line.dialFd = -1;
  if (line.dialAbandoned) {
    if (line.dialResult == NET_CONNECTED) close(fd);
    return;
  }
  ModemOutput out{};
  if (line.dialResult != NET_CONNECTED) {
    DialFailed(line.dialResult, &out);
    Take(out);
    return;
  }
  if (!ModemConnected(&out)) {
    close(fd);
    return;
  }
  line.fromHost.clear();
  TelnetStart(fd, HostBytes);
  line.sock = fd;
  SetCarrier(true);  // up before CONNECT shows, as NO CARRIER shows before it drops
  Take(out);
  Deliver();
}

// ---------------------------------------------------------------- the line

static void CloseConnection() {
  if (line.sock < 0) return;
  TelnetStop();
  line.sock = -1;
}

static void HangUp() {
  CloseConnection();
  SetCarrier(false);
}

// Why a connection ended that the host did not close.
static const char kCompressionRefused[] =
    "\r\nThe host began compressed data, which was never agreed: hung up.\r\n";

// The host went away: NO CARRIER reaches the sink before the carrier
// drops, so the program shows it before it goes offline. why: a text
// shown first, or null.
static void ConnectionLost(const char* why = nullptr) {
  CloseConnection();
  if (why) line.toDte += why;
  ModemOutput out{};
  ModemCarrierLost(&out);
  Take(out);
  Deliver();
  SetCarrier(false);
}

static bool WorkAsked() {
  return line.hangUpAsked || line.abortAsked || line.dialAsked || line.lostAsked || line.dialDone;
}

// Does what the interpreter asked, in its order, and what time brought.
static void Serve(std::unique_lock<std::mutex>& hold) {
  for (;;) {
    ModemOutput out{};
    ModemTick(NowMs(), &out);
    if (line.dialDeadlineMs >= 0 && NowMs() >= line.dialDeadlineMs) {
      AbandonDial();
      ModemDialFailed(MODEM_NO_ANSWER, &out);
    }
    Take(out);
    if (!WorkAsked()) return;
    if (line.lostAsked) {
      line.lostAsked = false;
      if (line.sock >= 0) ConnectionLost();
    } else if (line.hangUpAsked) {
      line.hangUpAsked = false;
      HangUp();
    } else if (line.abortAsked) {
      line.abortAsked = false;
      AbandonDial();
    } else if (line.dialAsked) {
      line.dialAsked = false;
      StartDial(hold);
    } else if (line.dialDone) {
      FinishDial(hold);
    }
  }
}

static int PollTimeout() {
  long next = ModemDeadline();
  if (line.dialDeadlineMs >= 0 && (next < 0 || line.dialDeadlineMs < next)) next = line.dialDeadlineMs;
  if (next < 0) return -1;
  long left = next - NowMs();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Reads what the host sent (at most room bytes). False: the connection
// is gone, *why saying so when the host did not simply close it.
static bool ReadHost(int sock, int room, uint8_t* buf, const char** why) {
  ssize_t n = read(sock, buf, room < kReadChunk ? room : kReadChunk);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;
  TelnetResult r = TelnetReceive(buf, static_cast<size_t>(n));
  PlatformWake();
  if (r == TELNET_ERR_COMPRESSED) *why = kCompressionRefused;
  return r == TELNET_OK;
}

static void* LineThread(void*) {
  UartThreadSignals();
  uint8_t buf[kReadChunk];
  std::unique_lock<std::mutex> hold(line.lock);
  while (!line.stop) {
    Serve(hold);
    Deliver();
    // The connection is read only online, only while the sink has room
    // and once the last read is all given; escaped to command mode it is
    // watched for a hangup alone.
    bool reading = line.sock >= 0 && modem.mode == MODEM_ONLINE && line.fromHost.empty();
    int room = line.sink.room();
    bool held = !line.toDte.empty() || !line.fromHost.empty();
    if (held && room > 0) continue;  // room came since Deliver: no sleep with bytes held
    if ((held || reading) && room <= 0) {
      hold.unlock();
      line.sink.waitRoom();
      hold.lock();
      continue;
    }
    int sock = line.sock;
    int timeout = PollTimeout();
    hold.unlock();
    pollfd fds[2] = {{line.wakeFd, POLLIN, 0},
                     {sock, static_cast<short>(reading ? POLLIN | POLLRDHUP : POLLRDHUP), 0}};
    int r = poll(fds, sock >= 0 ? 2 : 1, timeout);
    if (r > 0 && fds[0].revents) Drain(line.wakeFd);
    bool lost = false;
    const char* why = nullptr;
    if (r > 0 && sock >= 0 && fds[1].revents) lost = reading ? !ReadHost(sock, room, buf, &why) : true;
    hold.lock();
    if (lost && line.sock == sock) ConnectionLost(why);
  }
  return nullptr;
}

static bool AutoDialTarget(const std::string& path, std::string* target) {
  if (path == kModemPath) {
    target->clear();
    return true;
  }
  std::string rest = path.substr(std::string(kTelnetPrefix).size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string host;
  int port;
  if (!ModemParseTarget(rest, &host, &port)) return false;
  *target = rest;
  return true;
}

UartResult ModemLineOpen(const std::string& path, const UartSink& sink, int* errnoOut) {
  std::string target;
  if (!AutoDialTarget(path, &target)) {
    *errnoOut = EINVAL;
    return UART_ERR_OPEN;
  }
  std::unique_lock<std::mutex> hold(line.lock);
  line.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  line.dialAbortFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (line.wakeFd < 0 || line.dialAbortFd < 0) {
    *errnoOut = errno;
    if (line.wakeFd >= 0) close(line.wakeFd);
    if (line.dialAbortFd >= 0) close(line.dialAbortFd);
    line.wakeFd = line.dialAbortFd = -1;
    return UART_ERR_OPEN;
  }
  line.sink = sink;
  if (path != line.poweredPath) {
    ModemPowerOn();
    line.toDte.clear();
    line.poweredPath = path;
    ModemOutput out{};
    if (!target.empty()) ModemDial(target.c_str(), &out);
    else ModemGreet(&out);
    Take(out);
  }
  line.stop = false;
  int err = pthread_create(&line.thread, nullptr, LineThread, nullptr);
  if (err != 0) {
    close(line.wakeFd);
    close(line.dialAbortFd);
    line.wakeFd = line.dialAbortFd = -1;
    *errnoOut = err;
    return UART_ERR_OPEN;
  }
  line.running = true;
  return UART_OK;
}

void ModemLineClose() {
  std::unique_lock<std::mutex> hold(line.lock);
  if (!line.running) return;
  line.stop = true;
  Signal(line.wakeFd);
  hold.unlock();
  if (line.sink.wakeRoom) line.sink.wakeRoom();
  pthread_join(line.thread, nullptr);
  hold.lock();
  line.running = false;
  AbandonDial();
  ReapDialler(hold);
  HangUp();
  ModemHangUpSilently();
  line.hangUpAsked = line.abortAsked = line.dialAsked = line.lostAsked = false;
  line.dialDeadlineMs = -1;
  line.fromHost.clear();
  close(line.wakeFd);
  close(line.dialAbortFd);
  line.wakeFd = line.dialAbortFd = -1;
}

UartResult ModemLineWriteByte(uint8_t b, int timeoutMs) {
  ModemOutput out{};
  {
    std::lock_guard<std::mutex> hold(line.lock);
    if (!line.running) return UART_ERR_CLOSED;
    long deadline = ModemDeadline();
    ModemFromDte(b, NowMs(), &out);
    Take(out);
    if (!out.toDte.empty() || out.actions || ModemDeadline() != deadline) Wake();
  }
  if (out.toHost.empty()) return UART_OK;
  TelnetResult r = TelnetSendByte(b, timeoutMs);
  if (r == TELNET_OK) return UART_OK;
  if (r == TELNET_ERR_BROKEN) {
    std::lock_guard<std::mutex> hold(line.lock);
    line.lostAsked = true;
    if (line.running) Wake();
  }
  return UART_ERR_WRITE;
}

bool ModemLineCarrier() { return line.carrier.load(); }

void ModemLineSetAnswerMs(int ms) {
  std::lock_guard<std::mutex> hold(line.lock);
  line.answerMs = ms;
}

void ModemLineSetGuardMs(int ms) {
  std::lock_guard<std::mutex> hold(line.lock);
  modem.guardMs = ms;
}

void ModemLinePowerOff() {
  std::lock_guard<std::mutex> hold(line.lock);
  line.poweredPath.clear();
}
