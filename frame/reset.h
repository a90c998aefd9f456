// The start values of every unit, in one place: both start-ups, the
// tests, the benchmarks, the replay tool and the fuzz targets begin
// here, so that no unit's start values are left out of one of them.
#pragma once

// Every unit's start values under the installed edition, the images of
// an earlier run released, the port closed, and the edition's
// recognition pass installed as the host stream's hook. The screen is
// left as it is.
void ResetProgram();
// A blank screen of the given rows with the edition's window table set
// up, the terminal window active: what a headless run draws on.
void ResetScreen(int rows);
