/*
 * Runs the one-key prompts and the field editors drawn in the panel window. OpenPrompt sets
 * promptState and the prompt's text; AnswerPrompt later finds the edition's row for that state and
 * hands it the key. An answer sends a command, changes a setting or the ship's state, fills the
 * command line or runs an editor through InPanelWindow, and then calls ClosePrompt. The change
 * prompt can take a second key first, with changeItem holding the choice between the two.
 * EditField blocks until its entry ends, and the entry functions pass on the text together with
 * the way it ended.
 */
#include "commands/prompts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/autopilot.h"
#include "commands/command_line.h"
#include "commands/send.h"
#include "panel/panel.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/host_stream.h"
#include "screen/windows.h"
#include "sound/tones.h"
#include "state/edition.h"
#include "state/flags.h"
#include "state/numbers.h"
#include "state/settings.h"
#include "state/ship_state.h"

char promptState = 0;
char changeItem = 0;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kFieldAttr = 0x1B;  // light cyan on blue

// ---- Completion rules of the fields.

static bool Is(const char* entry, const char* s) { return std::strcmp(entry, s) == 0; }

static bool MineDelayComplete(const char*, int n) { return n == 2; }

// "0" ends at once, so 45 is typed as "45" and Enter, not as "045". With a minus, three characters
// still wait: "-12" may become "-123".
static bool BearingComplete(const char* e, int n) {
  return n == 4 || (n == 3 && e[0] != '-') || Is(e, "0");
}

static bool HeadingComplete(const char* e, int n) { return n == 3 || Is(e, "0"); }

// Digits of the configured maximum coordinate, at most 5.
static int CoordinateDigits() {
  // 5000 gives 4 digits and 0 gives 1.
  int v = std::abs(static_cast<int>(settings.maxCoordinate));
  int digits = 1;
  while (v >= 10 && digits < 5) {
    v /= 10;
    digits++;
  }
  return digits;
}

// With a maximum of 5000, "1234" is complete and "-123" waits for one more digit, since the minus
// is not counted.
static bool DestinationComplete(const char* e, int n) {
  int m = CoordinateDigits();
  if (Is(e, "0")) return true;
  return e[0] == '-' ? n == m + 1 : n == m;
}

// A longer text beginning with 0 comes from the point key, so four characters mean two decimals,
// as in "0.88". Other speeds run to five digits or Enter.
static bool SpeedComplete(const char* e, int n) { return n == 5 || (n == 4 && e[0] == '0') || Is(e, "0"); }

// Indexed by FieldId, so the rows must keep the order of that enum.
const FieldForm kFieldForms3[FIELD_COUNT] = {
    // col row width cursor  minus  point  X      Z
    {78, 5, 2, 79, false, false, false, false, MineDelayComplete},
    {51, 5, 4, 54, true, false, true, false, BearingComplete},
    {42, 5, 3, 44, false, false, true, false, HeadingComplete},
    {16, 4, 6, 21, true, false, true, true, DestinationComplete},
    {16, 5, 6, 21, true, false, true, true, DestinationComplete},
    {41, 4, 5, 45, false, true, true, false, SpeedComplete},
};

// ---- The field editor.

static uint8_t ReadUpperKey() {
  uint8_t k = ReadKey();
  // An extended key is none of the keys a field takes.
  if (k == 0) {
    // Drops the second code of the extended key; left unread, it would arrive as the next key and
    // could pass for a digit or a letter.
    ReadKey();
    return 0;
  }
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 'a' + 'A');
  return k;
}

static void ShowEntry(const FieldForm& f, const FieldEntry& e) {
  char shown[kEntryMax + 1];
  // An entry too long for the cells shows as a row of x. That fill has no terminating zero, so the
  // width goes along to WriteAt.
  if (e.n > f.width)
    std::memset(shown, 'x', f.width);
  else
    std::snprintf(shown, sizeof shown, "%*s", f.width, e.text);
  WriteAt(f.col, f.row, shown, f.width, kFieldAttr);
}

// Applies one key to the entry; false when the field does not take it.
static bool TakeKey(const FieldForm& f, FieldEntry* e, uint8_t k) {
  if (k == kBackspace) {
    if (e->n > 0) e->text[--e->n] = 0;
    // "0." less its point would complete at once as "0".
    if (f.pointFirst && Is(e->text, "0")) {
      e->n = 0;
      e->text[0] = 0;
    }
    return true;
  }
  bool digit = k >= '0' && k <= '9';
  bool minus = k == '-' && f.minusFirst && e->n == 0;
  bool point = k == '.' && f.pointFirst && e->n == 0;
  if (!digit && !minus && !point) return false;
  // A full entry swallows the key, which keeps the last byte of text for the terminating zero.
  if (e->n >= kEntryMax) return true;
  if (point) {
    std::strcpy(e->text, "0.");
    e->n = 2;
    return true;
  }
  e->text[e->n++] = static_cast<char>(k);
  e->text[e->n] = 0;
  return true;
}

