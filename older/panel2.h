// The older edition's control panel: a 32x7 box under the sensor window
// with the indicators inside it, and the command frame whose titles
// stand over the terminal's 48 columns.
#pragma once

// Repaints the command frame and the panel from the ship state, then the
// clock; leaves the active window, its cursor and attribute as found.
void DrawPanel2();
// The clock and the animation frame at their places in the box.
void ClockTick2();
// "xxxxx" outside the galaxy; up to three digits padded to four and a
// blank; four or five digits as they are (four leave the fifth cell).
// Returns the characters to write.
int FormatSector2(int sector, char* out);
