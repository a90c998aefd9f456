#include "panel/panel.h"

// The panel is not drawn yet.
void DrawPanel() {}
void ClockTick() {}
