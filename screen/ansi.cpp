/*
 * Interprets the host's ANSI sequences one byte at a time. AnsiTranslate passes ordinary bytes to
 * AnsiEmit and gathers a sequence in ansi.pending from ESC on; a final character found by
 * FindFinal runs its action, which takes its numbers out of pending through AnsiNextParameter.
 * Sequences that make no sense go out as text. SelectRendition notes colours and flags, and the
 * next emitted character turns them into an attribute. The returned text lives in ansi.output and
 * is overwritten by the next call.
 */
#include "screen/ansi.h"

#include <cstring>

#include "platform/video.h"
#include "state/edition.h"

AnsiState ansi;

constexpr uint8_t kEsc = 0x1B;

// SGR colour 0..7 to PC colour number.
static const int kColourMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AnsiInit() {
  std::memset(&ansi, 0, sizeof ansi);
  // 10 is 8 + 2, already bright, so it needs no pass through AnsiTakeRendition.
  ansi.foreground = 10;
  ansi.background = 0;
  ansi.attributeChanged = false;
  ansi.bold = true;
  ansi.blink = false;
  ansi.reverse = false;
  ansi.savedRow = -1;
  ansi.savedColumn = -1;
}

static void Append(uint8_t c) {
  if (ansi.output.n < kOutputMax) ansi.output.s[ansi.output.n++] = static_cast<char>(c);
}

// Folds the flags into the colour numbers. After SGR 1;31 the foreground 4 becomes 12; with
// reverse as well, 12 moves to the background, where AnsiTextAttribute keeps its low three bits
// and gives 0x40.
void AnsiTakeRendition() {
  if (ansi.bold) ansi.foreground |= 8;
  if (ansi.blink) ansi.foreground |= 16;
  if (ansi.reverse) {
    int t = ansi.foreground;
    ansi.foreground = ansi.background;
    ansi.background = t;
  }
  ansi.attributeChanged = false;
}

void AnsiEmit(uint8_t c) {
  if (ansi.attributeChanged) AnsiTakeRendition();
  TextSetAttr(AnsiTextAttribute());
  switch (c) {
    case 0x08:  // backspace erases what it passes over
      Append(8);
      Append(' ');
      Append(8);
      break;
    case 0x0B:  // vertical tab: home
      TextGotoXY(1, 1);
      break;
    case 0x0C:  // form feed: clear the window
      // 0x8F drops the background bits, so the window clears to black; the next AnsiEmit sets the
      // full attribute again.
      TextSetAttr(text.attr & 0x8F);
      TextClrScr();
      break;
    default:
      Append(c);
  }
}

static void Flush(const char* t, int n) {
  for (int i = 0; i < n; i++) AnsiEmit(static_cast<uint8_t>(t[i]));
}

// Gives up on a sequence and emits it with c as ordinary characters. An ESC passed here is emitted
// too and does not start a new sequence.
static void FlushPendingWith(uint8_t c) {
  ansi.pending[ansi.pendingLength++] = static_cast<char>(c);
  Flush(ansi.pending, ansi.pendingLength);
  ansi.pendingLength = 0;
}

static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

static const AnsiFinal* FindIn(const AnsiFinal* table, int count, uint8_t c) {
  for (int i = 0; i < count; i++)
    if (static_cast<uint8_t>(table[i].final) == c) return &table[i];
  return nullptr;
}

static const AnsiFinal* FindFinal(uint8_t c) {
  // The edition's rows are searched first, so they override the shared table.
  const AnsiFinal* f = FindIn(edition->ansi.rows, edition->ansi.count, c);
  return f ? f : FindIn(kAnsiFinals, kAnsiFinalCount, c);
}

static void Delete(int from, int n) {
  std::memmove(ansi.pending + from, ansi.pending + from + n, ansi.pendingLength - from - n);
  ansi.pendingLength -= n;
}

// Each call removes the number it returns. For ESC[5;12H pending holds "5;12" after the bracket:
// the calls give 5, then 12, then -1. A leading ';' counts as an omitted number and gives 0.
int AnsiNextParameter() {
  bool digit = false;
  for (int i = 2; i < ansi.pendingLength; i++) digit = digit || IsDigit(ansi.pending[i]);
  if (!digit) return -1;
  if (ansi.pending[2] == ';') {
    Delete(2, 1);
    return 0;
  }
  int n = 1;
  while (n < 3 && 2 + n < ansi.pendingLength && IsDigit(ansi.pending[2 + n])) n++;
  if (n == 3) {  // three digits: the sequence goes out as text
    FlushPendingWith(static_cast<uint8_t>(ansi.final));
    return -1;
  }
  int value = 0;
  for (int i = 0; i < n; i++) value = value * 10 + (ansi.pending[2 + i] - '0');
  if (2 + n < ansi.pendingLength && ansi.pending[2 + n] == ';') n++;
  Delete(2, n);
  return value;
}

