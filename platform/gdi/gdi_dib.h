// Device-independent bitmaps: decoding a BITMAPINFO and its bits into an image, encoding
// an image back into one.
#pragma once

#include "platform/gdi/gdi_internal.h"

namespace kp {

// The colours in a DIB's colour table (0 for 24 and 32 bits), or -1 when DibHeaderProblem
// refuses the header.
int DibColourCount(const BITMAPINFOHEADER& h);
// A top-down RGB32 image of the whole DIB with `lines` scans from `start` (counted from the
// DIB's first stored row) filled from `bits`; other rows black. The DC (may be null) gives
// the palette for DIB_PAL_COLORS.
bool DibDecode(Dc* d, const BITMAPINFO* info, UINT usage, LPCVOID bits, UINT start, UINT lines,
               QImage* out);
// Writes `lines` scans from `start` of `image` into `bits` in the depth the header asks for,
// filling in the header and the colour table; with bits null, only those. Returns the lines.
int DibEncode(Dc* d, const QImage& image, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage);

}  // namespace kp
