#include "platform/telnet_line.h"

#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/uart.h"

// ---------------------------------------------------------------- connect

// A host that vanishes without closing is noticed after about two minutes
// of silence, as a line that goes dead drops its carrier.
constexpr int kKeepIdleS = 60;
constexpr int kKeepIntervalS = 10;
constexpr int kKeepCount = 6;

static void KeepAlive(int fd) {
  int on = 1, idle = kKeepIdleS, interval = kKeepIntervalS, count = kKeepCount;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// One address: NET_CONNECTED with *fdOut set, or why not.
static NetResult ConnectOne(const addrinfo* a, int abortFd, int* fdOut) {
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return NET_UNREACHABLE;
  int r;
  do r = connect(fd, a->ai_addr, a->ai_addrlen);
  while (r < 0 && errno == EINTR);
  int err = r == 0 ? 0 : errno;
  if (err == EINPROGRESS) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {abortFd, POLLIN, 0}};
    do r = poll(fds, 2, -1);
    while (r < 0 && errno == EINTR);
    if (r < 0 || fds[1].revents) {
      close(fd);
      return NET_ABORTED;
    }
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  }
  if (err != 0) {
    close(fd);
    return err == ECONNREFUSED ? NET_REFUSED : NET_UNREACHABLE;
  }
  KeepAlive(fd);
  *fdOut = fd;
  return NET_CONNECTED;
}

NetResult NetConnect(const std::string& host, int port, int abortFd, int* fdOut) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return NET_NO_HOST;
  NetResult result = NET_UNREACHABLE;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    NetResult r = ConnectOne(a, abortFd, fdOut);
    if (r == NET_CONNECTED || r == NET_ABORTED) {
      result = r;
      break;
    }
    if (r == NET_REFUSED) result = NET_REFUSED;
  }
  freeaddrinfo(found);
  return result;
}

// ---------------------------------------------------------------- telnet

constexpr int kAnswerWriteMs = 2000;  // bound for negotiation answers
constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 24;

// What a bulletin-board host expects of its caller; every other option
// is refused.
static const telnet_telopt_t kTelnetOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// Options we ask for as soon as the connection is up.
struct TelnetOffer {
  unsigned char command;
  unsigned char option;
};

static const TelnetOffer kTelnetOffers[] = {
    {TELNET_WILL, TELNET_TELOPT_BINARY},
    {TELNET_DO, TELNET_TELOPT_BINARY},
    {TELNET_WILL, TELNET_TELOPT_SGA},
    {TELNET_DO, TELNET_TELOPT_SGA},
};

// Where the incoming bytes stand in the protocol, as libtelnet will see
// them (see GuardWire).
enum WireState { WIRE_DATA, WIRE_IAC, WIRE_OPTION, WIRE_SB_OPTION, WIRE_SB, WIRE_SB_IAC };

struct TelnetLine {
  std::mutex lock;                               // guards everything below
  telnet_t* session;                             // null while no connection
  int fd;                                        // the connection, or -1
  void (*data)(const uint8_t* bytes, size_t n);  // the host's bytes go here
  TelnetOptions agreed;                          // options now in force
  bool afterCr;                                  // the last host byte was CR
  bool broken;                                   // a write failed or the protocol broke
  long writeDeadlineMs;                          // bound of the write under way
  int cols, rows;                                // window size to tell
  bool compressed;                               // the host began compressing
  WireState wire;                                // protocol state of the bytes in
  std::string sb;                                // the subnegotiation coming in, raw
  int sbContent;                                 // its content bytes so far
  std::string passed;                            // what goes on to libtelnet
  bool gathering;                                // sends wait in `out`
  std::string out;                               // a subnegotiation going out
};

static TelnetLine telnet = {{}, nullptr, -1, nullptr, {}, false, false, 0, kDefaultCols, kDefaultRows,
                            false, WIRE_DATA, {}, 0, {}, false, {}};

static long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

static bool WriteAll(const char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = send(telnet.fd, bytes + done, n - done, MSG_NOSIGNAL);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) return false;
    long left = telnet.writeDeadlineMs - NowMs();
    if (left <= 0 || UartWritesCancelled()) return false;
    pollfd p = {telnet.fd, POLLOUT, 0};
    int r = poll(&p, 1, UartWriteWaitSliceMs(left));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && !(p.revents & POLLOUT)) return false;
  }
  return true;
}

// libtelnet sends a subnegotiation in three pieces. A host that takes a
// piece without the rest may read the remainder as typed input (the
// window's width arrived as a stray "P"), so it goes out in one write.
static void SendWhole(void (*send)()) {
  telnet.gathering = true;
  telnet.out.clear();
  send();
  telnet.gathering = false;
  if (!telnet.broken && !WriteAll(telnet.out.data(), telnet.out.size())) telnet.broken = true;
  telnet.out.clear();
}

static void SendWindowSizeNow() {
  unsigned char size[4] = {
      static_cast<unsigned char>(telnet.cols >> 8), static_cast<unsigned char>(telnet.cols & 0xFF),
      static_cast<unsigned char>(telnet.rows >> 8), static_cast<unsigned char>(telnet.rows & 0xFF)};
  telnet_subnegotiation(telnet.session, TELNET_TELOPT_NAWS, reinterpret_cast<const char*>(size), sizeof size);
  telnet.agreed.nawsSent++;
  telnet.agreed.nawsRows = telnet.rows;
}

