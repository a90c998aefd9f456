// The keyboard step: one key per pass, dispatched through two tables.
#pragma once
#include <cstdint>

extern uint8_t lastKey;     // the last code read, for the prompt handlers
extern uint8_t* helpImage;  // the help window's cells, drawn at start; null: none kept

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

// The newer edition's tables; the ordinary keys are both editions'.
extern const KeyTable kCharacterKeys;
extern const KeyTable kExtendedKeys;

void HotKeysInit();
// One key through the edition's tables.
void HandleKey();

// Pieces an edition's own tables reuse.
// False when no row of the table takes the code.
bool DispatchKey(const KeyTable& table, uint8_t code);
// The extended keys both editions share (turns, speed, macros, scans by
// number, repeat, help), looked up after the edition's own table.
extern const KeyTable kSharedExtendedKeys;
bool AtOrigin();
void CloakWrap();  // wraps the command buffer in "clo off" ... "clo on"
void ShowHelpScreen();

// Actions an edition's own table reuses.
void KeyBackTab(const KeyRow& row, uint8_t code);
void KeySend(const KeyRow& row, uint8_t code);        // row.text
void KeyWarp(const KeyRow& row, uint8_t code);
void KeyImpulse(const KeyRow& row, uint8_t code);
void KeyPrompt(const KeyRow& row, uint8_t code);      // prompt row.arg, text row.text
void KeyRepeat(const KeyRow& row, uint8_t code);
void KeyMacro(const KeyRow& row, uint8_t code);       // macro row.arg for the first code
void KeyToward(const KeyRow& row, uint8_t code);      // heading row.arg
void KeyBy(const KeyRow& row, uint8_t code);          // turn by row.arg
void KeyFaster(const KeyRow& row, uint8_t code);
void KeySlower(const KeyRow& row, uint8_t code);
void KeyRangeScan(const KeyRow& row, uint8_t code);   // row.text and row.arg for the first code
