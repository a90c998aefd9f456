/*
 * Runs the server side of a telnet session by wrapping a libtelnet session in a peer that the
 * caller owns. Bytes from the socket go in through TelnetPeerReceive, and libtelnet calls OnEvent,
 * which hands typed data to the callback and appends protocol replies to the wire string. Outgoing
 * text takes the same route to the wire, so the caller has to write that string to the socket
 * after either call.
 */
#include "host/telnet_server.h"

#include <libtelnet.h>

#include <cstdio>
#include <cstdlib>

struct TelnetPeer {
  telnet_t* session;
  // Borrowed from the caller, so the string must outlive the peer.
  std::string* wire;
  void (*data)(void* context, const char* bytes, size_t n);
  void* context;
  bool broken;
  char terminal[40];  // the caller's terminal type
  int cols, rows;     // the caller's window
};

// What a bulletin board's telnet port does: echo, character at a time,
// eight-bit clean; it asks for the terminal type and the window size.
static const telnet_telopt_t kServerOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

static const struct {
  unsigned char command, option;
} kOpening[] = {
    {TELNET_WILL, TELNET_TELOPT_ECHO},   {TELNET_WILL, TELNET_TELOPT_SGA},
    {TELNET_DO, TELNET_TELOPT_SGA},      {TELNET_WILL, TELNET_TELOPT_BINARY},
    {TELNET_DO, TELNET_TELOPT_BINARY},   {TELNET_DO, TELNET_TELOPT_TTYPE},
    {TELNET_DO, TELNET_TELOPT_NAWS},
};

static void OnEvent(telnet_t* session, telnet_event_t* ev, void* user) {
  TelnetPeer* peer = static_cast<TelnetPeer*>(user);
  switch (ev->type) {
    case TELNET_EV_DATA:
      peer->data(peer->context, ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND:
      peer->wire->append(ev->data.buffer, ev->data.size);
      break;
    // WILL only announces that the caller can name its terminal; the name comes after this
    // request, as a TTYPE event.
    case TELNET_EV_WILL:
      if (ev->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(session);
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_IS && ev->ttype.name)
        snprintf(peer->terminal, sizeof peer->terminal, "%s", ev->ttype.name);
      break;
    // Width, then height, high byte first: 0, 80, 0, 24 gives 80 by 24. A body of another size
    // leaves the last window in place.
    case TELNET_EV_SUBNEGOTIATION:
      if (ev->sub.telopt == TELNET_TELOPT_NAWS && ev->sub.size == 4) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(ev->sub.buffer);
        peer->cols = b[0] << 8 | b[1];
        peer->rows = b[2] << 8 | b[3];
      }
      break;
    // Stays set for the life of the peer.
    case TELNET_EV_ERROR:
      peer->broken = true;
      break;
    default:
      break;
  }
}

TelnetPeer* TelnetPeerStart(std::string* wire, void (*data)(void*, const char*, size_t), void* context) {
  // Zeroed memory gives the empty terminal name and 0 by 0 window that hold until the caller
  // answers.
  TelnetPeer* peer = static_cast<TelnetPeer*>(calloc(1, sizeof(TelnetPeer)));
  if (!peer) return nullptr;
  peer->wire = wire;
  peer->data = data;
  peer->context = context;
  peer->session = telnet_init(kServerOptions, OnEvent, 0, peer);
  if (!peer->session) {
    free(peer);
    return nullptr;
  }
  // Each negotiation fires OnEvent at once, so wire must be set by now, and it holds the opening
  // offers on return.
  for (const auto& o : kOpening) telnet_negotiate(peer->session, o.command, o.option);
  return peer;
}

void TelnetPeerReceive(TelnetPeer* peer, const char* bytes, size_t n) {
  telnet_recv(peer->session, bytes, n);
}

void TelnetPeerSend(TelnetPeer* peer, const char* bytes, size_t n) {
  telnet_send(peer->session, bytes, n);
}

bool TelnetPeerBroken(const TelnetPeer* peer) { return peer->broken; }

const char* TelnetPeerTerminal(const TelnetPeer* peer) { return peer->terminal; }

void TelnetPeerWindow(const TelnetPeer* peer, int* cols, int* rows) {
  *cols = peer->cols;
  *rows = peer->rows;
}

void TelnetPeerFree(TelnetPeer* peer) {
  if (!peer) return;
  telnet_free(peer->session);
  free(peer);
}
