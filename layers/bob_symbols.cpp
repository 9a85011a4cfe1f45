// Point symbols of object layers: the size curve, the angle, the built-in symbols and the
// named symbols of symbol files, with the cache of the files one drawing has open.
#include <strings.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "app/map/mapscale.h"
#include "layers/bob_draw.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/paths.h"
#include "library/symbols.h"
#include "platform/gdi.h"

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Turns by degrees, counter-clockwise where y points up: (1, 0) by 90 becomes (0, 1). Both old
// values are saved first, because the new y needs the old x.
void Rotate(float* x, float* y, float angle) {
  if (angle == 0) return;
  const double c = std::cos(angle * kRadiansPerDegree), s = std::sin(angle * kRadiansPerDegree);
  const double px = *x, py = *y;
  *x = float(px * c - py * s);
  *y = float(px * s + py * c);
}

std::string FormatG(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// Without a cache a new one is allocated; a given one is emptied in place and handed back.
SymbolFileCache* SymCacheNew(SymbolFileCache* cache) {
  if (!cache) return new SymbolFileCache;
  SymCacheClear(cache);
  return cache;
}

// Bit 0 of flags says whether the object itself is deleted too; without it only its content goes.
// The null returned can be assigned straight to the caller's pointer.
SymbolFileCache* SymCacheDelete(SymbolFileCache* cache, int flags) {
  if (!cache) return nullptr;
  SymCacheClear(cache);
  if (flags & 1) delete cache;
  return nullptr;
}

// The tables are released while the entries still exist. The found map holds indexes into the file
// list, so the two must be emptied together.
void SymCacheClear(SymbolFileCache* cache) {
  for (auto& file : cache->files) BobFreeEntry(&file->entry);
  cache->files.clear();
  cache->found.clear();
  cache->longestPolygon = cache->longestString = 0;
}

// Turns a reference into the located path of its symbol file and the symbol's name. The extension
// is forced to .bsy and the layer's path serves as the base. The path stays empty on failure, and
// a reference without a file part fails.
BOOL SymSplitSpec(LPCSTR layerPath, LPCSTR reference, std::string* filePath, std::string* name) {
  std::string file;
  filePath->clear();
  if (!SplitSymbolSpec(reference, &file, name) || file.empty()) return FALSE;
  char buffer[MAX_PATH];
  std::snprintf(buffer, sizeof buffer, "%s", file.c_str());
  PathChangeExtension(buffer, ".bsy");
  PathMakeAbsolute(layerPath, buffer);
  char found[MAX_PATH];
  if (!FileLocate(buffer, layerPath, found)) return FALSE;
  *filePath = found;
  return TRUE;
}

// Loads each symbol file that the layer's shown, named styles refer to, once per path. Returns the
// number of files, or -1 with the file list empty when a located file cannot be read. A file that
// cannot be located is just skipped, and its symbols are later drawn as missing.
int SymCacheOpenFiles(SymbolFileCache* cache, const FdlEntry* entry) {
  SymCacheClear(cache);
  cache->layerPath = entry->path;
  const BobHeader* h = BobHeaderOf(entry);
  const PointStyle* styles = BobPointStyles(entry);
  for (int i = 0; h && styles && i < h->pointStyles; ++i) {
    const PointStyle& s = styles[i];
    if (!s.name[0] || !s.shown || s.symbol != kBobExternalSymbol) continue;
    std::string path, name;
    if (!SymSplitSpec(entry->path.c_str(), s.symbolRef, &path, &name)) continue;
    bool cached = false;
    // Paths are compared without regard to case, as in SymCacheFindSymbol.
    for (const auto& file : cache->files)
      cached |= strcasecmp(file->entry.path.c_str(), path.c_str()) == 0;
    if (cached) continue;
    auto file = std::make_unique<SymbolFileEntry>();
    auto source = std::make_unique<FileByteSource>(path.c_str());
    std::string reason;
    if (!source->IsOpen() || !BobLoadHeader(&file->entry, source.get(), &reason)) {
      SymCacheClear(cache);
      return -1;
    }
    file->entry.type = kFileBob;
    file->entry.path = path;
    // The block source is built on the file source, so both are kept in the entry. Moving the
    // pointer on the next line does not move the object it points to.
    file->source = std::make_unique<BobBlockSource>(*source);
    file->file = std::move(source);
    const BobHeader* fh = BobHeaderOf(&file->entry);
    // The maxima over the files loaded give SymCacheAllocBuffers its sizes.
    cache->longestPolygon = std::max(cache->longestPolygon, fh->longestPolygon);
    cache->longestString = std::max<std::int32_t>(cache->longestString, fh->longestString);
    cache->files.push_back(std::move(file));
  }
  return int(cache->files.size());
}

BOOL SymCacheAllocBuffers(SymbolFileCache* cache, std::int32_t longestPolygon,
                          std::int32_t longestString) {
  // Held to what the files can hold: a damaged count sizes nothing.
  const std::int32_t n = std::clamp(std::max(longestPolygon, cache->longestPolygon), 0, 1 << 20);
  // Only reserves room, to spare reallocations while drawing; SymbolPolygon still sets the real
  // size for each polygon. The limit is 1 << 20 = 1048576 points.
  cache->points.reserve(std::size_t(n));
  cache->text.reserve(
      std::size_t(std::clamp(std::max(longestString, cache->longestString), 0, 32767)) + 40);
  return TRUE;
}

// Returns the symbol's index in its file's directory and the file itself, or -1 and null. The file
// pointer holds until the cache is cleared.
int SymCacheFindSymbol(SymbolFileCache* cache, LPCSTR reference, SymbolFileEntry** file) {
  *file = nullptr;
  auto it = cache->found.find(reference);
  if (it == cache->found.end()) {
    // A miss is remembered as -1 too, so a missing symbol used by thousands of points is searched
    // for once and not for each point.
    std::pair<int, int> where{-1, -1};
    std::string path, name;
    if (SymSplitSpec(cache->layerPath.c_str(), reference, &path, &name)) {
      // The search stops at the first match, so of two directory entries with the same name the
      // earlier one is drawn.
      for (int f = 0; f < int(cache->files.size()) && where.first < 0; ++f) {
        const FdlEntry& e = cache->files[std::size_t(f)]->entry;
        if (strcasecmp(e.path.c_str(), path.c_str()) != 0) continue;
        const BobHeader* h = BobHeaderOf(&e);
        const BobSymbolEntry* dir = BobSymbols(&e);
        for (int i = 0; h && dir && i < h->symbols; ++i)
          if (strcasecmp(dir[i].name, name.c_str()) == 0) {
            where = {f, i};
            break;
          }
      }
    }
    it = cache->found.emplace(reference, where).first;
  }
  if (it->second.first < 0) return -1;
  *file = cache->files[std::size_t(it->second.first)].get();
  return it->second.second;
}

// Maps a value to a size: s[0] + (s[1] - s[0]) * t^e, where t is the value's place in the range z.
// With z 0 to 100, s 2 to 10 and e 0.5, the value 25 gives t = 0.25, a root of 0.5 and size 6. An
// exponent of 0 gives s[1] for every value, and otherwise an empty range gives 0.
float BobSymbolSize(float v, const float z[2], const float s[2], float e, int below, int above) {
  float size;
  if (e == 0) {
    size = s[1];
  } else if (std::fabs(z[1] - z[0]) > FLT_EPSILON) {
    const double t = (double(v) - z[0]) / (double(z[1]) - z[0]);
    // Outside the range, 1 lets the curve run on, 0 holds the size at the nearer end, and other
    // settings give size 0, which draws nothing.
    if (t < 0 && below != 1) {
      size = below == 0 ? s[0] : 0.0f;
    } else if (t > 1 && above != 1) {
      size = above == 0 ? s[1] : 0.0f;
    } else {
      const double curve = s[0] + (double(s[1]) - s[0]) * std::pow(t, double(e));
      size = float(curve);
      // Beyond the curve's reach, or a size of the other kind (mm against ground metres).
      if (!std::isfinite(curve)) size = 0;
      // A curve running on can cross zero: with s 2 to 10, e 1 and t = -0.5 it reaches -2. The
      // sign tells the two kinds of size apart, so such a value becomes 0.
      if (s[0] >= 0 && s[1] >= 0 && size < 0) size = 0;
      if (s[0] <= 0 && s[1] <= 0 && size > 0) size = 0;
    }
  } else {
    size = 0;
  }
  return BobGroundSizeToPaper(size);
}

float BobPointSymbolSize(const BobPointRecord& p, const PointStyle& style, int below, int above) {
  const float z[2] = {style.valueMin, style.valueMax};
  const float s[2] = {style.sizeMin, style.sizeMax};
  return BobSymbolSize(p.value, z, s, style.exponent, below, above);
}

float BobPointAngle(const BobPointRecord& p, const PointStyle& style) {
  // A point's own angle lies in the low 15 bits and counts only when the flag is set; otherwise
  // the style's angle applies.
  if (p.angleWord & kBobOwnAngle) return float(p.angleWord & 0x7FFF);
  return style.angle;
}

// Replaces \v by the point's value, \a by its angle and \z by 90 minus the angle, in either case
// of letter. An angle of 120 gives -30, written as 330. Without a point the text stays as it is.
std::string BobExpandSymbolText(const std::string& text, const BobPointRecord* p) {
  if (!p || text.find('\\') == std::string::npos) return text;
  const bool own = (p->angleWord & kBobOwnAngle) != 0;
  const double angle = p->angleWord & 0x7FFF;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? char(std::tolower((unsigned char)text[i + 1])) : 0;
    // Other backslashes, including one at the very end, are copied unchanged.
    if (c != '\\' || (next != 'a' && next != 'z' && next != 'v')) {
      out += c;
      continue;
    }
    ++i;
    if (next == 'v') {
      // When the point has no angle of its own, \a and \z are dropped and nothing takes their
      // place.
      out += FormatG(p->value);
    } else if (own) {
      double z = 90.0 - angle;
      out += FormatG(next == 'a' ? angle : (z < 0 ? z + 360.0 : z));
    }
  }
  return out;
}

