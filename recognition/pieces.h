// Cutting text out of the capture buffer: views, searches and the
// "up to" and "between" pieces the reactions read numbers from. A
// separator that is not there gives an empty piece.
#pragma once
#include <cstdint>
#include <string_view>

#include "recognition/check_builder.h"

// The whole capture buffer.
Piece BufferPiece();
// t without its first k characters; empty when t is not longer.
Piece Tail(Piece t, int k);
// The first k characters of t (all of t when shorter).
Piece Head(Piece t, int k);
// 0-based place of the first occurrence of s in t, or -1.
int IndexOf(Piece t, std::string_view s);
inline bool Holds(Piece t, std::string_view s) { return IndexOf(t, s) >= 0; }
// t before the first sep.
Piece UpTo(Piece t, std::string_view sep);
// t from just after its first a up to (not including) its first b.
Piece Between(Piece t, std::string_view a, std::string_view b);
// The number readings of a piece: 0 or the 1-based failure position.
int ReadIntegerPiece(Piece t, int32_t* value);
int ReadRealPiece(Piece t, double* value);
// Copies t into a text of at most max characters (cut) and ends it.
void CopyPiece(char* out, int max, Piece t);
