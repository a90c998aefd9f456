// The radio cipher of the older edition: what follows the marker "{*}" on
// a sent line is turned into a block of printable characters that copies
// sharing the same table can turn back. It hides a message from players
// reading the host's text; anyone holding the table can read it.
#pragma once
#include <string>

constexpr char kCipherMarker[] = "{*}";
constexpr int kCipherMarkerLength = 3;
constexpr int kCipherTableLength = 94;
constexpr int kCipherMessageMax = 94;   // message characters a block carries
constexpr int kCipherBlockExtra = 14;   // a block is the message and this many more
constexpr int kEncipheredMax = 128;     // a sent line with its block
constexpr int kCipherTextMax = 255;     // what Encipher is given
constexpr char kCipherTableFile[] = "vtrx2.cip";

// The i-th character's code (1-based) is the offset for a message's i-th
// character. Every copy that is to read another's messages needs the
// same one.
extern char cipherTable[kCipherTableLength + 1];
extern const char kDefaultCipherTable[kCipherTableLength + 1];

enum CipherTableResult {
  CIPHER_TABLE_OK = 0,       // read from the file
  CIPHER_TABLE_DEFAULT,      // no file: the built-in table stays
  CIPHER_TABLE_UNREADABLE,   // the file is there but cannot be read
  CIPHER_TABLE_WRONG_LENGTH, // not 94 characters (besides a final line end)
  CIPHER_TABLE_BAD_CHARACTER // a character outside '!'..'~'
};

// Puts the built-in table back.
void CipherTableDefaults();
// Takes the table from the file when there is one. Anything else than OK
// or DEFAULT leaves the table as it was and puts one line into message
// naming the file and what is wrong with it.
CipherTableResult CipherTableLoad(const char* fileName, std::string* message);

// 0-based place of the first marker in s (n characters), or -1.
int FindCipherMarker(const char* s, int n);

// t (n characters, at most 255 are looked at) up to and including its
// first marker, then the block for the characters after it; with nothing
// after the marker, just the text up to it. The result never exceeds 128
// characters and the block is never cut: a message that would not fit
// loses characters from its end. Draws the key and the fillers from the
// program's random generator. Returns the length written to out, which
// must hold kEncipheredMax + 1.
int Encipher(const char* t, int n, char* out);

// The message in a block as it arrived (what followed the marker, line
// breaks the host put in included), or 0 characters when the block is
// malformed or fails its check. out must hold kCipherMessageMax + 1.
int Decipher(const char* q, int n, char* out);

// How long the command line may grow: 127 without a marker; with one,
// room for 94 characters after it, and never so long that the enciphered
// line would pass 127.
int CipherLineLimit(const char* line, int n);
