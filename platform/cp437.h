// Code page 437 as Unicode, and UTF-8 encoding: what the renderer sends
// for a screen byte and what the key decoder maps typed characters back to.
#pragma once
#include <cstdint>

// The code point shown for a screen byte. 0x00 shows as a blank, 0xFF as
// a no-break space, 0x01-0x1F and 0x7F as the PC's pictographs.
uint32_t Cp437ToUnicode(uint8_t byte);
// The screen byte whose glyph is cp, or -1 when the code page has none.
// Below 0x80 this is the byte itself (the control codes stay controls).
int Cp437FromUnicode(uint32_t cp);

// Writes cp as UTF-8 into out (at least 4 bytes); returns the length, or 0
// for a value that is no scalar value (a surrogate or above 0x10FFFF).
int Utf8Encode(uint32_t cp, char* out);
