// The grid legend's four figures: a picture, the colour bar of a one-band grid, the ternary
// triangle of a three-band composite and the bar of a two-band one. Sizes are in logical units
// with y growing upward; the layout gives them as multiples of the figure's unit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/legends/grid_legend.h"
#include "app/print/printjob.h"
#include "layers/grx.h"
#include "library/bitmaps.h"
#include "library/rottext.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Draws a legend into a rectangle: the background first, then the one figure that suits the layer.
// Each figure adds up the layout's multiples along its main direction, divides the box by that sum
// to get the unit u, and places its parts upward from the bottom. A sum that is not positive gives
// u = 0, and the figure is left out. Pens and brushes are selected back after use, while the text
// colour and background mode stay changed on the DC.
constexpr int kAnchorBottomLeft = 0, kAnchorBottomCentre = 1, kAnchorLeftMiddle = 3,
              kAnchorRightMiddle = 5, kAnchorTopLeft = 6, kAnchorTopCentre = 7;

// Built by LegendDrawGridLayer with left and bottom as the smaller coordinates and a positive
// width and height, whichever way round the caller's rectangle was.
struct Box {
  double left, bottom, width, height;
};

bool Blank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// Rounds halves upward for negative values too, -2.5 to -2; a plain cast would cut toward zero and
// shift shapes on either side of the origin differently.
int Round(double v) { return int(std::floor(v + 0.5)); }

void Fill(HDC dc, double x, double y, double w, double h, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  int x0 = Round(x), y0 = Round(y);
  // Rectangle leaves out the right and bottom edges of the pen's path: one more each way.
  Rectangle(dc, x0, y0, x0 + Round(w) + 1, y0 + Round(h) + 1);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  // A brush can't be deleted while it is selected into a DC, so the old one goes back first.
  DeleteObject(brush);
}

void Frame(HDC dc, double x, double y, double w, double h) {
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The null brush keeps the colours already painted inside the frame.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, Round(x), Round(y), Round(x + w), Round(y + h));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void Line(HDC dc, double x0, double y0, double x1, double y1) {
  MoveToEx(dc, Round(x0), Round(y0), nullptr);
  LineTo(dc, Round(x1), Round(y1));
}

// A text of the figure, only when its height is positive and it is not blank.
void Text(HDC dc, double x, double y, const char* text, double capHeight, int anchor) {
  // Written as a negation so that a NaN height is turned away as well.
  if (!(capHeight > 0) || Blank(text)) return;
  TextSelectFont(dc, 300, std::max(1, Round(capHeight)), 0);
  TextDrawAnchored(dc, Round(x), Round(y), text, anchor);
  TextReleaseFont(dc);
}

double TextWidth(HDC dc, const char* text, double capHeight) {
  // The same test as in Text, so a label that won't be drawn takes up no width.
  if (!(capHeight > 0) || Blank(text)) return 0;
  TextSelectFont(dc, 300, std::max(1, Round(capHeight)), 0);
  int w = TextGetExtent(dc, text);
  TextReleaseFont(dc);
  return w;
}

