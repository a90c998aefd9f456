// The frame's program-wide flags that units below the frame set or read:
// the exit prompt ends the loop, the log prompt opens and closes the log.
#pragma once

extern bool exitRequested;  // the loop ends after the pass that sets it
extern bool loggingOn;      // the log file is open
