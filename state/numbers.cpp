/*
 * Reads integers and reals by moving one index over the text, so that a failure can report where
 * it stopped as i + 1. ReadInteger builds its value digit by digit, while ReadReal checks the form
 * itself and leaves the conversion to from_chars.
 */
#include "state/numbers.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

constexpr int kRealTextMax = 255;

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int ReadInteger(const char* s, int n, int32_t* value) {
  *value = 0;
  int i = 0;
  while (i < n && s[i] == ' ') i++;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < n && s[i] == '$';
  if (hex) i++;
  if (i >= n) return i + 1;
  int64_t v = 0;
  // The negative side reaches one further, so "-2147483648" reads while "2147483648" fails at its
  // 10th character. Testing after each digit keeps the 64-bit v far from overflow.
  int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; i < n; i++) {
    int d = hex ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
    if (d < 0) return i + 1;
    v = v * (hex ? 16 : 10) + d;
    if (v > limit) return i + 1;
  }
  *value = static_cast<int32_t>(negative ? -v : v);
  return 0;
}

int ReadInteger(const char* s, int32_t* value) {
  return ReadInteger(s, static_cast<int>(std::strlen(s)), value);
}

static int SkipDigits(const char* s, int n, int i) {
  while (i < n && IsDigit(s[i])) i++;
  return i;
}

// Out of range either way: true when the number is too small (it reads
// as 0) rather than too large.
static bool Underflows(const char* s, int n) {
  char copy[kRealTextMax + 1];
  if (n > kRealTextMax) return false;
  std::memcpy(copy, s, n);
  copy[n] = 0;
  return std::strtod(copy, nullptr) == 0;
}

int ReadReal(const char* s, int n, double* value) {
  *value = 0;
  int i = 0;
  while (i < n && s[i] == ' ') i++;
  bool negative = i < n && s[i] == '-';
  if (i < n && (s[i] == '+' || s[i] == '-')) i++;
  // from_chars accepts no leading '+', so the conversion starts behind the sign and the minus is
  // applied at the end.
  int start = i;
  i = SkipDigits(s, n, i);
  if (i == start) return i + 1;  // a real starts with a digit
  if (i < n && s[i] == '.') {
    int fraction = ++i;
    i = SkipDigits(s, n, i);
    if (i == fraction) return i + 1;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    i++;
    if (i < n && (s[i] == '+' || s[i] == '-')) i++;
    int exponent = i;
    i = SkipDigits(s, n, i);
    if (i == exponent) return i + 1;
  }
  if (i < n) return i + 1;
  // The text is checked; convert it in place, whatever its length.
  double v = 0;
  // from_chars reports too large and too small alike and leaves v at 0: "1e999" returns 6,
  // "1e-999" goes on and reads as 0.
  if (std::from_chars(s + start, s + n, v).ec == std::errc::result_out_of_range && !Underflows(s + start, n - start))
    return n + 1;  // too large for a real
  *value = negative ? -v : v;
  return 0;
}
