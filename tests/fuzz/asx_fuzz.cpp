// libFuzzer entry for shape layers: the input is a description "layer.asx", then "=====" and a
// shape file "a.shp", its attribute table "a.dbf" and a theme table "t.dbf" (which the
// description may name). A layer that loads is drawn over its whole box and released.
#include <cstdint>
#include <string>

#include "app/map/mapscale.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "platform/gdi.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 4);
  const char* names[] = {"layer.asx", "a.shp", "a.dbf", "t.dbf"};
  std::string asx;
  for (std::size_t i = 0; i < 4; ++i) {
    std::string path = FuzzWrite(names[i], i < parts.size() ? parts[i] : std::string_view());
    if (i == 0) asx = path;
  }
  FdlEntry entry;
  entry.type = kFileAsx;
  entry.path = asx;
  if (!AsxLoadLayer(nullptr, &entry, "", FALSE)) {
    FuzzCheck(entry.state == nullptr, "nothing left of a refused layer");
    return 0;
  }
  static HDC dc = [] {
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, CreateBitmap(64, 64, 1, 32, nullptr));
    return memory;
  }();
  const WorldRect& box = AsxLayerOf(&entry)->box;
  MapScale s;
  s.scale = 1e6f;
  s.worldX = box.xmin, s.worldY = box.ymin;
  s.clipXmin = box.xmin, s.clipXmax = box.xmax, s.clipYmin = box.ymin, s.clipYmax = box.ymax;
  MapSetScale(&s);
  AsxDrawLayer(dc, nullptr, &entry);
  AsxUnloadLayer(nullptr, &entry);
  return 0;
}
