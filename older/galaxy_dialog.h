// The older edition's settings dialog (Ctrl-2): the galaxy's size,
// neutral zone and wrap, the last ship letter and the sound, over the
// sensor window; the record is written every time it ends.
#pragma once

void GalaxyDialog();
