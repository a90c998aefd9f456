// The older edition's forms. A slot whose older form is not built yet
// holds an absent form below: the feature is simply not there in vtrx2
// (the key does nothing, nothing is answered, nothing is drawn), never
// the newer edition's behaviour. Replace each as its form is built.
#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "editions/edition.h"
#include "older/checks2.h"
#include "older/frame2.h"
#include "older/hotkeys2.h"
#include "older/radio.h"
#include "older/sensor2.h"
#include "recognition/checks.h"

namespace {

// ---- absent forms ----

void NoPanel() {}
void NoHelpImage() {}
bool NoWeapons() { return true; }
bool NoSectorLock() { return false; }
void NoNavigation() {}
const FieldForm kNoFields[FIELD_COUNT] = {};

// ---- built ----

const PromptAnswer kPromptAnswers2[] = {{'X', AnswerExit}};

}  // namespace

const EditionForms kEdition2 = {
    "vtrx2",
    WindowIds{1, 3, 6, 7, 0, 9, 10, 11},  // no indicator column
    WindowTable2,
    ScreenForms{160, nullptr, ShowInSensor2, RouteSensorChar2},
    AnsiRows{kAnsiFinals2, kAnsiFinalCount2},
    KeyForms{&kCharacterKeys, &kExtendedKeys2, NoWeapons},
    PromptForms{kPromptAnswers2, sizeof kPromptAnswers2 / sizeof kPromptAnswers2[0]},
    kNoFields,
    PanelForms{NoPanel, NoPanel},
    NoHelpImage,
    ProgramForms{StartUp2, ShutDown2},
    RecognitionForms{Recognise2, checkTable2.data(), kCheckRows2},
    WireText2,
    RadioLineLimit,
    NavigationForms{NoSectorLock, NoNavigation, NoNavigation, NoNavigation},
    4,
};
