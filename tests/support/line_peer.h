// Shared by the network and command line tests: a sink standing in for
// the driver's ring, and the loopback sockets the tests play hosts on.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/uart.h"

namespace line_peer {

using Clock = std::chrono::steady_clock;

inline long MsSince(Clock::time_point start) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// ---------------------------------------------------------------- the sink

// Holds at most `limit` bytes until the test takes them; counts the
// line changes the line reports.
struct LineSink {
  std::mutex lock;
  std::condition_variable changed;
  std::string held;   // received, not yet taken
  std::string seen;   // everything received, for waits on text
  size_t limit;       // room is limit - held
  bool woken;         // wakeRoom was called
  bool overflow;      // a byte arrived with no room
  int lineChanges;    // lineChanged calls
};

inline LineSink sink;

inline void SinkReceive(uint8_t b) {
  std::lock_guard<std::mutex> hold(sink.lock);
  if (sink.held.size() >= sink.limit) sink.overflow = true;
  sink.held.push_back((char)b);
  sink.seen.push_back((char)b);
  sink.changed.notify_all();
}
inline int SinkRoom() {
  std::lock_guard<std::mutex> hold(sink.lock);
  return (int)(sink.limit - sink.held.size());
}
inline void SinkWaitRoom() {
  std::unique_lock<std::mutex> hold(sink.lock);
  sink.changed.wait(hold, [] { return sink.held.size() < sink.limit || sink.woken; });
  sink.woken = false;
}
inline void SinkWakeRoom() {
  std::lock_guard<std::mutex> hold(sink.lock);
  sink.woken = true;
  sink.changed.notify_all();
}
inline void SinkLineChanged() {
  std::lock_guard<std::mutex> hold(sink.lock);
  sink.lineChanges++;
  sink.changed.notify_all();
}

// Empties the sink, gives it limit bytes of room and makes it the UART's.
inline void SinkUse(size_t limit = 1 << 20) {
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    sink.held.clear();
    sink.seen.clear();
    sink.limit = limit;
    sink.woken = false;
    sink.overflow = false;
    sink.lineChanges = 0;
  }
  UartSetSink({SinkReceive, SinkRoom, SinkWaitRoom, SinkWakeRoom, SinkLineChanged});
}

// Takes everything held (the driver reading its ring).
inline std::string SinkTakeAll() {
  std::lock_guard<std::mutex> hold(sink.lock);
  std::string out;
  out.swap(sink.held);
  sink.changed.notify_all();
  return out;
}

// Waits until text was received since the last SinkUse, taking what is
// held as it comes so that a small sink never stalls the wait.
inline bool SinkWaitText(const std::string& text, int timeoutMs) {
  std::unique_lock<std::mutex> hold(sink.lock);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (sink.seen.find(text) != std::string::npos) return true;
    if (!sink.held.empty()) {
      sink.held.clear();
      sink.changed.notify_all();
    }
    if (sink.changed.wait_until(hold, deadline) == std::cv_status::timeout)
      return sink.seen.find(text) != std::string::npos;
  }
}

inline std::string SinkSeen() {
  std::lock_guard<std::mutex> hold(sink.lock);
  return sink.seen;
}

// Waits until the UART's carrier is on (or off); the line reports each
// change through lineChanged.
inline bool SinkWaitCarrier(bool on, int timeoutMs) {
  std::unique_lock<std::mutex> hold(sink.lock);
  return sink.changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return UartCarrier() == on; });
}

// ---------------------------------------------------------------- sockets

// A listening socket on 127.0.0.1 with a port of the system's choosing.
inline int ListenLoopback(int backlog, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, (sockaddr*)&a, &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// A port on 127.0.0.1 where nobody listens: connects are refused.
inline int RefusingPort() {
  int port = 0;
  int fd = ListenLoopback(1, &port);
  if (fd >= 0) close(fd);
  return port;
}

inline int AcceptWithin(int listener, int timeoutMs) {
  pollfd p = {listener, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// A listener whose queue is full: the kernel drops further connection
// requests unanswered, so a connect there hears nothing.
struct SilentListener {
  int listener = -1;
  int filler = -1;  // the connection that fills the queue
  int port = 0;
};

inline bool SilentListenerOpen(SilentListener* s) {
  s->listener = ListenLoopback(0, &s->port);
  if (s->listener < 0) return false;
  s->filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)s->port);
  return connect(s->filler, (sockaddr*)&a, sizeof a) == 0;
}

inline void SilentListenerClose(SilentListener* s) {
  if (s->filler >= 0) close(s->filler);
  if (s->listener >= 0) close(s->listener);
  s->filler = s->listener = -1;
}

inline bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Reads until what came contains text, the peer closed or timeoutMs passed.
inline bool ReadUntil(int fd, const std::string& text, int timeoutMs, std::string* got) {
  Clock::time_point start = Clock::now();
  while (got->find(text) == std::string::npos) {
    long left = timeoutMs - MsSince(start);
    if (left <= 0) return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, (int)left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got->find(text) != std::string::npos;
    got->append(buf, (size_t)n);
  }
  return true;
}

// True when the peer closed within timeoutMs (whatever it sent first is
// appended to got).
inline bool ReadToEnd(int fd, int timeoutMs, std::string* got) {
  Clock::time_point start = Clock::now();
  for (;;) {
    long left = timeoutMs - MsSince(start);
    if (left <= 0) return false;
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, (int)left) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return true;
    got->append(buf, (size_t)n);
  }
}

}  // namespace line_peer
