// The map window while no layer is listed: the title bitmap over a two-colour gradient.
#include "app/map/empty_map.h"

#include "app/startup/program.h"
#include "library/bitmaps.h"
#include "library/wndutil.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

// Can't be mistaken for a real choice: `RGB` leaves the top byte zero.
constexpr COLORREF kNotChosen = 0xFFFFFFFF;
COLORREF g_first = kNotChosen;
COLORREF g_second = kNotChosen;

bool IsBlackOrWhite(COLORREF c) { return c == RGB(0, 0, 0) || c == RGB(255, 255, 255); }
bool IsMagentaOrGreen(COLORREF c) { return c == RGB(255, 0, 255) || c == RGB(0, 255, 0); }

// Refuses equal colours and the pairs black with white and magenta with green; black with green
// passes.
bool Acceptable(COLORREF a, COLORREF b) {
  if (IsBlackOrWhite(a) && IsBlackOrWhite(b)) return false;
  if (IsMagentaOrGreen(a) && IsMagentaOrGreen(b)) return false;
  return a != b;
}

// Draws only colours not yet chosen, so repaints keep the same pair. A refused pair is dropped
// whole and drawn again; after 100 refusals yellow and red are used, which ends the search.
void ChooseColours() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (g_first == kNotChosen) g_first = ClrRandomPure();
    if (g_second == kNotChosen) g_second = ClrRandomPure();
    if (Acceptable(g_first, g_second)) return;
    g_first = g_second = kNotChosen;
  }
  g_first = RGB(255, 255, 0);
  g_second = RGB(255, 0, 0);
}

}  // namespace

void GradientGetColours(COLORREF* first, COLORREF* second) {
  *first = g_first;
  *second = g_second;
}

// The next gradient painted picks a new pair.
void GradientResetColours() { g_first = g_second = kNotChosen; }

void FillTitleGradient(HDC dc, const RECT& rect) {
  ChooseColours();
  ClrFillGradient(dc, rect, g_first, g_second, FALSE);
}

void PaintEmptyMap(HWND window, HDC dc) {
  SetWindowText(window, kProgramCaption);
  RECT client;
  GetClientRect(window, &client);
  FillTitleGradient(dc, client);
  // Drawn after the gradient, which would otherwise cover it.
  DibDrawResourceCentred(dc, client, IDB_TITLE, RGB(255, 0, 0));
}
