// The keyboard step: one key per pass, dispatched through two tables.
#pragma once
#include <cstdint>

extern uint8_t lastKey;  // the last code read, for the prompt handlers

struct KeyRow;
using KeyAction = void (*)(const KeyRow& row, uint8_t code);

// A row of a key table: the codes first..last, what they do, and the
// row's argument and text for the action (a macro bank's first line, a
// turn, the command a key sends).
struct KeyRow {
  uint8_t first, last;
  KeyAction act;
  int arg;
  const char* text;
};

struct KeyTable {
  const KeyRow* rows;
  int count;
};

// The tables HandleKey walks, and the edition's particulars; the older
// edition puts in its own.
struct KeyForms {
  KeyTable characters;      // codes 1..255, and 0 for an extended key
  KeyTable extended;        // scan codes after a 0
  int helpWindow;           // where the help screen image goes
  int fullWindow;           // the whole screen, saved under the help screen
  bool (*weaponRefused)();  // weapons may not be used here
};

extern KeyForms keyForms;
extern const KeyTable kCharacterKeys;
extern const KeyTable kExtendedKeys;

void HotKeysInit();
void HandleKey();

// Pieces an edition's own tables reuse.
void DispatchKey(const KeyTable& table, uint8_t code);
bool AtOrigin();
void CloakWrap();  // wraps the command buffer in "clo off" ... "clo on"
void ShowHelpScreen();
