// Runs a test under another edition's forms, and puts the newer
// edition's back after it.
#pragma once
#include "state/edition.h"

struct EditionGuard {
  explicit EditionGuard(const EditionForms& e) { UseEdition(e); }
  ~EditionGuard() { UseEdition(kEdition3); }
};
