// The COM-port driver: receive ring, XON/XOFF hold, carrier test, and the
// port table of base addresses and IRQ lines.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

constexpr int kRingSlots = 8193;
constexpr int kRingLimit = 8192;  // bytes held at most
constexpr uint16_t kNoPort = 0xFFFF;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;
// Default bounds of the waits in PortSendByte, in milliseconds. A wait that
// runs out makes the send fail; the byte is then not sent.
constexpr int kCtsWaitMs = 2000;    // for clear-to-send
constexpr int kWriteWaitMs = 2000;  // for the line to take the byte
constexpr int kHoldWaitMs = 2000;   // for XON (or any byte) after an XOFF

struct PortEntry {
  uint16_t base;       // base I/O address (shown; selects no hardware here)
  uint16_t irq;        // IRQ line (likewise; any value is accepted)
  std::string device;  // where the port leads on this machine
};

struct PortState {
  PortEntry table[5];              // entries 1..4
  bool open;                       // the line is open and the reader runs
  uint16_t number;                 // port number of the last open
  uint16_t base;                   // base of the open port
  uint16_t irq;                    // irq of the open port
  bool waitForCts;                 // sending waits for clear-to-send
  std::atomic<bool> transmitHeld;  // XOFF seen, no other byte since
  uint8_t ring[kRingSlots];        // received bytes in arrival order
  uint16_t writeIndex;             // next slot the handler fills
  uint16_t readIndex;              // next slot the reader takes
  std::atomic<uint16_t> count;     // bytes waiting
  int lastErrno;                   // system error of the last failed open
  long caughtUpMs;                 // see PortCaughtUpMs
  int ctsWaitMs;                   // bound of the clear-to-send wait
  int writeWaitMs;                 // bound of the transmitter wait
  int holdWaitMs;                  // bound of the XOFF hold
};

extern PortState port;
extern bool online;  // the carrier was seen

void PortInit();
void PortSetBase(int n, uint16_t address);
void PortSetIrq(int n, uint16_t irq);
// Names the device a port leads to instead of /dev/ttyS(n-1).
void PortSetDevice(int n, const std::string& path);
const std::string& PortDevice(int n);
// Opens the port (closing it first when open). Reports whether the line
// could be opened; on failure port.lastErrno holds the system's error.
bool PortOpen(int n);
void PortClose();
bool PortByteWaiting();
// The monotonic time at which the program last had taken every byte
// received: a look that found the ring empty, or a take that emptied it.
// What the host sent before then has all been read; while the program
// waits in an editor or a dialog, the time stands still.
long PortCaughtUpMs();
uint8_t PortReadByte();
// The oldest waiting bytes that lie in one piece in the ring, at most max;
// they stay in the ring until PortTake(n) takes the first n of them.
int PortPeekRun(const uint8_t** bytes, int max);
void PortTake(int n);
// Sends one byte now, through the waits (at most one bound each); false
// when a wait ran out or the line refused it (the byte is then not sent).
// It does not wait behind the queue: the program itself sends through
// PortSendBytes.
bool PortSendByte(uint8_t b);
// Sends a text and never waits: what the line takes at once goes now, the
// rest waits in a bounded queue that a thread of the driver sends through
// the waits of PortSendByte; a byte refused there drops the rest of its
// text, and the next text is tried afresh. A full queue drops the text.
// Returns n, or 0 when the port is closed. Between PortGatherBegin and
// PortGatherEnd texts are only held, and go out in order at PortGatherEnd
// or before any other send.
int PortSendBytes(const uint8_t* bytes, int n);
void PortGatherBegin();
void PortGatherEnd();
// A text was dropped (the queue was full or the line refused it), and
// none has gone out whole since.
bool PortSendsLost();
// Nothing waits to be sent.
bool PortSendQueueEmpty();
bool PortCarrier();
uint16_t PortBase();
uint16_t PortIrq();

// The receive handler: the reader thread (or a test) calls it per byte.
void PortReceive(uint8_t b);
// The same for a block of bytes, in order, with one update of the count.
void PortReceiveBlock(const uint8_t* bytes, int n);
