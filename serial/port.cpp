#include "serial/port.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/uart.h"

PortState port;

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

// The reader sleeps here while the ring is full; PortReadByte wakes it.
static std::mutex roomMutex;
static std::condition_variable roomChanged;
static bool roomWakeRequested;  // guarded by roomMutex

// A waiting send sleeps here; a released hold or a line change wakes it.
static std::mutex sendMutex;
static std::condition_variable sendWake;

using Clock = std::chrono::steady_clock;

static bool ValidPort(int n) { return n >= 1 && n <= 4; }

static int PortRoom() { return kRingLimit - port.count.load(); }

static void PortWaitRoom() {
  std::unique_lock<std::mutex> lock(roomMutex);
  roomChanged.wait(lock, [] { return port.count.load() < kRingLimit || roomWakeRequested; });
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

static const UartSink kPortSink = {PortReceive, PortRoom, PortWaitRoom, PortWakeRoom, PortWakeSender};

void PortInit() {
  if (port.open) UartClose();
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
  port.ctsWaitMs = kCtsWaitMs;
  port.writeWaitMs = kWriteWaitMs;
  port.holdWaitMs = kHoldWaitMs;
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
  UartClose();
  port.open = false;
  port.base = kNoPort;
  port.irq = kNoPort;
}

bool PortByteWaiting() { return port.count.load() != 0; }

uint8_t PortReadByte() {
  if (port.count.load() == 0) return 0;  // misuse: keep the indices sane
  uint8_t b = port.ring[port.readIndex];
  port.readIndex = port.readIndex + 1 > kRingLimit ? 0 : port.readIndex + 1;
  if (port.count.fetch_sub(1) == kRingLimit) {
    // The reader may be asleep on a full ring.
    { std::lock_guard<std::mutex> lock(roomMutex); }
    roomChanged.notify_all();
  }
  return b;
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

// A hold lasts while the flag is set and the carrier is present.
static bool HoldReleased() { return !port.open || !port.transmitHeld.load() || !PortCarrier(); }

// Every wait is bounded (port.ctsWaitMs, holdWaitMs, writeWaitMs; 2 s each
// by default) so a dead line cannot stall the main loop for good.
bool PortSendByte(uint8_t b) {
  if (!port.open) return false;
  UartRaiseLines();
  if (port.waitForCts && !WaitUntil(ClearToSend, port.ctsWaitMs)) return false;
  if (!WaitUntil(HoldReleased, port.holdWaitMs)) return false;
  return UartWriteByte(b, port.writeWaitMs) == UART_OK;
}

bool PortCarrier() {
  for (int i = 0; i < kCarrierReads; i++)
    if (UartCarrier()) return true;
  return false;
}

uint16_t PortBase() { return port.open ? port.base : kNoPort; }

uint16_t PortIrq() { return port.open ? port.irq : kNoPort; }