// The keys that end an entry; false for any other.
static bool EndKey(const FieldForm& f, uint8_t k, FieldEnd* end) {
  // Expects the upper-case key from ReadUpperKey, and sets *end only when it returns true.
  if (k == kEnter) *end = FIELD_COMPLETE;
  else if (k == kEscape) *end = FIELD_ESCAPE;
  else if (k == 'X' && f.takesX) *end = FIELD_X;
  else if (k == 'Z' && f.takesZ) *end = FIELD_Z;
  else return false;
  return true;
}

FieldEntry EditField(const FieldForm& f) {
  FieldEntry e = {};
  // A null rule marks a field the edition lacks. The test must come before the loop, which calls
  // the rule after every key taken.
  if (!f.complete) {
    e.end = FIELD_ESCAPE;
    return e;
  }
  TextGotoXY(f.col, f.row);
  TextSetAttr(kFieldAttr);
  for (int i = 0; i < f.width; i++) TextWriteChar(' ');
  for (;;) {
    TextGotoXY(f.cursorCol, f.row);
    uint8_t k = ReadUpperKey();
    // End keys are tested first, so X and Z never reach the text. Enter is accepted on an empty
    // field too, which gives FIELD_COMPLETE with no text.
    if (EndKey(f, k, &e.end)) return e;
    if (!TakeKey(f, &e, k)) continue;
    ShowEntry(f, e);
    if (f.complete(e.text, e.n)) {
      e.end = FIELD_COMPLETE;
      return e;
    }
  }
}

// ---- Editors run in the panel window.

static void MineDelayEntry() {
  FieldEntry e = EditField(edition->fields[FIELD_MINE_DELAY]);
  // Has no starting value, so it is compared only after ReadInteger has returned 0. "75" completes
  // the field but fails the range, and the old delay stays.
  int32_t v;
  if (e.end == FIELD_COMPLETE && ReadInteger(e.text, &v) == 0 && v >= 1 && v <= 50)
    ship.mineDelay = static_cast<int16_t>(v);
}

static void SpeedEntry() {
  FieldEntry e = EditField(edition->fields[FIELD_SPEED]);
  SetDesiredSpeed(e.text, e.end);
}

static void HeadingEntry() {
  FieldEntry e = EditField(edition->fields[FIELD_HEADING]);
  SetHeadingLock(e.text, e.end);
}

static void SectorEntry() {
  FieldEntry x = EditField(edition->fields[FIELD_DEST_X]);
  FieldEntry y = {};
  y.end = FIELD_ESCAPE;
  // Only X and Z skip the second field; y is then passed as an empty entry ended by Escape.
  if (x.end != FIELD_X && x.end != FIELD_Z) y = EditField(edition->fields[FIELD_DEST_Y]);
  SetSectorLock(x.text, x.end, y.text, y.end);
}

static void BearingEntry() {
  FieldEntry e = EditField(edition->fields[FIELD_BEARING]);
  SetBearingLock(e.text, e.end);
}

// The switch idiom around an editor; the record kept here, since the rule
// after the editor may redraw the panel through the current window's record.
void InPanelWindow(void (*entry)()) {
  WindowRecord current;
  SaveWindow(&current);
  windowRecords[currentWindow] = current;
  RestoreWindow(windowRecords[edition->windows.panel]);
  entry();
  // Restores from the local copy, whatever a redraw during the entry left in windowRecords.
  RestoreWindow(current);
  DrawPanel();
}

// ---- The prompts.

static void SetPromptText(const char* text) {
  std::snprintf(promptText, sizeof promptText, "%s", text);
}

// Makes the same resets as ClosePrompt but draws nothing.
void PromptsInit() {
  promptState = 0;
  changeItem = 0;
  promptText[0] = 0;
}

void OpenPrompt(char state, const char* text) {
  promptState = state;
  // A value still awaited by an earlier change prompt must not carry over into this one.
  changeItem = 0;
  SetPromptText(text);
  DrawPanel();
}

void ClosePrompt() {
  promptState = 0;
  changeItem = 0;
  promptText[0] = 0;
  DrawPanel();
}

static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

static void SendWithChar(const char* command, char c) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%c", command, c);
  SendCommand(text);
}

struct LetterCommand {
  char key;
  const char* command;
};

static const LetterCommand kReports[] = {
    {'A', "rep acc"},
    {'I', "rep inv"},
    {'N', "rep nav"},
    {'S', "rep sys"},
};

