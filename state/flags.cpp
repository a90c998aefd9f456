/*
 * Defines two program-wide flags, both false until something sets them.
 */
#include "state/flags.h"

bool exitRequested = false;
bool loggingOn = false;
