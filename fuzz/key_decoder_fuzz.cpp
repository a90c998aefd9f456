// Fuzz target: the terminal-key decoder. The first byte of each
// chunk header sets the chunk's length, the second how late it comes, so
// sequences are cut across reads and across the ESC delay. An input whose
// first byte has its top bit set is instead a run of mouse reports, whole
// or cut short, made from the bytes and fed in pieces: nothing of them may
// become a key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/keys.h"

static void Check(bool ok) { FuzzCheck(ok); }

// Every extended key is 0 and a scan code: the queue never holds a
// dangling 0.
static void DrainQueue() {
  while (KeyQueueLength() > 0) {
    uint8_t code = ReadKey();
    if (code == 0) {
      Check(KeyQueueLength() > 0);
      ReadKey();
    }
  }
}

static void AppendNumber(std::string* s, unsigned n) { *s += std::to_string(n); }

struct Reports {
  std::string bytes;
  std::vector<bool> lateOk;  // a cut before this byte may come late: the report has shown itself
};

// One report from the next bytes: the SGR form (button, place, final) or
// the old one; cut after as many of its bytes as the last byte says.
static size_t AppendReport(const uint8_t* d, size_t n, Reports* out) {
  if (n < 5) return n;
  std::string r;
  if (d[0] & 1) {
    r = "\x1b[M";
    for (int i = 1; i <= 3; i++) r += static_cast<char>(d[i] < 0x20 ? d[i] + 0x20 : d[i]);
  } else {
    r = "\x1b[<";
    AppendNumber(&r, d[1]);
    for (int i = 2; i <= 3 && (d[0] & (2 << i)) == 0; i++) {
      r += ';';
      AppendNumber(&r, d[i] * (d[0] & 2 ? 1000u : 1u));
    }
    r += d[0] & 4 ? 'm' : 'M';
  }
  // Cut to its ESC or ESC [ it would be the Escape key or nothing: a
  // broken report has shown itself.
  size_t keep = 3 + d[4] % (r.size() + 5);
  if (keep < r.size()) r.resize(keep);
  for (size_t i = 0; i < r.size(); i++) out->lateOk.push_back(i >= 3);
  out->bytes += r;
  return 5;
}

static bool IsWheel(int scan) { return scan == kScanWheelUp || scan == kScanWheelDown; }

static void TakeCodes(std::vector<int>* codes) {
  while (KeyQueueLength() > 0) codes->push_back(ReadKey());
}

static void MouseReports(const uint8_t* data, size_t size) {
  Reports r;
  for (size_t at = 1; at < size;) at += AppendReport(data + at, size - at, &r);
  // A key after them all.
  r.bytes += "\x1b[5~";
  r.lateOk.resize(r.bytes.size(), false);
  std::vector<int> codes;
  long now = 0;
  for (size_t at = 0, i = 0; at < r.bytes.size(); i++) {
    size_t n = 1 + (i < size ? data[i] % 7 : 0);
    if (n > r.bytes.size() - at) n = r.bytes.size() - at;
    KeyDecoderFeed(reinterpret_cast<const uint8_t*>(r.bytes.data() + at), static_cast<int>(n), now);
    at += n;
    // The next read comes soon (a sequence's first three bytes within the
    // ESC delay), or late once the report has shown itself.
    bool late = at < r.bytes.size() && r.lateOk[at] && i < size && (data[i] & 0x40);
    now += late ? 10 * kEscDelayMs : i < size ? data[i] % 8 : 0;
    KeyDecoderTick(now);
    TakeCodes(&codes);
  }
  KeyDecoderTick(now + kEscDelayMs);
  TakeCodes(&codes);
  Check(codes.size() >= 2 && codes.size() % 2 == 0);
  for (size_t i = 0; i + 1 < codes.size(); i += 2) {
    Check(codes[i] == 0);
    bool last = i + 2 == codes.size();
    Check(last ? codes[i + 1] == 73 : IsWheel(codes[i + 1]));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoderReset();
  KeyQueueClear();
  if (size > 0 && (data[0] & 0x80)) {
    MouseReports(data, size);
    return 0;
  }
  long now = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    int length = data[at] % 16 + 1;
    now += data[at + 1] % 40;
    at += 2;
    int n = static_cast<int>(size - at) < length ? static_cast<int>(size - at) : length;
    KeyDecoderFeed(data + at, n, now);
    at += static_cast<size_t>(n);
    int wait = KeyDecoderTick(now);
    Check(wait == -1 || (wait > 0 && wait <= kEscDelayMs));
    Check(KeyQueueLength() >= 0 && KeyQueueRoom() >= 0);
    if (data[at - 1] & 1) DrainQueue();
  }
  // Once the delay has passed nothing is left pending.
  Check(KeyDecoderTick(now + kEscDelayMs) == -1);
  DrainQueue();
  return 0;
}
