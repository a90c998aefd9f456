#include "serial/port.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/uart.h"

PortState port;
bool online = false;

struct PortDefault {
  uint16_t base;
  uint16_t irq;
  const char* device;
};

static const PortDefault kPortDefaults[5] = {
    {0, 0, ""},  // no port 0
    {0x3F8, 4, "/dev/ttyS0"},
    {0x2F8, 3, "/dev/ttyS1"},
    {0x3E8, 4, "/dev/ttyS2"},
    {0x2E8, 3, "/dev/ttyS3"},
};

// Carrier reads before the line counts as down: a short drop is not a loss.
constexpr int kCarrierReads = 500;
// How often a send re-reads the modem lines while it waits; the reader and
// the loopback also wake it when they see a change.
constexpr int kLineCheckMs = 10;

// The reader sleeps here while the ring is full, until the loop has made
// kReaderRoom free, so that it reads the line in blocks instead of chasing
// the loop a few bytes at a time. With less room than that it waits only
// briefly for more, then tops the ring up (the loop may be held in a
// dialog). While the host holds our sending any room will do: the XON has
// to be read however full the ring is.
constexpr int kReaderRoom = 4096;
constexpr auto kTopUpWait = std::chrono::milliseconds(2);
// The line's threads may still wait on these when the program ends from
// a dialog without closing the line; a condition variable destroyed with
// a waiter would hold the exit for ever, so they are never destroyed.
static std::mutex& roomMutex = *new std::mutex;
static std::condition_variable& roomChanged = *new std::condition_variable;
static bool roomWakeRequested;  // guarded by roomMutex

// A waiting send sleeps here; a released hold or a line change wakes it.
static std::mutex& sendMutex = *new std::mutex;
static std::condition_variable& sendWake = *new std::condition_variable;

using Clock = std::chrono::steady_clock;

// What the line does not take at once waits here for the sender thread.
constexpr int kQueueTexts = 64;
constexpr int kQueueBytes = 8192;

struct SendQueue {
  std::mutex lock;                // guards all but the atomics
  std::condition_variable work;   // the sender: a text came, or stop
  std::deque<std::string> texts;  // oldest first
  int bytes = 0;                  // held in texts
  bool busy = false;              // the sender is sending one
  bool stop = false;              // the sender must end
  bool running = false;           // the sender's thread exists
  pthread_t sender{};             // a plain thread: nothing to end at exit
  std::atomic<bool> lost{false};  // a text was dropped, none went whole since
};

// Never destroyed, as the waits above: the sender may be waiting on it.
static SendQueue& queue = *new SendQueue;

static void SendGathered();
static void StopSender();

static bool ValidPort(int n) { return n >= 1 && n <= 4; }

static int PortRoom() { return kRingLimit - port.count.load(); }

static bool ReaderMayRead() {
  int room = PortRoom();
  return room >= kReaderRoom || (room > 0 && port.transmitHeld.load());
}

static void PortWaitRoom() {
  std::unique_lock<std::mutex> lock(roomMutex);
  auto ready = [] { return ReaderMayRead() || roomWakeRequested; };
  if (PortRoom() > 0)
    roomChanged.wait_for(lock, kTopUpWait, ready);
  else
    roomChanged.wait(lock, ready);
  roomWakeRequested = false;
}

static void PortWakeRoom() {
  {
    std::lock_guard<std::mutex> lock(roomMutex);
    roomWakeRequested = true;
  }
  roomChanged.notify_all();
}

static void PortWakeSender() {
  // Taking the lock orders the change before a sender's predicate check.
  { std::lock_guard<std::mutex> lock(sendMutex); }
  sendWake.notify_all();
}

static const UartSink kPortSink = {PortReceive, PortRoom, PortWaitRoom, PortWakeRoom, PortWakeSender,
                                   PortReceiveBlock};

