// The program's entry: starts the platform and runs WinMain.
#include "app/program.h"
#include "platform/app.h"
#include "platform/copies.h"
#include "platform/resource.h"
#include "resources/resource_tables.h"

int main(int argc, char** argv) {
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  CopiesStart();  // without it this copy neither sees the others nor is seen
  ProgramSetArguments(argc, argv);
  // Classes belong to each process here, so every copy registers its own (no previous
  // instance); another copy's windows carry an instance of their own.
  return WinMain(PlatformGetInstance(), nullptr, nullptr, 0);
}
