// Radio messages between copies of the older edition: the enciphered
// line as it goes out, the command line's limit around the marker, the
// encrypt prompt's answers, and the check that reads a message arriving.
#pragma once

#include "recognition/check_builder.h"

constexpr char kVersionReply2[] = "set a hail\rsend a VTRX V1.03";
constexpr unsigned char kRadioColour = 10;  // light green

// The older edition's wire form of a command: the block after the marker
// goes out exactly as enciphered; "^M" becomes a carriage return only up
// to the marker, and a final carriage return follows. Needs room for
// kSendTextMax + 1 bytes; returns their number.
int WireText2(const char* text, char* out, int room);
// The command line's limit for the line as it stands.
int RadioLineLimit(const char* line);
// The encrypt prompt's key: the marker and the addressee go into the
// command line when the key names a ship of the galaxy, or all ships.
void EncryptAnswer(char key);
// What that answer inserts for a key, given the galaxy's last ship
// letter: "" for a key that names no addressee.
const char* EncryptInsertion(char key, char lastShipLetter, char out[5]);

// The prompt line after a message holds the marker somewhere before it.
bool RadioMarkerHeld(const Match& m);
// Deciphers the block in the buffer, answers a version query addressed
// to this ship or all, and shows a message addressed so in light green.
void RecogniseRadio(const Match& m);
