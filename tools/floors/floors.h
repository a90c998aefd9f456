// The floors check: every include of the program's folders against the
// table of which folder may include which (floors.txt at the top of the
// tree), and no circle of modules but the ones the table lists.
#pragma once
#include <string>

// Checks the tree at root; true when every include keeps to the floors.
// Each finding is one line of report: the file, the line, the include
// and what it breaks.
bool FloorsCheck(const std::string& root, std::string* report);
