// Float ranges, world rectangles and index windows.
#include "library/geometry.h"

#include <algorithm>
#include <cmath>

// Works on ranges, rectangles and index windows held by the caller, changing them in place and
// keeping no state. An extent is gathered by setting the empty form and then including values;
// starting from the cleared form instead keeps 0 inside the result. The unset tests accept both
// forms. Rectangle functions apply the same rules to each axis separately.
void RangeClear(FloatRange* range) { range->min = range->max = 0; }

void RangeSetEmpty(FloatRange* range) {
  // The ends are inverted so that the first value replaces both: including 5 gives min 5 and max
  // 5.
  range->min = FLT_MAX;
  range->max = -FLT_MAX;
}

void RangeInclude(FloatRange* range, float value) {
  range->min = std::min(range->min, value);
  range->max = std::max(range->max, value);
}

// Each end is included as a plain value, so {5, 2} widens the range just as {2, 5} does. The empty
// form must not be passed as other, as its ends would count as data.
void RangeIncludeRange(FloatRange* range, const FloatRange& other) {
  RangeInclude(range, other.min);
  RangeInclude(range, other.max);
}

void RangeOrder(FloatRange* range) {
  if (range->max < range->min) std::swap(range->min, range->max);
}

void RangeExpand(FloatRange* range, float d) {
  range->min -= d;
  range->max += d;
}

// Both ends belong to the range. A reversed or empty range contains nothing, so call RangeOrder
// first if the ends may be swapped.
bool RangeContains(float value, const FloatRange& range) {
  return range.min <= value && value <= range.max;
}

bool RangeEquals(const FloatRange& a, const FloatRange& b) {
  // The tolerance is absolute. From 2 upwards neighbouring floats lie further apart than
  // FLT_EPSILON, so there only identical ends compare equal.
  return std::fabs(a.min - b.min) <= FLT_EPSILON && std::fabs(a.max - b.max) <= FLT_EPSILON;
}

bool RangeIsUnset(const FloatRange& range) {
  if (std::fabs(range.min) <= FLT_EPSILON && std::fabs(range.max) <= FLT_EPSILON) return true;
  return range.min == FLT_MAX && range.max == -FLT_MAX;
}

FloatRange WorldRectXRange(const WorldRect& rect) { return {rect.xmin, rect.xmax}; }

FloatRange WorldRectYRange(const WorldRect& rect) { return {rect.ymin, rect.ymax}; }

WorldRect WorldRectFromRanges(const FloatRange& x, const FloatRange& y) {
  return {x.min, x.max, y.min, y.max};
}

void WorldRectClear(WorldRect* rect) { *rect = WorldRect{}; }

void WorldRectSetEmpty(WorldRect* rect) { *rect = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX}; }

void WorldRectIncludeX(WorldRect* rect, float value) {
  rect->xmin = std::min(rect->xmin, value);
  rect->xmax = std::max(rect->xmax, value);
}

void WorldRectIncludeY(WorldRect* rect, float value) {
  rect->ymin = std::min(rect->ymin, value);
  rect->ymax = std::max(rect->ymax, value);
}

void WorldRectIncludePoint(WorldRect* rect, float x, float y) {
  WorldRectIncludeX(rect, x);
  WorldRectIncludeY(rect, y);
}

// Two opposite corners are enough, as each axis is widened on its own.
void WorldRectIncludeRect(WorldRect* rect, const WorldRect& other) {
  WorldRectIncludePoint(rect, other.xmin, other.ymin);
  WorldRectIncludePoint(rect, other.xmax, other.ymax);
}

void WorldRectExpand(WorldRect* rect, float dx, float dy) {
  rect->xmin -= dx;
  rect->xmax += dx;
  rect->ymin -= dy;
  rect->ymax += dy;
}

void WorldRectOrder(WorldRect* rect) {
  if (rect->xmax < rect->xmin) std::swap(rect->xmin, rect->xmax);
  if (rect->ymax < rect->ymin) std::swap(rect->ymin, rect->ymax);
}

bool WorldRectContainsPoint(float x, float y, const WorldRect& rect) {
  return rect.xmin <= x && x <= rect.xmax && rect.ymin <= y && y <= rect.ymax;
}

bool WorldRectEquals(const WorldRect& a, const WorldRect& b) {
  return RangeEquals(WorldRectXRange(a), WorldRectXRange(b)) &&
         RangeEquals(WorldRectYRange(a), WorldRectYRange(b));
}

int WorldRectIntersect(WorldRect* out, const WorldRect& a, const WorldRect& b) {
  // Closed comparisons make touching edges overlap, giving an intersection of zero width or
  // height.
  bool overlap = a.xmax >= b.xmin && b.xmax >= a.xmin && a.ymax >= b.ymin && a.ymin <= b.ymax;
  if (out) {
    // For x ranges 0..4 and 2..6 the result is 2..4; for 0..4 and 5..6, which do not overlap, it
    // is 0..6. Each rectangle is built in full before it is assigned, so out may point to a or b.
    if (overlap) {
      *out = {std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
              std::min(a.ymax, b.ymax)};
    } else {
      *out = {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin),
              std::max(a.ymax, b.ymax)};
    }
  }
  return overlap ? 1 : 0;
}

// Both axes must be unset: a flat line at y = 0 with a real x range still counts as set.
bool WorldRectIsUnset(const WorldRect& rect) {
  return RangeIsUnset(WorldRectXRange(rect)) && RangeIsUnset(WorldRectYRange(rect));
}

// Widths are computed in 64 bits so that a large window and factor cannot wrap.
void ScaleIndexWindow(IndexWindow* window, std::int16_t factor) {
  // Each old sample becomes factor new ones. A window 2..4 with factor 3 has width 3, starts at 6
  // and ends at 6 + 9 - 1 = 14, the last index when count is 15.
  std::int64_t width = std::int64_t(window->last) - window->first + 1;
  std::int64_t first = std::int64_t(window->first) * factor;
  std::int64_t last = first + width * factor - 1;
  // Held at 0 or above because clamp needs an upper bound no lower than its lower one; an empty
  // series ends as 0..0.
  std::int64_t top = std::max<std::int64_t>(std::int64_t(window->count) - 1, 0);
  window->first = std::int32_t(std::clamp<std::int64_t>(first, 0, top));
  window->last = std::int32_t(std::clamp<std::int64_t>(last, 0, top));
}
