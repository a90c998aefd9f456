// The edition seam: every form in which the two programs differ, held in
// one value per edition and installed once by each main. Shared code
// reads the installed forms and never asks which edition it is. There is
// no default: a slot left empty is refused at start-up.
#pragma once
#include <string>

struct AnsiFinal;
struct AnsiText;
struct Check;
struct FieldForm;
struct KeyTable;
struct PromptAnswer;
struct WindowRect;

// Numbers of the edition's windows in its window table; 0: it has none.
struct WindowIds {
  int terminal;       // host text
  int command;        // the framed command line
  int sensor;         // the tactical sensor display
  int panel;          // the control panel
  int indicator;      // the indicator column
  int configuration;  // the settings dialog
  int help;           // the help screen
  int full;           // the whole screen, saved under the help screen
};

struct ScreenForms {
  int captureLength;    // characters the capture buffer keeps
  const char* logName;  // the byte log, or nullptr when there is none
  // While the sensor window is current: what of the text is shown there,
  // and each captured character's part in ending the scan.
  void (*showInSensor)(const AnsiText& t);
  void (*routeSensorChar)(char ch);
};

// Final characters looked up before the shared ANSI table.
struct AnsiRows {
  const AnsiFinal* rows;
  int count;
};

struct KeyForms {
  const KeyTable* characters;  // codes 1..255, and 0 for an extended key
  const KeyTable* extended;    // scan codes after a 0
  bool (*weaponRefused)();     // weapons may not be used here
};

struct PromptForms {
  const PromptAnswer* rows;  // which answer each open prompt takes
  int count;
};

struct PanelForms {
  void (*draw)();  // DrawPanel
  void (*tick)();  // ClockTick
};

struct ProgramForms {
  void (*startUp)(int argc, char** argv);  // returns with the port open
  void (*shutDown)();                      // never returns
};

struct RecognitionForms {
  void (*pass)();     // after each character taken in the terminal window
  // How many leading characters of a run the pass would only note (their
  // arrival noted); the host stream takes those in one go.
  int (*quietRun)(const char* s, int n);
  const Check* rows;  // the table the pass walks, for the replay's names
  int count;
};

struct NavigationForms {
  bool (*sectorLockApplies)();
  void (*steerToDestination)();
  void (*checkArrival)();
  void (*autopilotOff)();  // every lock off, nothing sent
  void (*sectorLockOff)();  // the sector lock alone off, as another lock takes over
};

struct EditionForms {
  const char* name;
  WindowIds windows;
  int (*windowTable)(int rows, WindowRect* table);  // fills the table, returns its count
  ScreenForms screen;
  AnsiRows ansi;
  KeyForms keys;
  PromptForms prompts;
  const FieldForm* fields;  // the field editors' places (FIELD_COUNT)
  PanelForms panel;
  void (*drawHelpImage)();  // the help screen, drawn once at start
  ProgramForms program;
  void (*startValues)();  // the edition's own units, after the shared ones
  RecognitionForms recognition;
  // The bytes a command goes out as; returns their number.
  int (*wireText)(const char* text, char* out, int room);
  int (*commandLineLimit)(const char* line);  // most characters typing keeps
  NavigationForms navigation;
  int sensorPages;  // saved pages of the sensor display
};

// The installed forms; nullptr until UseEdition.
extern const EditionForms* edition;

// Built in editions/forms3.cpp and editions/forms2.cpp.
extern const EditionForms kEdition3;
extern const EditionForms kEdition2;

// The slots e leaves empty, joined by ", "; "" when it is complete.
std::string EditionMissing(const EditionForms& e);
// Installs e; forms with an empty slot end the program with exit code 1.
void UseEdition(const EditionForms& e);
