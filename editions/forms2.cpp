// The older edition's forms: every slot holds vtrx2's own form.
#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "older/checks2.h"
#include "older/frame2.h"
#include "older/help2.h"
#include "older/hotkeys2.h"
#include "older/navigation2.h"
#include "older/panel2.h"
#include "older/prompts2.h"
#include "older/radio.h"
#include "older/sensor2.h"
#include "recognition/checks.h"
#include "state/edition.h"

// The slots are filled by position, so their order must follow EditionForms. Neighbouring
// functions of one type, such as those in NavigationForms, could be swapped without an error from
// the compiler. The character keys are the same table that kEdition3 uses; the extended keys are
// this edition's own. The null in ScreenForms stands where kEdition3 names its log file.
const EditionForms kEdition2 = {
    "vtrx2",
    WindowIds{1, 3, 6, 7, 0, 9, 10, 11},  // no indicator column
    WindowTable2,
    ScreenForms{160, nullptr, ShowInSensor2, RouteSensorChar2},
    AnsiRows{kAnsiFinals2, kAnsiFinalCount2},
    KeyForms{&kCharacterKeys, &kExtendedKeys2, InNeutralZone},
    PromptForms{kPromptAnswers2, kPromptAnswerCount2},
    kFieldForms2,
    PanelForms{DrawPanel2, ClockTick2},
    DrawHelpImage2,
    ProgramForms{StartUp2, ShutDown2},
    StartValues2,
    RecognitionForms{Recognise2, QuietRun2, checkTable2.data(), kCheckRows2},
    WireText2,
    RadioLineLimit,
    NavigationForms{SectorLockSteers2, SteerToDestination2, CheckArrival2, AutopilotOff2, SectorLockOff2},
    4,
};
