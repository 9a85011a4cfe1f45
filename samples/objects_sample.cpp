// The build's object samples over the sample survey: geology, claims with information ids,
// roads, names, drill holes sized by value, a rotated arrow, a symbol library, contours of the
// survey's field and a geographic file, written as object text and compiled with the compiler's
// core. Any error, warning or message box fails the build with its text.
//
// Usage: objects_sample samples-folder
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layers/aob.h"
#include "platform/msgbox.h"
#include "samples/demo_model.h"

namespace {

using demo::kEast0;
using demo::kNorth0;

// Raised by Fail and never reset, so one warning or box makes that Compile and every later one
// return false.
int g_failures = 0;

void Fail(LPCSTR caption, const std::string& text) {
  std::fprintf(stderr, "objects_sample: %s: %s\n", caption, text.c_str());
  ++g_failures;
}

// Stands in for the real message box so that no build waits for a click. MB_TYPEMASK drops the
// icon bits, so MB_OK with an error icon still gets IDOK; any other button set gets IDNO.
int FailBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  Fail(caption, text);
  return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
}

std::string P(double e, double n) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %.1f", e, n);
  return text;
}

const char kProjection[] = "#Projection proj=utm,ellps=clrk66,zone=15\n";

std::string Geology() {
  std::ostringstream t;
  t << "#Title \"Sample geology\"\n#BeginStyleTable\n"
       "  #PolyStyle greenstone 1 solid dgreen rgb(150,200,150)\n"
       "  #PolyStyle granite 1 solid red rgb(250,200,200)\n"
       "  #PolyStyle sediments 1 solid dyellow rgb(230,220,170)\n"
       "  #PolyStyle fault 2 dash black none\n#EndStyleTable\n"
    << kProjection;
  // Greenstone belt with a granite hole, granite stock to the north, sediments to the south.
  t << "#BeginPolygon greenstone \"belt\"\n";
  for (double a = 0; a < 2 * demo::kPi; a += demo::kPi / 24)
    t << P(kEast0 + 4000 + 3300 * std::cos(a), kNorth0 + 3600 + 1900 * std::sin(a)) << "\n";
  // The break starts a second ring in the same polygon. Its ellipse, with half axes of 500 m and
  // 400 m, lies wholly inside the belt's and so cuts the hole.
  t << "#Break\n";
  for (double a = 0; a < 2 * demo::kPi; a += demo::kPi / 12)
    t << P(kEast0 + 5200 + 500 * std::cos(a), kNorth0 + 3900 + 400 * std::sin(a)) << "\n";
  t << "#EndPolygon\n#BeginPolygon granite \"stock\"\n";
  for (double a = 0; a < 2 * demo::kPi; a += demo::kPi / 18)
    t << P(kEast0 + 4200 + 1500 * std::cos(a), kNorth0 + 6600 + 1100 * std::sin(a)) << "\n";
  t << "#EndPolygon\n#BeginPolygon sediments\n"
    << P(kEast0, kNorth0) << "\n"
    << P(kEast0 + 8000, kNorth0) << "\n"
    << P(kEast0 + 8000, kNorth0 + 1200) << "\n"
    << P(kEast0, kNorth0 + 1700) << "\n#EndPolygon\n";
  t << "#BeginPolygon fault \"Main fault\"\n"
    << P(kEast0 + 300, kNorth0 + 600) << "\n"
    << P(kEast0 + 3900, kNorth0 + 4100) << "\n"
    << P(kEast0 + 7600, kNorth0 + 7400) << "\n#EndPolygon\n";
  return t.str();
}

