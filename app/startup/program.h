// Program-wide state made at start-up: the map window, the registered help message and the
// switches that menus and options share.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct PatternTable;
struct Projection;

constexpr const char* kProgramCaption = "Kestrov 1.75";
constexpr const char* kProductName = "Kestrov";
constexpr int kTitleBufferSize = 101;

// The window classes. Their names are also how running copies find each other's map windows
// and how this copy finds its stacked-profile windows.
constexpr const char* kMapClass = "KRmap";
constexpr const char* kStpClass = "KRstp";
constexpr const char* kXyClass = "KRxy";
constexpr const char* kGridLegendClass = "KRgleg";
constexpr const char* kThemeLegendClass = "KRsleg";

struct ProgramState {
  HWND mapWindow = nullptr;
  UINT commdlgHelpMessage = 0;  // 0 until registered
  BOOL webSupport = FALSE;
  char* mapTitle = nullptr;             // "-title="
  char* mapTitleAlt = nullptr;          // "-title2="
  Projection* projection = nullptr;     // the map's one projection
  PatternTable* patterns = nullptr;     // the default fill patterns, or none
  HCURSOR legendDragCursor = nullptr;   // IDCUR_LEGEND_MOVE
  HCURSOR legendDragCursor2 = nullptr;  // IDCUR_LEGEND_SIZE
  // Command-line switches read by the map window.
  BOOL quitWithoutAsking = FALSE;   // "-fq"
  BOOL unveil = FALSE;              // "-unveil"
  char copyId[64] = {};             // "-id="
  BOOL adjustViewOnReturn = FALSE;  // File Display List dialog switch
};

ProgramState& Program();

// The program's command line, argument 0 first.
void ProgramSetArguments(int argc, char** argv);
const std::vector<std::string>& ProgramArguments();

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
BOOL ProgramTranslateAccelerator(struct MSG* msg, HACCEL mapKeys, HACCEL otherKeys);
BOOL RegisterWindowClasses(HINSTANCE instance);
BOOL CreateMainWindow(HINSTANCE instance);
void InitProgram(HINSTANCE instance, BOOL starting);
