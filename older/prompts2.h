// The older edition's one-key prompts and the places of its field
// editors in the smaller panel.
#pragma once
#include "commands/prompts.h"

extern const FieldForm kSpeedField2;
extern const FieldForm kHeadingField2;
extern const FieldForm kBearingField2;

// What each open prompt does with its answer.
extern const PromptAnswer kPromptAnswers2[];
extern const int kPromptAnswerCount2;
// The field editors' places by FieldId; the fields the older panel does
// not have are empty.
extern const FieldForm kFieldForms2[FIELD_COUNT];

