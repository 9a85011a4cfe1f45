// Files of a small shape theme for the shape-layer tests: a polygon and an arc shape file, the
// attribute table they are keyed on and a theme table, written into a test's folder with our
// own shape writer and dBase writer (the outside tools check both in the reader's tests).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/dbf.h"
#include "samples/shape_write.h"

namespace asxfix {

using shapewrite::Part;
using shapewrite::Record;

// A square ring, clockwise as the format has outer rings.
inline Part Square(double x0, double y0, double side) {
  return {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}};
}

using shapewrite::WriteDbf;

// The attribute rows of the polygons: UNIT (the themes' key), NAME, LINK (a pick action).
inline const std::vector<std::vector<std::string>>& UnitRows() {
  static const std::vector<std::vector<std::string>> rows = {
      {"Qa", "first", "a.txt"}, {"Qb", "second", ""}, {"Qx", "no item", ""}, {"", "blank", ""}};
  return rows;
}

// Four 10 m squares along x at 0, 20, 40, 60 (y 0 to 10), keyed Qa, Qb, Qx and blank.
inline void WritePolygons(const std::string& folder) {
  std::vector<Record> records;
  for (int i = 0; i < 4; ++i) records.push_back({{Square(20.0 * i, 0, 10)}});
  ASSERT_TRUE(shapewrite::Write(folder + "/units.shp", 5, records));
  ASSERT_TRUE(WriteDbf(folder + "/units.dbf",
                       {{'C', "UNIT", 8}, {'C', "NAME", 20}, {'C', "LINK", 20}}, UnitRows()));
}

// Two arcs keyed Qa and Qb: west to east at y 5 and y 25, from x 0 to 100.
inline void WriteArcs(const std::string& folder) {
  std::vector<Record> records = {{{{{0, 5}, {50, 5}, {100, 5}}}},
                                 {{{{0, 25}, {50, 25}, {100, 25}}}}};
  ASSERT_TRUE(shapewrite::Write(folder + "/arcs.shp", 3, records));
  ASSERT_TRUE(WriteDbf(folder + "/arcs.dbf", {{'C', "UNIT", 8}}, {{"Qa"}, {"Qb"}}));
}

// Themes: "UNIT" (Fill: Qa red, Qb green; Colour2 blue and yellow), "UNIT:line" (Line: Qa
// black solid, Qb blue dash), "UNIT:hatch" (Pattern: Qa "#-" black, Qb "#X" red), "ROCK"
// (Fill, keyed on a field the attributes do not have).
inline void WriteThemes(const std::string& path) {
  std::vector<DbfFieldSpec> fields = {{'C', "KEY", 12},   {'C', "ITEM", 12},   {'C', "DESC", 20},
                                      {'C', "DESC2", 20}, {'C', "COLOUR", 22}, {'C', "COLOUR2", 22},
                                      {'C', "STYLE", 20}};
  ASSERT_TRUE(WriteDbf(path, fields,
                       {{"UNIT", "Type", "Fill"},
                        {"UNIT", "Title", "Units", "Unites", "black"},
                        {"UNIT", "Qa", "Sand", "Sable", "red", "blue"},
                        {"UNIT", "Qb", "Till", "Till", "green", "yellow"},
                        {"UNIT:line", "Type", "Line"},
                        {"UNIT:line", "Title", "Contacts", "", "black"},
                        {"UNIT:line", "Qa", "Sharp", "", "black", "", "Solid"},
                        {"UNIT:line", "Qb", "Gradual", "", "blue", "", "Dash"},
                        {"UNIT:hatch", "Type", "Pattern"},
                        {"UNIT:hatch", "Title", "Hatches", "", "black"},
                        {"UNIT:hatch", "Qa", "Ruled", "", "black", "", "#-"},
                        {"UNIT:hatch", "Qb", "Crossed", "", "red", "", "#X"},
                        {"ROCK", "Type", "Fill"},
                        {"ROCK", "Title", "Rocks", "", "black"},
                        {"ROCK", "Granite", "Granite", "", "red"}}));
}

}  // namespace asxfix