const AnsiText& AnsiTranslate(uint8_t c) {
  ansi.output.n = 0;
  if (ansi.pendingLength == 0 && c != kEsc) {
    AnsiEmit(c);
  } else if (c == kEsc) {
    if (ansi.pendingLength == 0)
      ansi.pending[ansi.pendingLength++] = static_cast<char>(kEsc);
    else
      FlushPendingWith(kEsc);
  } else if (ansi.pendingLength == 1) {
    if (c == '[')
      ansi.pending[ansi.pendingLength++] = '[';
    else
      FlushPendingWith(c);
  } else if (c == '[') {
    FlushPendingWith('[');
  } else if (IsDigit(c) || c == ';') {  // no final is one: the table is not searched
    ansi.pending[ansi.pendingLength++] = static_cast<char>(c);
    // At 51 characters the sequence is given up as text, which keeps pending, with its 52 places,
    // from overflowing.
    if (ansi.pendingLength > kPendingMax) {
      Flush(ansi.pending, ansi.pendingLength);
      ansi.pendingLength = 0;
    }
  } else if (const AnsiFinal* f = FindFinal(c)) {
    // Set before the action runs, because AnsiNextParameter emits it when it meets three digits.
    ansi.final = static_cast<char>(c);
    f->action();
    ansi.pendingLength = 0;
  } else {
    FlushPendingWith(c);
  }
  ansi.output.s[ansi.output.n] = 0;
  return ansi.output;
}

// A missing count means 1, but a written 0 stays 0 and moves nothing.
static int CountOrOne() {
  int n = AnsiNextParameter();
  return n == -1 ? 1 : n;
}

static void CursorUp() {  // CUU
  int n = CountOrOne();
  TextGotoXY(TextWhereX(), TextWhereY() - n >= 1 ? TextWhereY() - n : 1);
}

static void CursorDown() {  // CUD, bounded by 25 rows
  int n = CountOrOne();
  TextGotoXY(TextWhereX(), TextWhereY() + n <= 25 ? TextWhereY() + n : 25);
}

static void CursorRight() {  // CUF, bounded by 80 columns
  int n = CountOrOne();
  TextGotoXY(TextWhereX() + n <= 80 ? TextWhereX() + n : 80, TextWhereY());
}

static void CursorLeft() {  // CUB
  int n = CountOrOne();
  TextGotoXY(TextWhereX() - n >= 1 ? TextWhereX() - n : 1, TextWhereY());
}

void AnsiReadPosition(int* row, int* column) {
  *row = AnsiNextParameter();
  *column = AnsiNextParameter();
  if (*row < 1) *row = 1;
  if (*column < 1) *column = 1;
}

static void CursorPosition() {  // CUP, HVP
  int row, column;
  AnsiReadPosition(&row, &column);
  // A place outside 80 by 25 is ignored, while the relative moves stop at the edge.
  if (column > 80 || row > 25) return;
  TextGotoXY(column, row);
}

// Clears whole rows, then puts the cursor back where it was.
static void ClearRows(int from, int to) {
  int x = TextWhereX(), y = TextWhereY();
  for (int r = from; r <= to; r++) {
    TextGotoXY(1, r);
    TextClrEol();
  }
  TextGotoXY(x, y);
}

static void EraseDisplay() {  // ED
  int n = AnsiNextParameter();
  if (n != 0 && n != 1 && n != 2) return;
  TextSetAttr(text.attr & 0x8F);
  if (n == 2)
    TextClrScr();
  else if (n == 0)
    ClearRows(TextWhereY(), TextHeight());
  else
    ClearRows(1, TextWhereY());
}

static void EraseLine() {  // EL
  TextSetAttr(text.attr & 0x8F);
  TextClrEol();
}

static void ResetColours() {
  ansi.foreground = 7;
  ansi.background = 0;
  ansi.bold = ansi.blink = ansi.reverse = false;
}

static void SelectRendition() {  // SGR
  // A length of 2 is a bare ESC[m, which resets like a 0. ESC[0;1;33m resets, sets bold and takes
  // colour 6, so the next character is drawn in 14.
  if (ansi.pendingLength == 2) ResetColours();
  for (int p = AnsiNextParameter(); p != -1; p = AnsiNextParameter()) {
    if (p == 0) {
      ResetColours();
      continue;
    }
    if (p == 1) ansi.bold = true;
    if (p == 5) ansi.blink = true;
    if (p == 7) ansi.reverse = true;
    if (p >= 30 && p <= 37) ansi.foreground = kColourMap[p - 30];
    if (p >= 40 && p <= 47) ansi.background = kColourMap[p - 40];
    if (p == 1 || p == 5 || p == 7 || (p >= 30 && p <= 47)) ansi.attributeChanged = true;
  }
}

static void SaveCursor() {
  ansi.savedRow = TextWhereY();
  ansi.savedColumn = TextWhereX();
}

static void RestoreCursor() {  // a saved position is used once
  if (ansi.savedRow != -1) TextGotoXY(ansi.savedColumn, ansi.savedRow);
  ansi.savedRow = -1;
  ansi.savedColumn = -1;
}

// Actions take no arguments: they read what AnsiTranslate has left in ansi.pending.
const AnsiFinal kAnsiFinals[] = {
    {'A', CursorUp},      {'B', CursorDown},      {'C', CursorRight}, {'D', CursorLeft},
    {'H', CursorPosition}, {'f', CursorPosition}, {'J', EraseDisplay}, {'K', EraseLine},
    {'m', SelectRendition}, {'s', SaveCursor},    {'u', RestoreCursor},
};
const int kAnsiFinalCount = sizeof kAnsiFinals / sizeof kAnsiFinals[0];
