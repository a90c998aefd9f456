// The older edition's help screen: drawn once at start into the help
// window and kept as the image the help key shows.
#pragma once

void DrawHelpImage2();
