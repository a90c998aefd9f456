#include "platform/uart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/exec_line.h"
#include "platform/modem_line.h"
#include "platform/telnet_line.h"
#include "platform/terminal.h"

// What a line is reached through. A new kind is one more row of kUartKinds
// and one of kUartPlaces.
enum UartKind { UART_KIND_DEVICE, UART_KIND_LOOPBACK, UART_KIND_MODEM, UART_KIND_EXEC, UART_KIND_COUNT };

struct UartKindOps {
  UartResult (*open)(const std::string& path, int* errnoOut);
  void (*close)();
  UartResult (*writeByte)(uint8_t b, int timeoutMs);
  void (*raiseLines)();
  bool (*carrier)();
  bool (*clearToSend)();
  void (*windowSize)(int cols, int rows);  // kept for later lines too; may be null
  // Writes what the line takes now without waiting; may be null.
  int (*writeNow)(const uint8_t* bytes, int n) = nullptr;
};

struct UartState {
  UartSink sink;     // the driver's receive side
  bool useLoopback;  // tests: every open gets the loopback
  bool open;         // a line is open
  UartKind kind;     // kind of the open line
};

static UartState uart;

// ---------------------------------------------------------------------------
// Device: a tty, USB serial adapter, pseudo-terminal or anything open() takes.

constexpr int kReadChunk = 4096;
constexpr int kHungUpPollMs = 100;        // how often a dead line is looked at
constexpr long kModemStatusMaxAgeNs = 1000000;  // a USB adapter may take ~1 ms per read

struct UartDevice {
  int fd;                     // the line
  int stopFd;                 // eventfd that ends the reader's poll
  std::atomic<bool> stop;     // the reader must end
  std::atomic<bool> hungUp;   // the other end went away (the carrier of a pty)
  bool isTty;                 // found holds the line's settings
  termios found;              // settings as found, restored at close
  bool hasModemLines;         // TIOCMGET works: a real serial port
  std::atomic<int> modemStatus;     // last TIOCMGET bits
  std::atomic<long> modemStatusAt;  // when they were read (monotonic ns)
  pthread_t reader;           // the receive "interrupt"
};

static UartDevice device = {-1, -1, {false}, {false}, false, {}, false, {0}, {0}, {}};
static LineSettings lineSettings;  // what a real serial device is set to

void UartSetLineSettings(const LineSettings& settings) { lineSettings = settings; }

const char* UartErrorText(int err) {
  if (err == kUartErrLocked) return "the line is in use: another program holds it locked";
  return std::strerror(err);
}

// Set while the line is being closed: a write waiting for room gives up.
static std::atomic<bool> writesCancelled{false};
// How long a waiting write sleeps before it looks at that again.
constexpr int kCancelLookMs = 10;

void UartCancelWrites() { writesCancelled = true; }
bool UartWritesCancelled() { return writesCancelled.load(); }
int UartWriteWaitSliceMs(long leftMs) { return leftMs < kCancelLookMs ? static_cast<int>(leftMs) : kCancelLookMs; }

static long MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}