void PortInit() {
  if (port.open) PortClose();
  for (int n = 0; n <= 4; n++) {
    port.table[n].base = kPortDefaults[n].base;
    port.table[n].irq = kPortDefaults[n].irq;
    port.table[n].device = kPortDefaults[n].device;
  }
  port.open = false;
  port.number = 0;
  port.base = kNoPort;
  port.irq = kNoPort;
  port.waitForCts = true;
  port.transmitHeld = false;
  port.writeIndex = 0;
  port.readIndex = 0;
  port.count = 0;
  port.lastErrno = 0;
  port.caughtUpMs = ClockMonotonicMs();
  port.ctsWaitMs = kCtsWaitMs;
  port.writeWaitMs = kWriteWaitMs;
  port.holdWaitMs = kHoldWaitMs;
  queue.lost = false;
}

void PortSetBase(int n, uint16_t address) {
  if (ValidPort(n)) port.table[n].base = address;
}

void PortSetIrq(int n, uint16_t irq) {
  if (ValidPort(n)) port.table[n].irq = irq;
}

void PortSetDevice(int n, const std::string& path) {
  if (ValidPort(n)) port.table[n].device = path;
}

const std::string& PortDevice(int n) { return port.table[ValidPort(n) ? n : 0].device; }

bool PortOpen(int n) {
  if (port.open) PortClose();
  if (!ValidPort(n)) {
    port.lastErrno = EINVAL;
    return false;
  }
  port.number = n;
  UartSetSink(kPortSink);
  int err = 0;
  if (UartOpen(port.table[n].device, &err) != UART_OK) {
    port.lastErrno = err;
    return false;
  }
  port.base = port.table[n].base;
  port.irq = port.table[n].irq;
  UartRaiseLines();
  port.open = true;
  return true;
}

void PortClose() {
  if (!port.open) return;
  SendGathered();
  StopSender();
  UartClose();
  port.open = false;
  port.base = kNoPort;
  port.irq = kNoPort;
}

static void PortCaughtUp() { port.caughtUpMs = ClockMonotonicMs(); }

bool PortByteWaiting() {
  if (port.count.load() != 0) return true;
  PortCaughtUp();
  return false;
}

long PortCaughtUpMs() { return port.caughtUpMs; }

// Frees n taken slots; wakes the reader when that gives it the room it
// sleeps for.
static void PortRelease(int n) {
  int before = port.count.fetch_sub(static_cast<uint16_t>(n));
  int after = before - n;
  if (after == 0) PortCaughtUp();
  bool enough = kRingLimit - before < kReaderRoom && kRingLimit - after >= kReaderRoom;
  if (enough || (before == kRingLimit && port.transmitHeld.load())) {
    { std::lock_guard<std::mutex> lock(roomMutex); }
    roomChanged.notify_all();
  }
}

uint8_t PortReadByte() {
  if (port.count.load() == 0) return 0;  // misuse: keep the indices sane
  uint8_t b = port.ring[port.readIndex];
  port.readIndex = port.readIndex + 1 > kRingLimit ? 0 : port.readIndex + 1;
  PortRelease(1);
  return b;
}

int PortPeekRun(const uint8_t** bytes, int max) {
  int n = port.count.load();
  if (n == 0) PortCaughtUp();
  int toEnd = kRingSlots - port.readIndex;
  if (n > toEnd) n = toEnd;
  if (n > max) n = max;
  *bytes = port.ring + port.readIndex;
  return n;
}

void PortTake(int n) {
  if (n <= 0) return;
  int at = port.readIndex + n;
  port.readIndex = static_cast<uint16_t>(at >= kRingSlots ? at - kRingSlots : at);
  PortRelease(n);
}

void PortReceive(uint8_t b) {
  if (port.count.load() >= kRingLimit) return;  // dropped unexamined
  if (b == kXoff) {
    port.transmitHeld = true;
    return;
  }
  bool wasHeld = port.transmitHeld.exchange(false);
  if (wasHeld) PortWakeSender();
  if (b == kXon) return;
  port.ring[port.writeIndex] = b;
  port.writeIndex = port.writeIndex == kRingLimit ? 0 : port.writeIndex + 1;
  port.count.fetch_add(1);
}

