// The host's end of a telnet connection (libtelnet): the server offers
// BINARY, SGA and ECHO, and takes TTYPE and NAWS from the caller.
#pragma once
#include <cstddef>
#include <string>

struct TelnetPeer;

// wire collects the bytes to write to the socket; data gets what the
// caller typed, protocol removed.
TelnetPeer* TelnetPeerStart(std::string* wire, void (*data)(void* context, const char* bytes, size_t n),
                            void* context);
void TelnetPeerReceive(TelnetPeer* peer, const char* bytes, size_t n);
void TelnetPeerSend(TelnetPeer* peer, const char* bytes, size_t n);  // escapes IAC
bool TelnetPeerBroken(const TelnetPeer* peer);                      // a protocol error
const char* TelnetPeerTerminal(const TelnetPeer* peer);             // TTYPE, "" before
void TelnetPeerWindow(const TelnetPeer* peer, int* cols, int* rows); // NAWS, 0 before
void TelnetPeerFree(TelnetPeer* peer);
