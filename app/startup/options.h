// The options of the command line and of option lines in list files: recognition, the effects
// that belong to the start-up (settings, placement, titles, switches of the map window) and the
// parsed values that later modules read from ProgramOptions.
#pragma once

#include <string>

#include "library/geometry.h"
#include "platform/types.h"

struct ProgramOptions {
  BOOL altLanguage = FALSE;    // "-altlang" and menu item 502, the one switch
  BOOL altColours = FALSE;     // "-altcolour" and menu item 503
  BOOL forcedViewSet = FALSE;  // "-view=": used by the next view update
  WorldRect forcedView;
  std::string projection;        // "-projection=" as given, once accepted
  std::string menuFile;          // "-menu=": the user menu file, complete path
  BOOL menuChanged = FALSE;      // a new menu file still to be built and installed
  int textMode = 0;              // "-textmode=": 0 none, 1 OEMtoANSI, 2 ANSItoOEM
  float pickTolerance = 0.01f;   // "-ptf=" percent / 100
  BOOL legendsRight = FALSE;     // "-lr"
  int attributeTreeMode = 0;     // "-eda=": 1 expanded, -1 collapsed
  BOOL pickMenuAtPoint = FALSE;  // "-pp" and menu item 602
  int listTextMode = 0;          // "-v=": 0 f, 1 t, 2 b
  // The map window's right-button pick mode ("-rmb=", the pick options, the list-change rules):
  // 0 none, 1 flight, 2 point, 3 polygon, 4 line.
  int rightButtonPickMode = 0;
  int fileAssociationMode = -1;        // "-fa=": -1 not asked, 0 always, 1 auto, 2 manual
  BOOL fileAssociationReport = FALSE;  // ":cq": say so once the association succeeded
  BOOL debug = FALSE;                  // "-debug"
  SHORT profileFontWeights[7] = {200, 200, 200, 200, 400, 400, 300};  // "-fw="
  SHORT profileNamesCentred = 1;       // from the sign of the first "-fw=" value
  SHORT profilePenWidths[4] = {};      // "-lts="
  SHORT mapPenWidths[2] = {};          // "-ltm="
  BOOL ignoreViewsFromCopies = FALSE;  // "-nz"
  BOOL ignoreSizesFromCopies = FALSE;  // "-ns"
};

// The program's options.
ProgramOptions& Options();
void OptionsSetDefaults(ProgramOptions* options);

// Recognises one option text and applies it. 1 when the text is an option (also when its
// argument was refused), 0 when it is not (a file name then). listPath is the list file the
// line stands in, or null on the command line; the out flags (set to 0 first) are given only by
// the command-line reader: endProgram for "-fa=...:q"/":cq", quickView for "-qv".
// A text that begins with "-" is always an option: an unknown one, or a refused argument, is
// gathered for OptionsReportProblems and changes nothing.
int ApplyOption(HWND window, LPCSTR text, LPCSTR listPath, int* endProgram, int* quickView);

// The options refused since the last report, each with the form it takes (and, when one was
// unknown, the list of options), shown in one warning box once a command line or list has been
// applied. OptionsTakeProblems gives the box's text ("" for none) and forgets the problems.
void OptionsReportProblems(HWND owner);
// Where the options applied next stand ("list.fdl, line 3: "), put before each problem of
// theirs; null or "" for the command line.
void OptionsSetProblemPlace(LPCSTR place);
std::string OptionsTakeProblems();

// Sets count values to the default, then fills them in order from the comma-separated decimal
// numbers of the text (16 bits each, clamped); stops at count numbers or a word.
void ParseIntList(LPCSTR text, int count, SHORT* values, SHORT fallback);
SHORT AbsShort(SHORT value);
LONG StrToLong(LPCSTR text);