// The handler's rule for a block: one update of the count for all of it.
// Only this side sets or clears the hold, so it is read once and written
// only when an XON, an XOFF or the first byte after a hold changes it.
void PortReceiveBlock(const uint8_t* bytes, int n) {
  int room = PortRoom();  // only grows meanwhile: the loop takes, never adds
  bool held = port.transmitHeld.load();
  int w = port.writeIndex;
  int stored = 0;
  for (int i = 0; i < n; i++) {
    uint8_t b = bytes[i];
    if (stored >= room) break;  // the rest is dropped unexamined
    if (b == kXoff) {
      if (!held) port.transmitHeld = held = true;
      continue;
    }
    if (held) {
      port.transmitHeld = held = false;
      PortWakeSender();
    }
    if (b == kXon) continue;
    port.ring[w] = b;
    w = w == kRingLimit ? 0 : w + 1;
    stored++;
  }
  port.writeIndex = static_cast<uint16_t>(w);
  if (stored > 0) port.count.fetch_add(static_cast<uint16_t>(stored));
}

// Sleeps until ready() holds or timeoutMs ran out, re-testing every
// kLineCheckMs and whenever the sender is woken. Reports whether ready.
static bool WaitUntil(bool (*ready)(), int timeoutMs) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> lock(sendMutex);
  while (!ready()) {
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    Clock::time_point next = now + std::chrono::milliseconds(kLineCheckMs);
    sendWake.wait_until(lock, next < deadline ? next : deadline);
  }
  return true;
}

static bool ClearToSend() { return !port.open || UartClearToSend(); }

// Set while the line closes: a send waiting for it gives up at once.
static std::atomic<bool> sendCancelled{false};

// A hold lasts while the flag is set and the carrier is present.
static bool HoldReleased() { return !port.open || !port.transmitHeld.load() || !PortCarrier(); }

static bool ClearOrCancelled() { return sendCancelled.load() || ClearToSend(); }
static bool ReleasedOrCancelled() { return sendCancelled.load() || HoldReleased(); }

// Every wait is bounded (port.ctsWaitMs, holdWaitMs, writeWaitMs; 2 s each
// by default) so a dead line cannot hold sending for good.
static bool SendByteWaiting(uint8_t b) {
  UartRaiseLines();
  if (port.waitForCts && !WaitUntil(ClearOrCancelled, port.ctsWaitMs)) return false;
  if (!WaitUntil(ReleasedOrCancelled, port.holdWaitMs)) return false;
  if (sendCancelled.load()) return false;
  return UartWriteByte(b, port.writeWaitMs) == UART_OK;
}

bool PortSendByte(uint8_t b) {
  if (!port.open) return false;
  SendGathered();  // keeps the order
  return SendByteWaiting(b);
}

static bool LineReady() { return (!port.waitForCts || ClearToSend()) && !port.transmitHeld.load(); }

// ---- the send queue ----
// What the line does not take at once waits in the queue, and a thread of
// its own sends it with the waits above, so the main loop never stands
// still for the line. A text refused still loses its rest; the next
// starts afresh.

// A ready line takes the whole text in one write; only what it leaves
// goes byte by byte through the waits. Reports whether all of it went.
static bool SendWithWaits(const uint8_t* bytes, int n) {
  int sent = 0;
  UartRaiseLines();
  if (LineReady()) sent = UartWriteNow(bytes, n);
  while (sent < n && SendByteWaiting(bytes[sent])) sent++;
  return sent == n;
}

