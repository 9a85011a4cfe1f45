// Fonts as the device sees them: a LOGFONT realised as a Qt font at device size, and its
// metrics in device pixels.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "platform/gdi/gdi_internal.h"

namespace kp {

struct RealFont {
  QFont font;
  int ascent = 0;  // device pixels
  int descent = 0;
  int em = 0;        // character height
  double angle = 0;  // degrees, counter-clockwise on the device
  LOGFONT lf;
};

// The DC's selected font at device size. `withAngle` false gives the unrotated font.
RealFont FontRealise(Dc* d, bool withAngle = true);
// The family a face name is shown in.
QString FontFamilyFor(const LOGFONT& lf);
// Device pixels to logical units along x and y (unsigned).
int FontToLogicalX(const Dc* d, double dev);
int FontToLogicalY(const Dc* d, double dev);

}  // namespace kp
