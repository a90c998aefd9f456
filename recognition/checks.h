// The newer edition's table of checks, and what its pass works from.
#pragma once
#include <array>

#include "recognition/check_builder.h"

constexpr int kCheckRows = 62;     // the newer edition's table
extern const std::array<Check, kCheckRows> checkTable;
extern const CheckDispatch checkDispatch;
extern const CheckTable checkTable3;
