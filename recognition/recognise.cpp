#include "recognition/recognise.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "panel/panel.h"
#include "recognition/checks.h"
#include "recognition/pieces.h"
#include "screen/capture.h"

void (*reactionObserver)(int row) = nullptr;

// What the characters that arrived imply, noted once per character: the
// rows set aside for the passes of the next few places, and the phrases
// of the contains tests held in the buffer, each with the place in the
// stream of its first occurrence still held. An occurrence can only begin
// anew at the end of the buffer, so the buffer is searched only when a
// first occurrence has left its front.
struct ArrivalNotes {
  uint32_t emptied;                 // the buffer's count of emptyings they belong to
  uint64_t seen;                    // stream places before this were noted
  // What the latest characters allow of keys still to end: [k] holds the
  // rows (phrases) whose keys the last 3 - k characters may begin.
  uint64_t rowsBegun[kKeyLength - 1];
  uint64_t phrasesBegun[kKeyLength - 1];
  static_assert(kKeyHistory == 16, "a slot a bit of a 16-bit word");
  uint64_t keyed[kKeyHistory];      // rows for the pass at place p, at p % kKeyHistory
  uint64_t held;                    // bit per phrase: it occurs in the buffer
  uint64_t earliest;                // the lowest first place of a held phrase; none: UINT64_MAX
  uint64_t first[kHeldPhrasesMax];  // stream place of a held phrase's first occurrence
  uint64_t ready;                   // contains rows whose phrases are held
  uint32_t keyedSlots;              // bit per slot of keyed that holds rows
  uint64_t readyFor;                // the ready rows lastReady was worked out for
  uint64_t lastReady[256 / 64];     // bit per character: a ready row's guard may end on it
};

static ArrivalNotes notes = {0, 0, {}, {}, {}, 0, UINT64_MAX, {}, 0, 0, 0, {}};

// The table the notes belong to.
static const CheckTable* table = &checkTable3;
static const CheckDispatch* dispatch = &checkDispatch;

static bool IsHeld(uint64_t phrases) { return phrases == 0 || (notes.held & phrases) != 0; }

static void HeldChanged() {
  const CheckDispatch& d = *dispatch;
  notes.earliest = UINT64_MAX;
  for (uint64_t p = notes.held; p; p &= p - 1) {
    uint64_t at = notes.first[std::countr_zero(p)];
    if (at < notes.earliest) notes.earliest = at;
  }
  notes.ready = 0;
  if (!notes.held) return;  // every contains row wants a phrase of its own
  for (uint64_t rows = d.containsRows; rows; rows &= rows - 1) {
    int row = std::countr_zero(rows);
    if (IsHeld(d.rowPhrases[row]) && IsHeld(d.rowAlso[row]) && IsHeld(d.rowAlso2[row]))
      notes.ready |= uint64_t{1} << row;
  }
}

// A key may end at b[i], stream place `place`.
[[gnu::noinline]] static void NoteKey(const char* b, int i, uint64_t place, uint64_t rows, uint64_t phrases) {
  const CheckDispatch& d = *dispatch;
  for (int a = 0; a < d.anchors; a++) {
    int slot = static_cast<int>((place + d.anchorBack[a]) % kKeyHistory);
    uint64_t aside = rows & d.anchorRows[a];
    notes.keyed[slot] |= aside;
    notes.keyedSlots |= static_cast<uint32_t>(aside != 0) << slot;
  }
  bool changed = false;
  for (uint64_t maybe = phrases & ~notes.held; maybe; maybe &= maybe - 1) {
    int id = std::countr_zero(maybe);
    std::string_view p = d.held[id];
    int n = static_cast<int>(p.size());
    if (i + 1 < n || std::memcmp(b + i + 1 - n, p.data(), n) != 0) continue;
    notes.held |= uint64_t{1} << id;
    notes.first[id] = place + 1 - n;
    changed = true;
  }
  if (changed) HeldChanged();
}

// b[i] arrived at stream place `place`; the rows set aside for it.
[[gnu::always_inline]] static inline uint64_t NoteArrival(const char* b, int i, uint64_t place) {
  const CharKeys& k = dispatch->byChar[static_cast<uint8_t>(b[i])];
  uint64_t* r = notes.rowsBegun;
  uint64_t* p = notes.phrasesBegun;
  uint64_t rows = k.rows[0] & r[0];
  uint64_t phrases = k.phrases[0] & p[0];
  r[0] = k.rows[1] & r[1];
  r[1] = k.rows[2] & r[2];
  r[2] = k.rows[3];
  p[0] = k.phrases[1] & p[1];
  p[1] = k.phrases[2] & p[2];
  p[2] = k.phrases[3];
  if (rows | phrases) NoteKey(b, i, place, rows, phrases);
  uint64_t& keyed = notes.keyed[place % kKeyHistory];
  rows = keyed;
  keyed = 0;
  notes.keyedSlots &= ~(1u << (place % kKeyHistory));
  return rows;
}

