// The program's entry: starts the platform and runs WinMain.
#include "platform/app.h"

int main(int argc, char** argv) {
  PlatformInit(argc, argv);
  return 0;
}
