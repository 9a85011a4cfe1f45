// A small writer of shape main files (".shp" with its ".shx" index), for the samples and the
// tests: arcs or polygons of one or more parts, and null records. Big-endian and little-endian
// fields are written byte by byte, as the format lays them out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "library/dbf.h"

namespace shapewrite {

struct Point {
  double x, y;
};
using Part = std::vector<Point>;
struct Record {
  std::vector<Part> parts;  // none: a null record
};

inline void Be32(std::string& s, std::int32_t v) {
  for (int k = 3; k >= 0; --k) s += char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}
inline void Le32(std::string& s, std::int32_t v) {
  for (int k = 0; k < 4; ++k) s += char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}
inline void LeDouble(std::string& s, double d) {
  std::uint64_t u;
  static_assert(sizeof u == sizeof d);
  __builtin_memcpy(&u, &d, sizeof u);
  for (int k = 0; k < 8; ++k) s += char((u >> (8 * k)) & 0xFF);
}

struct Box {
  double xmin = std::numeric_limits<double>::max(), ymin = xmin;
  double xmax = -xmin, ymax = -xmin;
  void Add(const Point& p) {
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  bool Empty() const { return xmin > xmax; }
};

inline std::string Header(std::int32_t type, std::int64_t bytes, const Box& box) {
  std::string h;
  Be32(h, 9994);
  for (int i = 0; i < 5; ++i) Be32(h, 0);
  Be32(h, std::int32_t(bytes / 2));
  Le32(h, 1000);
  Le32(h, type);
  Box b = box.Empty() ? Box{0, 0, 0, 0} : box;
  for (double d : {b.xmin, b.ymin, b.xmax, b.ymax, 0.0, 0.0, 0.0, 0.0}) LeDouble(h, d);
  return h;
}

// The main file's and the index's bytes for records of one shape type (3 arcs, 5 polygons).
inline void Encode(std::int32_t type, const std::vector<Record>& records, std::string* shp,
                   std::string* shx) {
  std::string body, index;
  Box all;
  std::int32_t number = 0;
  for (const Record& r : records) {
    std::string content;
    if (r.parts.empty()) {
      Le32(content, 0);
    } else {
      Box box;
      std::int32_t points = 0;
      for (const Part& p : r.parts)
        for (const Point& q : p) box.Add(q), all.Add(q), ++points;
      Le32(content, type);
      for (double d : {box.xmin, box.ymin, box.xmax, box.ymax}) LeDouble(content, d);
      Le32(content, std::int32_t(r.parts.size()));
      Le32(content, points);
      std::int32_t first = 0;
      for (const Part& p : r.parts) Le32(content, first), first += std::int32_t(p.size());
      for (const Part& p : r.parts)
        for (const Point& q : p) LeDouble(content, q.x), LeDouble(content, q.y);
    }
    Be32(index, std::int32_t((100 + body.size()) / 2));
    Be32(index, std::int32_t(content.size() / 2));
    Be32(body, ++number);
    Be32(body, std::int32_t(content.size() / 2));
    body += content;
  }
  *shp = Header(type, 100 + std::int64_t(body.size()), all) + body;
  *shx = Header(type, 100 + std::int64_t(index.size()), all) + index;
}

// Writes path (".shp") and the ".shx" beside it; false when either cannot be written.
inline bool Write(const std::string& path, std::int32_t type, const std::vector<Record>& records) {
  std::string shp, shx;
  Encode(type, records, &shp, &shx);
  std::string shxPath = path.substr(0, path.size() - 4) + ".shx";
  bool ok = true;
  for (const auto& [name, bytes] : {std::pair{path, shp}, std::pair{shxPath, shx}}) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ok = ok && f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = std::fclose(f) == 0 && ok;
  }
  return ok;
}

// A dBase table of the given fields and rows of texts, through the program's own writer.
inline bool WriteDbf(const std::string& path, const std::vector<DbfFieldSpec>& fields,
                     const std::vector<std::vector<std::string>>& rows) {
  DbfWriter w;
  DbfWriterNew(&w);
  bool ok = DbfWriterCreate(&w, path.c_str(), int(fields.size()), fields.data());
  for (const auto& row : rows) {
    DbfWriterBlankRecord(&w);
    for (std::size_t i = 0; i < row.size(); ++i) DbfWriterSetField(&w, int(i), row[i].c_str());
    ok = ok && DbfWriterAppend(&w);
  }
  ok = DbfWriterClose(&w) && ok;
  DbfWriterDelete(&w, 0);
  return ok;
}

}  // namespace shapewrite
