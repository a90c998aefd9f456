// The recognition pass over the capture buffer.
#pragma once

// Runs after every character appended while the terminal window is current.
void Recognise();
