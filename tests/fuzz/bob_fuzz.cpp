// libFuzzer entry for the object-file readers: the input is a whole .bob file. It is loaded
// from memory, every record is read by its reader (into buffers sized from the record, never
// from the header's "longest" fields), the information text is made, and the file is drawn as
// a layer into a memory DC, with a symbol file named by its point styles beside it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/map/mapscale.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/gdi.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void ReadEveryRecord(FdlEntry& entry, ByteSource& source) {
  const BobHeader* h = BobHeaderOf(&entry);
  BobStream s{&source, std::uint64_t(entry.dataOffset), {}};
  std::string text;
  std::vector<FloatPoint> points;
  std::uint8_t tag = 0;
  while (s.position < std::uint64_t(h->endOfRecords) && BobReadTag(s, &tag)) {
    bool ok = true;
    if (tag == kBobTagPolygon) {
      BobPolygonHeader ph;
      BobPolygonId id;
      ok = BobReadPolygonHeader(s, entry.version[0], &ph, &id);
      if (ok) {
        FuzzCheck(std::uint64_t(ph.n) * 8 <= source.Size(), "a polygon larger than the file");
        points.resize(std::size_t(ph.n));
        ok = BobReadPoints(s, points.data(), ph.n);
      }
    } else if (tag == kBobTagText) {
      BobTextRecord t;
      BobTextBlock b;
      ok = BobReadText(s, &t, &b, &text);
    } else if (tag == kBobTagPoint) {
      BobPointRecord p;
      ok = BobReadPoint(s, &p, &text);
      if (ok) BobExpandSymbolText(text + "\\v\\a\\z", &p);
    } else {
      ok = BobSkipRecord(s, entry.version[0], tag);
    }
    FuzzCheck(s.position <= source.Size(), "read past the end");
    if (!ok) break;
  }
}

void Draw(const std::string& path) {
  FdlEntry entry;
  entry.type = kFileBob;
  entry.path = path;
  if (!BobOpenHeader(nullptr, &entry, FALSE)) return;
  entry.debug = 1;
  MapScale scale;
  scale.scale = 100000;
  scale.clipXmin = scale.clipYmin = -1e9f;
  scale.clipXmax = scale.clipYmax = 1e9f;
  MapSetScale(&scale);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(64, 64, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetMapMode(dc, MM_LOMETRIC);
  BobDrawLayer(dc, nullptr, &entry);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  BobFreeEntry(&entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNewInput();
  MemoryByteSource source(data, size);
  FdlEntry entry;
  entry.type = kFileBob;
  std::string reason;
  if (!BobLoadHeader(&entry, &source, &reason)) return 0;
  ReadEveryRecord(entry, source);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  entry.path = FuzzWrite("f.bob", bytes);
  BobFormatFileInfo(&entry);
  BobFreeEntry(&entry);
  // The same bytes serve as the symbol file its styles may name ("sym:...").
  FuzzWrite("sym.bsy", bytes);
  Draw(FuzzFolder() + "/f.bob");
  return 0;
}