// Brings the notes up to the buffer b of the given length when more than
// its last character is new to them; the rows set aside for this pass.
[[gnu::noinline]] static uint64_t CatchUp(const char* b, int length) {
  const CaptureBuffer& c = captureBuffer;
  uint64_t front = CaptureFirstPlace();
  bool emptied = notes.emptied != c.emptied;
  if (emptied) {
    notes.emptied = c.emptied;
    notes.held = 0;
    HeldChanged();
  }
  if (emptied || notes.seen < front) {
    // Keys begun on characters no longer held end nowhere.
    notes.seen = front;
    std::memset(notes.keyed, 0, sizeof notes.keyed);
    notes.keyedSlots = 0;
    std::memset(notes.rowsBegun, 0, sizeof notes.rowsBegun);
    std::memset(notes.phrasesBegun, 0, sizeof notes.phrasesBegun);
  }
  if (notes.earliest < front) {
    // A first occurrence has gone; the next one, if any, is in the buffer.
    for (uint64_t p = notes.held; p; p &= p - 1) {
      int id = std::countr_zero(p);
      if (notes.first[id] >= front) continue;
      int at = IndexOf(Piece{b, length}, dispatch->held[id]);
      if (at < 0)
        notes.held &= ~(uint64_t{1} << id);
      else
        notes.first[id] = front + static_cast<uint64_t>(at);
    }
    HeldChanged();
  }
  uint64_t rows = 0;
  for (uint64_t place = notes.seen; place < c.appended; place++)
    rows = NoteArrival(b, static_cast<int>(place - front), place);  // no pass ran for the others
  notes.seen = c.appended;
  return rows;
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

// The first occurrence of the row's first held phrase.
static bool Contains(int row, const Check& c, Piece buffer, Match* m) {
  const CheckDispatch& d = *dispatch;
  uint64_t front = CaptureFirstPlace();
  for (int i = 0; i < c.phrases.count; i++) {
    int id = d.rowPhraseIds[row][i];
    if (!(notes.held & (uint64_t{1} << id))) continue;
    int at = static_cast<int>(notes.first[id] - front);
    int n = static_cast<int>(c.phrases.list[i].size());
    m->phrase = i;
    m->found = Piece{buffer.s + at, n};
    m->more = Tail(buffer, at + n);
    return true;
  }
  return false;
}

static bool TestPasses(int row, const Check& c, Piece buffer, Match* m) {
  if (c.kind == CONTAINS) return Contains(row, c, buffer, m);
  for (int i = 0; i < c.phrases.count; i++) {
    if (EndsWith(buffer, c.phrases.list[i], c.more, m)) {
      m->phrase = i;
      return true;
    }
  }
  return false;
}

// A row whose guard passed and whose contains phrases are held.
static void TryRow(int row) {
  const Check& c = table->rows[row];
  Match m;
  if (!TestPasses(row, c, BufferPiece(), &m)) return;
  if (c.also && !c.also(m)) return;
  if (reactionObserver) reactionObserver(row);
  c.react(m);
  if (c.then & THEN_EMPTY) CaptureClear();
  if (c.then & THEN_REDRAW) DrawPanel();
}

[[gnu::noinline]] static void TryRows(uint64_t rows) {
  const CheckDispatch& d = *dispatch;
  int length = CaptureLength();
  const char* b = CaptureText();
  for (; rows; rows &= rows - 1) {
    int row = std::countr_zero(rows);  // lowest first: table order
    const GuardEntry& g = d.guards[row];
    if (length <= g.moreThan || (g.at && b[length - 1 - g.back] != g.at) || (g.last && b[length - 1] != g.last))
      continue;
    if (!IsHeld(d.rowAlso[row]) || !IsHeld(d.rowAlso2[row])) continue;
    TryRow(row);
    // Every guard wants at least one character, so the pass ends when a
    // reaction has emptied the buffer; no reaction changes it otherwise.
    length = CaptureLength();
    if (length == 0) return;
    b = CaptureText();
  }
}

// Another table's notes are of no use: start them afresh, as after an
// emptied buffer.
[[gnu::noinline]] static void UseTable(const CheckTable& t) {
  table = &t;
  dispatch = t.dispatch;
  notes = ArrivalNotes{captureBuffer.emptied - 1, 0, {}, {}, {}, 0, UINT64_MAX, {}, 0, 0, 0, {}};
}

void RecogniseWith(const CheckTable& t) {
  if (&t != table) UseTable(t);
  const CaptureBuffer& c = captureBuffer;
  int length = c.length;
  if (length == 0) return;
  const char* b = c.store + c.start;
  uint64_t place = c.appended - 1;
  uint64_t rows;
  if (notes.seen == place && notes.emptied == c.emptied && notes.earliest > place - length) {
    rows = NoteArrival(b, length - 1, place);
    notes.seen = place + 1;
  } else {
    rows = CatchUp(b, length);
  }
  rows |= dispatch->byLast[static_cast<uint8_t>(b[length - 1])] & notes.ready;
  if (rows) TryRows(rows);
}

// The buffer as it will stand while a run is appended: the text held
// before it, then the run's characters; `end` of them taken so far.
struct Joined {
  const char* held;
  int heldLength;
  const char* run;
  int end;
  char At(int back) const {  // back places before the last character
    int i = end - 1 - back;
    return i >= 0 ? run[i] : held[heldLength + i];
  }
  // From the end: a key's characters have matched, the next rarely does.
  bool EndsWith(std::string_view p) const {
    int n = static_cast<int>(p.size());
    for (int back = 0; back < n; back++)
      if (At(back) != p[n - 1 - back]) return false;
    return true;
  }
};

// NoteKey would find none of these phrases newly held.
static bool NoneNewlyHeld(const Joined& j, int length, uint64_t phrases) {
  for (uint64_t maybe = phrases & ~notes.held; maybe; maybe &= maybe - 1) {
    std::string_view p = dispatch->held[std::countr_zero(maybe)];
    if (length >= static_cast<int>(p.size()) && j.EndsWith(p)) return false;
  }
  return true;
}

// TryRows would pass over every one of these rows before its test.
static bool NoneTried(const Joined& j, int length, uint64_t rows) {
  const CheckDispatch& d = *dispatch;
  for (; rows; rows &= rows - 1) {
    int row = std::countr_zero(rows);
    const GuardEntry& g = d.guards[row];
    if (length <= g.moreThan || (g.at && j.At(g.back) != g.at) || (g.last && j.At(0) != g.last)) continue;
    if (!IsHeld(d.rowAlso[row]) || !IsHeld(d.rowAlso2[row])) continue;
    return false;
  }
  return true;
}

// Where a key may end in a run: true when the pass would only note it,
// and then it is noted (the rows set aside for later places).
[[gnu::noinline]] static bool QuietKey(const Joined& j, int length, uint64_t place, uint64_t rows,
                                       uint64_t phrases, uint64_t tried) {
  const CheckDispatch& d = *dispatch;
  tried |= rows & ~d.laterRows;  // k = 0: the pass tries them here
  if (phrases && !NoneNewlyHeld(j, length, phrases)) return false;
  if (tried && !NoneTried(j, length, tried)) return false;
  if (rows & d.laterRows)
    for (int a = 0; a < d.anchors; a++) {
      uint64_t aside = rows & d.anchorRows[a];
      if (d.anchorBack[a] == 0 || !aside) continue;
      int slot = static_cast<int>((place + d.anchorBack[a]) % kKeyHistory);
      notes.keyed[slot] |= aside;
      notes.keyedSlots |= 1u << slot;
    }
  notes.keyed[place % kKeyHistory] = 0;
  notes.keyedSlots &= ~(1u << (place % kKeyHistory));
  return true;
}

// The first place from place + from on that has rows set aside, as an
// offset from place; none: INT_MAX.
static int NextKeyed(uint64_t place, int from) {
  uint16_t ahead = std::rotr(static_cast<uint16_t>(notes.keyedSlots), static_cast<int>((place + from) % kKeyHistory));
  return ahead ? from + std::countr_zero(ahead) : INT_MAX;
}

// The characters on which a ready row may be tried, for the rows ready now.
static void KeepLastReady() {
  if (notes.readyFor == notes.ready) return;
  notes.readyFor = notes.ready;
  std::memset(notes.lastReady, 0, sizeof notes.lastReady);
  for (uint64_t rows = notes.ready; rows; rows &= rows - 1) {
    // As byLast has it: a guard's last character, or any.
    uint8_t last = static_cast<uint8_t>(dispatch->guards[std::countr_zero(rows)].last);
    if (last)
      notes.lastReady[last / 64] |= uint64_t{1} << (last % 64);
    else
      std::memset(notes.lastReady, 0xff, sizeof notes.lastReady);
  }
}

int QuietRunWith(const CheckTable& t, const char* s, int n) {
  const CaptureBuffer& c = captureBuffer;
  // The passes would first catch the notes up, or start another table's.
  if (&t != table || notes.emptied != c.emptied || notes.seen != c.appended) return 0;
  // Once the buffer is full its front moves a place a character; a held
  // phrase's first occurrence leaving it would send the pass searching.
  int room = c.limit - c.length;
  uint64_t front = CaptureFirstPlace();
  if (notes.earliest != UINT64_MAX && notes.earliest - front + room < static_cast<uint64_t>(n))
    n = static_cast<int>(notes.earliest - front) + room;
  const CheckDispatch& d = *dispatch;
  KeepLastReady();
  const uint64_t ready = notes.ready;
  const uint64_t unheld = ~notes.held;  // a held phrase's key ending gives nothing to do
  const uint64_t place = c.appended;
  const uint8_t* u = reinterpret_cast<const uint8_t*>(s);
  // A key's end is read off the last four characters' places in keys. The
  // keys begun before the run stand in as three characters of their own.
  constexpr uint64_t kAny = ~uint64_t{0};
  static constexpr CharKeys kAnyKeys = {{kAny, kAny, kAny, kAny}, {kAny, kAny, kAny, kAny}};
  const CharKeys begun = {{kAny, notes.rowsBegun[0], notes.rowsBegun[1], notes.rowsBegun[2]},
                          {kAny, notes.phrasesBegun[0], notes.phrasesBegun[1], notes.phrasesBegun[2]}};
  auto keysAt = [&](int j) { return j >= 0 ? &d.byChar[u[j]] : j == -1 ? &begun : &kAnyKeys; };
  int keyedAt = NextKeyed(place, 0);
  int i = 0;
  while (i < n) {
    if (i > 0 && i != keyedAt) {
      // Past characters whose pair ends no key and on which no ready row
      // is tried: the pass only notes them.
      int stop = std::min(n, keyedAt);
      for (; i < stop; i++) {
        unsigned pair = unsigned{u[i - 1]} << 8 | u[i];
        if (((d.keyPairs[pair / 64] | notes.lastReady[u[i] / 64]) >> (u[i] % 64)) & 1) break;
      }
      if (i == n) break;
    }
    const CharKeys* k = &d.byChar[u[i]];
    const CharKeys* k1 = keysAt(i - 1);
    const CharKeys* k2 = keysAt(i - 2);
    const CharKeys* k3 = keysAt(i - 3);
    uint64_t rows = k->rows[0] & k1->rows[1] & k2->rows[2] & k3->rows[3];
    uint64_t phrases = k->phrases[0] & k1->phrases[1] & k2->phrases[2] & k3->phrases[3] & unheld;
    uint64_t contains = d.byLast[u[i]] & ready;
    if ((rows | phrases | contains) || i == keyedAt) {
      int length = i < room ? c.length + i + 1 : c.limit;
      uint64_t tried = notes.keyed[(place + i) % kKeyHistory] | contains;
      if (!QuietKey(Joined{CaptureText(), c.length, s, i + 1}, length, place + i, rows, phrases, tried)) break;
      keyedAt = NextKeyed(place, i + 1);
    }
    i++;
  }
  const CharKeys* k1 = keysAt(i - 1);
  const CharKeys* k2 = keysAt(i - 2);
  const CharKeys* k3 = keysAt(i - 3);
  notes.rowsBegun[0] = k1->rows[1] & k2->rows[2] & k3->rows[3];
  notes.rowsBegun[1] = k1->rows[2] & k2->rows[3];
  notes.rowsBegun[2] = k1->rows[3];
  notes.phrasesBegun[0] = k1->phrases[1] & k2->phrases[2] & k3->phrases[3];
  notes.phrasesBegun[1] = k1->phrases[2] & k2->phrases[3];
  notes.phrasesBegun[2] = k1->phrases[3];
  notes.seen += i;
  return i;
}

void Recognise() { RecogniseWith(checkTable3); }
int QuietRun(const char* s, int n) { return QuietRunWith(checkTable3, s, n); }
