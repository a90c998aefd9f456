// The newer edition's forms: every slot holds vtrx3's own form.
#include "commands/autopilot.h"
#include "commands/command_line.h"
#include "commands/hotkeys.h"
#include "commands/prompts.h"
#include "commands/send.h"
#include "frame/start_screens.h"
#include "frame/startup.h"
#include "panel/panel.h"
#include "recognition/checks.h"
#include "recognition/recognise.h"
#include "screen/ansi.h"
#include "screen/capture.h"
#include "screen/host_stream.h"
#include "state/edition.h"
#include "state/settings.h"

const EditionForms kEdition3 = {
    "vtrx3",
    WindowIds{1, 3, 5, 7, 8, 10, 11, 12},
    WindowTable3,
    ScreenForms{kCaptureMax, "VTRX3.LOG", ShowInSensor, RouteSensorChar},
    AnsiRows{kAnsiFinals, 0},  // the shared rows are its own
    KeyForms{&kCharacterKeys, &kExtendedKeys, AtOrigin},
    PromptForms{kPromptAnswers3, kPromptAnswerCount3},
    kFieldForms3,
    PanelForms{DrawPanelNewer, ClockTickNewer},
    DrawHelpImage3,
    ProgramForms{StartUp, ShutDown},
    SettingsDefaults,  // the settings record, until the file is read
    RecognitionForms{Recognise, QuietRun, checkTable.data(), kCheckRows},
    WireText,
    TypedLineLimit,
    NavigationForms{SectorLockApplies, SteerToDestination, CheckArrival, AutopilotOff, SectorLockOff},
    2,
};
