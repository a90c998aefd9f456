// Every unit test runs the newer edition unless it installs another.
#include <gtest/gtest.h>

#include "state/edition.h"

namespace {

struct NewerEdition : ::testing::Environment {
  void SetUp() override { UseEdition(kEdition3); }
};

const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new NewerEdition);

}  // namespace