// Raw byte transport: no echo, no line editing, no translation, and no
// IXON so XON and XOFF reach the driver. Speed and framing stay as found
// unless the player asked for others (LineSettingsApply).
static termios RawFrom(const termios& found) {
  termios t = found;
  t.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXANY | PARMRK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

static void DeviceSetHungUp(bool down) {
  if (device.hungUp.exchange(down) == down) return;
  if (uart.sink.lineChanged) uart.sink.lineChanged();
  PlatformWake();
}

// Signals belong to the main thread; faults stay deliverable here so a
// crash in the reader still restores the user's terminal.
void UartThreadSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

static void DeviceReadReady(short revents, int room, uint8_t* buf) {
  if (revents & POLLIN) {
    ssize_t n = read(device.fd, buf, room < kReadChunk ? room : kReadChunk);
    if (n > 0) {
      DeviceSetHungUp(false);
      if (uart.sink.receiveBlock)
        uart.sink.receiveBlock(buf, static_cast<int>(n));
      else
        for (ssize_t i = 0; i < n; i++) uart.sink.receive(buf[i]);
      PlatformWake();
      return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    DeviceSetHungUp(true);  // end of file, or EIO: the other end closed
    return;
  }
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) DeviceSetHungUp(true);
}

static void* DeviceReader(void*) {
  UartThreadSignals();
  uint8_t buf[kReadChunk];
  while (!device.stop.load()) {
    uart.sink.waitRoom();
    if (device.stop.load()) break;
    int room = uart.sink.room();
    if (room <= 0) continue;
    pollfd fds[2] = {{device.stopFd, POLLIN, 0}, {device.fd, POLLIN, 0}};
    // A hung-up line reports POLLHUP at once, every time: while it is down
    // it is only looked at every kHungUpPollMs.
    bool down = device.hungUp.load();
    int r = poll(fds, down ? 1 : 2, down ? kHungUpPollMs : -1);
    if (r < 0 && errno != EINTR) {
      timespec pause = {0, kHungUpPollMs * 1000000L};
      nanosleep(&pause, nullptr);
      continue;
    }
    if (fds[0].revents) break;
    if (down) {
      r = poll(&fds[1], 1, 0);
      if (r == 0) DeviceSetHungUp(false);  // nothing reports a hangup any more
    }
    if (r > 0) DeviceReadReady(fds[1].revents, room, buf);
  }
  return nullptr;
}

static bool DeviceLooksHungUp(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN);
}

// The device for this program alone: flock, as other serial terminals
// take it, so two programs never share a line by accident.
static bool DeviceLock(int fd, int* errnoOut) {
  int r;
  do r = flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0 || errno != EWOULDBLOCK) return true;  // a device without locks is not refused
  *errnoOut = kUartErrLocked;
  return false;
}

static UartResult DeviceOpen(const std::string& path, int* errnoOut) {
  int fd;
  do fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *errnoOut = errno;
    return UART_ERR_OPEN;
  }
  if (!DeviceLock(fd, errnoOut)) {
    close(fd);
    return UART_ERR_OPEN;
  }
  int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd < 0) {
    *errnoOut = errno;
    close(fd);
    return UART_ERR_OPEN;
  }
  device.fd = fd;
  device.stopFd = stopFd;
  device.isTty = tcgetattr(fd, &device.found) == 0;
  int status = 0;
  device.hasModemLines = ioctl(fd, TIOCMGET, &status) == 0;
  device.modemStatus = status;
  if (device.isTty) {
    termios raw = RawFrom(device.found);
    // Only a real serial port has a speed and framing to set; a
    // pseudo-terminal keeps what it has.
    if (device.hasModemLines) LineSettingsApply(lineSettings, &raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0 && device.hasModemLines) {
      *errnoOut = errno;
      tcsetattr(fd, TCSANOW, &device.found);
      close(stopFd);
      close(fd);
      device.fd = device.stopFd = -1;
      return UART_ERR_OPEN;
    }
  }
  device.hungUp = DeviceLooksHungUp(fd);
  device.stop = false;
  int err = pthread_create(&device.reader, nullptr, DeviceReader, nullptr);
  if (err != 0) {
    if (device.isTty) tcsetattr(fd, TCSANOW, &device.found);
    close(stopFd);
    close(fd);
    device.fd = device.stopFd = -1;
    *errnoOut = err;
    return UART_ERR_OPEN;
  }
  return UART_OK;
}

