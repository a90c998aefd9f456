// Each edition fills every slot of its forms, and the check that refuses
// incomplete forms notices each slot left empty.
#include "state/edition.h"

#include <gtest/gtest.h>

#include <functional>

// An empty string from EditionMissing is its answer for a complete set of forms. Comparing with ""
// instead of testing a flag makes a failure print the name of the slot that was left out.
TEST(EditionForms, BothEditionsAreComplete) {
  EXPECT_EQ(EditionMissing(kEdition3), "");
  EXPECT_EQ(EditionMissing(kEdition2), "");
}

// What counts as empty differs by slot: 0 for a window number or a length, null for a table or
// function. The sensor page count is refused at 5, so there a value other than zero fails too.
TEST(EditionForms, EverySlotLeftEmptyIsNamed) {
  struct Case {
    const char* slot;
    std::function<void(EditionForms&)> empty;
  } cases[] = {
      {"terminal window", [](EditionForms& e) { e.windows.terminal = 0; }},
      {"sensor window", [](EditionForms& e) { e.windows.sensor = 0; }},
      {"configuration window", [](EditionForms& e) { e.windows.configuration = 0; }},
      {"help window", [](EditionForms& e) { e.windows.help = 0; }},
      {"window table", [](EditionForms& e) { e.windowTable = nullptr; }},
      {"capture length", [](EditionForms& e) { e.screen.captureLength = 0; }},
      {"ANSI rows", [](EditionForms& e) { e.ansi.rows = nullptr; }},
      {"extended keys", [](EditionForms& e) { e.keys.extended = nullptr; }},
      {"weapon refusal", [](EditionForms& e) { e.keys.weaponRefused = nullptr; }},
      {"prompt rows", [](EditionForms& e) { e.prompts.rows = nullptr; }},
      {"field places", [](EditionForms& e) { e.fields = nullptr; }},
      {"panel tick", [](EditionForms& e) { e.panel.tick = nullptr; }},
      {"help image", [](EditionForms& e) { e.drawHelpImage = nullptr; }},
      {"shutdown", [](EditionForms& e) { e.program.shutDown = nullptr; }},
      {"recognition pass", [](EditionForms& e) { e.recognition.pass = nullptr; }},
      {"send transform", [](EditionForms& e) { e.wireText = nullptr; }},
      {"command-line limit", [](EditionForms& e) { e.commandLineLimit = nullptr; }},
      {"sector-lock test", [](EditionForms& e) { e.navigation.sectorLockApplies = nullptr; }},
      {"lock off", [](EditionForms& e) { e.navigation.autopilotOff = nullptr; }},
      {"sensor pages", [](EditionForms& e) { e.sensorPages = 5; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case: a slot emptied by an earlier case would otherwise still be
    // empty, and its name could come back instead.
    EditionForms e = kEdition2;
    c.empty(e);
    EXPECT_EQ(EditionMissing(e), c.slot);
  }
  // The older edition has no indicator column; that is no gap.
  EXPECT_EQ(kEdition2.windows.indicator, 0);
}

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. Exit code 1
// and the message on stderr, naming the slot, must both match.
TEST(EditionForms, IncompleteFormsEndTheStartUp) {
  EditionForms e = kEdition3;
  e.panel.draw = nullptr;
  EXPECT_EXIT(UseEdition(e), ::testing::ExitedWithCode(1), "vtrx3: forms not installed: panel draw");
}
