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

constexpr int kCheckRows = 62;
extern const std::array<Check, kCheckRows> checkTable;

// Which rows a pass tries, worked out from the table when it is built.
// Before its guard, every row has a key its phrases imply: the buffer's
// last character, or for a "k more" row whose guard names no last
// character, the phrase's own last character k places before the end. A
// pass tries the rows whose key holds, in table order; for ordinary text
// that is none at all.
struct GuardEntry {
  uint8_t moreThan;
  uint8_t back;
  char at;
};

constexpr int kMomentsMax = 8;  // distinct k of the "k more" rows
struct CheckDispatch {
  uint64_t byLast[256];  // last character -> rows (bit = row)
  int moments;
  uint8_t momentBack[kMomentsMax];
  uint64_t byMoment[kMomentsMax][256];  // character momentBack places before the last
  GuardEntry guards[kCheckRows];
};
static_assert(kCheckRows <= 64, "a row set is one 64-bit word");
extern const CheckDispatch checkDispatch;