static void DeviceClose() {
  device.stop = true;
  uint64_t one = 1;
  while (write(device.stopFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  if (uart.sink.wakeRoom) uart.sink.wakeRoom();
  pthread_join(device.reader, nullptr);
  if (device.isTty) tcsetattr(device.fd, TCSANOW, &device.found);
  close(device.fd);
  close(device.stopFd);
  device.fd = device.stopFd = -1;
}

static UartResult DeviceWriteByte(uint8_t b, int timeoutMs) {
  long deadline = MonotonicNs() + timeoutMs * 1000000L;
  for (;;) {
    ssize_t n = write(device.fd, &b, 1);
    if (n == 1) return UART_OK;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return UART_ERR_WRITE;
    long left = deadline - MonotonicNs();
    if (left <= 0 || UartWritesCancelled()) return UART_ERR_WRITE;
    pollfd p = {device.fd, POLLOUT, 0};
    int r = poll(&p, 1, UartWriteWaitSliceMs((left + 999999) / 1000000));
    if (r < 0 && errno != EINTR) return UART_ERR_WRITE;
    if (r > 0 && !(p.revents & POLLOUT)) return UART_ERR_WRITE;  // hung up or failed
  }
}

static int DeviceWriteNow(const uint8_t* bytes, int n) {
  int done = 0;
  while (done < n) {
    ssize_t w = write(device.fd, bytes + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    break;  // full (EAGAIN) or failed: the caller goes on byte by byte
  }
  return done;
}

static int DeviceModemStatus() {
  long now = MonotonicNs();
  // The main loop and the sender both look; either may refresh.
  if (now - device.modemStatusAt.load() < kModemStatusMaxAgeNs) return device.modemStatus.load();
  int status = 0;
  if (ioctl(device.fd, TIOCMGET, &status) != 0) status = 0;
  device.modemStatus = status;
  device.modemStatusAt = now;
  return status;
}

static void DeviceRaiseLines() {
  if (!device.hasModemLines) return;  // a pty has no modem lines
  int lines = TIOCM_DTR | TIOCM_RTS;
  if ((DeviceModemStatus() & lines) == lines) return;
  ioctl(device.fd, TIOCMBIS, &lines);
  device.modemStatusAt = 0;
}

// A pseudo-terminal's carrier is its other end being open.
static bool DeviceCarrier() {
  if (!device.hasModemLines) return !device.hungUp.load();
  return DeviceModemStatus() & TIOCM_CAR;
}

static bool DeviceClearToSend() {
  if (!device.hasModemLines) return true;
  return DeviceModemStatus() & TIOCM_CTS;
}

// ---------------------------------------------------------------------------
// Loopback: an in-memory line for tests. No thread; bytes from the "host"
// are delivered on the injecting thread.

struct UartLoopback {
  std::mutex lock;                 // guards the fields below but the atomics
  bool open;                       // between open and close
  std::deque<uint8_t> pending;     // injected, not yet taken by the sink
  std::string sent;                // what the driver wrote
  int openCount;                   // opens since the loopback was switched on
  std::atomic<bool> carrier;       // DCD
  std::atomic<bool> clearToSend;   // CTS
};

static UartLoopback loopback;

static void LoopbackDeliver() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  while (loopback.open && !loopback.pending.empty() && uart.sink.room() > 0) {
    uint8_t b = loopback.pending.front();
    loopback.pending.pop_front();
    uart.sink.receive(b);
  }
}

static UartResult LoopbackOpen(const std::string&, int*) {
  std::lock_guard<std::mutex> hold(loopback.lock);
  loopback.open = true;
  loopback.openCount++;
  return UART_OK;
}

static void LoopbackClose() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  loopback.open = false;
}

static UartResult LoopbackWriteByte(uint8_t b, int) {
  std::lock_guard<std::mutex> hold(loopback.lock);
  loopback.sent.push_back((char)b);
  return UART_OK;
}

static int LoopbackWriteNow(const uint8_t* bytes, int n) {
  std::lock_guard<std::mutex> hold(loopback.lock);
  loopback.sent.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  return n;
}

static void LoopbackRaiseLines() {}
static bool LoopbackCarrier() { return loopback.carrier.load(); }
static bool LoopbackClearToSend() { return loopback.clearToSend.load(); }

static void LoopbackReset() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  loopback.open = false;
  loopback.pending.clear();
  loopback.sent.clear();
  loopback.openCount = 0;
  loopback.carrier = true;
  loopback.clearToSend = true;
}

