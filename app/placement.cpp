// Window placement: the three placement options and the rectangle they give.
#include "app/placement.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/msg.h"
#include "library/strings.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Turns the placement options into a window position and size. The parse functions store what each
// option says in a WindowPlacement. GetInitialWindowRect then serves a window about to be made,
// where an explicit rectangle wins over margin, alignment and aspect. ApplyPendingPlacement moves
// an existing window, and only when a size option has been read and not yet used.
WindowPlacement g_placement;

}  // namespace

WindowPlacement& Placement() { return g_placement; }

// Given null it allocates the block, which then belongs to the caller.
WindowPlacement* PlacementInit(WindowPlacement* placement) {
  if (!placement) placement = static_cast<WindowPlacement*>(MemAlloc(sizeof(WindowPlacement)));
  *placement = WindowPlacement{};
  placement->showCommand = SW_SHOWNORMAL;
  return placement;
}

void PlacementParseRect(WindowPlacement* p, LPCSTR text) {
  int v[4];
  // Cleared first, so a text that cannot be used also drops an earlier rectangle.
  p->explicitRect = 0;
  if (std::sscanf(text, "%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3]) != 4) return;
  // An inverted rectangle would give the window a negative size.
  if (v[2] < v[0] || v[3] < v[1]) return;
  for (int i = 0; i < 4; ++i) p->rect[i] = SHORT(v[i]);
  p->explicitRect = 1;
}

// Traced for "-80BR": the letters start at 3, n is -80, the window is shown normal, the margin is
// 10 percent on each side, and both alignments become 1.
void PlacementParseSize(WindowPlacement* p, LPCSTR text) {
  std::string number = text;
  size_t letters = number.find_first_not_of("-+0123456789");
  char h = 'C', v = 'M';
  // Only exactly two trailing characters count as alignment. With "80B" the number is still read
  // and the window is centred.
  if (letters != std::string::npos && number.size() - letters == 2) {
    h = StrUpper(number[letters]);
    v = StrUpper(number[letters + 1]);
    number.resize(letters);
  }
  int n;
  if (std::sscanf(number.c_str(), "%d", &n) != 1) {
    p->pending = 0;
    return;
  }
  p->showCommand = n < 0 ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED;
  if (n < 0) n = -n;
  // A size out of range becomes 88, a margin of 6. The sign has already chosen between normal and
  // maximized by then.
  if (n < 5 || n > 100) n = 88;
  p->margin = SHORT((100 - n) / 2);
  // Either order of the two letters is read: "-80BR" and "-80RB" both mean bottom right.
  for (char letter : {h, v}) {
    // Any other letter leaves the alignment as it was.
    if (letter == 'L') p->alignX = 0;
    if (letter == 'C') p->alignX = 0.5f;
    if (letter == 'R') p->alignX = 1;
    if (letter == 'T') p->alignY = 0;
    if (letter == 'M') p->alignY = 0.5f;
    if (letter == 'B') p->alignY = 1;
  }
  p->pending = 1;
}

void PlacementParseAspect(WindowPlacement* p, LPCSTR text) {
  float aspect = 0;
  // sscanf accepts "inf" and "nan" as numbers, so they are turned away here. 0 means that no
  // aspect is wanted.
  if (std::sscanf(text, "%g", &aspect) != 1 || !std::isfinite(aspect) || aspect < 0) aspect = 0;
  p->aspect = aspect;
}

RECT PlacementGetWorkArea() {
  RECT area{};
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left ||
      area.bottom <= area.top)
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

// With a work area of 1920 by 1040 and margin 10, the size is 1536 by 832. An aspect of 0.5,
// height over width, makes the height 768; an aspect of 2 would need 3072, so the height becomes
// 1040 and the width 520.
void ComputePlacementRect(const WindowPlacement* p, POINT* position, SIZE* size,
                          const RECT* workArea) {
  RECT area = workArea ? *workArea : PlacementGetWorkArea();
  int w = area.right - area.left, h = area.bottom - area.top;
  int mx = MulDiv(w, p->margin, 100), my = MulDiv(h, p->margin, 100);
  int width = w - 2 * mx, height = h - 2 * my;
  if (std::fabs(p->aspect) > FLT_EPSILON) {
    // Compared before it becomes an int: a huge aspect would not fit one.
    float tall = p->aspect * float(width);
    if (tall > float(h)) {  // taller than the screen: keep the aspect within the work area
      height = h;
      width = int(float(h) / p->aspect);
    } else {
      height = int(tall);
    }
  }
  // The alignment shares out the free space: 0 puts it all after the window, 0.5 halves it, 1 puts
  // it all before.
  position->x = LONG(float(w - width) * p->alignX + float(area.left));
  position->y = LONG(float(h - height) * p->alignY + float(area.top));
  size->cx = width;
  size->cy = height;
}

void GetInitialWindowRect(WindowPlacement* p, POINT* position, SIZE* size, int* showCommand,
                          const RECT* workArea) {
  if (p->explicitRect) {
    position->x = p->rect[0];
    position->y = p->rect[1];
    // Both edges belong to the rectangle: 0 to 799 is 800 wide.
    size->cx = p->rect[2] - p->rect[0] + 1;
    size->cy = p->rect[3] - p->rect[1] + 1;
    *showCommand = SW_SHOWNORMAL;
    return;
  }
  ComputePlacementRect(p, position, size, workArea);
  *showCommand = p->showCommand;
  p->pending = 0;
}

BOOL ApplyPendingPlacement(WindowPlacement* p, HWND window) {
  if (!p->pending) return 0;
  POINT position;
  SIZE size;
  ComputePlacementRect(p, &position, &size);
  // Cleared before the move, so a placement is tried once even if SetWindowPos fails.
  p->pending = 0;
  return SetWindowPos(window, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER);
}
