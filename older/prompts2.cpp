/*
 * Handles the answers to the older edition's one-key prompts and describes its number fields:
 * where they stand and when an entry is complete. The open prompt's letter pairs with a handler in
 * the table, which receives the key pressed. The change prompt takes two keys, so the shared
 * changeItem carries the first choice over to the second call.
 */
#include "older/prompts2.h"

#include <cstdio>
#include <cstring>

#include "commands/autopilot.h"
#include "commands/command_line.h"
#include "commands/send.h"
#include "older/galaxy.h"
#include "older/navigation2.h"
#include "older/radio.h"
#include "older/ship2.h"
#include "panel/panel.h"
#include "screen/windows.h"
#include "state/edition.h"
#include "state/numbers.h"
#include "state/ship_state.h"

static bool Is(const char* entry, const char* s) { return std::strcmp(entry, s) == 0; }
// "12.50" is complete at five characters, "0.50" at four because of its leading zero, and a lone
// "0" at one.
static bool SpeedComplete(const char* e, int n) { return n == 5 || (n == 4 && e[0] == '0') || Is(e, "0"); }
static bool HeadingComplete(const char* e, int n) { return n == 3 || Is(e, "0"); }
// A minus sign takes one of the four places: "120" is complete at three characters, but "-12" can
// still take a digit.
static bool BearingComplete(const char* e, int n) { return n == 4 || (n == 3 && e[0] != '-') || Is(e, "0"); }

// col row width cursor minus point X Z
const FieldForm kSpeedField2 = {13, 3, 5, 16, false, true, true, false, SpeedComplete};
// Column and row match the desired heading's place in the panel's field table; the cursor stands
// in the last of cells 14 to 16.
const FieldForm kHeadingField2 = {14, 4, 3, 16, false, false, true, false, HeadingComplete};
const FieldForm kBearingField2 = {13, 6, 4, 16, true, false, true, false, BearingComplete};

// ---- the prompts ----

static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text goes through "%s", so a percent sign in it is not read as a format, and a long text is
// cut to fit.
static void SetPromptText(const char* text) { std::snprintf(promptText, sizeof promptText, "%s", text); }

struct LetterCommand {
  char key;
  const char* command;
};

static const LetterCommand kReports2[] = {
    {'A', "rep acc"},
    {'N', "rep nav"},
    {'S', "rep sys"},
};

static void AnswerReport(char key) {
  for (const LetterCommand& r : kReports2)
    if (r.key == Upper(key)) SendCommand(r.command);
  // A key that matches no report sends nothing, but still closes the prompt.
  ClosePrompt();
}

static void AnswerEncrypt(char key) {
  EncryptAnswer(key);
  ClosePrompt();
}

static void SetPlanet(char u) {
  if (u >= '1' && u <= '3') ship.planet = u;
}

static void SetSpread(char u) {
  if (u >= '0' && u <= '5') ship.phaserSpread = u;
}

// The change prompt's sub-prompts: the text, and what the answer sets.
struct ChangeItem2 {
  // Picks the item at the first key and is compared with changeItem at the second.
  char item;
  void (*set)(char key);
};

static const ChangeItem2 kChangeItems2[] = {
    {'P', SetPlanet},
    {'S', SetSpread},
    {'T', SetTarget},  // nothing is sent
};

static void OpenChangeItem(char item) {
  // From here on the next key is taken as the value, not as another choice of item.
  changeItem = item;
  if (item == 'P') SetPromptText("Change Planet to:  1..3");
  if (item == 'S') SetPromptText("Change Spread to:  0..5");
  if (item == 'T') {
    char text[32];
    std::snprintf(text, sizeof text, "Change Target to:  A..%c", galaxy.lastShipLetter);
    SetPromptText(text);
  }
  DrawPanel();
}

// Runs once per key: 'T' finds changeItem 0 and opens the target question, then 'c' arrives as 'C'
// and goes to SetTarget. A value the setter refuses changes nothing, and the prompt closes all the
// same.
static void AnswerChange(char key) {
  char u = Upper(key);
  for (const ChangeItem2& c : kChangeItems2) {
    if (changeItem == 0 && c.item == u) {
      OpenChangeItem(u);
      return;  // the prompt stays open for the value
    }
    if (changeItem != 0 && c.item == changeItem) c.set(u);
  }
  ClosePrompt();
}

static void AnswerAutopilot(char key) { AnswerAutopilotWith(key, EditDestination); }

const PromptAnswer kPromptAnswers2[] = {
    {'R', AnswerReport}, {'X', AnswerExit},      {'Y', AnswerYell},
    {'K', AnswerChange}, {'A', AnswerAutopilot}, {'E', AnswerEncrypt},
};
const int kPromptAnswerCount2 = sizeof kPromptAnswers2 / sizeof kPromptAnswers2[0];

static const FieldForm kAbsentField = {};
// Entries stand in FieldId order, so a change to that enumeration must be repeated here.
const FieldForm kFieldForms2[FIELD_COUNT] = {
    kAbsentField,    // no mine delay
    kBearingField2,  kHeadingField2,
    kAbsentField,    // the destination is one sector number: its own entry
    kAbsentField,    kSpeedField2,
};
