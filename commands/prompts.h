// The one-key prompts in the command frame and the in-place field editors.
#pragma once
#include <cstdint>

constexpr int kPromptTextMax = 255;

extern char promptState;  // 0 none, else the prompt's letter
extern int changeItem;    // the change prompt's chosen item, 0 none
extern char promptText[kPromptTextMax + 1];

enum FieldEnd { FIELD_COMPLETE, FIELD_ESCAPE, FIELD_X, FIELD_Z };

void PromptsInit();
void OpenPrompt(char state, const char* text);
void ClosePrompt();
void AnswerPrompt(char key);
