// The map scale transform "mapscale": world metres to paper millimetres (map scale 1:N) to
// logical units of 0.1 mm, and back, with the clip window the layer drawers test against.
#pragma once

#include <cstdint>

#include "library/geometry.h"

struct MapScale {
  float scale = 0;   // denominator N of 1:N
  float paperX = 0;  // paper position (mm) of the world origin
  float paperY = 0;
  float worldX = 0;  // world co-ordinate (m) that lands on the paper offset
  float worldY = 0;
  float clipXmin = 0;  // clip window in world co-ordinates (m)
  float clipXmax = 0;
  float clipYmin = 0;
  float clipYmax = 0;
};

// Logical co-ordinates are held to what 16-bit device co-ordinates can take.
constexpr float kMapLogicalLimit = 32767;

void MapSetScale(const MapScale* scale);
MapScale* MapGetScale(MapScale* scale);

// The scale at which the whole view fits an output of the given size (mm): world origin at
// the view's lower-left corner, paper offset 0, clip window kept. Returns N, or 0 when no
// positive finite scale exists (an empty or collapsed view, no output area).
float MapViewScaleFor(const WorldRect& view, float outputWidthMm, float outputHeightMm);
// Installs that scale in the global transform; FALSE, leaving the transform as it was, when
// there is none. The view code calls it on every change of the view or the window size, so
// that a view too small to draw is refused before any painting.
int MapSetViewScaleFor(const WorldRect& view, float outputWidthMm, float outputHeightMm);

// In place. The point transforms end the program when no scale has been set.
std::int32_t MapWorldToPaper(std::int32_t n, float* x, float* y);
void MapPaperToWorld(std::int32_t n, float* x, float* y);
std::int32_t MapWorldToLogical(std::int32_t n, float* x, float* y);
void MapLogicalToWorld(std::int32_t n, float* x, float* y);
// Break markers are left as they are and counted in *breaks.
std::int32_t MapPairsToLogical(std::int32_t n, FloatPoint* points, std::int32_t* breaks);
// One paper co-ordinate (mm) to logical units: x 10, held to +-32767, + 0.5 truncated.
float MapPaperToLogical(float mm);

float MapWorldToPaperLength(float metres);
float MapPaperToWorldLength(float mm);

void MapRectToPaper(WorldRect* rect);
void MapRectPaperSize(const WorldRect& rect, float* width, float* height);
int MapRectInClip(const WorldRect& rect);
int MapPointInClip(float x, float y);
