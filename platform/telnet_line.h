// Reaching a host over the network: the connect, and the telnet protocol
// on the connection through libtelnet. The host's data comes out as the
// bytes a serial line would carry; negotiation never reaches the program.
// One connection at a time; the receiving and the sending side may be
// different threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum NetResult {
  NET_CONNECTED,
  NET_REFUSED,      // every address refused: the host is busy
  NET_NO_HOST,      // the name does not resolve
  NET_UNREACHABLE,  // no address could be reached
  NET_ABORTED,      // abortFd became readable first
};

// Looks host up and connects to port, trying each address in turn, until
// one answers, all failed, or abortFd (an eventfd) becomes readable. On
// success *fdOut is the connected socket, non-blocking.
NetResult NetConnect(const std::string& host, int port, int abortFd, int* fdOut);

enum TelnetResult {
  TELNET_OK = 0,
  TELNET_ERR_CLOSED,
  TELNET_ERR_BROKEN,
  TELNET_ERR_COMPRESSED,  // the host began compressing, never agreed to
};

// Subnegotiation content kept at most; a longer one is dropped whole.
constexpr int kTelnetSubnegotiationMax = 512;

// What was agreed with the host; "us" is our side of an option.
struct TelnetOptions {
  bool binaryUs;   // we send 8-bit data
  bool binaryHim;  // the host sends 8-bit data
  bool sgaUs;      // we send no go-aheads
  bool sgaHim;     // the host sends no go-aheads
  bool echoHim;    // the host echoes what we send
  bool ttypeUs;    // we tell the terminal type
  bool nawsUs;     // we tell the window size
  int ttypeSent;   // terminal-type answers given
  int nawsSent;    // window sizes told
  int nawsRows;    // rows in the last size told
};

constexpr const char* kTelnetTerminalType = "ANSI";

// Takes the connected socket (closed by TelnetStop) and opens the
// negotiation. data() gets the host's bytes; it runs with the session
// locked and must not call back into this module.
void TelnetStart(int fd, void (*data)(const uint8_t* bytes, size_t n));
// Bytes read from the socket. TELNET_ERR_BROKEN: an answer could not be
// written or the protocol broke; TELNET_ERR_COMPRESSED: the host started
// compression (refused, as every option we did not ask for). Either way
// the connection is no use any more, and nothing after it is data.
// data() is given at most n bytes in all: subnegotiations never reach it.
TelnetResult TelnetReceive(const uint8_t* bytes, size_t n);
// One byte of the program's data: 0xFF is doubled, a carriage return is
// followed by NUL unless we send binary. Waits at most timeoutMs.
TelnetResult TelnetSendByte(uint8_t b, int timeoutMs);
// The size told to the host (kept for later connections, sent at once
// when the host has agreed to hear it). 80 x 24 until set.
void TelnetSetWindowSize(int cols, int rows);
// Ends the session and closes the socket; nothing when none is running.
void TelnetStop();
bool TelnetActive();
TelnetOptions TelnetNegotiated();
