// Starting the platform: the Qt application object, the C numeric locale, the instance.
#pragma once

#include "platform/types.h"

// Creates the application object once; later calls do nothing. The numeric locale is set
// back to "C" afterwards so that texts are parsed and formatted the same everywhere.
void PlatformInit(int& argc, char** argv);

// True once PlatformInit has run.
bool PlatformIsInitialised();

// The program's instance handle (there is one module), as WinMain receives it.
HINSTANCE PlatformGetInstance();
