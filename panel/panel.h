// The control panel, the indicator column, the command frame and the clock.
#pragma once

void DrawPanel();
// The main loop's clock step.
void ClockTick();
