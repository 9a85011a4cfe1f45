// Start-up, the message loop and the program-wide state.
#include "app/startup/program.h"

#include "app/desktop/file_assoc.h"
#include "app/desktop/user_menu.h"
#include "app/legends/grid_legend.h"
#include "app/legends/theme_legend.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/pick/pick_menu.h"
#include "app/print/map_titles.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/placement.h"
#include "app/view/copies.h"
#include "app/view/shared_palette.h"
#include "app/view/view_history.h"
#include "app/view/xy_readout.h"
#include "layers/asx.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/msg.h"
#include "library/patterns.h"
#include "library/progress.h"
#include "library/projection.h"
#include "library/rottext.h"
#include "library/shell.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld_layer_type.h"
#include "survey_lines/stp.h"

namespace {

// Registers the window classes, builds the program-wide state, opens the map window and runs the
// message loop. WinMain fixes the order: classes first, then InitProgram, then CreateMainWindow,
// because the window needs its class and the command line is loaded only after the layer types are
// registered. The shared state sits in g_program and is reached through Program(). InitProgram
// both builds that state and, with starting FALSE, releases part of it, which WinMain uses when
// the window cannot be made.
ProgramState g_program;

struct ClassSpec {
  const char* name;
  WNDPROC procedure;
  UINT style;
  int extraBytes;
  int icon;    // resource id, 0 for none
  int cursor;  // resource id, 0 for the arrow
  // When false the class gets a null brush, so Windows erases nothing and the window procedure
  // must paint its whole client area.
  bool background;
  int menu;  // resource id, 0 for none
};

const ClassSpec kClasses[] = {
    {kMapClass, WNDPROCMAP, CS_HREDRAW | CS_VREDRAW, 0, IDI_MAP, IDCUR_MAP, true, IDR_MAP_MENU},
    {kStpClass, WNDPROCSTP, CS_HREDRAW | CS_VREDRAW, 8, IDI_PROFILES, 0, true, IDR_STP_MENU},
    {kXyClass, WNDPROCMAPXY, 0, 0, 0, 0, true, 0},
    {kGridLegendClass, WNDPROCGRIDLEGEND, CS_HREDRAW | CS_VREDRAW, 0, 0, 0, false, 0},
    {kThemeLegendClass, WNDPROCSHAPELEGEND, CS_HREDRAW | CS_VREDRAW, 8, 0, 0, false, 0},
};

}  // namespace

ProgramState& Program() { return g_program; }

namespace {
std::vector<std::string> g_arguments;
}