static void LoopbackLineChanged() {
  if (uart.sink.lineChanged) uart.sink.lineChanged();
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// The network and command kinds live in their own modules.

static UartResult ModemKindOpen(const std::string& path, int* errnoOut) {
  return ModemLineOpen(path, uart.sink, errnoOut);
}

static UartResult ExecKindOpen(const std::string& path, int* errnoOut) {
  return ExecLineOpen(path, uart.sink, errnoOut);
}

static void NoLines() {}
static bool AlwaysClear() { return true; }

// ---------------------------------------------------------------------------

static const UartKindOps kUartKinds[UART_KIND_COUNT] = {
    {DeviceOpen, DeviceClose, DeviceWriteByte, DeviceRaiseLines, DeviceCarrier, DeviceClearToSend, nullptr,
     DeviceWriteNow},
    {LoopbackOpen, LoopbackClose, LoopbackWriteByte, LoopbackRaiseLines, LoopbackCarrier,
     LoopbackClearToSend, nullptr, LoopbackWriteNow},
    {ModemKindOpen, ModemLineClose, ModemLineWriteByte, NoLines, ModemLineCarrier, AlwaysClear,
     TelnetSetWindowSize},
    {ExecKindOpen, ExecLineClose, ExecLineWriteByte, NoLines, ExecLineCarrier, AlwaysClear,
     ExecLineSetWindowSize},
};

// Places that are not a device, told apart by their name.
struct UartPlace {
  const char* name;  // the whole path, or its beginning
  bool prefix;       // name begins the path
  UartKind kind;
};

static const UartPlace kUartPlaces[] = {
    {kModemPath, false, UART_KIND_MODEM},
    {kTelnetPrefix, true, UART_KIND_MODEM},
    {kExecPrefix, true, UART_KIND_EXEC},
};

static UartKind PlaceKind(const std::string& path) {
  for (const UartPlace& p : kUartPlaces)
    if (p.prefix ? path.rfind(p.name, 0) == 0 : path == p.name) return p.kind;
  return UART_KIND_DEVICE;
}

static UartKind UartKindFor(const std::string& path) {
  return uart.useLoopback ? UART_KIND_LOOPBACK : PlaceKind(path);
}

bool UartIsNetworkPlace(const std::string& path) { return PlaceKind(path) != UART_KIND_DEVICE; }

static const UartKindOps& Line() { return kUartKinds[uart.kind]; }

void UartSetSink(const UartSink& sink) { uart.sink = sink; }

UartResult UartOpen(const std::string& path, int* errnoOut) {
  if (uart.open) UartClose();
  int err = 0;
  UartKind kind = UartKindFor(path);
  writesCancelled = false;
  UartResult result = kUartKinds[kind].open(path, &err);
  if (errnoOut) *errnoOut = err;
  if (result != UART_OK) return result;
  uart.kind = kind;
  uart.open = true;
  return UART_OK;
}

void UartClose() {
  if (!uart.open) return;
  Line().close();
  uart.open = false;
}

bool UartIsOpen() { return uart.open; }

UartResult UartWriteByte(uint8_t b, int timeoutMs) {
  if (!uart.open) return UART_ERR_CLOSED;
  return Line().writeByte(b, timeoutMs);
}

int UartWriteNow(const uint8_t* bytes, int n) {
  if (!uart.open || !Line().writeNow) return 0;
  return Line().writeNow(bytes, n);
}

void UartRaiseLines() {
  if (uart.open) Line().raiseLines();
}

bool UartCarrier() { return uart.open && Line().carrier(); }

bool UartClearToSend() { return uart.open && Line().clearToSend(); }

void UartSetWindowSize(int cols, int rows) {
  for (const UartKindOps& k : kUartKinds)
    if (k.windowSize) k.windowSize(cols, rows);
}

void UartRestoreFound() {
  if (uart.open && uart.kind == UART_KIND_DEVICE && device.isTty) tcsetattr(device.fd, TCSANOW, &device.found);
}

void UartUseLoopback(bool on) {
  UartClose();
  uart.useLoopback = on;
  if (on) LoopbackReset();
}

void UartLoopbackInject(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> hold(loopback.lock);
    loopback.pending.insert(loopback.pending.end(), bytes.begin(), bytes.end());
  }
  LoopbackDeliver();
}

void UartLoopbackPump() { LoopbackDeliver(); }

int UartLoopbackPending() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  return (int)loopback.pending.size();
}

std::string UartLoopbackTakeSent() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  std::string sent;
  sent.swap(loopback.sent);
  return sent;
}

void UartLoopbackSetCarrier(bool on) {
  loopback.carrier = on;
  LoopbackLineChanged();
}

void UartLoopbackSetClearToSend(bool on) {
  loopback.clearToSend = on;
  LoopbackLineChanged();
}

int UartLoopbackOpenCount() {
  std::lock_guard<std::mutex> hold(loopback.lock);
  return loopback.openCount;
}
