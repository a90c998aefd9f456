// The one-key prompts in the command frame and the in-place field editors.
#pragma once
#include <cstdint>

#include "commands/autopilot.h"  // FieldEnd
#include "panel/panel.h"        // promptText

constexpr int kEntryMax = 8;  // the widest field is 6

extern char promptState;  // 0 none; 'A' autopilot, 'K' change, 'R' report, 'X' exit, 'Y' yell
extern char changeItem;   // 0, or 'P', 'S', 'T' while the change prompt waits for the value

// A field editor's parameters: where the field is in the panel window,
// which keys it takes, and when the typed text is complete by itself.
struct FieldForm {
  int col, row;     // first column, row in the panel window
  int width;        // cells; the buffer is shown right-aligned in them
  int cursorCol;    // where the cursor waits (the last column)
  bool minusFirst;  // "-" as the first character
  bool pointFirst;  // "." as the first key, giving "0."
  bool takesX;      // X ends the entry
  bool takesZ;      // Z ends the entry
  bool (*complete)(const char* entry, int n);
};

enum FieldId { FIELD_MINE_DELAY, FIELD_BEARING, FIELD_HEADING, FIELD_DEST_X, FIELD_DEST_Y, FIELD_SPEED, FIELD_COUNT };

// The newer edition's places; the fields lie in the panel window.
extern const FieldForm kFieldForms3[FIELD_COUNT];

struct FieldEntry {
  char text[kEntryMax + 1];
  int n;
  FieldEnd end;
};

// What an open prompt does with the key that answers it.
struct PromptAnswer {
  char state;
  void (*answer)(char key);
};

// The newer edition's prompts.
extern const PromptAnswer kPromptAnswers3[];
extern const int kPromptAnswerCount3;

void PromptsInit();
void OpenPrompt(char state, const char* text);
void ClosePrompt();
void AnswerPrompt(char key);
// Blocks reading keys until the entry ends (CR, ESC, X, Z or complete).
// A field the edition does not have ends at once, as ESC.
FieldEntry EditField(const FieldForm& field);
// The exit prompt's answer: Y asks the main loop to end.
void AnswerExit(char key);
// The yell prompt's answer: channel A to C, or any other key as the start
// of a message on channel A.
void AnswerYell(char key);
// The autopilot prompt's answer: W, H and B edit the edition's speed,
// heading and bearing fields, S runs the edition's destination entry, X
// turns the autopilot off.
void AnswerAutopilotWith(char key, void (*destinationEntry)());
// Runs a field editor in the panel window, then redraws the panel.
void InPanelWindow(void (*entry)());
