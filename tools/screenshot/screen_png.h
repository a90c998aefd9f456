// A terminal screen drawn as the VGA text mode drew it: 8 x 16 glyphs from
// the Linux console fonts, written as a PNG.
#pragma once
#include <functional>
#include <string>

#include "vscreen.h"

// cell(col, row), both 1-based, gives each of the cols x rows cells.
// Returns false (with *why set) when no font or the file fails.
bool WriteScreenPng(const std::string& path, int cols, int rows,
                    const std::function<ScreenCellInfo(int, int)>& cell, std::string* why);