static void* SenderLoop(void*) {
  UartThreadSignals();
  std::unique_lock<std::mutex> lock(queue.lock);
  for (;;) {
    queue.work.wait(lock, [] { return queue.stop || !queue.texts.empty(); });
    if (queue.stop) break;
    std::string text = std::move(queue.texts.front());
    queue.texts.pop_front();
    queue.bytes -= static_cast<int>(text.size());
    queue.busy = true;
    lock.unlock();
    bool whole = SendWithWaits(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    queue.lost = !whole;
    lock.lock();
    queue.busy = false;
  }
  return nullptr;
}

// Puts a text, or what the line left of it, in the queue; a full queue
// drops it. The caller holds the lock.
static void Enqueue(const uint8_t* bytes, int n) {
  if (static_cast<int>(queue.texts.size()) >= kQueueTexts || queue.bytes + n > kQueueBytes) {
    queue.lost = true;
    return;
  }
  if (!queue.running) {
    queue.stop = false;
    if (pthread_create(&queue.sender, nullptr, SenderLoop, nullptr) != 0) {
      queue.lost = true;  // no thread: the text cannot wait
      return;
    }
    queue.running = true;
  }
  queue.texts.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  queue.bytes += n;
  queue.work.notify_one();
}

static bool QueueEmpty() { return queue.texts.empty() && !queue.busy; }

// Texts in order, each ending at ends[t]: what the line takes now goes at
// once in one write, behind nothing queued; the rest of each waits.
static void SendOrQueue(const uint8_t* bytes, const int* ends, int texts) {
  std::lock_guard<std::mutex> hold(queue.lock);
  int n = texts > 0 ? ends[texts - 1] : 0;
  int sent = 0;
  if (QueueEmpty()) {
    UartRaiseLines();
    if (LineReady()) sent = UartWriteNow(bytes, n);
    if (sent == n && n > 0) queue.lost = false;
  }
  int from = 0;
  for (int t = 0; t < texts; t++) {
    int at = sent > from ? sent : from;
    if (at < ends[t]) Enqueue(bytes + at, ends[t] - at);
    from = ends[t];
  }
}

// Lets the sender go and takes the line back: texts still queued go out
// only as far as the line takes them now.
static void StopSender() {
  if (!queue.running) return;
  sendCancelled = true;
  UartCancelWrites();
  {
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.stop = true;
  }
  queue.work.notify_all();
  PortWakeSender();
  pthread_join(queue.sender, nullptr);
  std::lock_guard<std::mutex> hold(queue.lock);
  queue.running = false;
  queue.stop = false;
  sendCancelled = false;
  for (const std::string& t : queue.texts)
    if (!LineReady() || UartWriteNow(reinterpret_cast<const uint8_t*>(t.data()), static_cast<int>(t.size())) <
                            static_cast<int>(t.size()))
      break;
  queue.texts.clear();
  queue.bytes = 0;
  queue.busy = false;
}

bool PortSendsLost() { return queue.lost.load(); }

bool PortSendQueueEmpty() {
  std::lock_guard<std::mutex> hold(queue.lock);
  return QueueEmpty();
}

// While the loop takes a burst of host bytes, the commands its reactions
// send wait here and go out together when the burst ends: a flood of short
// answers would otherwise cost a system call each.
constexpr int kGatherBytes = 4096;
constexpr int kGatherTexts = 64;

struct Gathered {
  bool on;
  int n;                    // bytes held
  int texts;                // texts held
  int ends[kGatherTexts];   // where each text ends
  uint8_t bytes[kGatherBytes];
};

static Gathered gathered;

// One write for all if the line takes it; a text it leaves waits in the
// queue, and its refusal loses only that text, as when sent at once.
static void SendGathered() {
  Gathered& g = gathered;
  if (g.n == 0) return;
  int texts = g.texts;
  g.n = g.texts = 0;  // what follows sends; nothing is gathered meanwhile
  SendOrQueue(g.bytes, g.ends, texts);
}

void PortGatherBegin() {
  gathered.on = port.open;
  gathered.n = gathered.texts = 0;
}

void PortGatherEnd() {
  SendGathered();
  gathered.on = false;
}

int PortSendBytes(const uint8_t* bytes, int n) {
  if (!port.open || n <= 0) return 0;
  Gathered& g = gathered;
  if (!g.on || n > kGatherBytes) {
    SendGathered();
    SendOrQueue(bytes, &n, 1);
    return n;
  }
  if (g.n + n > kGatherBytes || g.texts == kGatherTexts) SendGathered();
  std::memcpy(g.bytes + g.n, bytes, n);
  g.n += n;
  g.ends[g.texts++] = g.n;
  return n;
}

bool PortCarrier() {
  for (int i = 0; i < kCarrierReads; i++)
    if (UartCarrier()) return true;
  return false;
}

uint16_t PortBase() { return port.open ? port.base : kNoPort; }

uint16_t PortIrq() { return port.open ? port.irq : kNoPort; }