static void SendWindowSize() { SendWhole(SendWindowSizeNow); }

static void SendTerminalType() {
  SendWhole([] { telnet_ttype_is(telnet.session, kTelnetTerminalType); });
}

// Without binary a host sends a bare carriage return as CR NUL; the NUL
// is no data.
static void HostData(const char* bytes, size_t n) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  size_t start = 0;
  for (size_t i = 0; i < n; i++) {
    bool padding = p[i] == 0 && telnet.afterCr && !telnet.agreed.binaryHim;
    telnet.afterCr = p[i] == '\r';
    if (!padding) continue;
    if (i > start) telnet.data(p + start, i - start);
    start = i + 1;
  }
  if (n > start) telnet.data(p + start, n - start);
}

struct OptionFlag {
  unsigned char option;
  bool TelnetOptions::*flag;
};

static const OptionFlag kHisOptions[] = {
    {TELNET_TELOPT_BINARY, &TelnetOptions::binaryHim},
    {TELNET_TELOPT_SGA, &TelnetOptions::sgaHim},
    {TELNET_TELOPT_ECHO, &TelnetOptions::echoHim},
};

static const OptionFlag kOurOptions[] = {
    {TELNET_TELOPT_BINARY, &TelnetOptions::binaryUs},
    {TELNET_TELOPT_SGA, &TelnetOptions::sgaUs},
    {TELNET_TELOPT_TTYPE, &TelnetOptions::ttypeUs},
    {TELNET_TELOPT_NAWS, &TelnetOptions::nawsUs},
};

template <size_t N>
static void SetOption(const OptionFlag (&table)[N], unsigned char option, bool on) {
  for (const OptionFlag& f : table)
    if (f.option == option) telnet.agreed.*f.flag = on;
}

static void OnEvent(telnet_t*, telnet_event_t* ev, void*) {
  switch (ev->type) {
    case TELNET_EV_DATA:
      HostData(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_SEND:
      if (telnet.gathering)
        telnet.out.append(ev->data.buffer, ev->data.size);
      else if (!telnet.broken && !WriteAll(ev->data.buffer, ev->data.size))
        telnet.broken = true;
      break;
    case TELNET_EV_WILL:
      SetOption(kHisOptions, ev->neg.telopt, true);
      break;
    case TELNET_EV_WONT:
      SetOption(kHisOptions, ev->neg.telopt, false);
      break;
    case TELNET_EV_DO:
      SetOption(kOurOptions, ev->neg.telopt, true);
      if (ev->neg.telopt == TELNET_TELOPT_NAWS) SendWindowSize();
      break;
    case TELNET_EV_DONT:
      SetOption(kOurOptions, ev->neg.telopt, false);
      break;
    case TELNET_EV_TTYPE:
      if (ev->ttype.cmd == TELNET_TTYPE_SEND) {
        SendTerminalType();
        telnet.agreed.ttypeSent++;
      }
      break;
    case TELNET_EV_ERROR:
      telnet.broken = true;
      break;
    default:  // go-aheads, other commands, warnings: nothing for the line
      break;
  }
}

// ---------------------------------------------------------------- the wire guard

// libtelnet turns the rest of a subnegotiation longer than its buffer into
// data, and inflates a compressed stream the host starts without asking.
// The bytes are watched on their way in so that neither can happen: a
// subnegotiation reaches libtelnet only whole and short (a longer one is
// dropped), and the start of compression ends the connection.

constexpr uint8_t kIac = TELNET_IAC;
constexpr uint8_t kTeloptCompress = 85;  // the first form of compression, before option 86

// The byte after an IAC outside a subnegotiation.
static void WireCommand(uint8_t b, std::string* out) {
  if (b == TELNET_SB) {
    telnet.wire = WIRE_SB_OPTION;
    return;
  }
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(b));
  telnet.wire = b >= TELNET_WILL && b <= TELNET_DONT ? WIRE_OPTION : WIRE_DATA;
}

// One content byte (raw: one byte, or IAC IAC for 0xFF).
static void SbContent(const char* raw, size_t n) {
  if (++telnet.sbContent > kTelnetSubnegotiationMax) {
    telnet.sb.clear();
    telnet.sbContent = kTelnetSubnegotiationMax + 1;
    return;
  }
  telnet.sb.append(raw, n);
}

static bool SbKept() { return telnet.sbContent <= kTelnetSubnegotiationMax; }

