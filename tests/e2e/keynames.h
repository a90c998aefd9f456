// Key names and the bytes xterm sends for them.
#pragma once
#include <string>

// The bytes of a key by name: "a", "Enter", "Escape", "Tab", "Shift-Tab",
// "Backspace", "Up", "Home", "Insert", "PgDn", "F1".."F12", a cursor or
// function key with "Shift-", "Alt-", "Ctrl-", "Alt-Shift-", "Ctrl-Shift-"
// or "Ctrl-Alt-" in front ("Ctrl-Left", "Shift-F1", "Alt-F5"), "Alt-" or
// "Ctrl-" with one character ("Alt-T", "Alt-=", "Ctrl-Q"), "Ctrl-Enter",
// "Ctrl-J", "Ctrl-2" (also "Ctrl-Space", "Ctrl-@": NUL). Empty for an
// unknown name.
std::string KeySequence(const std::string& name);
