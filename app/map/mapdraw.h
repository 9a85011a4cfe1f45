// Drawing in world metres: polylines, polylines with gaps, polygons with rings, points for
// callbacks and texts at world points, all through the map scale onto a DC already in the
// map's mapping; the densifying point buffer; the language choice of texts; page and output
// sizes for laying out the picture.
#pragma once

#include <cstdint>

#include "library/geometry.h"
#include "platform/types.h"

struct ConfigBlock;

// Polygons with more points than this (break markers included) are not drawn.
constexpr std::int32_t kMapPolygonPointLimit = 16383;

// A growable list of float pairs, owned by its creator.
struct PointBuffer {
  FloatPoint* points = nullptr;
  std::int32_t capacity = 0;
  std::int32_t count = 0;
};

// A line (draw not 0) or a move to the world point.
void MapLineToPoint(HDC dc, float x, float y, SHORT draw);
// World points in two arrays, transformed in place to logical units. Nothing is drawn when the
// points' extent misses the clip window, unless n is negative (then taken as |n|). With a POINT
// buffer of room for at least |n| points one Polyline is drawn, else MoveToEx and LineTo.
void MapDrawPolyline(HDC dc, std::int32_t n, float* x, float* y, POINT* buffer,
                     std::int32_t bufferSize);
// Cuts logical points about to be drawn as one Polyline to those that change its pixels, in
// place, and returns how many are left: points on one device pixel after the first go, and a
// run in one device column keeps its first, lowest, highest and last point. Only for a solid
// pen of one device pixel drawn with R2_COPYPEN on a raster display DC; otherwise n.
std::int32_t MapReducePolyline(HDC dc, POINT* points, std::int32_t n);
// The runs of at least two points whose values are not the dummy value.
void MapDrawPolylineGaps(HDC dc, std::int32_t n, float* x, float* y, float dummy,
                         const float* values, POINT* buffer, std::int32_t bufferSize);
// n interleaved world points, rings separated by break markers, transformed in place.
void MapDrawPolygon(HDC dc, std::int32_t n, FloatPoint* points, BOOL filled);
// Transforms the points in place and writes the non-break ones as logical POINTs to out (room
// for n). Returns the number of rings of two points or more. When the list held break markers,
// *counts gets those rings' point counts (free with MemFree); else it is null and the one ring
// is all n points.
std::int32_t MapPointsToRings(std::int32_t n, FloatPoint* points, POINT* out, INT** counts);

// An empty buffer, allocated when buffer is null. Bit 0 of flags also frees the object.
PointBuffer* PointBufferCreate(PointBuffer* buffer);
void PointBufferDelete(PointBuffer* buffer, int flags);
// The points with the segments stepped at most `step` apart (each segment's end point
// appended twice); break markers are copied. Returns the count, or 0 with the buffer left as
// it was when step or n is 0.
std::int32_t PointBufferDensify(PointBuffer* buffer, std::int32_t n, const FloatPoint* points,
                                float step);
FloatPoint* PointBufferPoints(PointBuffer* buffer);
// Room for `extra` more points: exactly that much when there is too little.
int PointBufferReserve(PointBuffer* buffer, std::int32_t extra);
// Room when the buffer is full, estimated from the progress (index of total) through an input.
int PointBufferGrow(PointBuffer* buffer, std::int32_t index, std::int32_t total);

// The alternate text when alternate-language texts are on and it is not blank; never null.
LPCSTR ViewChooseLanguageText(LPCSTR primary, LPCSTR alternate);
// Text at a world point with the current font, or with the text font of the given cap height
// (logical units), weight and angle.
void ViewDrawMapText(HDC dc, float x, float y, LPCSTR text, SHORT anchor);
void ViewDrawRotatedMapText(HDC dc, float x, float y, LPCSTR text, SHORT height, SHORT weight,
                            float angle, SHORT anchor);

// Either out pointer may be null.
void PrintGetPageSizeMm(HDC dc, int* width, int* height);
void PrintGetPageSizePixels(HDC dc, int* width, int* height);
// The output area in millimetres: a window's client area through the DC's pixels per
// millimetre and the monitor scale factors of config, or without a window the DC's page.
void ViewGetOutputSizeMm(HWND window, HDC dc, const ConfigBlock& config, float size[2]);
