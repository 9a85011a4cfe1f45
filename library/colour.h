// Colour values and their texts: the named colours, the parser and the formatter of colour
// texts used by every text format and dialog.
#pragma once

#include "platform/types.h"

// Reserved colour values. kClrNone means no colour (no line, no fill); kClrDeferred means the
// colour is decided later by the caller (the referring point style, a theme's line colour).
constexpr COLORREF kClrNone = 0xFFFFFFFFu;
constexpr COLORREF kClrDeferred = 0xFEFFFFFFu;

// Contexts of ClrParseColour. A negated context also accepts the word "deferred".
constexpr int kClrContextLine = 1;
constexpr int kClrContextFill = 2;

// Room for any text ClrFormatColour writes, the terminator included.
constexpr int kClrTextSize = 24;

// Parses a colour text: a colour name (any case; "None" only for fill colours) or a model form
// such as "rgb(255,0,0)", "bgr(0,0,255)", "cmy(0,255,255)" or "rgb%900". context is
// kClrContextFill for a fill colour and any other positive value for a line colour; -1, -2 and
// -3 act as 1, 2 and 3 and also accept "deferred", which gives kClrDeferred. On failure shows the
// "invalid line colour"/"invalid fill colour" box listing the names (with the line number when
// it is positive), leaves *colour as it was and returns FALSE.
BOOL ClrParseColour(LPCSTR text, int context, COLORREF* colour, long line);

// Looks the name up without regard to case among the named colours ("None" only with the fill
// flag), then tries ClrParseColourModel. TRUE with *colour set when found; no box.
BOOL ClrFindNamedColour(LPCSTR text, BOOL fill, COLORREF* colour);

// Parses the model forms: three distinct letters all from "rgb" or all from "cmy", in any
// order, each naming the component that the value at its place sets; then "(a,b,c)" with
// values 0-255, or "%" and up to three digits, digit d standing for d x 255 / 10. For cmy
// letters each component is 255 minus its value. Nothing may follow. TRUE on success.
BOOL ClrParseColourModel(LPCSTR text, COLORREF* colour);

// Writes "deferred", "None", the first colour name with that value (the high byte ignored),
// or "RGB(r,g,b)", or with rgb FALSE "CMY(c,m,y)". text needs kClrTextSize bytes; returns it.
LPSTR ClrFormatColour(COLORREF colour, LPSTR text, BOOL rgb);

// The named-colour table: entry 0 is the help line shown in error lists, entries 1-18 the line
// colours, entry 19 "None".
int ClrGetNamedColourCount();
LPCSTR ClrGetNamedColourName(int index);     // "" outside the table
COLORREF ClrGetNamedColourValue(int index);  // kClrNone outside the table
