// The "UART" under the serial driver: a device (tty, USB adapter or
// pseudo-terminal) with a reader thread, the built-in modem ("modem",
// "telnet://HOST[:PORT]", modem_line.h), a command ("exec:COMMAND",
// exec_line.h), or the in-memory loopback used by tests. The driver sees
// bytes, a carrier bit and a clear-to-send bit.
#pragma once
#include <cstdint>
#include <string>

#include "platform/line_settings.h"

enum UartResult { UART_OK = 0, UART_ERR_OPEN, UART_ERR_WRITE, UART_ERR_CLOSED };

// Where received bytes go. room() says how many bytes the driver can take
// now; the reader never reads more, so nothing is lost to a full ring.
// waitRoom() blocks until room() > 0 or wakeRoom() was called.
struct UartSink {
  void (*receive)(uint8_t byte);
  int (*room)();
  void (*waitRoom)();
  void (*wakeRoom)();     // unblocks waitRoom (on close)
  void (*lineChanged)();  // carrier or clear-to-send may have changed; may be null
  // Takes bytes as receive would, a block at a time; null: receive each.
  void (*receiveBlock)(const uint8_t* bytes, int n) = nullptr;
};

void UartSetSink(const UartSink& sink);

// How a real serial device is set when it opens. Anything else (a
// pseudo-terminal, the modem, a command) keeps its settings as found, and
// so does a device when nothing was asked for.
void UartSetLineSettings(const LineSettings& settings);

// err value of an open refused because another program holds the device.
constexpr int kUartErrLocked = -2;
// The system's error text, or what kUartErrLocked means.
const char* UartErrorText(int err);

// Opens the place a COM port leads to and starts the reader. A device is
// locked (flock) while open. On failure errnoOut holds the system's error
// or kUartErrLocked.
UartResult UartOpen(const std::string& path, int* errnoOut);
void UartClose();
// The place is the built-in modem or a command, not a device.
bool UartIsNetworkPlace(const std::string& path);
bool UartIsOpen();
// Writes one byte; waits at most timeoutMs for the line to take it.
UartResult UartWriteByte(uint8_t b, int timeoutMs);
// Writes as much of bytes as the line takes at once, without waiting;
// returns how many. Lines that take bytes only one at a time take none.
int UartWriteNow(const uint8_t* bytes, int n);
// From now until the next open, a write that waits for the line gives up
// within a hundredth of a second: the line is about to close.
void UartCancelWrites();
bool UartWritesCancelled();
// A waiting write's poll: at most the time left, and short enough to see
// a cancel soon.
int UartWriteWaitSliceMs(long leftMs);
void UartRaiseLines();  // DTR and RTS
bool UartCarrier();     // DCD
bool UartClearToSend(); // CTS
// The size of the window the host draws in, told to a telnet host and to
// a command's pseudo-terminal (now and for later lines).
void UartSetWindowSize(int cols, int rows);
// A line's threads call this first: signals belong to the main thread.
void UartThreadSignals();
// Gives an open device line its settings as found. Async-signal-safe: for
// the fatal-signal path, where UartClose cannot run.
void UartRestoreFound();

// Test platform: the loopback records what is sent and injects what the
// host sends through the sink, on the caller's thread. Switching it on
// closes an open line and starts afresh: nothing pending or sent, carrier
// and clear-to-send on, no opens counted.
void UartUseLoopback(bool on);
// Queues bytes from the host and delivers queued bytes while the sink has
// room and the loopback is open; the rest stay queued, in order.
void UartLoopbackInject(const std::string& bytes);
// Delivers queued bytes as far as room allows (after the driver read some).
void UartLoopbackPump();
int UartLoopbackPending();
std::string UartLoopbackTakeSent();
void UartLoopbackSetCarrier(bool on);
void UartLoopbackSetClearToSend(bool on);
int UartLoopbackOpenCount();
