// Window-level services shared by long operations, commands and dialogs.
#pragma once

#include "platform/types.h"

// One of the eight pure colours (black, red, green, blue, white, cyan, magenta, yellow) at
// random. The generator is seeded from the tick count on first use.
COLORREF ClrRandomPure();
// Seeds the generator explicitly (tests and reproducible runs).
void ClrSeedRandom(unsigned seed);