// Appends to out what libtelnet is to see of bytes; false at the start
// of compression (nothing after it is passed).
static bool GuardWire(const uint8_t* bytes, size_t n, std::string* out) {
  static const char kIacIac[2] = {static_cast<char>(kIac), static_cast<char>(kIac)};
  for (size_t i = 0; i < n; i++) {
    uint8_t b = bytes[i];
    switch (telnet.wire) {
      case WIRE_DATA: {
        const void* at = std::memchr(bytes + i, kIac, n - i);
        size_t end = at ? static_cast<size_t>(static_cast<const uint8_t*>(at) - bytes) : n;
        out->append(reinterpret_cast<const char*>(bytes + i), end - i);
        i = end;
        if (at) telnet.wire = WIRE_IAC;
        break;
      }
      case WIRE_IAC:
        WireCommand(b, out);
        break;
      case WIRE_OPTION:
        out->push_back(static_cast<char>(b));
        telnet.wire = WIRE_DATA;
        break;
      case WIRE_SB_OPTION:
        if (b == kTeloptCompress || b == TELNET_TELOPT_COMPRESS2) return false;
        telnet.sb.assign({static_cast<char>(kIac), static_cast<char>(TELNET_SB), static_cast<char>(b)});
        telnet.sbContent = 0;
        telnet.wire = WIRE_SB;
        break;
      case WIRE_SB:
        if (b == kIac)
          telnet.wire = WIRE_SB_IAC;
        else
          SbContent(reinterpret_cast<const char*>(bytes + i), 1);
        break;
      case WIRE_SB_IAC:
        if (b == kIac) {
          SbContent(kIacIac, 2);
          telnet.wire = WIRE_SB;
          break;
        }
        if (SbKept()) *out += telnet.sb;
        telnet.sb.clear();
        if (b == TELNET_SE) {
          if (SbKept()) out->append({static_cast<char>(kIac), static_cast<char>(TELNET_SE)});
          telnet.wire = WIRE_DATA;
        } else {
          WireCommand(b, out);  // a command ends it, as libtelnet reads it
        }
        break;
    }
  }
  return true;
}

void TelnetStart(int fd, void (*data)(const uint8_t* bytes, size_t n)) {
  std::lock_guard<std::mutex> hold(telnet.lock);
  telnet.fd = fd;
  telnet.data = data;
  telnet.agreed = TelnetOptions{};
  telnet.afterCr = false;
  telnet.broken = false;
  telnet.compressed = false;
  telnet.wire = WIRE_DATA;
  telnet.sb.clear();
  telnet.sbContent = 0;
  telnet.writeDeadlineMs = NowMs() + kAnswerWriteMs;
  telnet.session = telnet_init(kTelnetOptions, OnEvent, 0, nullptr);
  if (!telnet.session) {
    telnet.broken = true;
    return;
  }
  for (const TelnetOffer& o : kTelnetOffers) telnet_negotiate(telnet.session, o.command, o.option);
}

TelnetResult TelnetReceive(const uint8_t* bytes, size_t n) {
  std::lock_guard<std::mutex> hold(telnet.lock);
  if (telnet.compressed) return TELNET_ERR_COMPRESSED;
  if (telnet.broken) return TELNET_ERR_BROKEN;
  if (!telnet.session) return TELNET_ERR_CLOSED;
  telnet.writeDeadlineMs = NowMs() + kAnswerWriteMs;
  telnet.passed.clear();
  bool plain = GuardWire(bytes, n, &telnet.passed);
  if (!telnet.passed.empty()) telnet_recv(telnet.session, telnet.passed.data(), telnet.passed.size());
  if (!plain) {
    telnet.compressed = telnet.broken = true;
    return TELNET_ERR_COMPRESSED;
  }
  return telnet.broken ? TELNET_ERR_BROKEN : TELNET_OK;
}

TelnetResult TelnetSendByte(uint8_t b, int timeoutMs) {
  static const char kCrNul[2] = {'\r', 0};
  std::lock_guard<std::mutex> hold(telnet.lock);
  if (!telnet.session) return TELNET_ERR_CLOSED;
  if (telnet.broken) return TELNET_ERR_BROKEN;
  telnet.writeDeadlineMs = NowMs() + timeoutMs;
  if (b == '\r' && !telnet.agreed.binaryUs) {
    telnet_send(telnet.session, kCrNul, sizeof kCrNul);
  } else {
    char c = static_cast<char>(b);
    telnet_send(telnet.session, &c, 1);
  }
  return telnet.broken ? TELNET_ERR_BROKEN : TELNET_OK;
}

void TelnetSetWindowSize(int cols, int rows) {
  std::lock_guard<std::mutex> hold(telnet.lock);
  if (cols == telnet.cols && rows == telnet.rows) return;
  telnet.cols = cols;
  telnet.rows = rows;
  if (!telnet.session || telnet.broken || !telnet.agreed.nawsUs) return;
  telnet.writeDeadlineMs = NowMs() + kAnswerWriteMs;
  SendWindowSize();
}

void TelnetStop() {
  std::lock_guard<std::mutex> hold(telnet.lock);
  if (telnet.session) telnet_free(telnet.session);
  telnet.session = nullptr;
  if (telnet.fd >= 0) close(telnet.fd);
  telnet.fd = -1;
}

bool TelnetActive() {
  std::lock_guard<std::mutex> hold(telnet.lock);
  return telnet.session != nullptr && !telnet.broken;
}

TelnetOptions TelnetNegotiated() {
  std::lock_guard<std::mutex> hold(telnet.lock);
  return telnet.agreed;
}