// Stacks the colours from the bottom up, or from left to right when the box is at least as wide as
// it is high. With 10 colours and the default layout the margins, titles and gaps add 5 units; a
// vertical box 300 high then gives u = 20, a bar 60 wide and 200 high, starting 50 above the
// bottom.
void ColourBar(HDC dc, GridLayer* g, const Box& b) {
  GridLegendLayout& l = g->legendLayout;
  int n = g->colourCount;
  if (n < 1) return;
  bool vertical = b.width < b.height;
  double u, cellW, cellH;
  if (vertical) {
    double units = n + l.topMargin + l.topTitleHeight + l.spaceBelowTopTitle +
                   l.spaceAboveBottomTitle + l.bottomTitleHeight + l.bottomMargin;
    u = units > 0 ? b.height / units : 0;
    cellH = u;
    cellW = l.barWidth * u;
  } else {
    // This writes to the layer's own layout: a horizontal bar has the same margin on both sides.
    l.rightMargin = l.leftMargin;
    double units = n + l.leftMargin + l.rightMargin;
    u = units > 0 ? b.width / units : 0;
    cellW = u;
    cellH = l.barWidth * u;
  }
  if (!(u > 0) || !std::isfinite(u)) return;
  double x0 = b.left + l.leftMargin * u;
  double y0 = b.bottom + (l.bottomMargin + l.bottomTitleHeight + l.spaceAboveBottomTitle) * u;
  // The ticks and labels of a horizontal bar hang below it, so the bar is lifted by their height.
  if (!vertical) y0 += (l.tickLength + l.tickLabelGap + l.labelHeight) * u;
  for (int i = 0; i < n; ++i)
    Fill(dc, vertical ? x0 : x0 + i * cellW, vertical ? y0 + i * cellH : y0, cellW, cellH,
         COLORREF(g->colours[i]) & 0xFFFFFF);
  double barW = vertical ? cellW : n * cellW, barH = vertical ? n * cellH : cellH;

  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  char labels[kGrxMaxLevels][48];
  double widest = 0;
  // There is one threshold fewer than colours; levels[j] belongs to the border between colours j
  // and j + 1. This first pass finds the widest label that will be drawn, which the second needs
  // for aligning them.
  for (int j = 0; j + 1 < n; ++j) {
    std::snprintf(labels[j], sizeof labels[j], "%.*f", std::clamp<int>(l.decimalPlaces, 0, 20),
                  double(g->levels[j]));
    if (LegendIsMajorThreshold(j, n, l.tickLabelInterval))
      widest = std::max(widest, TextWidth(dc, labels[j], l.labelHeight * u));
  }
  for (int j = 0; j + 1 < n; ++j) {
    bool major = LegendIsMajorThreshold(j, n, l.tickLabelInterval);
    // Thresholds without a label get a tick of half the length.
    double tick = l.tickLength * u * (major ? 1.0 : 0.5);
    if (vertical) {
      double y = y0 + (j + 1) * cellH, x = x0 + cellW;
      Line(dc, x, y, x + tick, y);
      // Anchored by the right end at the widest label's width, so that the numbers line up on the
      // right whatever their length.
      if (major)
        Text(dc, x + (l.tickLength + l.tickLabelGap) * u + widest, y, labels[j], l.labelHeight * u,
             kAnchorRightMiddle);
    } else {
      double x = x0 + (j + 1) * cellW;
      Line(dc, x, y0, x, y0 - tick);
      if (major)
        Text(dc, x, y0 - tick - l.tickLabelGap * u, labels[j], l.labelHeight * u, kAnchorTopCentre);
    }
  }
  // Drawn after the cells, which would otherwise cover the frame.
  Frame(dc, x0, y0, barW, barH);
  SelectObject(dc, oldPen);
  double titleX = vertical ? x0 : x0 + n * cellW / 2;
  int anchor = vertical ? kAnchorBottomLeft : kAnchorBottomCentre;
  Text(dc, titleX, y0 + barH + l.spaceBelowTopTitle * u, l.topTitle, l.topTitleHeight * u, anchor);
  Text(dc, titleX, b.bottom + l.bottomMargin * u, l.bottomTitle, l.bottomTitleHeight * u, anchor);
}

