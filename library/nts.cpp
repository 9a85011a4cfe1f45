// The NTS grid: series cells by latitude band, areas and sheets numbered in a snake.
#include "library/nts.h"

#include <cmath>
#include <cstdio>

namespace {

// One latitude band of the grid.
struct Band {
  double originLon, originLat;  // south-east corner of series column 0, row 0
  double seriesLon, seriesLat;  // series cell
  int base, multiplier;         // series = column x multiplier + row + base
  int rows;                     // series rows in the band's grid
  double areaLon;               // area cell (1 degree of latitude)
  int areaColumns;              // areas across a series (4 rows up)
};

// Longitudes count positive to the west. This band and kMiddle share origin and numbering and
// differ only in the areas: 4 of 2 degrees or 2 of 4 degrees fill the same 8-degree series.
constexpr Band kSouth = {48, 40, 8, 4, 0, 10, 10, 2, 4};
constexpr Band kMiddle = {48, 40, 8, 4, 0, 10, 10, 4, 2};
// Column 0 holds series 120 to 122 and column 1 starts at 120 + 220 = 340.
constexpr Band kNorth = {56, 80, 16, 4, 120, 220, 3, 8, 2};
constexpr double kAreaLat = 1;
constexpr int kAreaRows = 4;
constexpr int kSheetSplit = 4;

const Band& BandAt(double latitude) {
  // A latitude on a limit belongs to the band north of it: 68 is in kMiddle, 80 in kNorth.
  return latitude < 68 ? kSouth : latitude < 80 ? kMiddle : kNorth;
}

int SnakeNumber(int column, int row, int columns) {
  // Even rows count up with the column, odd rows back: with 4 columns, row 0 holds 1 to 4, and in
  // row 1 column 3 is 5 and column 0 is 8.
  return row * columns + (row % 2 ? columns - column - 1 : column) + 1;
}

void SnakeCell(int number, int columns, int* column, int* row) {
  int n = number - 1;
  *column = n % columns;
  *row = n / columns;
  // Inverse of SnakeNumber: number 6 of 4 columns gives n = 5, row 1, column 1, which is mirrored
  // to column 2.
  if (*row % 2) *column = columns - *column - 1;
}

WorldRect Cell(double lon, double lat, double width, double height) {
  return {float(lon), float(lon + width), float(lat), float(lat + height)};
}

int ColumnIn(double value, double origin, double size) {
  // A value exactly on a border falls into the cell that begins there.
  return int(std::floor((value - origin) / size));
}

}  // namespace

// North of 80 degrees the grid starts at 56 west: points east of it belong to no series.
int NtsFindSheet(float longitude, float latitude, NtsSheet* sheet) {
  double lon = longitude, lat = latitude;
  const Band& band = BandAt(lat);
  if (lon < band.originLon || lon > 142 || lat < 40 || lat > 90) {
    *sheet = NtsSheet{};
    return 0;
  }
  // Each level finds its cell inside the one before. For longitude 79.4 and latitude 43.7, column
  // 3 and row 0 give series 30; inside it column 3 and row 3 give area 13; inside that column 2
  // and row 2 give sheet 11.
  int column = ColumnIn(lon, band.originLon, band.seriesLon);
  int row = ColumnIn(lat, band.originLat, band.seriesLat);
  double cellLon = band.originLon + column * band.seriesLon;
  double cellLat = band.originLat + row * band.seriesLat;
  sheet->series = std::int16_t(column * band.multiplier + row + band.base);

  column = ColumnIn(lon, cellLon, band.areaLon);
  row = ColumnIn(lat, cellLat, kAreaLat);
  cellLon += column * band.areaLon;
  cellLat += row * kAreaLat;
  sheet->area = std::int16_t(SnakeNumber(column, row, band.areaColumns));

  double sheetLon = band.areaLon / kSheetSplit, sheetLat = kAreaLat / kSheetSplit;
  column = ColumnIn(lon, cellLon, sheetLon);
  row = ColumnIn(lat, cellLat, sheetLat);
  cellLon += column * sheetLon;
  cellLat += row * sheetLat;
  sheet->sheet = std::int16_t(SnakeNumber(column, row, kSheetSplit));
  sheet->extent = Cell(cellLon, cellLat, sheetLon, sheetLat);
  return 1;
}

int NtsComputeSheetExtent(NtsSheet* sheet) {
  if (sheet->series < 0) return 0;
  // kSouth stands for kMiddle too, as both number their series alike; the row's latitude picks the
  // real band below.
  const Band& grid = sheet->series < 120 ? kSouth : kNorth;
  int column = (sheet->series - grid.base) / grid.multiplier;
  int row = (sheet->series - grid.base) % grid.multiplier;
  // In the north only remainders 0 to 2 are series, so 123 is refused, as is a column starting at
  // 142 degrees or beyond.
  if (row >= grid.rows || grid.originLon + column * grid.seriesLon >= 142) return 0;
  double lon = grid.originLon + column * grid.seriesLon;
  double lat = grid.originLat + row * grid.seriesLat;
  const Band& band = BandAt(lat);
  if (sheet->area == -1) {
    // An area of -1 means the whole series, so a sheet number without an area is refused.
    if (sheet->sheet != -1) return 0;
    sheet->extent = Cell(lon, lat, band.seriesLon, band.seriesLat);
    return 1;
  }
  // The limit is 4 x 4 = 16 areas in the south and 2 x 4 = 8 in the other bands.
  if (sheet->area < 1 || sheet->area > band.areaColumns * kAreaRows) return 0;
  SnakeCell(sheet->area, band.areaColumns, &column, &row);
  lon += column * band.areaLon;
  lat += row * kAreaLat;
  if (sheet->sheet == -1) {
    sheet->extent = Cell(lon, lat, band.areaLon, kAreaLat);
    return 1;
  }
  if (sheet->sheet < 1 || sheet->sheet > kSheetSplit * kSheetSplit) return 0;
  double sheetLon = band.areaLon / kSheetSplit, sheetLat = kAreaLat / kSheetSplit;
  SnakeCell(sheet->sheet, kSheetSplit, &column, &row);
  sheet->extent = Cell(lon + column * sheetLon, lat + row * sheetLat, sheetLon, sheetLat);
  return 1;
}

const char* NtsFormatSheet(const NtsSheet& sheet) {
  // The buffer is shared by all calls, so a result must be used or copied before the next one.
  static char buffer[40];
  buffer[0] = 0;
  if (sheet.series < 0) return buffer;
  int used = std::snprintf(buffer, sizeof buffer, "%d", sheet.series);
  // Areas are written as letters, so series 30, area 13, sheet 11 reads "30 M /11".
  if (sheet.area >= 1 && sheet.area <= 26)
    used += std::snprintf(buffer + used, sizeof buffer - used, " %c", 'A' + sheet.area - 1);
  if (sheet.sheet >= 1) std::snprintf(buffer + used, sizeof buffer - used, " /%d", sheet.sheet);
  return buffer;
}
