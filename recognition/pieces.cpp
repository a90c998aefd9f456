/*
 * Pieces are views: cutting sets a pointer and a length and copies nothing, so a piece is good
 * only while the text under it stands. The cuts by separator go through IndexOf, and an empty
 * result makes the number readers fail at place 1.
 */
#include "recognition/pieces.h"

#include <cstring>

#include "screen/capture.h"
#include "state/numbers.h"

Piece BufferPiece() { return Piece{CaptureText(), CaptureLength()}; }

Piece Tail(Piece t, int k) {
  if (k >= t.n) return Piece{t.s + t.n, 0};
  return Piece{t.s + k, t.n - k};
}

Piece Head(Piece t, int k) { return Piece{t.s, k < t.n ? k : t.n}; }

// The needle's first character that ordinary text seldom holds (not a
// blank, not a small letter), so that the scan stops rarely.
static int Anchor(std::string_view s) {
  for (int i = 0; i < static_cast<int>(s.size()); i++)
    if (s[i] != ' ' && (s[i] < 'a' || s[i] > 'z')) return i;
  return 0;
}

int IndexOf(Piece t, std::string_view s) {
  int n = static_cast<int>(s.size());
  if (n == 0) return 0;
  int a = Anchor(s);
  const char* from = t.s + a;
  const char* last = t.s + t.n - n + a;  // the anchor's last possible place
  // A needle longer than t puts last before from, so nothing is scanned.
  while (from <= last) {
    const void* hit = std::memchr(from, s[a], static_cast<size_t>(last - from + 1));
    if (!hit) return -1;
    const char* at = static_cast<const char*>(hit) - a;
    if (std::memcmp(at, s.data(), n) == 0) return static_cast<int>(at - t.s);
    from = static_cast<const char*>(hit) + 1;
  }
  return -1;
}

Piece UpTo(Piece t, std::string_view sep) {
  int i = IndexOf(t, sep);
  return Piece{t.s, i < 0 ? 0 : i};
}

Piece Between(Piece t, std::string_view a, std::string_view b) {
  int i = IndexOf(t, a);
  // The first b in all of t, not the first after a: "12 34\r" between " " and "\r" gives "34", but
  // an earlier b gives an empty piece.
  int j = IndexOf(t, b);
  int from = i + static_cast<int>(a.size());
  if (i < 0 || j < from) return Piece{t.s, 0};
  return Piece{t.s + from, j - from};
}

int ReadIntegerPiece(Piece t, int32_t* value) { return ReadInteger(t.s, t.n, value); }
int ReadRealPiece(Piece t, double* value) { return ReadReal(t.s, t.n, value); }

// out needs room for max + 1 characters, the last for the closing zero.
void CopyPiece(char* out, int max, Piece t) {
  int n = t.n < max ? t.n : max;
  if (n > 0) std::memcpy(out, t.s, n);
  out[n] = 0;
}
