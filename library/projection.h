// The map's projection: its text, agreement of a loaded file's projection with it, the
// automatic choice for geographic data, and the transforms of point arrays and rectangles
// between geographic degrees (longitude positive west) and map metres.
#pragma once

#include <cmath>
#include <cstdint>

#include "library/projection/proj_engine.h"
#include "platform/types.h"

struct WorldRect;

// Size of a projection text slot, the terminator included (as in the files' headers).
constexpr int kProjTextSize = 500;

struct Projection {
  char current[kProjTextSize] = {};  // empty: none chosen yet
  char pending[kProjTextSize] = {};  // asked for before any data was loaded
  SHORT automatic = 0;               // current was made up by ProjMakeAutomatic
  SHORT changed = 0;                 // current or pending was set; cleared by the caller
  ProjEngine* engine = nullptr;
};

// Transform modes.
constexpr int kProjForward = 0;         // degrees to metres
constexpr int kProjForwardRadians = 1;  // radians to metres
constexpr int kProjInverse = 2;         // metres to degrees (any other value too)

Projection* ProjNew(Projection* proj);
void ProjDelete(Projection* proj, int flags);

// Makes up a transverse Mercator (or, over more than 12 degrees of longitude, a conformal
// conic) text for a geographic box in degrees, longitude positive west.
void ProjMakeAutomatic(Projection* proj, const WorldRect& box);
// 0 when data in the projection `text` may be shown, 1 when the caller must stop. May set the
// current text, and may ask the user.
int ProjCheckMismatch(Projection* proj, LPCSTR text);
// Normalises text in place; 1 (and current set) when it is a projection the engine runs.
int ProjSetCurrent(Projection* proj, LPSTR text);
int ProjSetPending(Projection* proj, LPCSTR text);
// 0 when the pending text became current, 1 when there was none.
int ProjApplyPending(Projection* proj);
void ProjClearPending(Projection* proj);
BOOL ProjIsPendingBlank(const Projection* proj);
void ProjClearCurrent(Projection* proj);
BOOL ProjIsCurrentBlank(const Projection* proj);
LPCSTR ProjGetCurrent(const Projection* proj);
void ProjClearChanged(Projection* proj);
BOOL ProjIsChanged(const Projection* proj);

// Starts the engine on the current text, longitudes positive west. On failure the user is
// told, the transforms leave points alone, and the result is FALSE.
BOOL StartProjection(Projection* proj);
// A point the projection cannot place (outside its domain, such as a transverse Mercator
// far from its central meridian) is stored by the transforms as (HUGE_VALF, HUGE_VALF),
// never as a wrong point. It counts as a break vertex (GeoIsBreak), so drawing that skips
// breaks leaves it out and does not join the lines across it, and a later transform leaves it
// as it is; read-outs and other code that needs a place test ProjIsUndefined and skip it.
inline bool ProjIsUndefined(float x, float y) { return std::isinf(x) && std::isinf(y); }

// In place over interleaved (x, y) pairs; break vertices are left untouched. Returns the
// number of points that became undefined (0 without a started projection, which leaves
// every point alone).
std::int32_t ProjTransformPairs(const Projection* proj, int mode, std::int32_t count, float* pairs);
std::int32_t ProjTransformXY(const Projection* proj, int mode, std::int32_t count, float* x,
                             float* y);
// Undefined samples are left out of the box; with none defined it becomes empty
// (FLT_MAX, -FLT_MAX).
void ProjForwardBox(const Projection* proj, WorldRect* box, BOOL radians);
void ProjInverseBox(const Projection* proj, WorldRect* box);

// Writes "proj=utm,ellps=clrk66,zone=%d" (room for 32 bytes); returns its length.
int ProjFormatUtm(int zone, LPSTR buffer);
BOOL ProjIsGeographic(LPCSTR text);
BOOL ProjIsLongLatKeyword(LPCSTR text);
// Squeezes to commas; a long/lat keyword becomes "geographic" (TRUE); any other text is
// lower-cased and TRUE when the engine accepts it.
BOOL ProjNormalizeText(LPSTR text);
BOOL ProjCheckText(LPCSTR text);
void ProjSetGeographic(LPSTR buffer);
BOOL ProjIsTextBlank(LPCSTR text);
void StrSetEmpty(LPSTR text);
LPSTR StrCopyTo(LPCSTR source, LPSTR destination);
