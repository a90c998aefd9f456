/*
 * Turns a typed command into the bytes sent to the host, and reads enciphered messages back out of
 * the capture. Outgoing text stays plain up to the cipher marker and is enciphered after it. An
 * incoming block is deciphered, loses a control prefix that may ask for a version reply, and is
 * shown if it is addressed to this ship or to all.
 */
#include "older/radio.h"

#include <cctype>
#include <cstring>

#include "commands/command_line.h"
#include "commands/send.h"
#include "older/cipher.h"
#include "older/galaxy.h"
#include "older/ship2.h"
#include "platform/video.h"
#include "recognition/pieces.h"
#include "screen/capture.h"
#include "state/ship_state.h"

// "^M" to carriage returns in s[0..n), in place; the new length.
static int Returns(char* s, int n) {
  // A pair yields one character, so out never passes i and the text can shrink in place: the 8
  // characters of "shi^Mclo" become 7.
  int out = 0;
  for (int i = 0; i < n; i++) {
    if (s[i] == '^' && i + 1 < n && s[i + 1] == 'M') {
      s[out++] = '\r';
      i++;
    } else {
      s[out++] = s[i];
    }
  }
  return out;
}

int WireText2(const char* text, char* out, int room) {
  if (room < kSendTextMax + 1) return 0;
  int n = static_cast<int>(strnlen(text, kSendTextMax));
  char copy[kSendTextMax + 1];
  std::memcpy(copy, text, n);
  // A marker at the very end stands for the final carriage return.
  if (n >= 2 && copy[n - 2] == '^' && copy[n - 1] == 'M') n -= 2;
  int marker = FindCipherMarker(copy, n);
  if (marker < 0) {
    std::memcpy(out, copy, n);
    n = Returns(out, n);
  } else {
    // A block's random characters may spell "^M": only the typed text
    // before it has markers.
    n = Encipher(copy, n, out);
    int head = marker + kCipherMarkerLength < n ? marker + kCipherMarkerLength : n;
    // Each pair replaced shortens the head by one, and the block then moves down by that much to
    // leave no gap.
    int shorter = head - Returns(out, head);
    std::memmove(out + head - shorter, out + head, n - head);
    n -= shorter;
  }
  if (n == 0 || out[n - 1] != '\r') out[n++] = '\r';
  return n;
}

int RadioLineLimit(const char* line) { return CipherLineLimit(line, static_cast<int>(std::strlen(line))); }

const char* EncryptInsertion(char key, char last, char out[5]) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // With last 'F' the key 'c' is accepted and 'g' is not; with last '*' all letters and the keys
  // '!' to ')' are.
  bool every = last == '*';
  bool named = (up >= 'A' && up <= 'Z' && (up <= last || every)) || (up >= '!' && up <= ')' && every) || up == '*';
  out[0] = 0;
  if (!named) return out;
  std::memcpy(out, kCipherMarker, kCipherMarkerLength);
  out[kCipherMarkerLength] = key;  // as typed; receivers compare in upper case
  out[kCipherMarkerLength + 1] = 0;
  return out;
}

void EncryptAnswer(char key) {
  char insert[5];
  if (EncryptInsertion(key, galaxy.lastShipLetter, insert)[0]) InsertText(insert);
}

bool RadioMarkerHeld(const Match&) { return Holds(BufferPiece(), kCipherMarker); }

constexpr int kRadioMessageMax = 128;
constexpr int kPromptLength = 4;  // ">\r\n>" after the block

static bool ToThisShip(char c) {
  return std::toupper(static_cast<unsigned char>(c)) == ship2.shipLetter;
}

// "^*" or "^" + this ship's letter + the commander's name, then the text.
static void AnswerControl(char* message) {
  if (message[0] != '^') return;
  char* rest;
  if (message[1] == '*') {
    rest = message + 2;
  } else {
    // The end of the string is ruled out first, as it would equal a ship letter that is still 0.
    if (message[1] == 0 || !ToThisShip(message[1])) return;
    size_t name = std::strlen(ship.commanderName);
    if (std::strncmp(message + 2, ship.commanderName, name) != 0) return;
    rest = message + 2 + name;
  }
  if (std::strcmp(rest, "ID") == 0) SendCommand(kVersionReply2);
  // "^**hello" becomes "*hello", which ShowMessage then takes as addressed to all.
  std::memmove(message, rest, std::strlen(rest) + 1);
}

static void ShowMessage(const char* message) {
  if (message[0] != '*' && !ToThisShip(message[0])) return;
  uint8_t attr = text.attr;
  // Only the background bits are kept: 0x17 becomes 0x1A.
  TextSetAttr(static_cast<uint8_t>((attr & 0x70) | kRadioColour));
  TextWrite(message + 1);
  TextWrite("\r\n");
  TextSetAttr(attr);
  TextWrite(">");
}

void RecogniseRadio(const Match&) {
  Piece b = BufferPiece();
  int from = IndexOf(b, kCipherMarker) + kCipherMarkerLength;
  int to = b.n - kPromptLength;  // the block runs up to the prompt line
  char message[kRadioMessageMax + 1];
  // The block is read out of the capture before CaptureClear empties it.
  int n = Decipher(b.s + from, to > from ? to - from : 0, message);
  message[n] = 0;
  CaptureClear();
  if (n == 0) return;
  AnswerControl(message);
  if (message[0]) ShowMessage(message);
}
