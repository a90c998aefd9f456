// Fuzz target: the telnet receive path through the project's telnet
// layer, on a socket pair whose far end takes the layer's answers. The
// input is read as pieces: host data, subnegotiations of any length (ended
// by SE or, improperly, by another command), option negotiation, other
// commands, and cuts where a read ends. What reaches the line's data
// callback must be exactly the data pieces: nothing of a subnegotiation.
// An input starting with 0 is sent raw instead, in reads of its second
// byte's size; then the data can only be shorter than what was sent.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/telnet_line.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  bool More() const { return n > 0; }
  uint8_t Byte() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
};

std::string got;
void Data(const uint8_t* bytes, size_t n) { got.append(reinterpret_cast<const char*>(bytes), n); }

constexpr char kIac = '\xFF';
constexpr uint8_t kSubnegotiationByte = 'Z';  // never in a data piece

struct Wire {
  std::string bytes;
  std::vector<size_t> cuts;
  std::string data;  // what must come out
};

void Escaped(uint8_t b, std::string* out) {
  out->push_back(static_cast<char>(b));
  if (b == 0xFF) out->push_back(kIac);
}

void Build(Reader r, Wire* w) {
  static const uint8_t kCommands[] = {240, 241, 242, 243, 244, 245, 246, 247, 248, 249};
  while (r.More()) {
    switch (r.Byte() % 6) {
      case 0:
      case 1: {
        int n = r.Byte() % 64 + 1;
        for (int i = 0; i < n; i++) {
          uint8_t b = r.Byte();
          if (b == kSubnegotiationByte || b == 0) b = 'z';  // NUL after CR may be padding
          w->data.push_back(static_cast<char>(b));
          Escaped(b, &w->bytes);
        }
        break;
      }
      case 2: {
        uint8_t option = r.Byte();
        size_t length = (r.Byte() | r.Byte() << 8) % 20000;
        bool withFF = r.Byte() & 1;
        w->bytes += {kIac, '\xFA', static_cast<char>(option)};
        for (size_t i = 0; i < length; i++) Escaped(withFF && i % 7 == 3 ? 0xFF : kSubnegotiationByte, &w->bytes);
        uint8_t end = r.Byte() % 3;
        if (end == 0) w->bytes += {kIac, '\xF0'};                                          // SE
        if (end == 1) w->bytes += {kIac, '\xF1'};                                          // NOP
        if (end == 2) w->bytes += {kIac, static_cast<char>(251 + r.Byte() % 4), static_cast<char>(r.Byte())};
        break;
      }
      case 3:
        w->bytes += {kIac, static_cast<char>(251 + r.Byte() % 4), static_cast<char>(r.Byte())};
        break;
      case 4:
        w->bytes += {kIac, static_cast<char>(kCommands[r.Byte() % sizeof kCommands])};
        break;
      case 5:
        w->cuts.push_back(w->bytes.size());
        break;
    }
  }
  w->cuts.push_back(w->bytes.size());
}

void DrainAnswers(int fd) {
  char buf[4096];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  got.clear();
  TelnetStart(pair[0], Data);
  DrainAnswers(pair[1]);
  bool raw = size >= 2 && data[0] == 0;
  if (raw) {
    size_t step = data[1] % 128 + 1;
    for (size_t at = 2; at < size; at += step) {
      size_t n = size - at < step ? size - at : step;
      TelnetResult r = TelnetReceive(data + at, n);
      DrainAnswers(pair[1]);
      if (r != TELNET_OK) break;
    }
    FuzzCheck(got.size() <= size);
  } else {
    Wire w;
    Build(Reader{data, size}, &w);
    size_t from = 0;
    bool whole = true;
    for (size_t cut : w.cuts) {
      if (cut <= from) continue;
      TelnetResult r = TelnetReceive(reinterpret_cast<const uint8_t*>(w.bytes.data()) + from, cut - from);
      DrainAnswers(pair[1]);
      from = cut;
      if (r != TELNET_OK) {
        whole = false;
        break;
      }
    }
    FuzzCheck(got.find(static_cast<char>(kSubnegotiationByte)) == std::string::npos);
    if (whole)
      FuzzCheck(got == w.data);
    else
      FuzzCheck(w.data.compare(0, got.size(), got) == 0);
  }
  TelnetStop();
  close(pair[1]);
  return 0;
}
