// Cutting pieces of text: a separator that is missing gives nothing.
#include "recognition/pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Of(Piece p) { return std::string(p.s, p.n); }
Piece P(const std::string& s) { return Piece{s.data(), static_cast<int>(s.size())}; }

TEST(Pieces, UpToAndBetween) {
  std::string t = "12 -7)\r\nmore";
  EXPECT_EQ(Of(UpTo(P(t), " ")), "12");
  EXPECT_EQ(Of(UpTo(P(t), "#")), "");  // no separator: empty, not the whole text
  EXPECT_EQ(Of(Between(P(t), " ", ")")), "-7");
  EXPECT_EQ(Of(Between(P(t), " ", "#")), "");
  EXPECT_EQ(Of(Between(P(t), "#", ")")), "");
  EXPECT_EQ(Of(Between(P(t), ")", "2")), "");  // the end before the start
  EXPECT_EQ(Of(Between(P(std::string("a  b\r")), "  ", "\r")), "b");
}

TEST(Pieces, HeadTailAndSearch) {
  std::string t = "\nNavigating SS# 5";
  EXPECT_EQ(Of(Head(P(t), 3)), "\nNa");
  EXPECT_EQ(Of(Head(P(t), 99)), t);
  EXPECT_EQ(Of(Tail(P(t), 16)), "5");
  EXPECT_EQ(Of(Tail(P(t), 17)), "");
  EXPECT_EQ(Of(Tail(P(t), 99)), "");
  EXPECT_EQ(IndexOf(P(t), "SS# "), 12);
  EXPECT_EQ(IndexOf(P(t), "S# 5"), 13);  // at the very end
  EXPECT_EQ(IndexOf(P(t), "S# 55"), -1);
  EXPECT_EQ(IndexOf(P(std::string("aab")), "ab"), 1);  // after a false start
  EXPECT_EQ(IndexOf(P(std::string("ab")), "abc"), -1);
}

}  // namespace
