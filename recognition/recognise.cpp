#include "recognition/recognise.h"

// The game-text checks are not wired in yet: the pass finds nothing.
void Recognise() {}