void Ternary(HWND map, HDC dc, GridLayer* g, const Box& b) {
  GridLegendLayout& l = g->legendLayout;
  // The 1 is the triangle itself, so u is its height. The default layout adds up to 1.29: a box
  // 258 high gives u = 200 and a side of about 231.
  double units = l.topMargin + l.topTitleHeight + l.spaceBelowTopTitle + l.labelHeight + 1 +
                 l.spaceAboveBottomTitle + l.bottomTitleHeight + l.bottomMargin;
  double u = units > 0 ? b.height / units : 0;
  if (!(u > 0) || !std::isfinite(u)) return;
  // Set after the early return, so the old cursor is put back on every way out from here.
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  double s = 2 * u / std::sqrt(3.0);
  double w1 = TextWidth(dc, l.bandLabels[0], l.labelHeight * u);
  // The first label ends at the left corner, so the triangle moves right by that label's width.
  double bx = b.left + l.leftMargin * u + w1;
  double by = b.bottom + (l.bottomMargin + l.bottomTitleHeight + l.spaceAboveBottomTitle) * u;
  // k rows make k * k small triangles: 100 for a quick draw on screen, 2500 otherwise. Paper,
  // which has no map window, gets the fine one.
  int k = l.quickDraw && map ? 10 : 50;
  LegendDrawTriangle(dc, bx, by, s, u, k, g->legendModel, l.bottomTitle, map);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  POINT outline[4] = {{Round(bx), Round(by)},
                      {Round(bx + s), Round(by)},
                      {Round(bx + s / 2), Round(by + u)},
                      {Round(bx), Round(by)}};
  Polyline(dc, outline, 4);
  SelectObject(dc, oldPen);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  double cx = bx + s / 2;
  // The title clears the third label, which stands on the apex.
  Text(dc, cx, by + u + (l.labelHeight + l.spaceBelowTopTitle) * u, l.topTitle,
       l.topTitleHeight * u, kAnchorBottomCentre);
  Text(dc, cx, b.bottom + l.bottomMargin * u, l.bottomTitle, l.bottomTitleHeight * u,
       kAnchorBottomCentre);
  Text(dc, bx, by, l.bandLabels[0], l.labelHeight * u, kAnchorRightMiddle);
  Text(dc, bx + s, by, l.bandLabels[1], l.labelHeight * u, kAnchorLeftMiddle);
  Text(dc, cx, by + u, l.bandLabels[2], l.labelHeight * u, kAnchorBottomCentre);
  SetCursor(oldCursor);
}

// Model 0 takes red, green and blue; any other value takes their complements, matching
// LegendTernaryColour.
COLORREF BandColour(int band, int model) {
  static const COLORREF rgb[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  static const COLORREF cmy[3] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0)};
  return model == 0 ? rgb[band] : cmy[band];
}

void Composite(HDC dc, GridLayer* g, const Box& b) {
  GridLegendLayout& l = g->legendLayout;
  // The first two bands with a label are used: labels "", "A", "B" give bands 1 and 2. With fewer
  // than two nothing is drawn.
  int first = -1, second = -1;
  for (int i = 0; i < 3; ++i) {
    if (Blank(l.bandLabels[i])) continue;
    if (first < 0)
      first = i;
    else if (second < 0)
      second = i;
  }
  if (first < 0 || second < 0) return;
  // The label height isn't counted, because the labels stand beside the bar, within its height.
  double units = l.topMargin + l.topTitleHeight + l.spaceBelowTopTitle + 1 +
                 l.spaceAboveBottomTitle + l.bottomTitleHeight + l.bottomMargin;
  double u = units > 0 ? b.height / units : 0;
  if (!(u > 0) || !std::isfinite(u)) return;
  double w = u / 5.0, x = b.left + l.leftMargin * u;
  double y = b.bottom + (l.bottomMargin + l.bottomTitleHeight + l.spaceAboveBottomTitle) * u;
  // With y upward the top of the bar is the larger coordinate.
  RECT bar{Round(x), Round(y + u), Round(x + w), Round(y)};
  ClrFillGradient(dc, bar, BandColour(first, g->legendModel), BandColour(second, g->legendModel),
                  FALSE);
  Frame(dc, x, y, w, u);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  Text(dc, x, y + u + l.spaceBelowTopTitle * u, l.topTitle, l.topTitleHeight * u,
       kAnchorBottomLeft);
  Text(dc, x, b.bottom + l.bottomMargin * u, l.bottomTitle, l.bottomTitleHeight * u,
       kAnchorBottomLeft);
  Text(dc, x + 1.1 * w, y, l.bandLabels[second], l.labelHeight * u, kAnchorBottomLeft);
  Text(dc, x + 1.1 * w, y + u, l.bandLabels[first], l.labelHeight * u, kAnchorTopLeft);
}

}  // namespace

