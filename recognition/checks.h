// The game-text checks as data: each row is a guard, a test on the end of
// the capture buffer, its phrases and the reaction that runs on a match.
// The rows are walked in table order on every pass; a check made of
// several steps is several consecutive rows with the same number.
#pragma once
#include <array>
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
};

constexpr int kCheckRowsMax = 64;  // a row set is one 64-bit word
constexpr int kCheckRows = 62;     // the newer edition's table
extern const std::array<Check, kCheckRows> checkTable;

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
  uint64_t byLast[256];                              // contains rows by their guard's last character
  uint64_t containsRows;
  GuardEntry guards[kCheckRowsMax];
  int heldCount;
  std::string_view held[kHeldPhrasesMax];            // the phrases contains tests look for
  uint64_t rowPhrases[kCheckRowsMax];                   // a contains row's own phrases (bit = phrase)
  uint64_t rowAlso[kCheckRowsMax];                      // one of these must be held as well (if any)
  uint64_t rowAlso2[kCheckRowsMax];                     // and one of these
  uint8_t rowPhraseIds[kCheckRowsMax][kRowPhrasesMax];  // a contains row's phrases in list order
};
extern const CheckDispatch checkDispatch;

// A table and what its pass works from.
struct CheckTable {
  const Check* rows;
  int count;
  const CheckDispatch* dispatch;
};
extern const CheckTable checkTable3;
