// Start-up, the message loop and the program-wide state.
#include <cstring>

#include "app/config.h"
#include "app/mapwnd.h"
#include "app/pending.h"
#include "app/options.h"
#include "app/placement.h"
#include "app/program.h"
#include "library/msg.h"
#include "library/patterns.h"
#include "library/projection.h"
#include "library/rottext.h"
#include "library/shell.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Brings the program up and runs its message loop. WinMain registers the window classes, has
// InitProgram fill the shared state, lets CreateMainWindow load the command line's files and show
// the map window, then pumps messages until the loop ends. The state is one object that Program()
// hands out by reference. InitProgram has to precede CreateMainWindow, which takes its window
// rectangle from the placement set up there.
ProgramState g_program;

struct ClassSpec {
  const char* name;
  WNDPROC procedure;
  UINT style;
  int extraBytes;
  int icon;        // resource id, 0 for none
  int cursor;      // resource id, 0 for the arrow
  bool background;
  int menu;        // resource id, 0 for none
};

// The names are the link to CreateWindow: CreateMainWindow asks for "KRmap" by the same text, and
// a mismatch makes window creation fail.
const ClassSpec kClasses[] = {
    {"KRmap", WNDPROCMAP, CS_HREDRAW | CS_VREDRAW, 0, 601, 501, true, 101},
    {"KRstp", WNDPROCSTP, CS_HREDRAW | CS_VREDRAW, 8, 602, 0, true, 102},
    {"KRxy", WNDPROCMAPXY, 0, 0, 0, 0, true, 0},
    {"KRgleg", WNDPROCGRIDLEGEND, CS_HREDRAW | CS_VREDRAW, 0, 0, 0, false, 0},
    {"KRsleg", WNDPROCSHAPELEGEND, CS_HREDRAW | CS_VREDRAW, 8, 0, 0, false, 0},
};

}  // namespace

ProgramState& Program() { return g_program; }

namespace {
std::vector<std::string> g_arguments;
}

// Copies the arguments into strings of its own, the program name first, so argv need not outlive
// the call.
void ProgramSetArguments(int argc, char** argv) { g_arguments.assign(argv, argv + argc); }
const std::vector<std::string>& ProgramArguments() { return g_arguments; }