// Builds the layer and its information text in one pass, so that both use the same ids. The caller
// must write *info to claims.aoi before compiling the layer, because the compiler checks the ids
// against that file.
std::string Claims(std::string* info) {
  std::ostringstream t, aoi;
  t << "#Title \"Mineral claims\"\n#BeginStyleTable\n"
       "  #PolyStyle claim 1 solid blue none\n  #TextStyle claimno blue 2 0\n#EndStyleTable\n"
    << kProjection;
  aoi << "! Information on the claims, one section per claim\n";
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      double e = kEast0 + 1500 + i * 1250, n = kNorth0 + 2200 + j * 1250;
      // Numbers run up each column, three to a column: i = 2, j = 1 gives K-107, and the whole
      // grid K-100 to K-111.
      std::string id = "K-" + std::to_string(100 + i * 3 + j);
      t << "#BeginPolygon claim \"[i]" << id << "\"\n"
        << P(e, n) << "\n"
        << P(e + 1250, n) << "\n"
        << P(e + 1250, n + 1250) << "\n"
        << P(e, n + 1250) << "\n"
        << P(e, n) << "\n#EndPolygon\n";
      t << "#Text claimno " << P(e + 625, n + 625) << " 4 " << id << "\n";
      aoi << "#" << id << "\nClaim " << id << ", recorded 1994\nHolder: Sample Exploration Ltd.\n";
    }
  *info = aoi.str();
  return t.str();
}

std::string Roads() {
  std::ostringstream t;
  t << "#Title \"Roads and trails\"\n#BeginStyleTable\n"
       "  #PolyStyle highway 3 solid black none\n  #PolyStyle trail 1 dot dred none\n"
       "#EndStyleTable\n"
    << kProjection << "#Interpolate 100\n#BeginPolygon highway \"Highway 71\"\n";
  for (int k = 0; k <= 16; ++k)
    t << P(kEast0 - 500 + k * 560, kNorth0 + 900 + 800 * std::sin(k / 3.0)) << "\n";
  // Interpolation is set back to 0 so that the highway's setting of 100 does not carry over to the
  // trail.
  t << "#EndPolygon\n#Interpolate 0\n#BeginPolygon trail\n"
    << P(kEast0 + 2500, kNorth0 + 1500) << "\n"
    << P(kEast0 + 2900, kNorth0 + 4000) << "\n"
    << P(kEast0 + 4100, kNorth0 + 6600) << "\n#EndPolygon\n";
  return t.str();
}

std::string Names() {
  std::ostringstream t;
  t << "#Title \"Place names\"\n#BeginStyleTable\n  #TextStyle lake blue 4 0\n"
       "  #TextStyle town black -120 0\n#EndStyleTable\n"
    << kProjection << "#Text lake " << P(kEast0 + 6100, kNorth0 + 1500) << " 4 \"Bittern Lake\"\n"
    << "#Text town " << P(kEast0 + 1200, kNorth0 + 700) << " 1 Kestrel~Bay\n"
    << "#Text2 lake " << P(kEast0 + 2000, kNorth0 + 7600) << " 4 3 30 \"Pike River\"\n"
    << "#Text2 town " << P(kEast0 + 7000, kNorth0 + 300) << " 6 -80 0 \"Mile 12\"\n";
  return t.str();
}

// The hole style takes its symbol from symbols.bsy, so the library text made by Symbols has to be
// compiled before this layer.
std::string Drill() {
  demo::Survey survey;
  std::ostringstream t;
  t << "#Title \"Drill holes, sized by grade\"\n#BeginStyleTable\n"
       "  #PointStyle hole symbols.bsy:drill 0 black rgb(255,160,0) 1.5 6 0 0 0.7\n"
       "  #PointStyle north Arrow-Middle 0 red red 8 8 0 0 0\n"
       "  #PolyStyle pad 1 solid black yellow\n#EndStyleTable\n"
    << kProjection << "#BeginPoint hole\n";
  int k = 0;
  for (const demo::Source& s : survey.sources) {
    if (k >= 12) break;
    // Scales the moment by 1e-7 and keeps two decimals: 1.234e7 gives 123.4, rounded to 123, hence
    // a grade of 1.23.
    double grade = std::round(s.moment / 1e5) / 100;
    t << P(s.east + 40, s.north - 30) << " " << grade << " \"DDH-" << ++k << "\"\n";
  }
  t << "#EndPoint\n#RotPoint north " << P(kEast0 + 7600, kNorth0 + 7500) << " 1 90\n"
    << "#Ellipse pad " << P(kEast0 + 5600, kNorth0 + 5200) << " -300 -200 0 0 0 camp\n"
    << "#Rectangle pad " << P(kEast0 + 6100, kNorth0 + 1500) << " 5 3 0\n";
  return t.str();
}

