// Projection texts: the engine's parser, then the map's projection as a file's header text
// would set it, with points and boxes run through both directions.
#include <string>

#include "library/geometry.h"
#include "library/projection.h"
#include "library/projection/proj_engine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void RunEngine(const std::string& text) {
  ProjEngine eng;
  ProjEngNew(&eng);
  if (!ProjEngParse(&eng, text.c_str())) return;
  const double points[][2] = {{0, 0}, {-63.5, 45.2}, {179.9, -89.9}, {-180, 90}, {12, 0.001}};
  for (const auto& p : points) {
    double x, y, lon, lat;
    ProjEngForward(&eng, p[0], p[1], &x, &y);
    ProjEngInverse(&eng, x, y, &lon, &lat);
  }
  WorldRect box{-70, -60, 40, 50};
  ProjEngForwardExtent(&eng, &box, FALSE);
  ProjEngInverseExtent(&eng, &box);
}

void RunMapProjection(const std::string& text) {
  Projection proj;
  ProjNew(&proj);
  if (ProjCheckMismatch(&proj, text.c_str()) == 0 && StartProjection(&proj)) {
    float pairs[] = {-64.0f, 45.0f, -180.0f, 0.0f, 1e30f, -1e30f, 0.0f, 90.0f};
    ProjTransformPairs(&proj, kProjForward, 4, pairs);
    ProjTransformPairs(&proj, kProjInverse, 4, pairs);
    WorldRect box{60, 70, 40, 50};
    ProjForwardBox(&proj, &box, FALSE);
    ProjInverseBox(&proj, &box);
  }
  ProjSetPending(&proj, text.c_str());
  ProjApplyPending(&proj);
  ProjDelete(&proj, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // a text ends at its first zero byte
  RunEngine(text);
  RunMapProjection(text);
  return 0;
}
