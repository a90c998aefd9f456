// The keyboard step: one key per pass.
#pragma once
#include <cstdint>

extern uint8_t lastKey;

void HandleKey();
