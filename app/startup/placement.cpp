// Window placement: the three placement options and the rectangle they give.
#include "app/startup/placement.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/msg.h"
#include "library/strings.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

WindowPlacement g_placement;

}  // namespace

WindowPlacement& Placement() { return g_placement; }

WindowPlacement* PlacementInit(WindowPlacement* placement) {
  // Only a record allocated here is the caller's to free; a given one is reset in place, which
  // also drops an explicit rectangle and a pending "-ws=".
  if (!placement) placement = static_cast<WindowPlacement*>(MemAlloc(sizeof(WindowPlacement)));
  *placement = WindowPlacement{};
  placement->showCommand = SW_SHOWNORMAL;
  return placement;
}

namespace {

// Splits text at one separator into exactly count fields.
bool SplitFields(LPCSTR text, char separator, int count, std::vector<std::string>* fields) {
  fields->clear();
  std::string rest = text;
  for (size_t at; (at = rest.find(separator)) != std::string::npos; rest.erase(0, at + 1))
    fields->push_back(rest.substr(0, at));
  // What follows the last separator is a field even when empty, so there is always one field more
  // than separators, and "1::3:4" still counts four.
  fields->push_back(rest);
  return int(fields->size()) == count;
}

}  // namespace

BOOL PlacementParseRect(WindowPlacement* p, LPCSTR text) {
  // Screen co-ordinates are kept in 16 bits: a larger one must be refused, not wrapped.
  std::vector<std::string> fields;
  // Parsed into a local array first, so that a bad fourth number does not leave three new edges in
  // the placement.
  SHORT v[4];
  if (!SplitFields(text, ':', 4, &fields)) return FALSE;
  for (int i = 0; i < 4; ++i)
    if (!StrParseShort(fields[size_t(i)].c_str(), &v[i])) return FALSE;
  // An inverted rectangle would give the window a negative size.
  if (v[2] < v[0] || v[3] < v[1]) return FALSE;
  for (int i = 0; i < 4; ++i) p->rect[i] = v[i];
  // From now on GetInitialWindowRect uses the rectangle instead of margin, aspect and alignment.
  p->explicitRect = 1;
  return TRUE;
}

BOOL PlacementParseSize(WindowPlacement* p, LPCSTR text) {
  std::string number = text;
  // Splits the number from the letters. "-80BR" splits at 3 and leaves exactly two letters; a
  // single letter is refused, and without letters the window is centred.
  size_t letters = number.find_first_not_of("-+0123456789");
  char h = 'C', v = 'M';
  if (letters != std::string::npos) {
    if (number.size() - letters != 2) return FALSE;
    h = StrUpper(number[letters]);
    v = StrUpper(number[letters + 1]);
    if (std::strchr("LCR", v) && std::strchr("TMB", h)) std::swap(h, v);  // "-80BR" as "-80RB"
    if (!std::strchr("LCR", h) || !std::strchr("TMB", v)) return FALSE;
    number.resize(letters);
  }
  SHORT n;
  if (!StrParseShort(number.c_str(), &n)) return FALSE;
  p->showCommand = n < 0 ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED;
  if (n < 0) n = SHORT(-n);
  // A size out of range is replaced, not refused: 88 gives the default margin of 6.
  if (n < 5 || n > 100) n = 88;
  // The margin is for one side and rounds down: 80 gives 10, while 85 gives 7 and so a window of
  // 86 percent.
  p->margin = SHORT((100 - n) / 2);
  p->alignX = h == 'L' ? 0 : h == 'R' ? 1 : 0.5f;
  p->alignY = v == 'T' ? 0 : v == 'B' ? 1 : 0.5f;
  p->pending = 1;
  return TRUE;
}

BOOL PlacementParseAspect(WindowPlacement* p, LPCSTR text) {
  char* end = nullptr;
  // strtod accepts "nan", which the limit comparisons would let through, so the test below asks
  // for a finite number as well.
  double aspect = std::strtod(text, &end);
  // Beyond these a window would be a line: 0 means no aspect.
  if (end == text || !StrIsBlank(end) || !std::isfinite(aspect) ||
      (aspect != 0 && (aspect < kPlacementMinAspect || aspect > kPlacementMaxAspect)))
    return FALSE;
  p->aspect = float(aspect);
  return TRUE;
}

RECT PlacementGetWorkArea() {
  RECT area{};
  if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left ||
      area.bottom <= area.top)
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

void ComputePlacementRect(const WindowPlacement* p, POINT* position, SIZE* size,
                          const RECT* workArea) {
  RECT area = workArea ? *workArea : PlacementGetWorkArea();
  int w = area.right - area.left, h = area.bottom - area.top;
  // For a work area of 1920 by 1040 and margin 6 these are 115 and 62, leaving a window of 1690 by
  // 916.
  int mx = MulDiv(w, p->margin, 100), my = MulDiv(h, p->margin, 100);
  int width = w - 2 * mx, height = h - 2 * my;
  if (std::fabs(p->aspect) > FLT_EPSILON) {
    // Compared before it becomes an int: a huge aspect would not fit one.
    float tall = p->aspect * float(width);
    // The limit is the full work area, not the height less its margins. With a width of 1690,
    // aspect 0.5 gives height 845, while aspect 1 would need 1690 and is cut to 1040 by 1040.
    if (tall > float(h)) {  // taller than the screen: keep the aspect within the work area
      height = h;
      width = int(float(h) / p->aspect);
    } else {
      height = int(tall);
    }
  }
  // The alignment is the share of the free space put before the window: 0 none, 0.5 half, 1 all.
  // Adding the area's corner makes it a screen position.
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
    // The edges are inclusive, hence the 1: left 100 and right 499 make 400 pixels.
    size->cx = p->rect[2] - p->rect[0] + 1;
    size->cy = p->rect[3] - p->rect[1] + 1;
    *showCommand = SW_SHOWNORMAL;
    return;
  }
  ComputePlacementRect(p, position, size, workArea);
  *showCommand = p->showCommand;
  // The size has been handed out, so ApplyPendingPlacement will not move the window for it again.
  p->pending = 0;
}

BOOL ApplyPendingPlacement(WindowPlacement* p, HWND window) {
  if (!p->pending) return 0;
  POINT position;
  SIZE size;
  ComputePlacementRect(p, &position, &size);
  // Cleared before the call because SetWindowPos sends messages to the window, and a handler that
  // came back here would otherwise place it again.
  p->pending = 0;
  return SetWindowPos(window, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER);
}
