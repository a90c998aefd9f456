/*
 * Checks an edition's forms against a table of named tests before the program may run on them.
 * UseEdition asks EditionMissing for the names of the slots that fail and sets the edition pointer
 * only when there are none; otherwise it prints them and ends the program. A form that may not be
 * left empty needs a row in kSlots, or its absence goes unnoticed here.
 */
#include "state/edition.h"

#include <cstdio>
#include <cstdlib>

const EditionForms* edition = nullptr;

// sensorPages passes from 1 to this number, both included: 4 passes, 5 is refused, and so is the 0
// of a count never filled in.
constexpr int kMostSensorPages = 4;

// The words printed for an empty slot, and a test that is true when it is filled. The lambdas
// capture nothing, which lets them convert to plain function pointers. screen.logName has no row,
// because null there means an edition without a byte log.
struct Slot {
  const char* name;
  bool (*installed)(const EditionForms& e);
};

// The indicator column is the one window an edition may do without.
static const Slot kSlots[] = {
    {"name", [](const EditionForms& e) { return e.name != nullptr; }},
    {"terminal window", [](const EditionForms& e) { return e.windows.terminal > 0; }},
    {"command window", [](const EditionForms& e) { return e.windows.command > 0; }},
    {"sensor window", [](const EditionForms& e) { return e.windows.sensor > 0; }},
    {"panel window", [](const EditionForms& e) { return e.windows.panel > 0; }},
    {"configuration window", [](const EditionForms& e) { return e.windows.configuration > 0; }},
    {"help window", [](const EditionForms& e) { return e.windows.help > 0; }},
    {"full-screen window", [](const EditionForms& e) { return e.windows.full > 0; }},
    {"window table", [](const EditionForms& e) { return e.windowTable != nullptr; }},
    {"capture length", [](const EditionForms& e) { return e.screen.captureLength > 0; }},
    {"sensor text", [](const EditionForms& e) { return e.screen.showInSensor != nullptr; }},
    {"sensor routing", [](const EditionForms& e) { return e.screen.routeSensorChar != nullptr; }},
    {"ANSI rows", [](const EditionForms& e) { return e.ansi.rows != nullptr; }},
    {"character keys", [](const EditionForms& e) { return e.keys.characters != nullptr; }},
    {"extended keys", [](const EditionForms& e) { return e.keys.extended != nullptr; }},
    {"weapon refusal", [](const EditionForms& e) { return e.keys.weaponRefused != nullptr; }},
    {"prompt rows", [](const EditionForms& e) { return e.prompts.rows != nullptr; }},
    {"field places", [](const EditionForms& e) { return e.fields != nullptr; }},
    {"panel draw", [](const EditionForms& e) { return e.panel.draw != nullptr; }},
    {"panel tick", [](const EditionForms& e) { return e.panel.tick != nullptr; }},
    {"help image", [](const EditionForms& e) { return e.drawHelpImage != nullptr; }},
    {"start-up", [](const EditionForms& e) { return e.program.startUp != nullptr; }},
    {"shutdown", [](const EditionForms& e) { return e.program.shutDown != nullptr; }},
    {"start values", [](const EditionForms& e) { return e.startValues != nullptr; }},
    {"recognition pass", [](const EditionForms& e) { return e.recognition.pass != nullptr; }},
    {"recognition runs", [](const EditionForms& e) { return e.recognition.quietRun != nullptr; }},
    {"recognition table", [](const EditionForms& e) { return e.recognition.rows != nullptr; }},
    {"send transform", [](const EditionForms& e) { return e.wireText != nullptr; }},
    {"command-line limit", [](const EditionForms& e) { return e.commandLineLimit != nullptr; }},
    {"sector-lock test", [](const EditionForms& e) { return e.navigation.sectorLockApplies != nullptr; }},
    {"steering", [](const EditionForms& e) { return e.navigation.steerToDestination != nullptr; }},
    {"arrival", [](const EditionForms& e) { return e.navigation.checkArrival != nullptr; }},
    {"lock off", [](const EditionForms& e) { return e.navigation.autopilotOff != nullptr; }},
    {"sector lock off", [](const EditionForms& e) { return e.navigation.sectorLockOff != nullptr; }},
    {"sensor pages",
     [](const EditionForms& e) { return e.sensorPages >= 1 && e.sensorPages <= kMostSensorPages; }},
};

// Goes through the whole table instead of stopping at the first empty slot, so one failed start
// names them all: "name, help window" when just those two are absent.
std::string EditionMissing(const EditionForms& e) {
  std::string missing;
  for (const Slot& s : kSlots) {
    if (s.installed(e)) continue;
    if (!missing.empty()) missing += ", ";
    missing += s.name;
  }
  return missing;
}

// Keeps the address of e and no copy, so e must live as long as anything reads the forms through
// edition.
void UseEdition(const EditionForms& e) {
  std::string missing = EditionMissing(e);
  if (!missing.empty()) {
    // The name may itself be the empty slot, and %s must not be given a null pointer.
    std::fprintf(stderr, "%s: forms not installed: %s\n", e.name ? e.name : "edition", missing.c_str());
    std::exit(1);
  }
  edition = &e;
}
