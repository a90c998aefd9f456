#include "recognition/recognise.h"

#include <bit>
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
  uint64_t keyed[kKeyHistory];      // rows for the pass at place p, at p % kKeyHistory
  uint64_t held;                    // bit per phrase: it occurs in the buffer
  uint64_t earliest;                // the lowest first place of a held phrase; none: UINT64_MAX
  uint64_t first[kHeldPhrasesMax];  // stream place of a held phrase's first occurrence
  uint64_t ready;                   // contains rows whose phrases are held
};

static ArrivalNotes notes = {0, 0, {}, {}, {}, 0, UINT64_MAX, {}, 0};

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
  for (uint64_t rows = d.containsRows; rows; rows &= rows - 1) {
    int row = std::countr_zero(rows);
    if (IsHeld(d.rowPhrases[row]) && IsHeld(d.rowAlso[row]) && IsHeld(d.rowAlso2[row]))
      notes.ready |= uint64_t{1} << row;
  }
}

// A key may end at b[i], stream place `place`.
[[gnu::noinline]] static void NoteKey(const char* b, int i, uint64_t place, uint64_t rows, uint64_t phrases) {
  const CheckDispatch& d = *dispatch;
  for (int a = 0; a < d.anchors; a++)
    notes.keyed[(place + d.anchorBack[a]) % kKeyHistory] |= rows & d.anchorRows[a];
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
  notes = ArrivalNotes{captureBuffer.emptied - 1, 0, {}, {}, {}, 0, UINT64_MAX, {}, 0};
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

void Recognise() { RecogniseWith(checkTable3); }