// Fills in the colours that a symbol leaves to the point that uses it. Callers pass a copy of the
// style, since the next point may bring other colours.
void BobResolveDeferredStyle(PolyStyle* style, COLORREF line, COLORREF fill) {
  if (style->lineColour == kClrDeferred) style->lineColour = line;
  if (style->fillColour == kClrDeferred) style->fillColour = fill;
  // The compiler gives the pattern the line colour, deferred too.
  if (style->patternColour == kClrDeferred) style->patternColour = line;
  // With the fill switched on, the fill colour alone decides what MapDrawSymbol passes on.
  style->fillOn = 1;
}

void BobResolveDeferredTextColour(TextStyle* style, COLORREF colour) {
  if (style->colour == kClrDeferred) style->colour = colour;
}

void MapDrawSymbol(HDC dc, const float position[2], int type, float size, float angle,
                   const PolyStyle& style, const PatternTable* patterns) {
  // Written as a negated test so that a size that is not a number is refused as well.
  if (!(size > 0) || type < 0) return;
  POINT centre{BobMmToDevice(position[0]), BobMmToDevice(position[1])};
  // The size is a diameter in millimetres on paper, hence the half.
  const int radius = BobMmToDevice(size / 2);
  const COLORREF fill = style.fillOn ? style.fillColour : kClrNone;
  SymDrawSymbol(dc, centre, type, radius, angle, style.lineColour, int(style.lineStyle & 0xFFFF),
                fill, style.patternColour, style.pattern, patterns);
}

