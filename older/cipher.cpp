#include "older/cipher.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"

// A fixed shuffle of '!'..'~'; any fixed printable text would do, as long
// as every copy holds the same one.
const char kDefaultCipherTable[kCipherTableLength + 1] =
    "(p2s+Jweg=.;qlO>MzQ1bLv?Bh\"I0&~Aj*[o\\S)X%<{UiZ'ac@}6]_$E4C#m!d:F|VGt8Try-xD,9KnH/W37R`NPuYk^5f";
static_assert(sizeof kDefaultCipherTable == kCipherTableLength + 1);

char cipherTable[kCipherTableLength + 1];

constexpr int kFirstCipherCode = '!';  // the cipher alphabet, and the table's
constexpr int kLastCipherCode = '~';
constexpr int kAlphabetSize = 94;
constexpr int kLowestPlain = ' ';      // the plain alphabet runs from here
constexpr int kHeaderBase = 32;        // header characters carry value + 32
constexpr int kFillersMax = 5;         // fillers before the message, 1..5
constexpr int kFillersInBlock = 10;    // before and after together

static bool IsCipherCode(int c) { return c >= kFirstCipherCode && c <= kLastCipherCode; }

void CipherTableDefaults() { std::memcpy(cipherTable, kDefaultCipherTable, sizeof cipherTable); }

constexpr int kTableFileRead = kCipherTableLength + 2;  // a table and its line end

static CipherTableResult TableFault(CipherTableResult r, const char* fileName, const char* what,
                                    std::string* message) {
  *message = FilePath(fileName) + ": " + what;  // where the player keeps it
  return r;
}

// At most this much of the file is read: enough to tell a table from a
// longer file, never endless (a FIFO or a device is refused unopened).
constexpr size_t kTableFileLimit = 1 << 16;

CipherTableResult CipherTableLoad(const char* fileName, std::string* message) {
  int err = 0;
  int fd = FileOpenRegular(fileName, &err);
  if (fd < 0) {
    if (err == ENOENT) return CIPHER_TABLE_DEFAULT;
    return TableFault(CIPHER_TABLE_UNREADABLE, fileName, err == kFileNotRegular ? "not a regular file" : std::strerror(err),
                      message);
  }
  // The file is counted up to the limit, for the message; its start is kept.
  char data[kTableFileRead];
  size_t n = 0;
  err = 0;
  while (n < kTableFileLimit) {
    char chunk[512];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) err = errno;
    if (got <= 0) break;
    size_t g = static_cast<size_t>(got);
    if (n < sizeof data) std::memcpy(data + n, chunk, std::min(g, sizeof data - n));
    n += g;
  }
  close(fd);
  if (err) return TableFault(CIPHER_TABLE_UNREADABLE, fileName, std::strerror(err), message);
  // One final line end is allowed, LF or CR LF.
  if (n <= sizeof data && n > 0 && data[n - 1] == '\n') n--;
  if (n <= sizeof data && n > 0 && data[n - 1] == '\r') n--;
  if (n != kCipherTableLength) {
    char what[96];
    std::snprintf(what, sizeof what, "holds %zu characters; a cipher table is %d characters from '!' to '~'", n,
                  kCipherTableLength);
    return TableFault(CIPHER_TABLE_WRONG_LENGTH, fileName, what, message);
  }
  for (int i = 0; i < kCipherTableLength; i++) {
    if (IsCipherCode(static_cast<unsigned char>(data[i]))) continue;
    char what[96];
    std::snprintf(what, sizeof what, "character %d (code %d) is not one of '!' to '~'", i + 1,
                  static_cast<unsigned char>(data[i]));
    return TableFault(CIPHER_TABLE_BAD_CHARACTER, fileName, what, message);
  }
  std::memcpy(cipherTable, data, kCipherTableLength);
  cipherTable[kCipherTableLength] = 0;
  return CIPHER_TABLE_OK;
}

int FindCipherMarker(const char* s, int n) {
  for (int i = 0; i + kCipherMarkerLength <= n; i++)
    if (std::memcmp(s + i, kCipherMarker, kCipherMarkerLength) == 0) return i;
  return -1;
}

