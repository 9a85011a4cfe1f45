// The picked feature handed on: its choice line in a menu, and its plain-id box.
#include "app/pick/pick_menu.h"

#include <cmath>
#include <cstdio>

#include "layers/fdl.h"
#include "library/colour.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

// A colour's text; none for "none".
std::string ColourText(COLORREF colour) {
  char text[kClrTextSize];
  ClrFormatColour(colour, text, TRUE);
  if (StrCompareNoCase(text, "none") == 0) return "";
  return text;
}

std::string FormatInfo(LPCSTR key, LPCSTR style, const PickedPlace* place, float value) {
  char text[1024];
  if (!place) {
    std::snprintf(text, sizeof text, "Id: %s\nStyle: %s\n", key, style);
  } else if (place->kind == kPlaceExtent) {
    const float* v = place->values;
    std::snprintf(text, sizeof text,
                  "Id: %s\nStyle: %s\nX Extent: [%g,%g] deg, [%ld,%ld] m\nY Extent: [%g,%g] deg, "
                  "[%ld,%ld] m\n",
                  key, style, double(v[4]), double(v[5]), long(v[0]), long(v[1]), double(v[6]),
                  double(v[7]), long(v[2]), long(v[3]));
  } else {
    const float* v = place->values;
    const bool named = key[0] != 0;
    std::snprintf(text, sizeof text,
                  "Value:\t%g%s%s%s\nStyle:\t%s\n(x,y):\t(%ld,%ld) m\n\t(%g %c,%g %c) degrees",
                  double(value), named ? ", id=\"" : "", key, named ? "\"" : "", style, long(v[0]),
                  long(v[1]), std::fabs(double(v[2])), v[2] < 0 ? 'E' : 'W',
                  std::fabs(double(v[3])), v[3] < 0 ? 'S' : 'N');
  }
  return text;
}

}  // namespace

PickedPlace PickPlaceOfPoint(const FloatPoint& map, const FloatPoint& longLat) {
  PickedPlace p;
  p.kind = kPlacePoint;
  p.values[0] = map.x, p.values[1] = map.y, p.values[2] = longLat.x, p.values[3] = longLat.y;
  return p;
}

PickedPlace PickPlaceOfExtent(const WorldRect& map, const WorldRect& ll) {
  PickedPlace p;
  p.kind = kPlaceExtent;
  const float v[8] = {map.xmin, map.xmax, map.ymin, map.ymax, ll.xmin, ll.xmax, ll.ymin, ll.ymax};
  for (int i = 0; i < 8; ++i) p.values[i] = v[i];
  return p;
}

std::string PickFormatChoiceLine(int number, LPCSTR id, LPCSTR style, COLORREF colour1,
                                 COLORREF colour2) {
  std::string line = "  " + std::to_string(number) + ":";
  if (id && id[0]) line += std::string(" id=") + id;
  if (style && style[0]) line += std::string(" (") + style + ")";
  const std::string c1 = ColourText(colour1), c2 = ColourText(colour2);
  if (!c1.empty() || !c2.empty()) {
    line += " [" + c1;
    if (!c2.empty()) line += " && " + c2;
    line += "]";
  }
  return line;
}

int PickRunActionMenu(HWND window, LONG layerId, LPCSTR text, LPCSTR defaultFile, LPCSTR, LPCSTR,
                      LPCSTR style, LPCSTR, POINT, const PickedPlace* place, float value) {
  if (!text) return 0;
  const FdlEntry* entry = layerId ? FdlGetEntry(FdlFindById(layerId)) : nullptr;
  const std::string caption = entry ? entry->path : defaultFile ? defaultFile : "";
  const std::string info = FormatInfo(text, style ? style : "", place, value);
  MessageBox(window, info.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
  return 1;
}