static void AnswerReport(char key) {
  for (const LetterCommand& r : kReports)
    if (r.key == Upper(key)) SendCommand(r.command);
  ClosePrompt();
}

void AnswerExit(char key) {
  if (Upper(key) == 'Y') exitRequested = true;
  ClosePrompt();
}

// Nothing is sent yet: the text replaces the command line for the player to finish. 'b' gives
// "send B ", 'h' gives "send A h".
void AnswerYell(char key) {
  char u = Upper(key);
  char text[16];
  // Any other key starts a message on channel A, as it was typed.
  if (u >= 'A' && u <= 'C')
    std::snprintf(text, sizeof text, "send %c ", u);
  else
    std::snprintf(text, sizeof text, "send A %c", key);
  ClearLine();
  InsertText(text);
  ClosePrompt();
}

static void SwitchLogging() {
  loggingOn = !loggingOn;
  if (loggingOn) {
    RisingSweep();
    // Stays on even when the file cannot be opened: the first write that
    // fails switches it off.
    LogOpen();
    return;
  }
  FallingSweep();
  // errno is read straight after the failed close, before another call can overwrite it.
  if (!LogClose()) IoErrorHalt(edition->screen.logName, errno);
}

// The change prompt's sub-prompts: the key's range and what it sets.
struct ChangeItem {
  char item;
  char low, high;
  bool blank;  // a blank is taken too
  char* field;
  const char* command;  // sent with the key, or nullptr
  const char* text;     // the sub-prompt
};

// The fields receive the character itself, '5' and not the number 5. Only the target also sends a
// command: 'a' stores 'A' and sends "lock A".
static const ChangeItem kChangeItems[] = {
    {'P', '1', '9', false, &ship.planet, nullptr, "Change Planet to:  1..9"},
    {'S', '0', '5', false, &ship.phaserSpread, nullptr, "Change Spread to:  0..5"},
    {'T', 'A', 'Z', true, &ship.target, "lock ", "Change Target to:  A..Z or SPACE"},
};

static const ChangeItem* FindChangeItem(char item) {
  for (const ChangeItem& c : kChangeItems)
    if (c.item == item) return &c;
  return nullptr;
}

static void AnswerChangeItem(char key) {
  const ChangeItem* c = FindChangeItem(changeItem);
  char u = Upper(key);
  // A key outside the range changes nothing and sends nothing, yet still closes the prompt.
  if (c && ((u >= c->low && u <= c->high) || (c->blank && u == ' '))) {
    *c->field = u;
    if (c->command) SendWithChar(c->command, u);
  }
  ClosePrompt();
}

static void AnswerChange(char key) {
  // Must come before the item lookup: while a target is awaited, 'S' is a target letter and not
  // the choice of the spread.
  if (changeItem != 0) {
    AnswerChangeItem(key);
    return;
  }
  char u = Upper(key);
  if (const ChangeItem* c = FindChangeItem(u)) {
    changeItem = u;
    SetPromptText(c->text);
    DrawPanel();
    // Leaves the prompt open with promptState unchanged, so the next key comes back here as the
    // value.
    return;
  }
  if (u == 'D') InPanelWindow(MineDelayEntry);
  if (u == 'L') SwitchLogging();
  ClosePrompt();
}

struct AutopilotKey {
  char key;
  void (*entry)();
};

static const AutopilotKey kAutopilotKeys[] = {
    {'W', SpeedEntry},
    {'H', HeadingEntry},
    {'S', nullptr},  // the edition's destination entry
    {'B', BearingEntry},
};

void AnswerAutopilotWith(char key, void (*destinationEntry)()) {
  char u = Upper(key);
  // S has a null entry and runs destinationEntry, so the caller must pass a real function.
  for (const AutopilotKey& a : kAutopilotKeys)
    if (a.key == u) InPanelWindow(a.entry ? a.entry : destinationEntry);
  if (u == 'X') {
    edition->navigation.autopilotOff();
    DrawPanel();
  }
  ClosePrompt();
}

static void AnswerAutopilot(char key) { AnswerAutopilotWith(key, SectorEntry); }

const PromptAnswer kPromptAnswers3[] = {
    {'R', AnswerReport}, {'X', AnswerExit}, {'Y', AnswerYell}, {'K', AnswerChange}, {'A', AnswerAutopilot},
};
const int kPromptAnswerCount3 = sizeof kPromptAnswers3 / sizeof kPromptAnswers3[0];

// When no row has the current state, as with 0 in kPromptAnswers3, the key is dropped and nothing
// changes.
void AnswerPrompt(char key) {
  const PromptForms& p = edition->prompts;
  for (int i = 0; i < p.count; i++) {
    if (p.rows[i].state == promptState) {
      p.rows[i].answer(key);
      return;
    }
  }
}
