// A table of checks, any edition's: its rows as data (a guard, a test on
// the end of the capture buffer, its phrases, the reaction and what
// follows it), built at compile time: the rows' constructors, the guards
// completed from the phrases (and refused where they would refuse their
// own phrases), and the dispatch the pass works from. Every edition's
// table goes through the same checks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A view of capture-buffer text. Valid until the next character is
// appended; reactions read what they need before anything is sent.
struct Piece {
  const char* s;
  int n;
};

// The cheap pre-test: L > moreThan, B[L - back] == at (unless at is 0) and
// B[L] == last (unless last is 0).
struct Guard {
  int moreThan;
  int back;
  char at;
  char last;
};

enum TestKind : uint8_t {
  ENDS_WITH,       // the buffer ends with one of the phrases
  ENDS_WITH_MORE,  // ... followed by exactly `more` characters
  CONTAINS,        // one of the phrases occurs; its first occurrence is used
};

struct Phrases {
  const std::string_view* list;
  int count;
};

template <int N>
constexpr Phrases Of(const std::string_view (&list)[N]) {
  return Phrases{list, N};
}

// Where the test found its phrase.
struct Match {
  int phrase;   // index in the row's phrase list
  Piece found;  // the phrase in the buffer
  Piece more;   // the characters after it, to the end of the buffer
};

// What the pass does after a reaction, so that reactions need not end
// alike: empty the capture buffer, then redraw the panel.
enum Ending : uint8_t {
  THEN_NOTHING = 0,
  THEN_EMPTY = 1,
  THEN_REDRAW = 2,
  THEN_EMPTY_REDRAW = THEN_EMPTY | THEN_REDRAW,
};

struct Check {
  int number;                       // place in the pass
  const char* name;
  Guard guard;                      // moreThan -1: taken from the phrases
  TestKind kind;
  int more;                         // for ENDS_WITH_MORE
  Phrases phrases;
  Phrases alsoContains;             // one of these occurs as well (if any)
  Phrases alsoContains2;            // and one of these
  bool (*also)(const Match& m);     // a further condition, or nullptr
  void (*react)(const Match& m);
  Ending then;                      // after the reaction
};

constexpr int kCheckRowsMax = 64;  // a row set is one 64-bit word


// Which rows a pass tries, worked out from the table when it is built.
// Every row has a key its phrases imply: the last four characters of its
// phrases, which end the buffer, or for a "k more" row end it k places
// before its end. As each character arrives, the rows whose key may end
// there are worked out from what it and the three before it allow, and
// set aside for the pass k characters later; a pass tries the rows set
// aside for it, in table order (a row tried needlessly fails its test).
// For ordinary text that is none at all. Contains rows are keyed by their
// guard's last character and tried only while one of their phrases is
// held in the buffer: those phrases are noted as they arrive, by the same
// keys, so that a pass never searches for them.
struct GuardEntry {
  uint8_t moreThan;
  uint8_t back;
  char at;
  char last;
};

constexpr int kKeyLength = 4;        // characters of a key; every phrase has as many
constexpr int kKeyHistory = 16;      // every k is below this
constexpr int kAnchorsMax = 8;       // distinct k of the rows, 0 included
constexpr int kHeldPhrasesMax = 64;  // distinct phrases of contains tests
constexpr int kRowPhrasesMax = 8;    // phrases of one contains row

// Where a character may stand in keys: [k] is k places before the key's
// end. One character's places share a cache line.
struct alignas(64) CharKeys {
  uint64_t rows[kKeyLength];     // rows whose key may hold it there
  uint64_t phrases[kKeyLength];  // contains phrases that may
};

struct CheckDispatch {
  CharKeys byChar[256];
  int anchors;
  uint8_t anchorBack[kAnchorsMax];                   // k of each anchor
  uint64_t anchorRows[kAnchorsMax];                  // the rows of that k
  uint64_t laterRows;                                // rows of every k but 0
  uint64_t byLast[256];                              // contains rows by their guard's last character
  uint64_t containsRows;
  GuardEntry guards[kCheckRowsMax];
  int heldCount;
  std::string_view held[kHeldPhrasesMax];            // the phrases contains tests look for
  uint64_t rowPhrases[kCheckRowsMax];                   // a contains row's own phrases (bit = phrase)
  uint64_t rowAlso[kCheckRowsMax];                      // one of these must be held as well (if any)
  uint64_t rowAlso2[kCheckRowsMax];                     // and one of these
  uint8_t rowPhraseIds[kCheckRowsMax][kRowPhrasesMax];  // a contains row's phrases in list order
  // Bit (before << 8 | last): a row's or phrase's key may end in these two
  // characters. Most pairs end none, and a run passes over them unread.
  uint64_t keyPairs[256 * 256 / 64];
};

