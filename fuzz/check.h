// What a fuzz target asserts: a failed check is a crash libFuzzer keeps.
#pragma once

inline void FuzzCheck(bool ok) {
  if (!ok) __builtin_trap();
}