// Coordinates are in the symbol's own small units around 0 0, so there is no projection line.
std::string Symbols() {
  return "#Title \"Sample symbol library\"\n#BeginStyleTable\n"
         "  #PolyStyle outer 1 solid deferred deferred\n  #PolyStyle inner 1 solid black none\n"
         "  #PolyStyle hair 1 solid deferred none\n  #TextStyle value deferred 0.4 0\n"
         "#EndStyleTable\n"
         "#BeginSymbol drill\n#Ellipse outer 0 0 1 1 0 0 0\n#Ellipse inner 0 0 0.6 0.6 0 0 0\n"
         "#Ellipse hair 0 0 1.4 1.4 0 180 0\n#Text value 0 -0.8 7 \"\\v\"\n"
         "#BeginSymbol target\n#Ellipse outer 0 0 1 1 0 0 0\n#Ellipse inner 0 0 0.5 0.5 0 0 0\n"
         "#BeginPolygon hair\n-0.7 0\n0.7 0\n#Break\n0 -0.7\n0 0.7\n#EndPolygon\n";
}

// Contours of the field at 60 m by marching squares, the cell segments joined into lines.
std::string Contours() {
  demo::Survey survey;
  const int nx = 81, ny = 81;
  const double step = 100;
  std::vector<double> z(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      z[j * nx + i] = survey.Anomaly(kEast0 + i * step, kNorth0 + j * step, 60);
  std::ostringstream t;
  t << "#Title \"Total field contours, 60 m\"\n#BeginStyleTable\n"
       "  #PolyStyle minor 1 solid rgb(120,120,255) none\n  #PolyStyle major 1 solid blue none\n"
       "  #TextStyle level blue 1.8 0\n#EndStyleTable\n"
    << kProjection;
  using Key = std::pair<long, long>;
  for (int level = -200; level <= 600; level += 50) {
    std::vector<std::pair<Key, Key>> segments;
    // Finds where the level crosses a cell edge by linear interpolation, as a key in whole tenths
    // of a metre from the corner. With values 40 and 90 at level 50, f is 0.2, so an eastward edge
    // from i0 = 3 gives 3200, or 320 m. Neighbouring cells walk their shared edge in opposite
    // directions; rounding to integers lets both get the same key, which joining the segments
    // depends on.
    auto edge = [&](int i0, int j0, int i1, int j1) {
      double a = z[j0 * nx + i0], b = z[j1 * nx + i1];
      double f = (level - a) / (b - a);
      return Key(std::lround((i0 + f * (i1 - i0)) * step * 10),
                 std::lround((j0 + f * (j1 - j0)) * step * 10));
    };
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        std::vector<Key> hits;
        const int c[4][4] = {
            {i, j, i + 1, j}, {i + 1, j, i + 1, j + 1}, {i + 1, j + 1, i, j + 1}, {i, j + 1, i, j}};
        for (const auto& e : c) {
          double a = z[e[1] * nx + e[0]], b = z[e[3] * nx + e[2]];
          // A value equal to the level counts as not below it. So a and b differ whenever edge is
          // called, with no division by zero, and a cell has 0, 2 or 4 crossings, never an odd
          // number.
          if ((a < level) != (b < level)) hits.push_back(edge(e[0], e[1], e[2], e[3]));
        }
        // The edges are visited south, east, north, west. With four crossings, at a saddle, the
        // south one therefore joins the east one and the north the west; the value in the middle
        // of the cell is not consulted.
        if (hits.size() >= 2) segments.emplace_back(hits[0], hits[1]);
        if (hits.size() == 4) segments.emplace_back(hits[2], hits[3]);
      }
    // Each segment is entered under both its ends, so a lookup finds it whichever way round it was
    // recorded.
    std::multimap<Key, std::size_t> ends;
    for (std::size_t s = 0; s < segments.size(); ++s) {
      ends.emplace(segments[s].first, s);
      ends.emplace(segments[s].second, s);
    }
    std::vector<bool> used(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
      if (used[s]) continue;
      used[s] = true;
      // The line grows only at its back, taking one unused segment at a time. A closed contour
      // stops when it is back at its first point and no unused segment is left there.
      std::vector<Key> line = {segments[s].first, segments[s].second};
      for (bool grown = true; grown;) {
        grown = false;
        auto range = ends.equal_range(line.back());
        for (auto it = range.first; it != range.second; ++it)
          if (!used[it->second]) {
            used[it->second] = true;
            const auto& sg = segments[it->second];
            // Appends the segment's far end. The search must then start again, because range
            // belongs to the old back.
            line.push_back(sg.first == line.back() ? sg.second : sg.first);
            grown = true;
            break;
          }
      }
      if (line.size() < 4) continue;
      t << "#BeginPolygon " << (level % 200 == 0 ? "major" : "minor") << " \"" << level
        << " nT\"\n";
      for (const Key& k : line) t << P(kEast0 + k.first / 10.0, kNorth0 + k.second / 10.0) << "\n";
      t << "#EndPolygon\n";
      if (level % 200 == 0) {
        const Key& m = line[line.size() / 2];
        t << "#Text level " << P(kEast0 + m.first / 10.0, kNorth0 + m.second / 10.0) << " 4 "
          << level << "\n";
      }
    }
  }
  return t.str();
}

