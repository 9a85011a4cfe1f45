// Drawing object and contour layers, and the primitives other layers share with them: point
// symbols, arrows on the map and on arcs. Paper positions and sizes are millimetres (negative
// sizes are ground metres); the map picture's device unit is 0.1 mm.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/geometry.h"
#include "platform/types.h"

struct ArrowSpec;

// Millimetres on paper to device units of the map picture, clamped to the 16-bit range.
int BobMmToDevice(float mm);
// A size in mm, or a negative size in ground metres converted through the map scale, in mm.
float BobGroundSizeToPaper(float size);

// An arrow at a paper position (SymDrawArrow's kinds and angles); lengths and width in mm.
void MapDrawArrow(HDC dc, const float position[2], int kind, float length, float angle,
                  float headLength, float headHalfAngle, float backAngle, float penWidth,
                  COLORREF penColour, COLORREF fillColour);
// The arrow of an arc from six of its world points: first, second, the one before the middle,
// the middle, the one before the last, the last.
void AsxDrawArcArrow(HDC dc, const ArrowSpec& arrow, const FloatPoint points[6]);

// ---- Object and contour layers.

// The file read through a large block, as records are read in order: most reads are copies.
class BobBlockSource final : public ByteSource {
 public:
  explicit BobBlockSource(ByteSource& base) : base_(base) {}
  std::uint64_t Size() const override { return base_.Size(); }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override {
    if (offset >= start_ && n <= filled_ && offset - start_ <= filled_ - n) {
      if (n) std::memcpy(out, block_.data() + (offset - start_), n);
      return true;
    }
    if (n > kBlock / 2 || offset >= base_.Size()) return base_.ReadAt(offset, out, n, what, reason);
    const std::size_t fill = std::size_t(std::min<std::uint64_t>(kBlock, base_.Size() - offset));
    block_.resize(kBlock);
    if (!base_.ReadAt(offset, block_.data(), fill, what, reason)) {
      filled_ = 0;
      return false;
    }
    start_ = offset;
    filled_ = fill;
    if (n > fill) return base_.ReadAt(offset, out, n, what, reason);  // reports the short read
    if (n) std::memcpy(out, block_.data(), n);
    return true;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  ByteSource& base_;
  std::vector<std::uint8_t> block_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

// The open symbol files of one drawing, with work buffers sized once for the layer.
struct SymbolFileEntry {
  FdlEntry entry;                      // type 3, loaded with BobLoadHeader
  std::unique_ptr<ByteSource> file;    // open while the drawing lasts
  std::unique_ptr<ByteSource> source;  // the file read through a block
};
struct SymbolFileCache {
  std::vector<std::unique_ptr<SymbolFileEntry>> files;
  std::int32_t longestPolygon = 0;
  std::int32_t longestString = 0;
  std::string layerPath;  // where symbol-file names are resolved from
  std::vector<FloatPoint> points;
  std::string text;
  // Resolved references: "file:name" to (file index, symbol index), -1 when not found.
  std::unordered_map<std::string, std::pair<int, int>> found;
};

SymbolFileCache* SymCacheNew(SymbolFileCache* cache);
SymbolFileCache* SymCacheDelete(SymbolFileCache* cache, int flags);  // bit 0 frees; null back
void SymCacheClear(SymbolFileCache* cache);
// Opens the symbol files of the entry's shown external point styles; the count, or -1 (the
// cache emptied) when one that was found cannot be loaded.
int SymCacheOpenFiles(SymbolFileCache* cache, const FdlEntry* entry);
BOOL SymCacheAllocBuffers(SymbolFileCache* cache, std::int32_t longestPolygon,
                          std::int32_t longestString);
// The symbol's index in its file's directory, or -1; *file gets that file's cache entry.
int SymCacheFindSymbol(SymbolFileCache* cache, LPCSTR reference, SymbolFileEntry** file);
// "file:name" resolved against the layer's path: the file with extension ".bsy", looked for
// as completed, beside the layer and in the program's folder.
BOOL SymSplitSpec(LPCSTR layerPath, LPCSTR reference, std::string* filePath, std::string* name);

// Size of a point symbol (mm) from its value by the style's curve; below and above: 0 clamp,
// -1 hide, 1 follow the curve. A size the curve cannot give (not a number, infinite, or of the
// other sign than both end sizes) is 0: nothing drawn.
float BobSymbolSize(float value, const float zRange[2], const float sRange[2], float exponent,
                    int below, int above);
float BobPointSymbolSize(const BobPointRecord& point, const PointStyle& style, int below,
                         int above);
float BobPointAngle(const BobPointRecord& point, const PointStyle& style);
// A symbol's text with \a, \z and \v of the point expanded (point null: unchanged).
std::string BobExpandSymbolText(const std::string& text, const BobPointRecord* point);
void BobResolveDeferredStyle(PolyStyle* style, COLORREF lineColour, COLORREF fillColour);
void BobResolveDeferredTextColour(TextStyle* style, COLORREF colour);

// Primitives at paper positions (mm).
void MapDrawSymbol(HDC dc, const float position[2], int type, float size, float angle,
                   const PolyStyle& style, const PatternTable* patterns);
void BobDrawText(HDC dc, const float position[2], float height, LPCSTR text, int anchor,
                 float angle, const TextStyle& style);
// Ellipse and rectangle records with position and sizes already in paper mm.
void BobDrawEllipse(HDC dc, const BobEllipseRecord& ellipse, const PolyStyle& style,
                    const PatternTable* patterns);
void BobDrawRectangle(HDC dc, const BobRectangleRecord& rectangle, const PolyStyle& style,
                      const PatternTable* patterns);
void BobDrawPolygon(HDC dc, std::int32_t n, FloatPoint* points, const PolyStyle& style,
                    const PatternTable* patterns);
// Whether an arc's end points (device units) are far enough apart to be drawn.
BOOL BobArcIsDrawn(const POINT& start, const POINT& end);
void BobDrawPointSymbol(HDC dc, const float position[2], float size, float angle,
                        const PointStyle& style, const PatternTable* patterns,
                        SymbolFileCache* cache, const BobPointRecord* point);
BOOL BobDrawFileSymbol(HDC dc, SymbolFileCache* cache, LPCSTR reference, const float centre[2],
                       float size, float angle, COLORREF lineColour, COLORREF fillColour,
                       const BobPointRecord* point);
void BobDrawPointLabel(HDC dc, const float position[2], float size, LPCSTR label, LPCSTR name,
                       COLORREF colour);
void BobDrawPolygonLabel(HDC dc, long ordinal, LPCSTR id, const WorldRect& extent, COLORREF colour);

// Whether anything is shown; *fastPoints when only some point styles (and nothing else) are.
BOOL BobCheckVisibleStyles(const FdlEntry* entry, BOOL* fastPoints);
// Draws an object or contour layer; 1 when interrupted.
int BobDrawLayer(HDC dc, HWND window, FdlEntry* entry);
