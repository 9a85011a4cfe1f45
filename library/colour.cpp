// Colour texts: the named colours, the model forms and the formatter.
#include "library/colour.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/linestyle.h"

namespace {

// Turns colour texts into COLORREF values and back, using one constant table of names.
// ClrParseColour deals with "deferred" itself, then asks ClrFindNamedColour, which searches the
// table and falls back to ClrParseColourModel for forms such as "rgb(255,0,0)"; if these fail, the
// table's names are reported as the choices. ClrFormatColour reads the same table the other way,
// so the order of entries decides which name a value gets back.
struct NamedColour {
  LPCSTR name;
  COLORREF value;
};

constexpr NamedColour kNamedColours[] = {
    {"RGB/CMY(r,g,b)  (r=g=b=[0,255])", 0},
    {"Black", RGB(0, 0, 0)},
    {"White", RGB(255, 255, 255)},
    {"Red", RGB(255, 0, 0)},
    {"DRed", RGB(127, 0, 0)},
    {"Green", RGB(0, 255, 0)},
    {"DGreen", RGB(0, 127, 0)},
    {"Blue", RGB(0, 0, 255)},
    {"DBlue", RGB(0, 0, 127)},
    {"Cyan", RGB(0, 255, 255)},
    {"DCyan", RGB(0, 127, 127)},
    {"Magenta", RGB(255, 0, 255)},
    {"DMagenta", RGB(127, 0, 127)},
    {"Yellow", RGB(255, 255, 0)},
    {"DYellow", RGB(127, 127, 0)},
    {"LGray", RGB(191, 191, 191)},
    {"DGray", RGB(127, 127, 127)},
    {"LGrey", RGB(191, 191, 191)},
    {"DGrey", RGB(127, 127, 127)},
    {"None", kClrNone},
};
// These three indices follow the table by hand: adding a colour means moving all of them, with
// None kept last so that a line search can stop before it.
constexpr int kNamedCount = 20;
constexpr int kLastLineColour = 18;
constexpr int kNoneEntry = 19;

// Which component (0 red, 1 green, 2 blue) a model letter sets; -1 for another character.
int ComponentOf(char letter, bool cmy) {
  const char* letters = cmy ? "cmy" : "rgb";
  // strchr also finds the terminator, so without the test a zero letter would give index 3.
  const char* p = letter ? std::strchr(letters, letter) : nullptr;
  return p ? int(p - letters) : -1;
}

// Reads an integer 0-255 after optional blanks; advances *p past it and any following blanks.
bool ReadComponent(const char** p, int* value) {
  const char* s = *p;
  while (*s == ' ' || *s == '\t') ++s;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    v = v * 10 + (*s++ - '0');
    // Checking after each digit keeps v small, so a long run of digits fails instead of
    // overflowing.
    if (v > 255) return false;
  }
  while (*s == ' ' || *s == '\t') ++s;
  *value = int(v);
  *p = s;
  return true;
}

bool ReadListForm(const char* s, int values[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!ReadComponent(&s, &values[i])) return false;
    if (*s++ != (i < 2 ? ',' : ')')) return false;
  }
  return *s == '\0';
}

bool ReadDigitForm(const char* s, int values[3]) {
  int n = int(std::strlen(s));
  if (n < 1 || n > 3) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  char digits[4];
  // Padding to three digits puts a short number in the last places: "9" becomes "009" and gives 0,
  // 0 and 9 * 255 / 10 = 229.
  std::snprintf(digits, sizeof digits, "%03d", std::atoi(s));
  for (int i = 0; i < 3; ++i) values[i] = (digits[i] - '0') * 255 / 10;
  return true;
}

}  // namespace

