/*
 * Strict number readers over counted text: leading blanks are skipped, then everything up to the
 * end must belong to the number. They return 0, or the 1-based place where reading stopped, with
 * the value left at 0.
 */
#include "recognition/numbers.h"

#include <cstdlib>
#include <cstring>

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
  // One more below zero than above, so -2147483648 is read while 2147483648 fails at place 10.
  // Testing after every digit also keeps v far inside 64 bits.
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

int ReadReal(const char* s, int n, double* value) {
  *value = 0;
  int i = 0;
  while (i < n && s[i] == ' ') i++;
  int start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) i++;
  int digits = i;
  i = SkipDigits(s, n, i);
  if (i == digits) return i + 1;  // a real starts with a digit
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
  // strtod needs a terminated text, while s is only known to hold n characters. The syntax is
  // checked by now, so forms such as inf or hex never reach it.
  char buffer[64];
  int len = i - start < 63 ? i - start : 63;
  std::memcpy(buffer, s + start, len);
  buffer[len] = 0;
  *value = std::strtod(buffer, nullptr);
  return 0;
}
