// Running pick actions. Action texts come with data from other people, so: programs start
// only from argument vectors, never through a shell nor from the current folder, and only
// after the user agreed ("Run %s %s ?", once per program and layer); pictures and documents
// are opened only when they are what they claim to be; help is asked for a topic, never a
// macro. Kestrov's own list commands wait until the pick has unwound.
//
// Failures answer 0 with no message of their own (the shell's and the readers' boxes aside).
#pragma once

#include <string>
#include <vector>

#include "app/pick/pick_actions.h"
#include "app/pick/record_viewer.h"
#include "platform/types.h"

// One action of the list. The layer is named by its id (0: none); caption texts: style and
// title ("Point", "Polygon", ...), either may be null. 1 when it ran.
int PickRunAction(PickActionList* list, HWND window, LONG layerId, int index,
                  LPCSTR catalogueFolder, LPCSTR linkFolder, LPCSTR style, LPCSTR title,
                  const PickedPlace* place, float value);

// "+file" adds the file, "-file" replaces the list with it (both once the pick has unwound,
// through map command 107), "#words" starts another copy with the words as its arguments,
// anything else another copy with the whole argument. 1 when done or put in hand.
int PickRunOwnCommand(PickActionList* list, HWND window, LPCSTR argument);

// The plain id's box, captioned with the layer's path (the list's default file when the
// layer is not known): id and style, or with the place of a point or an extent.
int PickShowFeatureInfo(PickActionList* list, HWND window, int index, LPCSTR style,
                        const PickedPlace* place, float value, LPCSTR caption = nullptr);
// The help window on the file (".hlp" put in place): a topic (a number, else a topic name)
// or, in keyword mode, a keyword. 0 when the file does not exist or the help refused.
int PickShowHelpTopic(HWND window, LPCSTR helpFile, LPCSTR key, BOOL keywordMode);

// The words of a command: blanks separate, double quotes group (and go). Nothing else is
// special: a comma, a back-slash or "$" stays in its word.
std::vector<std::string> PickCommandWords(LPCSTR command);

// The byte content of a picture: BMP, DIB, PNG, JPEG, GIF or TIFF.
BOOL PickIsPictureFile(LPCSTR path);

// While a pick runs its actions, changes to the list are kept aside; the outermost run posts
// map command 107 once it is done, and the map window's command applies them first.
class PickRunScope {
 public:
  PickRunScope();
  ~PickRunScope();
  PickRunScope(const PickRunScope&) = delete;
  PickRunScope& operator=(const PickRunScope&) = delete;
};
// Map command 107: the changes kept aside, applied in order. FALSE when there were none.
BOOL PickApplyPendingListChanges(HWND window);

// The programs and layers the user allowed to run in this run of the program (tests).
void PickForgetRunConsents();