// Lakes and a canoe route in longitude and latitude, east negative as a GPS gives them.
std::string Geographic() {
  std::ostringstream t;
  // Approximates the inverse projection around 500000, 5478000, which maps to -93.0 49.4436. A
  // degree of longitude shrinks with the cosine of the latitude, so lat has to be computed first.
  // Six decimals of a degree are about 0.1 m.
  auto ll = [](double e, double n) {
    double lat = 49.4436 + (n - 5478000) / 111200.0;
    double lon = -93.0 + (e - 500000) / (111320.0 * std::cos(lat * demo::kPi / 180));
    char text[64];
    std::snprintf(text, sizeof text, "%.6f %.6f", lon, lat);
    return std::string(text);
  };
  t << "#Title \"Canoe route (GPS)\"\n#BeginStyleTable\n  #PolyStyle route 2 dash-dot red none\n"
       "  #PointStyle camp Triangle 0 black green 3 3 0 0 0\n#EndStyleTable\n"
       "#Projection #LongLatDegrees\n!multiply longitude by -1 to make positive for AOB\n"
       "#Transform -1 1 0 0\n#Interpolate 0.01\n#BeginPolygon route\n";
  for (int k = 0; k <= 8; ++k)
    t << ll(kEast0 + 500 + k * 900, kNorth0 + 7000 - k * 700 + 300 * std::sin(k)) << "\n";
  t << "#EndPolygon\n#Point camp " << ll(kEast0 + 500, kNorth0 + 7000) << " 1 \"Camp 1\"\n";
  return t.str();
}

bool Compile(const std::filesystem::path& folder, const std::string& name,
             const std::string& text) {
  const std::filesystem::path in = folder / name;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the compiler opens it.
  std::ofstream(in) << text;
  AobSink sink;
  sink.error = [](const AobError& e) {
    Fail((e.file + ":" + std::to_string(e.line)).c_str(), e.text + " | " + e.lineText);
    return IDNO;
  };
  sink.box = Fail;
  sink.warn = Fail;
  // The claims' information ids are verified against claims.aoi; a miss fails the build.
  sink.ask = [](LPCSTR caption, const std::string&) {
    return BOOL(std::string(caption) == "Verify .aoi References");
  };
  AobOptions options;
  // The count is read after the compile, so a warning or box fails the sample even when the core
  // itself returns true.
  return AobCompileCore(in.string().c_str(), nullptr, sink, options, nullptr) && g_failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: objects_sample samples-folder\n");
    return 2;
  }
  MessageBoxSetTestHook(FailBox);
  const std::filesystem::path folder = argv[1];
  std::string info;
  // Claims runs ahead of the others because its information file must be on disk before claims.aob
  // is compiled.
  const std::string claims = Claims(&info);
  std::ofstream(folder / "claims.aoi") << info;
  // Symbols come first because the drill layer refers to the compiled library. The chain stops at
  // the first failure, so later files are then neither written nor compiled.
  bool ok = Compile(folder, "symbols.asy", Symbols()) &&
            Compile(folder, "geology.aob", Geology()) && Compile(folder, "claims.aob", claims) &&
            Compile(folder, "roads.aob", Roads()) && Compile(folder, "names.aob", Names()) &&
            Compile(folder, "drill.aob", Drill()) && Compile(folder, "contours.alc", Contours()) &&
            Compile(folder, "canoe.aob", Geographic());
  return ok ? 0 : 1;
}