// Row r, counted from the base, holds k - r upright triangles and k - r - 1 inverted ones between
// them. k must be positive, as the side and height are divided by it.
void LegendDrawTriangle(HDC dc, double bx, double by, double s, double u, int k, int model,
                        const char* bottomTitle, HWND interruptible) {
  double dx = s / k, dy = u / k;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  auto tri = [&](double ax, double ay, double cx, double cy, double ex, double ey) {
    // The colour is taken at the middle of the bounding box, so a whole row shares its third
    // channel. With u = 200 and k = 10 the lowest row is sampled at y = 10, which gives 12.
    double mx = (std::min({ax, cx, ex}) + std::max({ax, cx, ex})) / 2;
    double my = (std::min({ay, cy, ey}) + std::max({ay, cy, ey})) / 2;
    HBRUSH brush = CreateSolidBrush(LegendTernaryColour(mx, my, s, u, model, bottomTitle));
    HGDIOBJ old = SelectObject(dc, brush);
    POINT p[3] = {{Round(bx + ax), Round(by + ay)},
                  {Round(bx + cx), Round(by + cy)},
                  {Round(bx + ex), Round(by + ey)}};
    Polygon(dc, p, 3);
    SelectObject(dc, old);
    DeleteObject(brush);
  };
  for (int r = 0; r < k; ++r) {
    double y = r * dy;
    for (int m = 0; m < k - r; ++m) {
      // Each row starts half a small triangle further right than the one below it.
      double x = r * dx / 2 + m * dx;
      tri(x, y, x + dx, y, x + dx / 2, y + dy);
      if (m + 1 < k - r) tri(x + dx / 2, y + dy, x + dx, y, x + 1.5 * dx, y + dy);
    }
    // Leaves the loop rather than the function, so that the pen is still put back.
    if (interruptible && CheckDrawInterrupt(interruptible)) break;
  }
  SelectObject(dc, oldPen);
}

bool LegendIsMajorThreshold(int j, int colours, int interval) {
  // The first and last thresholds are always labelled: 10 colours and an interval of 3 give 0, 3,
  // 6 and 8. The test for a positive interval comes first and prevents a division by zero.
  return j == 0 || j == colours - 2 || (interval > 0 && j % interval == 0);
}

COLORREF LegendTernaryColour(double x, double y, double s, double u, int model,
                             const char* bottomTitle) {
  double scale = u > 0 ? 255.0 / u : 0;
  auto channel = [&](double e) { return int(std::clamp(e * scale, 0.0, 255.0)); };
  // Each channel is the distance from one side of the triangle, scaled so that the height u gives
  // 255. It is full at the corner opposite that side and zero on it: the left corner for e1, the
  // right for e2 and the apex for e3. The clamp holds points outside to 0 to 255.
  int e1 = channel((std::sqrt(3.0) * (s - x) - y) / 2);
  int e2 = channel((std::sqrt(3.0) * x - y) / 2);
  int e3 = channel(y);
  // A bottom title that begins with a small c, m or y keeps one channel and drops the other two.
  switch (bottomTitle ? bottomTitle[0] : 0) {
    case 'c': e2 = e3 = 0; break;
    case 'm': e1 = e3 = 0; break;
    case 'y': e1 = e2 = 0; break;
  }
  if (model == 0) return RGB(e1, e2, e3);
  return RGB(255 - e1, 255 - e2, 255 - e3);
}

void LegendDrawGrid(HWND map, HDC dc, const RECT& rect) {
  if (GridLayer* g = GrxListedLayer()) LegendDrawGridLayer(map, dc, rect, g);
}

void LegendDrawGridLayer(HWND map, HDC dc, const RECT& rect, GridLayer* g) {
  Box b{double(std::min(rect.left, rect.right)), double(std::min(rect.top, rect.bottom)),
        double(std::abs(rect.right - rect.left)), double(std::abs(rect.bottom - rect.top))};
  if (b.width <= 0 || b.height <= 0) return;
  const GridLegendLayout& l = g->legendLayout;
  if (l.background != -1) {
    HBRUSH brush = CreateSolidBrush(COLORREF(l.background));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Paper gets a black border around the background, the screen none.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(map ? NULL_PEN : BLACK_PEN));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  if (g->legendPicture) {
    // The picture is placed by its top left corner, and with y upward the top is the larger of the
    // two.
    POINT at{std::min(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    DibDraw(g->legendPicture, dc, &at);
  } else if (g->fileCount == 1) {
    ColourBar(dc, g, b);
  } else if (GrxHasThreeBands(*g)) {
    Ternary(map, dc, g, b);
  } else {
    Composite(dc, g, b);
  }
}