// The strings are copied, so argv need not outlive the call; a second call replaces the earlier
// list.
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
    // A class may give a system colour instead of a brush, as the colour's index plus one, so that
    // index 0 is not taken for "no brush".
    wc.hbrBackground = spec.background ? reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1) : nullptr;
    wc.lpszMenuName = spec.menu ? MAKEINTRESOURCE(spec.menu) : nullptr;
    wc.lpszClassName = spec.name;
    // The first failure ends the loop; classes registered before it stay registered.
    if (!RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

void InitProgram(HINSTANCE instance, BOOL starting) {
  ProgramState& p = g_program;
  // The release branch: pointers are set to null or to what the freeing call returns, so that no
  // stale address stays in the shared state.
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
  ProgSetHoldHook(CopiesHold);            // a long operation's box holds what other copies send
  FileAssocHousekeeping();
  SldRegisterLayerType();  // the layer modules give the display list their rows
  AsxRegisterLayerType();
  BobRegisterLayerTypes();
  GrxRegisterLayerType();
  PickActionsServeRecordViewer();
  p.adjustViewOnReturn = FALSE;
  ProjDelete(p.projection, 1);  // a second start (the tests make map windows again)
  p.projection = ProjNew(nullptr);
  ViewHistoryCreate(20);
  // Zeroed memory makes both titles empty strings at first; 101 bytes hold at most 100 characters
  // and the NUL.
  p.mapTitle = static_cast<char*>(MemCalloc(kTitleBufferSize, 1));
  p.mapTitleAlt = static_cast<char*>(MemCalloc(kTitleBufferSize, 1));
  PlacementInit(&Placement());
  // Without the default table layers simply have no program default fill patterns.
  p.patterns = SymPatternTableNew(nullptr);
  // A result of zero or less counts as failure, and the table just made is deleted again.
  if (SymPatternTableLoadResource(p.patterns, instance, kPatResourceId, kPatResourceType) <= 0)
    p.patterns = SymPatternTableDelete(p.patterns, 1);
  p.legendDragCursor = LoadCursor(instance, MAKEINTRESOURCE(IDCUR_LEGEND_MOVE));
  p.legendDragCursor2 = LoadCursor(instance, MAKEINTRESOURCE(IDCUR_LEGEND_SIZE));
  FlightLineOptionsSetDefaults();
  PickOptionsSetDefaults();
  MapTitlesSetDefaults();
  // Read after the three calls above, so that their defaults cannot overwrite what the
  // configuration sets.
  ConfigRead();
  StpSetDrawingDefaults();
}

BOOL CreateMainWindow(HINSTANCE instance) {
  // A negative result stops the start, 0 opens the window without a refresh, and a positive one
  // also builds the palette and refreshes below. Problems are reported before the test, so they
  // are shown even when the start fails.
  int loaded = FdlLoadCommandLine();
  OptionsReportProblems(nullptr);  // every mistake of the command line in one box
  if (loaded < 0) return FALSE;
  TextSetConversion(Options().textMode);  // "-textmode=" for every text drawn
  POINT position;
  SIZE size;
  int show = SW_SHOWNORMAL;
  GetInitialWindowRect(&Placement(), &position, &size, &show);
  HWND window = CreateWindow(kMapClass, kProgramCaption, WS_OVERLAPPEDWINDOW, position.x,
                             position.y, size.cx, size.cy, nullptr, nullptr, instance, nullptr);
  if (!window) return FALSE;
  // CreateWindow sends messages to WNDPROCMAP before it returns, so this handle is not yet stored
  // while those are handled.
  g_program.mapWindow = window;
  // Done before ShowWindow, so the window first appears with the loaded list in place.
  if (loaded > 0) {
    MapBuildPalette(nullptr);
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
  // A failure here leaves before InitProgram has made anything, so there is nothing to release.
  if (!previous && !RegisterWindowClasses(instance)) return 0;
  g_program.webSupport = WinVerHasWebSupport();
  InitProgram(instance, TRUE);
  if (!CreateMainWindow(instance)) {
    InitProgram(instance, FALSE);
    return 0;
  }
  // Windows returns the same number for this string to every caller, and common dialogs send that
  // message to their owner when Help is pressed.
  g_program.commdlgHelpMessage = RegisterWindowMessage("commdlg_help");
  HACCEL mapKeys = LoadAccelerators(instance, MAKEINTRESOURCE(IDR_MAP_KEYS));
  HACCEL otherKeys = LoadAccelerators(instance, MAKEINTRESOURCE(IDR_OTHER_KEYS));
  MSG msg{};
  // GetMessage gives 0 for WM_QUIT and -1 for an error; "> 0" ends the loop on both.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    // A translated key has already been delivered as a command; dispatching it as well would
    // handle it twice.
    if (ProgramTranslateAccelerator(&msg, mapKeys, otherKeys)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return int(msg.wParam);
}

// Accelerator commands go to the focus window: the map keys serve the map window, the other
// table every other window.
BOOL ProgramTranslateAccelerator(MSG* msg, HACCEL mapKeys, HACCEL otherKeys) {
  HWND focus = GetFocus();
  if (!focus) return FALSE;
  HACCEL keys = focus == g_program.mapWindow ? mapKeys : otherKeys;
  // With no table, FALSE lets the key go on as ordinary input.
  return keys && TranslateAccelerator(focus, keys, msg);
}
