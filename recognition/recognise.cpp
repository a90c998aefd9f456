#include "recognition/recognise.h"

#include <bit>
#include <cstring>

#include "recognition/checks.h"
#include "recognition/pieces.h"
#include "screen/capture.h"

void (*reactionObserver)(int row) = nullptr;

// Most labels begin with a line feed, so they can only start where the
// buffer holds one. The line feeds are found once per pass, when the
// first such label is looked for.
struct LineFeeds {
  unsigned pass;  // the pass they were found in
  int count;      // -1: too many to keep, search the text instead
  uint8_t at[kCaptureMax];
};

static unsigned passNumber = 0;
static LineFeeds lineFeeds = {0, 0, {}};

static const LineFeeds& LineFeedsOf(Piece buffer) {
  LineFeeds& f = lineFeeds;
  if (f.pass == passNumber) return f;
  f.pass = passNumber;
  f.count = 0;
  const char* from = buffer.s;
  const char* end = buffer.s + buffer.n;
  while (const void* hit = std::memchr(from, '\n', static_cast<size_t>(end - from))) {
    const char* lf = static_cast<const char*>(hit);
    if (f.count == kCaptureMax || lf - buffer.s > 255) {
      f.count = -1;
      break;
    }
    f.at[f.count++] = static_cast<uint8_t>(lf - buffer.s);
    from = lf + 1;
  }
  return f;
}

// p, n characters, stands at s: the first and last characters decide
// almost every time without a call.
static bool StandsAt(const char* s, std::string_view p) {
  int n = static_cast<int>(p.size());
  return s[0] == p[0] && s[n - 1] == p[n - 1] && std::memcmp(s + 1, p.data() + 1, n - 1) == 0;
}

static bool EndsWith(Piece buffer, std::string_view p, int more, Match* m) {
  int n = static_cast<int>(p.size());
  int end = buffer.n - more;
  if (end < n || !StandsAt(buffer.s + end - n, p)) return false;
  m->found = Piece{buffer.s + end - n, n};
  m->more = Piece{buffer.s + end, more};
  return true;
}

// The first occurrence of p.
static int FindIn(Piece buffer, std::string_view p) {
  if (p[0] != '\n') return IndexOf(buffer, p);
  const LineFeeds& f = LineFeedsOf(buffer);
  if (f.count < 0) return IndexOf(buffer, p);
  int n = static_cast<int>(p.size());
  for (int i = 0; i < f.count && f.at[i] + n <= buffer.n; i++) {
    const char* s = buffer.s + f.at[i];
    if (s[1] == p[1] && StandsAt(s, p)) return f.at[i];
  }
  return -1;
}

static bool Contains(Piece buffer, std::string_view p, Match* m) {
  int i = FindIn(buffer, p);
  if (i < 0) return false;
  int n = static_cast<int>(p.size());
  m->found = Piece{buffer.s + i, n};
  m->more = Tail(buffer, i + n);
  return true;
}

static bool TestPasses(const Check& c, Piece buffer, Match* m) {
  for (int i = 0; i < c.phrases.count; i++) {
    std::string_view p = c.phrases.list[i];
    bool hit = c.kind == CONTAINS ? Contains(buffer, p, m) : EndsWith(buffer, p, c.more, m);
    if (hit) {
      m->phrase = i;
      return true;
    }
  }
  return false;
}

static bool ContainsOneOf(Piece buffer, Phrases p) {
  for (int i = 0; i < p.count; i++)
    if (FindIn(buffer, p.list[i]) >= 0) return true;
  return p.count == 0;
}

// A row whose guard passed.
static void TryRow(int row) {
  const Check& c = checkTable[row];
  Piece buffer = BufferPiece();
  Match m;
  if (!TestPasses(c, buffer, &m)) return;
  if (!ContainsOneOf(buffer, c.alsoContains) || !ContainsOneOf(buffer, c.alsoContains2)) return;
  if (c.also && !c.also(m)) return;
  if (reactionObserver) reactionObserver(row);
  c.react(m);
}

// The rows whose key holds for the buffer b of the given length.
static uint64_t KeyedRows(const char* b, int length) {
  const CheckDispatch& d = checkDispatch;
  uint64_t rows = d.byLast[static_cast<uint8_t>(b[length - 1])];
  for (int i = 0; i < d.moments; i++)
    if (length > d.momentBack[i]) rows |= d.byMoment[i][static_cast<uint8_t>(b[length - 1 - d.momentBack[i]])];
  return rows;
}

void Recognise() {
  int length = CaptureLength();
  if (length == 0) return;
  passNumber++;
  const char* b = CaptureText();
  for (uint64_t rows = KeyedRows(b, length); rows; rows &= rows - 1) {
    int row = std::countr_zero(rows);  // lowest first: table order
    const GuardEntry& g = checkDispatch.guards[row];
    if (length <= g.moreThan || (g.at && b[length - 1 - g.back] != g.at)) continue;
    TryRow(row);
    // Every guard wants at least one character, so the pass ends when a
    // reaction has emptied the buffer.
    length = CaptureLength();
    if (length == 0) return;
    b = CaptureText();
  }
}
