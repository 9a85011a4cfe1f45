// The sample grid: the total field of the sample survey's buried sources at its flying height,
// as a float band file of 50 m cells, undefined outside the flown area, with its description,
// a 32-colour palette and equal-area levels, so that opening it never writes anything.
//
// Usage: grid_sample samples-folder
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/demo_model.h"

namespace {

// Evaluates the survey's field model on a regular grid and writes the raw values with three text
// files that describe them. main fills one array row by row and copies the flown cells aside; once
// sorted, that copy supplies both the levels and the range. The description refers to the other
// files by name and states the band's layout, so it must change along with them.
constexpr int kColumns = 300, kRows = 250;
constexpr double kCell = 50;
constexpr float kUndefined = -99999;
// Centred on the flown area, which it overlaps on every side.
constexpr double kWest = demo::kEast0 + 3875 - kColumns * kCell / 2;
// The grid is 12.5 km high, so its south edge lies 4000 - 6250 = -2250 m from kNorth0.
constexpr double kSouth = demo::kNorth0 + 4000 - kRows * kCell / 2;

// The margins match the flights' overshoot: 200 m at the ends of the ties, 150 m at those of the
// traverses.
bool Flown(double e, double n) {
  return e >= demo::kEast0 - 200 &&
         e <= demo::kEast0 + (demo::kTraverses - 1) * demo::kSpacing + 200 &&
         n >= demo::kNorth0 - 150 && n <= demo::kNorth0 + demo::kLength + 150;
}

// Blue through cyan, green, yellow and red to magenta.
void Colour(int i, int* r, int* g, int* b) {
  const double t = i / 31.0 * 5;
  // The last colour, i = 31, gives t = 5; the cap keeps k + 1 inside the table and f becomes 1,
  // which is exactly the final stop.
  const int k = std::min(int(t), 4);
  const double f = t - k;
  const double stops[6][3] = {{0, 0, 160},   {0, 200, 255}, {0, 190, 60},
                              {255, 240, 0}, {230, 30, 0},  {200, 0, 200}};
  *r = int(stops[k][0] + f * (stops[k + 1][0] - stops[k][0]) + 0.5);
  *g = int(stops[k][1] + f * (stops[k + 1][1] - stops[k][1]) + 0.5);
  *b = int(stops[k][2] + f * (stops[k + 1][2] - stops[k][2]) + 0.5);
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = std::fputs(text.c_str(), f) >= 0;
  // Closes first, so the file is closed even if the write failed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: grid_sample samples-folder\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const demo::Survey survey;
  std::vector<float> values(std::size_t(kColumns) * kRows);
  std::vector<float> defined;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // Values belong to cell centres, hence the half cell.
      const double e = kWest + (c + 0.5) * kCell, n = kSouth + (r + 0.5) * kCell;
      float v = kUndefined;
      if (Flown(e, n)) {
        // Same regional trend as the flight lines, at their mean height of 80 m, but without daily
        // variation or noise.
        v = float(57230 + 0.0021 * (n - demo::kNorth0) - 0.0008 * (e - demo::kEast0) +
                  survey.Anomaly(e, n, 80));
        defined.push_back(v);
      }
      values[std::size_t(r) * kColumns + std::size_t(c)] = v;  // rows from the south
    }
  FILE* band = std::fopen((folder / "demo_grid.bin").c_str(), "wb");
  // The 4 is the size of a float, as the description's GridStore line also states.
  if (!band || std::fwrite(values.data(), 4, values.size(), band) != values.size() ||
      std::fclose(band) != 0) {
    std::fprintf(stderr, "grid_sample: cannot write demo_grid.bin\n");
    return 1;
  }
  // Everything below that indexes this array, or takes its front and back, relies on this order.
  std::sort(defined.begin(), defined.end());
  char line[160];
  std::string palette = "! 32 colours for the sample grid\n", levels = "! equal-area levels\n";
  for (int i = 0; i < 32; ++i) {
    int r, g, b;
    Colour(i, &r, &g, &b);
    std::snprintf(line, sizeof line, "%d %d %d\n", r, g, b);
    palette += line;
  }
  for (int i = 1; i < 32; ++i) {
    // 31 levels separate 32 colours, each with about the same number of cells; i = 16 gives the
    // median. Nine digits are enough to restore a float exactly.
    std::snprintf(line, sizeof line, "%.9g\n", double(defined[defined.size() * i / 32]));
    levels += line;
  }
  std::string grx;
  std::snprintf(line, sizeof line,
                "[GridFile]\nFileName=demo_grid.bin\nGridStore=LL, row, 4, F, 0\n"
                "GridSize=%d, %d\n",
                kColumns, kRows);
  grx += line;
  std::snprintf(line, sizeof line, "Origin=%.9g, %.9g\nCellSize=%g, %g\nUndefined=%g\n", kWest,
                kSouth, kCell, kCell, double(kUndefined));
  grx += line;
  // The sorted ends are the smallest and largest defined values, so kUndefined never enters the
  // range.
  std::snprintf(line, sizeof line, "Range=%.9g, %.9g\nUTMZone=%d\n", double(defined.front()),
                double(defined.back()), demo::kUtmZone);
  grx += line;
  grx +=
      "\n[Description]\nTitle=Total magnetic field\nVariable=Total field\nUnits=nT\n"
      "\n[Display]\nPalette=demo32.rgb\nLevels=demo_grid.lvl\nLegend=show\n";
  if (!WriteText(folder / "demo32.rgb", palette) || !WriteText(folder / "demo_grid.lvl", levels) ||
      !WriteText(folder / "demo_grid.grx", grx)) {
    std::fprintf(stderr, "grid_sample: cannot write the description files\n");
    return 1;
  }
  return 0;
}
