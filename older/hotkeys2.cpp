#include "older/hotkeys2.h"

// Keys not listed do nothing until their older forms are built: the
// configuration key, help, the prompts but exit, the weapons, shields,
// cloak, scans of the target, orbit and planet keys.
static const KeyRow kExtendedRows2[] = {
    {15, 15, KeyBackTab, 0, nullptr},                              // Shift-Tab
    {17, 17, KeyWarp, 0, nullptr},                                 // Alt-W
    {23, 23, KeyImpulse, 0, nullptr},                              // Alt-I
    {33, 33, KeySend, 0, "flu"},                                   // Alt-F: flux pod
    {45, 45, KeyPrompt, 'X', "Do you really want to quit?"},       // Alt-X
    {48, 48, KeyRepeat, 0, nullptr},                               // Alt-B
    {59, 68, KeyMacro, 1, nullptr},                                // F1..F10
    {71, 71, KeyToward, 315, nullptr},                             // Home
    {72, 72, KeyToward, 0, nullptr},                               // Up
    {73, 73, KeyToward, 45, nullptr},                              // PgUp
    {75, 75, KeyToward, 270, nullptr},                             // Left
    {77, 77, KeyToward, 90, nullptr},                              // Right
    {79, 79, KeyToward, 225, nullptr},                             // End
    {80, 80, KeyToward, 180, nullptr},                             // Down
    {81, 81, KeyToward, 135, nullptr},                             // PgDn
    {82, 82, KeyFaster, 0, nullptr},                               // Insert
    {83, 83, KeySlower, 0, nullptr},                               // Delete
    {84, 93, KeyMacro, 13, nullptr},                               // Shift-F1..F10
    {94, 103, KeyMacro, 25, nullptr},                              // Ctrl-F1..F10
    {104, 113, KeyMacro, 37, nullptr},                             // Alt-F1..F10
    {115, 115, KeyBy, -15, nullptr},                               // Ctrl-Left
    {116, 116, KeyBy, 15, nullptr},                                // Ctrl-Right
    {117, 117, KeyBy, -30, nullptr},                               // Ctrl-End
    {118, 118, KeyBy, 30, nullptr},                                // Ctrl-PgDn
    {119, 119, KeyBy, -1, nullptr},                                // Ctrl-Home
    {120, 128, KeyRangeScan, 1, "sca ra "},                        // Alt-1..Alt-9
    {129, 129, KeySend, 0, "sca se"},                              // Alt-0: sector
    {130, 130, KeySend, 0, "sca lo"},                              // Alt-minus: long range
    {132, 132, KeyBy, 1, nullptr},                                 // Ctrl-PgUp
};

const KeyTable kExtendedKeys2 = {kExtendedRows2, sizeof kExtendedRows2 / sizeof kExtendedRows2[0]};