void BobDrawPointSymbol(HDC dc, const float position[2], float size, float angle,
                        const PointStyle& style, const PatternTable* patterns,
                        SymbolFileCache* cache, const BobPointRecord* point) {
  if (style.symbol != kBobExternalSymbol) {
    MapDrawSymbol(dc, position, style.symbol, size, angle, style, patterns);
    return;
  }
  // This also returns TRUE for a size of zero, so such a point gets no replacement symbol.
  if (cache && BobDrawFileSymbol(dc, cache, style.symbolRef, position, size, angle,
                                 style.lineColour, style.fillColour, point))
    return;
  // A missing symbol shows where it should be, and which one it is.
  MapDrawSymbol(dc, position, 0, size, angle, style, patterns);
  // The label is the reference itself, white when the fill is black and black otherwise.
  BobDrawPointLabel(dc, position, size, "", style.symbolRef,
                    style.fillColour == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

namespace {

// What the record functions below share while one file symbol is drawn: m is the centre on paper,
// e the scale, a the angle in degrees, and line and fill replace the deferred colours. The point
// supplies the values for text codes and may be null.
struct SymbolDrawing {
  HDC dc;
  const FdlEntry* file;
  const PatternTable* patterns;
  float m[2];
  float e;
  float a;
  COLORREF line, fill;
  const BobPointRecord* point;
  bool yDown;
};

// Turns, then scales, then shifts. With centre (50, 50), scale 4 and angle 90, the symbol point
// (0.5, 0) turns to (0, 0.5) and lands at (50, 52).
void Place(const SymbolDrawing& d, float x, float y, float out[2]) {
  Rotate(&x, &y, d.a);
  out[0] = d.m[0] + d.e * x;
  out[1] = d.m[1] + d.e * y;
}

// Like the other record functions here, it returns false only when the record cannot be read. A
// style index out of range returns true: the record is consumed, so the drawing can go on with the
// next one.
bool SymbolText(SymbolDrawing& d, BobStream& s, SymbolFileCache* cache) {
  BobTextRecord t;
  BobTextBlock block;
  if (!BobReadText(s, &t, &block, &cache->text)) return false;
  const BobHeader* h = BobHeaderOf(d.file);
  const TextStyle* styles = BobTextStyles(d.file);
  if (!styles || t.style < 0 || t.style >= h->textStyles) return true;
  TextStyle style = styles[t.style];
  BobResolveDeferredTextColour(&style, d.line);
  // A height in the text block overrides the style's height and angle together; zero leaves both
  // to the style.
  float height = block.height != 0 ? block.height : style.height;
  float angle = block.height != 0 ? block.angle : style.angle;
  // A style name beginning with '!' keeps the text from turning with the symbol.
  if (style.name[0] != '!') angle += d.a;
  float at[2];
  Place(d, t.x, t.y, at);
  const std::string text = BobExpandSymbolText(cache->text, d.point);
  BobDrawText(d.dc, at, height * d.e, text.c_str(), t.anchor, angle, style);
  return true;
}

const PolyStyle* PolyStyleOf(const FdlEntry* file, int index) {
  const BobHeader* h = BobHeaderOf(file);
  const PolyStyle* styles = BobPolyStyles(file);
  return styles && index >= 0 && index < h->polyStyles ? &styles[index] : nullptr;
}

bool SymbolEllipse(SymbolDrawing& d, BobStream& s) {
  BobEllipseRecord r;
  if (!BobReadEllipse(s, &r, nullptr)) return false;
  const PolyStyle* found = PolyStyleOf(d.file, r.style);
  if (!found) return true;
  PolyStyle style = *found;
  BobResolveDeferredStyle(&style, d.line, d.fill);
  // When width and height are equal, the start and end angles turn along with the symbol, in
  // addition to the rotation.
  if (d.a != 0 && std::fabs(r.width - r.height) <= FLT_EPSILON) {
    r.start += d.a;
    r.end += d.a;
  }
  r.rotation += d.a;
  float at[2];
  Place(d, r.x, r.y, at);
  // The position has already been scaled by Place; width and height still need it.
  r.x = at[0], r.y = at[1];
  r.width *= d.e, r.height *= d.e;
  BobDrawEllipse(d.dc, r, style, d.patterns);
  return true;
}

bool SymbolRectangle(SymbolDrawing& d, BobStream& s) {
  BobRectangleRecord r;
  if (!BobReadRectangle(s, &r, nullptr)) return false;
  const PolyStyle* found = PolyStyleOf(d.file, r.style);
  if (!found) return true;
  PolyStyle style = *found;
  BobResolveDeferredStyle(&style, d.line, d.fill);
  r.rotation += d.a;
  float at[2];
  Place(d, r.x, r.y, at);
  r.x = at[0], r.y = at[1];
  r.width *= d.e, r.height *= d.e;
  BobDrawRectangle(d.dc, r, style, d.patterns);
  return true;
}

bool SymbolPoint(SymbolDrawing& d, BobStream& s) {
  BobPointRecord p;
  if (!BobReadPoint(s, &p, nullptr)) return false;
  const BobHeader* h = BobHeaderOf(d.file);
  const PointStyle* styles = BobPointStyles(d.file);
  if (!styles || p.style < 0 || p.style >= h->pointStyles) return true;
  PointStyle style = styles[p.style];
  if (style.symbol == kBobExternalSymbol) return true;  // symbols do not nest
  BobResolveDeferredStyle(&style, d.line, d.fill);
  // Both limits are passed as 1, so the size curve runs on outside the style's value range. The
  // result is then scaled like the rest of the symbol.
  const float size = BobPointSymbolSize(p, style, 1, 1) * d.e;
  float at[2];
  Place(d, p.x, p.y, at);
  MapDrawSymbol(d.dc, at, style.symbol, size, BobPointAngle(p, style) + d.a, style, d.patterns);
  return true;
}

bool SymbolPolygon(SymbolDrawing& d, BobStream& s, SymbolFileCache* cache) {
  BobPolygonHeader ph;
  BobPolygonId id;
  if (!BobReadPolygonHeader(s, d.file->version[0], &ph, &id)) return false;
  cache->points.resize(std::size_t(ph.n));
  // The points are read before the style is looked up, so that the stream stands at the next tag
  // even when the polygon is skipped.
  if (!BobReadPoints(s, cache->points.data(), ph.n)) return false;
  const PolyStyle* found = PolyStyleOf(d.file, ph.style);
  if (!found) return true;
  PolyStyle style = *found;
  BobResolveDeferredStyle(&style, d.line, d.fill);
  SymbolDrawing turned = d;
  // In MM_TEXT y grows downwards, so polygon points turn by the opposite angle. The turned copy
  // leaves the shared angle alone for the records that follow.
  if (d.yDown) turned.a = -d.a;
  // Breaks are left as they are: a turned break marker would be a point far away.
  for (FloatPoint& p : cache->points) {
    if (GeoIsBreak(p)) continue;
    float at[2];
    Place(turned, p.x, p.y, at);
    p.x = at[0], p.y = at[1];
    // Back to world coordinates, the form in which BobDrawPolygon is given its points.
    MapPaperToWorld(1, &p.x, &p.y);
  }
  BobDrawPolygon(d.dc, ph.n, cache->points.data(), style, d.patterns);
  return true;
}

}  // namespace

// FALSE means that the symbol was not found or its start is wrong, and BobDrawPointSymbol then
// draws its replacement. TRUE covers a symbol of no size and one that breaks off at a bad record.
BOOL BobDrawFileSymbol(HDC dc, SymbolFileCache* cache, LPCSTR reference, const float centre[2],
                       float size, float angle, COLORREF line, COLORREF fill,
                       const BobPointRecord* point) {
  if (std::fabs(size) <= FLT_EPSILON) return TRUE;
  SymbolFileEntry* file = nullptr;
  const int index = SymCacheFindSymbol(cache, reference, &file);
  if (index < 0 || !file) return FALSE;
  BobStream s;
  s.source = file->source.get();
  s.position = std::uint64_t(std::max(0, BobSymbols(&file->entry)[index].offset));
  std::uint8_t tag = 0;
  // The directory offset must lead to a symbol tag; otherwise the records there are not this
  // symbol's.
  if (!BobReadTag(s, &tag) || tag != kBobTagSymbol) return FALSE;
  SymbolDrawing d{
      dc,   &file->entry, file->entry.patterns,     {centre[0], centre[1]}, size, angle, line,
      fill, point,        GetMapMode(dc) == MM_TEXT};
  const BobHeader* h = BobHeaderOf(&file->entry);
  // Takes the smaller of the stated end and the source's size, so the loop does not run past the
  // data.
  const std::uint64_t end =
      h->endOfRecords > 0
          ? std::min<std::uint64_t>(std::uint64_t(h->endOfRecords), s.source->Size())
          : s.source->Size();
  while (s.position < end) {
    // The tag of the next symbol ends this one.
    if (!BobReadTag(s, &tag) || tag == kBobTagSymbol) break;
    bool ok = false;
    switch (tag) {
      case kBobTagText: ok = SymbolText(d, s, cache); break;
      case kBobTagEllipse: ok = SymbolEllipse(d, s); break;
      case kBobTagRectangle: ok = SymbolRectangle(d, s); break;
      case kBobTagPoint: ok = SymbolPoint(d, s); break;
      case kBobTagPolygon: ok = SymbolPolygon(d, s, cache); break;
      // An unknown tag leaves ok false: the length of its record is not known, so the next tag
      // cannot be found.
      default: break;
    }
    if (!ok) break;  // a damaged symbol is drawn up to the bad record
  }
  return TRUE;
}