static char RandomFiller() { return static_cast<char>(kFirstCipherCode + RandomBelow(kAlphabetSize)); }

// The table's offset for the message's i-th character, with the key.
static int Offset(int key, int i) { return key + i + static_cast<unsigned char>(cipherTable[i - 1]); }

int Encipher(const char* t, int n, char* out) {
  if (n > kCipherTextMax) n = kCipherTextMax;
  int marker = FindCipherMarker(t, n);
  int r = marker < 0 ? n : marker + kCipherMarkerLength;
  int head = r < kEncipheredMax ? r : kEncipheredMax;
  std::memcpy(out, t, head);
  int length = n - r;
  if (length > kCipherMessageMax) length = kCipherMessageMax;
  // The whole block or nothing: a block cut short can never be read.
  int room = kEncipheredMax - kCipherBlockExtra - r;
  if (length > room) length = room;
  if (marker < 0 || length <= 0) {
    out[head] = 0;
    return head;
  }
  const char* p = t + r;
  int fillers = 1 + RandomBelow(kFillersMax);
  int key = 1 + RandomBelow(kAlphabetSize);
  char* o = out + r;
  *o++ = static_cast<char>(length + kHeaderBase);
  *o++ = static_cast<char>(key + kHeaderBase);
  *o++ = static_cast<char>(fillers + kHeaderBase);
  for (int i = 0; i < fillers; i++) *o++ = RandomFiller();
  int sum = 0;
  for (int i = 1; i <= length; i++) {
    int c = static_cast<unsigned char>(p[i - 1]);
    if (c == '~') c = ' ';
    sum += c;
    int v = c + Offset(key, i);
    while (v > kLastCipherCode) v -= kAlphabetSize;
    *o++ = static_cast<char>(v);
  }
  *o++ = static_cast<char>(sum / length);
  for (int i = fillers; i < kFillersInBlock; i++) *o++ = RandomFiller();
  *o = 0;
  return static_cast<int>(o - out);
}

// Reads a block whose line breaks are not its own.
struct BlockCursor {
  const char* q;
  int n;
  int at;  // -1 before the first character
};

// One character on, never past the last, over line breaks.
static int Next(BlockCursor* c) {
  do {
    if (c->at < c->n - 1) c->at++;
  } while (c->at < c->n - 1 && (c->q[c->at] == '\r' || c->q[c->at] == '\n'));
  return static_cast<unsigned char>(c->q[c->at]);
}

int Decipher(const char* q, int n, char* out) {
  out[0] = 0;
  while (n > 0 && (q[n - 1] == '\r' || q[n - 1] == '\n')) n--;
  if (n == 0) return 0;
  BlockCursor c = {q, n, -1};
  int l = Next(&c);
  int k = Next(&c);
  int f = Next(&c);
  if (!IsCipherCode(l) || !IsCipherCode(k) || f < kFirstCipherCode || f > kHeaderBase + kFillersMax) return 0;
  int length = l - kHeaderBase, key = k - kHeaderBase, fillers = f - kHeaderBase;
  for (int i = 0; i < fillers; i++) Next(&c);
  int sum = 0, read = 0;
  for (int i = 1; i <= length; i++) {
    int v = Next(&c);
    // Nothing outside the cipher alphabet was ever enciphered.
    if (!IsCipherCode(v)) break;
    while (v - Offset(key, i) < kLowestPlain) v += kAlphabetSize;
    int plain = v - Offset(key, i);
    out[i - 1] = static_cast<char>(plain);
    sum += plain;
    read = i;
  }
  if (read < length || Next(&c) != sum / length) {
    out[0] = 0;
    return 0;
  }
  out[length] = 0;
  return length;
}

constexpr int kLineLimitPlain = 127;
constexpr int kLineLimitAfterMarker = 96;  // the marker's own 2 more characters and 94
constexpr int kLineLimitMarked = 113;      // 113 + 14 for the block is 127

int CipherLineLimit(const char* line, int n) {
  int marker = FindCipherMarker(line, n);
  if (marker < 0) return kLineLimitPlain;
  int p = marker + 1;
  return p + kLineLimitAfterMarker < kLineLimitMarked ? p + kLineLimitAfterMarker : kLineLimitMarked;
}