BOOL RegisterWindowClasses(HINSTANCE instance) {
  for (const ClassSpec& spec : kClasses) {
    WNDCLASS wc{};
    wc.style = spec.style;
    wc.lpfnWndProc = spec.procedure;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = spec.extraBytes;
    wc.hInstance = instance;
    wc.hIcon = spec.icon ? LoadIcon(instance, MAKEINTRESOURCE(spec.icon)) : nullptr;
    wc.hCursor = spec.cursor ? LoadCursor(instance, MAKEINTRESOURCE(spec.cursor))
                             : LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one in place of a brush. A null brush leaves erasing
    // the background to the window procedure.
    wc.hbrBackground = spec.background ? reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1) : nullptr;
    wc.lpszMenuName = spec.menu ? MAKEINTRESOURCE(spec.menu) : nullptr;
    wc.lpszClassName = spec.name;
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

// With starting FALSE this only releases what an earlier start-up call made, and it resets the
// pointers so that none is left dangling.
void InitProgram(HINSTANCE instance, BOOL starting) {
  ProgramState& p = g_program;
  if (!starting) {
    ProjDelete(p.projection, 1);
    p.projection = nullptr;
    p.patterns = SymPatternTableDelete(p.patterns, 1);
    DestroyCursor(p.legendDragCursor);
    DestroyCursor(p.legendDragCursor2);
    p.legendDragCursor = p.legendDragCursor2 = nullptr;
    p.mapTitle = MemFreeString(p.mapTitle);
    p.mapTitleAlt = MemFreeString(p.mapTitleAlt);
    return;
  }
  MsgSetProgramCaption(kProgramCaption);  // the library's boxes read like the program's own
  FileAssocHousekeeping();
  p.adjustViewOnReturn = FALSE;
  p.projection = ProjNew(nullptr);
  ViewHistoryCreate(20);
  p.mapTitle = static_cast<char*>(MemCalloc(kTitleBufferSize, 1));
  p.mapTitleAlt = static_cast<char*>(MemCalloc(kTitleBufferSize, 1));
  PlacementInit(&Placement());
  // Without the default table layers simply have no program default fill patterns.
  p.patterns = SymPatternTableNew(nullptr);
  // A result of zero or less drops the new table again, so that no empty table stays behind.
  if (SymPatternTableLoadResource(p.patterns, instance, 101, 1001) <= 0)
    p.patterns = SymPatternTableDelete(p.patterns, 1);
  p.legendDragCursor = LoadCursor(instance, MAKEINTRESOURCE(503));
  p.legendDragCursor2 = LoadCursor(instance, MAKEINTRESOURCE(504));
  // The defaults go in before ConfigRead; set after it, they would overwrite whatever it had
  // stored.
  FlightLineOptionsSetDefaults();
  PickOptionsSetDefaults();
  MapTitlesSetDefaults();
  ConfigRead();
  StpSetDrawingDefaults();
}

// A negative load result ends start-up, zero opens the window without a refresh, and a positive
// one rebuilds the palette and refreshes the map before the window is shown.
BOOL CreateMainWindow(HINSTANCE instance) {
  int loaded = FdlLoadCommandLine();
  OptionsReportProblems(nullptr);  // every mistake of the command line in one box
  if (loaded < 0) return FALSE;
  TextSetConversion(Options().textMode);  // "-textmode=" for every text drawn
  POINT position;
  SIZE size;
  int show = SW_SHOWNORMAL;
  GetInitialWindowRect(&Placement(), &position, &size, &show);
  HWND window = CreateWindow("KRmap", kProgramCaption, WS_OVERLAPPEDWINDOW, position.x, position.y, size.cx,
                             size.cy, nullptr, nullptr, instance, nullptr);
  if (!window) return FALSE;
  // Messages sent during CreateWindow, WM_CREATE among them, arrive before this assignment.
  g_program.mapWindow = window;
  if (loaded > 0) {
    PaletteRebuildShared(-1);
    MapRefreshAfterListChange(window, TRUE);
  }
  UserMenuInstall(window);
  ShowWindow(window, show);
  UpdateWindow(window);
  return TRUE;
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int) {
  SetAppInstance(instance);
  WndSetup3dControls(instance, 1);
  if (!previous && !RegisterWindowClasses(instance)) return 0;
  g_program.webSupport = WinVerHasWebSupport();
  InitProgram(instance, TRUE);
  if (!CreateMainWindow(instance)) {
    InitProgram(instance, FALSE);
    return 0;
  }
  // The common dialogs send this registered message for their Help button; its number is known
  // only at run time.
  g_program.commdlgHelpMessage = RegisterWindowMessage("commdlg_help");
  HACCEL mapKeys = LoadAccelerators(instance, MAKEINTRESOURCE(701));
  HACCEL otherKeys = LoadAccelerators(instance, MAKEINTRESOURCE(702));
  MSG msg{};
  // GetMessage gives 0 for WM_QUIT and -1 for an error, and both end the loop.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    // Accelerators come first, so that a key used as a command is not also translated into a
    // character and dispatched.
    if (ProgramTranslateAccelerator(&msg, mapKeys, otherKeys)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}

// Accelerator commands go to the focus window: table 701 serves the map window, table 702
// every other window.
BOOL ProgramTranslateAccelerator(MSG* msg, HACCEL mapKeys, HACCEL otherKeys) {
  HWND focus = GetFocus();
  if (!focus) return FALSE;
  HACCEL keys = focus == g_program.mapWindow ? mapKeys : otherKeys;
  return keys && TranslateAccelerator(focus, keys, msg);
}