// A table and what its pass works from.
struct CheckTable {
  const Check* rows;
  int count;
  const CheckDispatch* dispatch;
};


namespace check_builder {

using sv = std::string_view;

constexpr Guard kFromPhrases = {-1, 0, 0, 0};
constexpr Guard MoreThan(int n, char last) { return Guard{n, 0, 0, last}; }
constexpr Guard MoreThanAt(int n, int back, char at) { return Guard{n, back, at, 0}; }

constexpr Check EndsWith(int number, const char* name, Phrases p, void (*react)(const Match&), Ending then,
                         Guard g = kFromPhrases, bool (*also)(const Match&) = nullptr) {
  return Check{number, name, g, ENDS_WITH, 0, p, {}, {}, also, react, then};
}

constexpr Check EndsWithMore(int number, const char* name, Phrases p, int more, void (*react)(const Match&),
                             Ending then, Guard g = kFromPhrases) {
  return Check{number, name, g, ENDS_WITH_MORE, more, p, {}, {}, nullptr, react, then};
}

constexpr Check Contains(int number, const char* name, Guard g, Phrases p, void (*react)(const Match&),
                         Ending then, bool (*also)(const Match&) = nullptr) {
  return Check{number, name, g, CONTAINS, 0, p, {}, {}, also, react, then};
}

constexpr Check AlsoContains(Check c, Phrases a, Phrases b = {}) {
  c.alsoContains = a;
  c.alsoContains2 = b;
  return c;
}

constexpr Check WithAlso(Check c, bool (*also)(const Match&)) {
  c.also = also;
  return c;
}

// --- Completing the guards -------------------------------------------------
// A derived guard only says what every phrase of the row implies, so it
// can never refuse a match: the shortest phrase's length, the last
// character when all phrases share it, and the rarest character all
// phrases hold at one distance from the end (inside the line, for
// phrases that end a line).

constexpr int Rarity(char c) {
  if (c == '\r' || c == '\n') return 4;
  if (c >= 'A' && c <= 'Z') return 2;
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 1;
  if (c == ' ') return 0;
  return 3;
}

constexpr int Shortest(Phrases p) {
  int n = p.count ? static_cast<int>(p.list[0].size()) : 0;
  for (int i = 1; i < p.count; i++)
    if (static_cast<int>(p.list[i].size()) < n) n = static_cast<int>(p.list[i].size());
  return n;
}

constexpr int Longer(int a, int b) { return a > b ? a : b; }

// The character every phrase holds `back` places before the buffer's end
// when the row matches, or 0 when they differ.
constexpr char SharedAt(const Check& c, int back) {
  int fromEnd = back - (c.kind == ENDS_WITH_MORE ? c.more : 0);
  char shared = 0;
  for (int i = 0; i < c.phrases.count; i++) {
    sv p = c.phrases.list[i];
    char ch = p[p.size() - 1 - fromEnd];
    if (i > 0 && ch != shared) return 0;
    shared = ch;
  }
  return shared;
}

constexpr Check Completed(Check c) {
  if (c.kind == CONTAINS) {
    if (c.guard.moreThan < 0) throw "a contains row needs its guard";
    if (c.phrases.count == 0) throw "a contains row needs a phrase";
    return c;
  }
  int more = c.kind == ENDS_WITH_MORE ? c.more : 0;
  int shortest = Shortest(c.phrases) + more;
  if (c.guard.moreThan < 0) c.guard.moreThan = shortest - 1;
  // A buffer that passes the test is at least this long.
  int implied = Longer(shortest, Longer(Shortest(c.alsoContains), Shortest(c.alsoContains2)));
  if (c.guard.moreThan >= implied) throw "the guard's length refuses a phrase";
  if (c.guard.at && SharedAt(c, c.guard.back) != c.guard.at) throw "the guard's character is not in every phrase";
  if (c.kind == ENDS_WITH && SharedAt(c, 0)) {
    if (c.guard.last && c.guard.last != SharedAt(c, 0)) throw "the guard's last character is not the phrases'";
    c.guard.last = SharedAt(c, 0);
  }
  if (c.guard.at == 0) {
    // After a line end, look inside the line: every line ends alike.
    bool lineEnd = c.guard.last == '\r' || c.guard.last == '\n';
    int best = 0;  // a blank is no better than nothing
    for (int back = more + (c.guard.last ? 1 : 0); back < shortest && best < 4; back++) {
      char ch = SharedAt(c, back);
      if (lineEnd && (ch == '\r' || ch == '\n')) continue;
      if (ch && Rarity(ch) > best) {
        c.guard.at = ch;
        c.guard.back = back;
        best = Rarity(ch);
      }
    }
  }
  return c;
}

template <size_t N>
constexpr std::array<Check, N> CompletedTable(const std::array<Check, N>& raw) {
  static_assert(N <= kCheckRowsMax, "a row set is one 64-bit word");
  std::array<Check, N> t = raw;
  for (Check& c : t) c = Completed(c);
  for (size_t i = 1; i < N; i++)
    if (t[i].number < t[i - 1].number) throw "rows out of pass order";
  return t;
}

constexpr GuardEntry EntryFor(const Check& c) {
  if (c.guard.moreThan > 255 || c.guard.back > c.guard.moreThan) throw "a guard that does not fit its entry";
  return GuardEntry{static_cast<uint8_t>(c.guard.moreThan), static_cast<uint8_t>(c.guard.back), c.guard.at,
                    c.guard.last};
}

constexpr int AnchorOf(CheckDispatch& d, int back) {
  for (int i = 0; i < d.anchors; i++)
    if (d.anchorBack[i] == back) return i;
  if (d.anchors == kAnchorsMax) throw "too many distinct k";
  d.anchorBack[d.anchors] = static_cast<uint8_t>(back);
  return d.anchors++;
}

constexpr int HeldIdOf(CheckDispatch& d, sv p) {
  for (int i = 0; i < d.heldCount; i++)
    if (d.held[i] == p) return i;
  if (d.heldCount == kHeldPhrasesMax) throw "too many contains phrases";
  d.held[d.heldCount] = p;
  return d.heldCount++;
}

constexpr uint64_t HeldMask(CheckDispatch& d, Phrases p) {
  uint64_t mask = 0;
  for (int i = 0; i < p.count; i++) mask |= uint64_t{1} << HeldIdOf(d, p.list[i]);
  return mask;
}

// Each phrase's key: its last characters, as rows or phrases (`bit`).
constexpr void KeyPhrases(CheckDispatch& d, Phrases p, uint64_t bit, bool asPhrase) {
  for (int i = 0; i < p.count; i++) {
    sv s = p.list[i];
    if (static_cast<int>(s.size()) < kKeyLength) throw "a phrase shorter than its key";
    for (int back = 0; back < kKeyLength; back++) {
      CharKeys& k = d.byChar[static_cast<uint8_t>(s[s.size() - 1 - back])];
      (asPhrase ? k.phrases : k.rows)[back] |= bit;
    }
  }
}

template <size_t N>
constexpr CheckDispatch BuildDispatch(const std::array<Check, N>& t) {
  CheckDispatch d{};
  for (int row = 0; row < static_cast<int>(N); row++) {
    const Check& c = t[row];
    uint64_t bit = uint64_t{1} << row;
    d.guards[row] = EntryFor(c);
    d.rowAlso[row] = HeldMask(d, c.alsoContains);
    d.rowAlso2[row] = HeldMask(d, c.alsoContains2);
    if (c.kind == CONTAINS) {
      d.containsRows |= bit;
      if (c.phrases.count > kRowPhrasesMax) throw "too many phrases in a contains row";
      d.rowPhrases[row] = HeldMask(d, c.phrases);
      for (int i = 0; i < c.phrases.count; i++)
        d.rowPhraseIds[row][i] = static_cast<uint8_t>(HeldIdOf(d, c.phrases.list[i]));
      if (c.guard.last)
        d.byLast[static_cast<uint8_t>(c.guard.last)] |= bit;
      else
        for (uint64_t& rows : d.byLast) rows |= bit;
    } else {
      int k = c.kind == ENDS_WITH_MORE ? c.more : 0;
      if (k >= kKeyHistory) throw "a k beyond the key history";
      d.anchorRows[AnchorOf(d, k)] |= bit;
      if (k) d.laterRows |= bit;
      KeyPhrases(d, c.phrases, bit, false);
    }
  }
  for (int i = 0; i < d.heldCount; i++) KeyPhrases(d, Phrases{&d.held[i], 1}, uint64_t{1} << i, true);
  for (int last = 0; last < 256; last++) {
    const CharKeys& l = d.byChar[last];
    if (!(l.rows[0] | l.phrases[0])) continue;
    for (int before = 0; before < 256; before++) {
      const CharKeys& b = d.byChar[before];
      if ((l.rows[0] & b.rows[1]) | (l.phrases[0] & b.phrases[1]))
        d.keyPairs[(before << 8 | last) / 64] |= uint64_t{1} << (last % 64);
    }
  }
  return d;
}

}  // namespace check_builder
