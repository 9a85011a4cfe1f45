// Drawing a shape layer: each record in the clip window as a polyline or a filled polygon, in
// the style its attribute record selects through the layer's themes or in the fixed style,
// with an arrow on arcs.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/bob_draw.h"
#include "layers/shp.h"
#include "layers/theme.h"
#include "library/dbf.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/gdi.h"

namespace {

// The key fields' texts of the record at hand, each read once for the three settings.
struct KeyTexts {
  DbfFile* table = nullptr;
  int field[3] = {-1, -1, -1};
  bool ok[3] = {};
  char text[3][kDbfTextSize];
  // The text of the field; null when unreadable or blank.
  const char* Get(int f) {
    if (!table || f < 0) return nullptr;
    int slot = 0;
    while (slot < 3 && field[slot] != f && field[slot] != -1) ++slot;
    if (slot == 3) slot = 2;
    if (field[slot] != f) {
      field[slot] = f;
      ok[slot] = DbfGetFieldText(table, f, text[slot]) && text[slot][0] != 0;
    }
    return ok[slot] ? text[slot] : nullptr;
  }
};

bool HasPen(const DrawStyle& s) { return s.penColour != kClrNone && s.penStyle != kDrawPenNone; }

void NoPen(DrawStyle* s) {
  s->penColour = kClrNone;
  s->penStyle = kDrawPenNone;
}

void LineStyle(KeyTexts& keys, ShapeLayer* layer, DrawStyle* style) {
  if (!layer->lineSet) return;
  if (ThemeTable* theme = layer->lineTheme.table) {
    DrawStyle found;
    SymDrawStyleInit(&found);
    if (const char* key = keys.Get(layer->lineTheme.keyField)) {
      ThemeLookupPen(theme, key, &found);
    } else {
      ++layer->lookupFailures[1];
    }
    // A key of no shown item leaves no pen.
    if (found.penColour == kClrNone || found.penStyle < 0 || found.penStyle > kDrawPenNone)
      NoPen(style);
    else {
      style->penColour = found.penColour;
      style->penStyle = found.penStyle;
    }
    return;
  }
  style->penColour = COLORREF(layer->lineColour);
  style->penStyle = layer->lineStyle;
}

void FillStyle(KeyTexts& keys, ShapeLayer* layer, DrawStyle* style) {
  if (!layer->fillSet) return;
  ThemeTable* theme = layer->fillTheme.table;
  if (!theme) {
    style->fillColour = COLORREF(layer->fillColour);
    return;
  }
  DrawStyle found;
  SymDrawStyleInit(&found);
  if (const char* key = keys.Get(layer->fillTheme.keyField)) ThemeLookupBrush(theme, key, &found);
  style->fillColour = found.fillColour;
}

void PatternStyle(KeyTexts& keys, ShapeLayer* layer, DrawStyle* style) {
  if (!layer->patternSet) return;
  ThemeTable* theme = layer->patternTheme.table;
  if (!theme) {
    style->patternColour = COLORREF(layer->patternColour);
    style->hatch = layer->pattern;
    return;
  }
  DrawStyle found;
  SymDrawStyleInit(&found);
  if (const char* key = keys.Get(layer->patternTheme.keyField))
    ThemeLookupBrush(theme, key, &found);
  if (found.fillColour == kClrNone) return;
  style->patternColour = found.fillColour;
  style->hatch = found.hatch;
}

// The polygon part of the style with the three conditions; whether anything is left.
bool PolygonStyle(KeyTexts& keys, ShapeLayer* layer, DrawStyle* style) {
  FillStyle(keys, layer, style);
  if (layer->fillTheme.maskMode == 1 && layer->fillTheme.table) {
    const bool matched = style->fillColour != kClrNone;
    NoPen(style);
    style->fillColour = matched ? COLORREF(layer->fillTheme.maskColour) : kClrNone;
    style->fillOn = style->fillColour != kClrNone ? 1 : 0;
    return style->fillColour != kClrNone;
  }
  PatternStyle(keys, layer, style);
  if (SymDrawStyleHasColour(style)) {
    const bool fill = style->fillColour != kClrNone;
    const bool pattern = style->patternColour != kClrNone;
    if (fill && !pattern && layer->fillOnlyIfPattern)
      style->fillColour = kClrNone;
    else if (pattern && !fill && layer->patternOnlyIfFill) {
      style->patternColour = kClrNone;
      style->hatch = kDrawHatchPlain;
    }
    if (style->fillColour == kClrNone && style->patternColour == kClrNone &&
        layer->outlineOnlyIfFilled)
      NoPen(style);
  }
  if (style->patternColour == kClrNone) style->hatch = kDrawHatchPlain;
  const bool any =
      HasPen(*style) || style->fillColour != kClrNone || style->patternColour != kClrNone;
  if (any) style->fillOn = (std::abs(style->hatch) >= 100 || style->fillColour != kClrNone) ? 1 : 0;
  return any;
}

}  // namespace

void AsxLineStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style) {
  KeyTexts keys;
  keys.table = table;
  LineStyle(keys, layer, style);
}

void AsxFillStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style) {
  KeyTexts keys;
  keys.table = table;
  FillStyle(keys, layer, style);
}

void AsxFailureStyle(const ShapeLayer* layer, DrawStyle* style) {
  style->penColour = RGB(0, 0, 0);
  style->penStyle = 0;
  style->patternColour = kClrNone;
  style->hatch = kDrawHatchPlain;
  if (layer->shapeType == kShapePolygon) {
    style->fillColour = 255;
    style->fillOn = 1;
  } else {
    style->fillColour = kClrNone;
    style->fillOn = 0;
  }
}

BOOL AsxFailureMode(const ShapeLayer* layer) {
  return layer->shapeType == kShapeArc ? layer->lineTheme.showLookupFailures != 0
                                       : layer->fillTheme.showLookupFailures != 0;
}

BOOL AsxGetRecordStyleMode(DbfFile* table, ShapeLayer* layer, DrawStyle* style, BOOL failureMode) {
  NoPen(style);
  style->fillColour = kClrNone;
  style->fillOn = 0;
  style->patternColour = kClrNone;
  style->hatch = kDrawHatchPlain;
  KeyTexts keys;
  keys.table = table;
  LineStyle(keys, layer, style);
  bool any;
  if (layer->shapeType == kShapeArc) {
    any = HasPen(*style);
    if (!any) NoPen(style);
  } else {
    any = PolygonStyle(keys, layer, style);
  }
  if (!failureMode) return any ? TRUE : FALSE;
  AsxFailureStyle(layer, style);
  return any ? FALSE : TRUE;
}

BOOL AsxGetRecordStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style) {
  return AsxGetRecordStyleMode(table, layer, style, AsxFailureMode(layer));
}

