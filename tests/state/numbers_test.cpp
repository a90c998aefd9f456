// Reading integers and reals out of text.
#include "state/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A failure is the 1-based position of the first character that cannot stand, or the length plus
// one when the text ends too early: "12a" gives 3, "-" gives 2.
struct IntegerCase {
  std::string text;
  int failure;  // 0: read
  int32_t value;
};

TEST(ReadInteger, WholeTextMustBeTheNumber) {
  // Hexadecimal digits get no wrap into negative numbers: "$80000000" is 2^31, one above the
  // largest int32_t, so its last digit, character 9, is refused.
  const IntegerCase cases[] = {
      {"12", 0, 12},
      {"   -7", 0, -7},
      {"+5", 0, 5},
      {"$1F", 0, 31},
      {"-$10", 0, -16},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, -2147483647 - 1},
      {"", 1, 0},
      {"    ", 5, 0},  // just after the blanks
      {"12a", 3, 0},
      {"12 ", 3, 0},    // nothing may follow
      {"1 2", 2, 0},
      {"-", 2, 0},
      {"$", 2, 0},
      {"$1G", 3, 0},
      {"2147483648", 10, 0},  // the digit that leaves the range
      {"-2147483649", 11, 0},
      {"$80000000", 9, 0},
      {"1.5", 2, 0},
  };
  for (const IntegerCase& c : cases) {
    // Starting at 99 shows that a failed read stores 0 and does not leave the caller's value
    // alone.
    int32_t v = 99;
    EXPECT_EQ(ReadInteger(c.text.data(), static_cast<int>(c.text.size()), &v), c.failure) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(ReadInteger, StopsAtTheGivenLength) {
  int32_t v;
  // The length of 4 excludes the carriage return at index 4, so the rule against trailing
  // characters is not broken.
  EXPECT_EQ(ReadInteger("4500\r\n", 4, &v), 0);
  EXPECT_EQ(v, 4500);
}

struct RealCase {
  std::string text;
  int failure;
  double value;
};

TEST(ReadReal, DigitsWithFractionAndExponent) {
  // A point needs digits on both sides, so ".5" fails at 1 and "5." at 3. Exponents out of range
  // differ by direction: 1e999 is a failure, while 1e-999 reads as 0 with success.
  const RealCase cases[] = {
      {"3", 0, 3},
      {"3.25", 0, 3.25},
      {"  -0.5", 0, -0.5},
      {"+2", 0, 2},
      {"1e3", 0, 1000},
      {"1.5E-2", 0, 0.015},
      {"", 1, 0},
      {"  ", 3, 0},
      {".5", 1, 0},
      {"5.", 3, 0},
      {"1e", 3, 0},
      {"1e+", 4, 0},
      {"0.5x", 4, 0},
      {"3-", 2, 0},
      {"1 ", 2, 0},
      {"1e999", 6, 0},  // too large: just after the number
      {"1e-999", 0, 0},
      {std::string(70, '1') + ".5", 0, 1.1111111111111111e69},  // long texts read whole
  };
  for (const RealCase& c : cases) {
    double v = 99;
    EXPECT_EQ(ReadReal(c.text.data(), static_cast<int>(c.text.size()), &v), c.failure) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
  }
}

}  // namespace
