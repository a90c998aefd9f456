// Reading numbers out of text: leading blanks skipped, then the whole rest
// must be the number. A failure gives 0 and the 1-based position of the
// first character that spoiled it.
#pragma once
#include <cstdint>

// An optional sign, then decimal digits or "$" and hexadecimal digits,
// within the signed 32-bit range. Returns 0 on success, else the position.
int ReadInteger(const char* s, int n, int32_t* value);
int ReadInteger(const char* s, int32_t* value);  // NUL-terminated
// Digits with an optional fraction and exponent, and an optional sign.
// A number too large for a double fails just after its last character;
// one too small reads as 0.
int ReadReal(const char* s, int n, double* value);