namespace {

// What one drawing shares across its records.
struct DrawContext {
  HDC dc = nullptr;
  ShapeLayer* layer = nullptr;
  ShapeReader reader;
  DbfFile attributes;
  DbfFile* table = nullptr;  // &attributes when the layer has them
  const Projection* projection = nullptr;
  const PatternTable* patterns = nullptr;
  PointBuffer buffer;
  BOOL failureMode = FALSE;
  DrawStyle style;
  std::string damage;  // the first damaged record met
  ~DrawContext() {
    if (table) DbfClose(table);
    ShpClose(&reader);
  }
};

void ToMapMetres(DrawContext& c, WorldRect* box) {
  if (!c.layer->geographic) return;
  const float xmin = box->xmin;
  box->xmin = -box->xmax;
  box->xmax = -xmin;
  if (c.projection) ProjForwardBox(c.projection, box, FALSE);
}

// The six arrow anchors (first two, the middle pair, last two), each pair within one part of
// the joined list; FALSE when no part has two points.
bool ArrowAnchors(const FloatPoint* p, std::int32_t n, FloatPoint out[6]) {
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;  // [first, last] of each part
  for (std::int32_t i = 0; i < n;) {
    while (i < n && GeoIsBreak(p[i])) ++i;
    std::int32_t first = i;
    while (i < n && !GeoIsBreak(p[i])) ++i;
    if (i - first >= 2) runs.push_back({first, i - 1});
  }
  if (runs.empty()) return false;
  out[0] = p[runs.front().first];
  out[1] = p[runs.front().first + 1];
  out[4] = p[runs.back().second - 1];
  out[5] = p[runs.back().second];
  // The pair at the middle of the whole list, moved into the part that holds it.
  std::int32_t m = std::clamp<std::int32_t>(n / 2, 1, n - 1);  // 1-based
  std::int32_t k = m - 1;
  for (const auto& run : runs) {
    if (k > run.second) continue;
    k = std::clamp(k, run.first, run.second - 1);
    out[2] = p[k];
    out[3] = p[k + 1];
    return true;
  }
  const auto& last = runs.back();
  out[2] = p[last.second - 1];
  out[3] = p[last.second];
  return true;
}

// 1 when the record was drawn, 0 when not, -1 when its attribute row cannot be read.
int DrawRecord(DrawContext& c) {
  ShapeLayer* layer = c.layer;
  WorldRect box;
  ShpGetRecordBox(&box, &c.reader);
  ToMapMetres(c, &box);
  const bool visible = !ShpIsRecordDamaged(&c.reader) && MapRectInClip(box);
  // Row i goes with record i; rows of records outside the view are not read at all.
  const LONG row = LONG(ShpGetRecordNumber(&c.reader)) - 1;
  if (c.table &&
      (row >= DbfGetRecordCount(c.table) || (visible && !DbfReadRecord(c.table, row, TRUE)))) {
    ShpReadRecordData(&c.reader, FALSE);  // the reader stays at the next record
    return -1;
  }
  if (!ShpReadRecordData(&c.reader, visible) || !visible) return 0;
  if (ShpIsRecordDamaged(&c.reader)) {
    if (c.damage.empty()) c.damage = ShpGetError(&c.reader);
    return 0;
  }
  if (ShpGetPointCount(&c.reader) <= 0) return 0;
  if (!AsxGetRecordStyleMode(c.table, layer, &c.style, c.failureMode)) return 0;
  FloatPoint* points = ShpJoinParts(&c.reader);
  std::int32_t n = ShpGetPointCount(&c.reader);
  if (layer->interpolateStep != 0) {
    std::int32_t m = PointBufferDensify(&c.buffer, n, points, layer->interpolateStep);
    if (m > 0) {
      points = PointBufferPoints(&c.buffer);
      n = m;
    }
  }
  if (layer->geographic) {
    for (std::int32_t i = 0; i < n; ++i)
      if (!GeoIsBreak(points[i])) points[i].x = -points[i].x;
    if (c.projection) ProjTransformPairs(c.projection, kProjForward, n, &points[0].x);
  }
  FloatPoint anchors[6];
  const bool arrow = layer->shapeType == kShapeArc && layer->arrow.position != 0 &&
                     ArrowAnchors(points, n, anchors);
  SymDrawStyleSelect(&c.style, c.dc, c.patterns);
  MapDrawPolygon(c.dc, n, points, layer->shapeType == kShapePolygon);
  SymDrawStyleRestore(&c.style);
  if (arrow) {
    ArrowSpec spec = layer->arrow;
    if (COLORREF(spec.penColour) == kClrDeferred) spec.penColour = std::int32_t(c.style.penColour);
    if (COLORREF(spec.fillColour) == kClrDeferred)
      spec.fillColour = std::int32_t(c.style.penColour);
    AsxDrawArcArrow(c.dc, spec, anchors);
  }
  return 1;
}

void DrawLabel(DrawContext& c, long number) {
  WorldRect box;
  ShpGetRecordBox(&box, &c.reader);
  ToMapMetres(c, &box);
  char text[24];
  std::snprintf(text, sizeof text, "%ld", number);
  ViewDrawMapText(c.dc, (box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, text, 0);
}

}  // namespace

int AsxDrawLayer(HDC dc, HWND window, FdlEntry* entry) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return 0;
  for (std::int16_t& n : layer->lookupFailures) n = 0;
  DrawContext c;
  c.dc = dc;
  c.layer = layer;
  c.projection = Program().projection;
  if (!ShpOpen(&c.reader, layer->shapeFile)) return 0;
  if (layer->hasAttributes) {
    if (!DbfOpen(&c.attributes, layer->attributeFile, nullptr, TRUE)) return 0;
    c.table = &c.attributes;
  }
  WorldRect box = layer->box;
  if (layer->geographic && c.projection) ProjForwardBox(c.projection, &box, FALSE);
  if (!MapRectInClip(box)) return 0;
  // The legends list what this view used: on screen the used marks start afresh.
  if (!PrintIsActive())
    for (int kind = 0; kind < 3; ++kind)
      if (ThemeTable* t = AsxBlock(layer, kind)->table) ThemeClearUsed(t);
  c.patterns =
      layer->patternTheme.table ? ThemeGetPatternTable(layer->patternTheme.table) : nullptr;
  c.failureMode = AsxFailureMode(layer);
  SymDrawStyleInit(&c.style);
  PointBufferCreate(&c.buffer);
  const int oldBkMode = entry->debug ? SetBkMode(dc, TRANSPARENT) : 0;
  long records = 0, drawn = 0;
  int interrupted = 0;
  while (ShpReadRecordHeader(&c.reader)) {
    ++records;
    int result = DrawRecord(c);
    if (result < 0) break;  // the table has no row for this record or any later one
    if (result > 0) {
      ++drawn;
      if (entry->debug) DrawLabel(c, records);
    }
    // Polling pumps the window's events: after each drawn record, and now and then while
    // records outside the view are stepped over.
    if ((result > 0 || records % 512 == 0) && CheckDrawInterrupt(window)) {
      interrupted = 1;
      break;
    }
  }
  if (entry->debug) SetBkMode(dc, oldBkMode);
  PointBufferDelete(&c.buffer, 0);
  // Named once for the layer, not at every drawing.
  if (!c.damage.empty() && !layer->damageReported) {
    layer->damageReported = 1;
    MsgWarning(layer->shapeFile, "%s\n(damaged records are not drawn)", c.damage.c_str());
  }
  if (c.failureMode && !interrupted)
    MsgInfo("Lookup Failures", "%ld polygons had lookup failures", drawn);
  return interrupted;
}
