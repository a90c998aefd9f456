// The COM port as the built-in modem: "modem" is the modem on hook at
// start, "telnet://HOST[:PORT]" the same modem dialling HOST at start.
// The interpreter (modem.h) takes the program's bytes; a line thread
// dials (the name lookup and the connect in a thread of their own), reads
// the connection while the sink has room, and hands the sink the host's
// bytes and the modem's answers. The carrier is the connection being up.
//
// The modem outlives a close: its settings, its last number and answers
// not yet taken stay for the next open of the same place, as a modem
// stays on when the port is reopened. Only an open of another place (or
// ModemLinePowerOff) powers it on afresh, and only a power-on dials at
// start.
#pragma once
#include <cstdint>
#include <string>

#include "platform/uart.h"

constexpr const char* kModemPath = "modem";
constexpr const char* kTelnetPrefix = "telnet://";
constexpr int kModemAnswerMs = 30000;  // a dial with no answer by then: NO ANSWER

UartResult ModemLineOpen(const std::string& path, const UartSink& sink, int* errnoOut);
void ModemLineClose();
UartResult ModemLineWriteByte(uint8_t b, int timeoutMs);
bool ModemLineCarrier();

// Test platform: the no-answer bound and the escape guard time.
void ModemLineSetAnswerMs(int ms);
void ModemLineSetGuardMs(int ms);
// Test platform: the next open powers the modem on afresh. Closed lines only.
void ModemLinePowerOff();