BOOL ClrParseColourModel(LPCSTR text, COLORREF* colour) {
  // Four characters guarantee that text[3] exists and that text + 4 is at worst the terminator,
  // which both readers reject.
  if (!text || std::strlen(text) < 4) return FALSE;
  char lower[3];
  for (int i = 0; i < 3; ++i) lower[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
  bool cmy = ComponentOf(lower[0], true) >= 0;
  int component[3];
  bool seen[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    component[i] = ComponentOf(lower[i], cmy);
    // A repeated letter would leave a component unset.
    if (component[i] < 0 || seen[component[i]]) return FALSE;
    seen[component[i]] = true;
  }
  int values[3];
  bool ok = text[3] == '('   ? ReadListForm(text + 4, values)
            : text[3] == '%' ? ReadDigitForm(text + 4, values)
                             : false;
  if (!ok) return FALSE;
  int rgb[3];
  // "bgr(0,0,255)" has component = {2, 1, 0}, so the 255 lands in rgb[0] and the result is red.
  for (int i = 0; i < 3; ++i) rgb[component[i]] = cmy ? 255 - values[i] : values[i];
  *colour = RGB(BYTE(rgb[0]), BYTE(rgb[1]), BYTE(rgb[2]));
  return TRUE;
}

BOOL ClrFindNamedColour(LPCSTR text, BOOL fill, COLORREF* colour) {
  if (!text) return FALSE;
  int last = fill ? kNoneEntry : kLastLineColour;
  // Starts at 1 to skip the help line. For a line colour "None" is not reached, and the model
  // parser then rejects it as well.
  for (int i = 1; i <= last; ++i) {
    if (strcasecmp(text, kNamedColours[i].name) == 0) {
      *colour = kNamedColours[i].value;
      return TRUE;
    }
  }
  return ClrParseColourModel(text, colour);
}

BOOL ClrParseColour(LPCSTR text, int context, COLORREF* colour, long line) {
  // The sign carries the permission for "deferred" and the size the kind of colour, so -2 is a
  // fill colour that may be deferred.
  bool deferredAllowed = context < 0;
  if (deferredAllowed) context = -context;
  bool fill = context == kClrContextFill;
  if (deferredAllowed && text && strcasecmp(text, "deferred") == 0) {
    *colour = kClrDeferred;
    return TRUE;
  }
  COLORREF found = 0;
  if (ClrFindNamedColour(text, fill, &found)) {
    *colour = found;
    return TRUE;
  }
  LPCSTR names[kNamedCount];
  int count = fill ? kNoneEntry + 1 : kLastLineColour + 1;
  for (int i = 0; i < count; ++i) names[i] = kNamedColours[i].name;
  SymReportInvalid(fill ? "fill colour" : "line colour", text, names, count, 1, line);
  return FALSE;
}

LPSTR ClrFormatColour(COLORREF colour, LPSTR text, BOOL rgb) {
  if (colour == kClrDeferred) {
    std::snprintf(text, kClrTextSize, "deferred");
    return text;
  }
  // None is matched on all 32 bits, before the others, so it does not come back as White.
  if (colour == kClrNone) {
    std::snprintf(text, kClrTextSize, "None");
    return text;
  }
  // The first match wins: 127,127,127 comes out as DGray, not DGrey.
  for (int i = 1; i <= kLastLineColour; ++i) {
    if ((colour & 0xFFFFFFu) == kNamedColours[i].value) {
      std::snprintf(text, kClrTextSize, "%s", kNamedColours[i].name);
      return text;
    }
  }
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (rgb)
    std::snprintf(text, kClrTextSize, "RGB(%d,%d,%d)", r, g, b);
  else
    std::snprintf(text, kClrTextSize, "CMY(%d,%d,%d)", 255 - r, 255 - g, 255 - b);
  return text;
}

int ClrGetNamedColourCount() { return kNamedCount; }

LPCSTR ClrGetNamedColourName(int index) {
  return index >= 0 && index < kNamedCount ? kNamedColours[index].name : "";
}

COLORREF ClrGetNamedColourValue(int index) {
  // Entry 0 holds 0 in the table, which would read as black, so it is left out here and gives
  // kClrNone.
  return index > 0 && index < kNamedCount ? kNamedColours[index].value : kClrNone;
}
