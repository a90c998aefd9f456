#include "recognition/pieces.h"

#include <cstring>

#include "recognition/numbers.h"
#include "screen/capture.h"

Piece BufferPiece() { return Piece{CaptureText(), CaptureLength()}; }

Piece Tail(Piece t, int k) {
  if (k >= t.n) return Piece{t.s + t.n, 0};
  return Piece{t.s + k, t.n - k};
}

Piece Head(Piece t, int k) { return Piece{t.s, k < t.n ? k : t.n}; }

int IndexOf(Piece t, std::string_view s) {
  int n = static_cast<int>(s.size());
  if (n == 0) return 0;
  const char* from = t.s;
  const char* end = t.s + t.n;
  // Scan for the first character; the phrases mostly start with a rare one.
  while (end - from >= n) {
    const void* hit = std::memchr(from, s[0], static_cast<size_t>(end - from - n + 1));
    if (!hit) return -1;
    const char* at = static_cast<const char*>(hit);
    if (std::memcmp(at + 1, s.data() + 1, n - 1) == 0) return static_cast<int>(at - t.s);
    from = at + 1;
  }
  return -1;
}

Piece UpTo(Piece t, std::string_view sep) {
  int i = IndexOf(t, sep);
  return Piece{t.s, i < 0 ? 0 : i};
}

Piece Between(Piece t, std::string_view a, std::string_view b) {
  int i = IndexOf(t, a);
  int j = IndexOf(t, b);
  int from = i + static_cast<int>(a.size());
  if (i < 0 || j < from) return Piece{t.s, 0};
  return Piece{t.s + from, j - from};
}

int ReadIntegerPiece(Piece t, int32_t* value) { return ReadInteger(t.s, t.n, value); }
int ReadRealPiece(Piece t, double* value) { return ReadReal(t.s, t.n, value); }

void CopyPiece(char* out, int max, Piece t) {
  int n = t.n < max ? t.n : max;
  std::memcpy(out, t.s, n);
  out[n] = 0;
}
