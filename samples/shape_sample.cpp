// Writes the sample survey's shape themes from their text description (shape_sample.txt):
// shape files with their attribute tables, theme tables (memos too), a palette, the ".asx"
// files and the picture and sound of the pick actions. Any error or message box fails the
// build with its text.
//
// Usage: shape_sample description.txt samples-folder
#include "samples/shape_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/dbf.h"
#include "platform/msgbox.h"
#include "samples/demo_model.h"
#include "samples/shape_write.h"

namespace {

// Counts message boxes as well as errors. Run reads it last, so a box that did not stop a call
// still fails the build.
int g_failures = 0;

void Fail(const std::string& where, const std::string& text) {
  std::fprintf(stderr, "shape_sample: %s: %s\n", where.c_str(), text.c_str());
  ++g_failures;
}

int FailBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  Fail(caption, text);
  return (style & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline gives no part after a final separator, so the empty one is added here: "a;" gives "a"
  // and "", while an empty text gives no parts at all.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// A dBase table being described: its fields (kept alive for the specs) and rows.
struct Table {
  std::string name;
  // The specs in fields point into these strings, so the table is filled in place and handed on by
  // pointer or reference, never copied once it has fields.
  std::vector<std::string> fieldNames;
  std::vector<DbfFieldSpec> fields;
  std::vector<std::vector<std::string>> rows;
};

bool ParseFields(std::istringstream& words, Table* t, const std::string& where) {
  std::string word;
  while (words >> word) {
    std::vector<std::string> f = Split(word, ':');
    if (f.size() != 3) return Fail(where, "field '" + word + "' is not NAME:TYPE:LENGTH"), false;
    t->fieldNames.push_back(f[0]);
    // Only the first letter of the type counts. The name stays null for now, as fieldNames may
    // still grow and move its strings.
    t->fields.push_back({f[1][0], nullptr, SHORT(std::atoi(f[2].c_str()))});
  }
  for (std::size_t i = 0; i < t->fields.size(); ++i) t->fields[i].name = t->fieldNames[i].c_str();
  return !t->fields.empty();
}

// A value "E+d" or "N+d" is d metres east or north of the survey's south-west corner.
std::string FieldValue(const std::string& value) {
  // A value needs at least one character after the plus: "E+1500" gives the corner's easting plus
  // 1500, rounded to whole metres, while "E+" stays as text. The rule looks at the value only, not
  // at the field's type.
  if (value.size() < 3 || (value[0] != 'E' && value[0] != 'N') || value[1] != '+') return value;
  const double corner = value[0] == 'E' ? demo::kEast0 : demo::kNorth0;
  return std::to_string(std::lround(corner + std::atof(value.c_str() + 2)));
}

// The memo fields' texts go to the ".dbt" beside the table ("\n" a line break); the rows
// keep their block numbers.
bool PutMemos(const std::string& folder, Table* t) {
  // Works in two passes over the memo fields in the same order: the first gathers the texts, the
  // second puts each returned block number where its text stood.
  std::vector<std::string> texts;
  for (auto& row : t->rows)
    for (std::size_t i = 0; i < t->fields.size(); ++i)
      if (t->fields[i].type == 'M') {
        // A row that stops short of the memo field is lengthened, so that it counts as an empty
        // memo and row[i] exists in both passes.
        if (row.size() <= i) row.resize(i + 1);
        std::string text;
        for (std::size_t at = 0; at < row[i].size(); ++at)
          if (row[i].compare(at, 2, "\\n") == 0)
            text += "\r\n", ++at;
          else
            text += row[i][at];
        texts.push_back(text);
      }
  if (texts.empty()) return true;
  std::vector<long> blocks;
  const std::string dbt = folder + "/" + t->name.substr(0, t->name.size() - 4) + ".dbt";
  if (!shapesample::WriteMemos(dbt, texts, &blocks))
    return Fail(dbt, "could not be written"), false;
  std::size_t next = 0;
  for (auto& row : t->rows)
    for (std::size_t i = 0; i < t->fields.size(); ++i)
      if (t->fields[i].type == 'M') {
        const long block = blocks[next++];
        char number[16] = "";
        // A block of 0 leaves the field empty; block 3 in a field of length 10 becomes nine spaces
        // and a 3.
        if (block) std::snprintf(number, sizeof number, "%*ld", int(t->fields[i].length), block);
        row[i] = number;
      }
  return true;
}

bool WriteTable(const std::string& folder, Table& t) {
  const bool memos = std::any_of(t.fields.begin(), t.fields.end(),
                                 [](const DbfFieldSpec& f) { return f.type == 'M'; });
  // Comes before the rows are written, because it replaces the memo texts in them by block
  // numbers.
  if (!PutMemos(folder, &t)) return false;
  DbfWriter w;
  DbfWriterNew(&w);
  const std::string path = folder + "/" + t.name;
  std::remove(path.c_str());
  bool ok = DbfWriterCreate(&w, path.c_str(), int(t.fields.size()), t.fields.data());
  for (const auto& row : t.rows) {
    // Clears what the previous row left, so that fields beyond a short row stay blank.
    DbfWriterBlankRecord(&w);
    for (std::size_t i = 0; i < row.size() && i < t.fields.size(); ++i) {
      std::string value = FieldValue(row[i]);
      // Numbers stand right-aligned in their field, as dBase writes them.
      if (t.fields[i].type == 'N' && value.size() < std::size_t(t.fields[i].length))
        value.insert(0, std::size_t(t.fields[i].length) - value.size(), ' ');
      DbfWriterSetField(&w, int(i), value.c_str());
    }
    ok = ok && DbfWriterAppend(&w);
  }
  ok = DbfWriterClose(&w) && ok;
  DbfWriterDelete(&w, 0);
  // The version byte is changed only once the writer has closed the file.
  if (ok && memos) ok = shapesample::MarkMemoTable(path);
  if (!ok) Fail(path, "could not be written");
  return ok;
}

// Record i and table row i describe the same unit, so each record line adds one to both. Type 3 is
// an arc, 5 a polygon.
struct Shapes {
  std::string name;
  int type = 5;
  bool longLat = false;
  Table table;
  std::vector<shapewrite::Record> records;
};

bool AddPart(Shapes* s, std::istringstream& words, const std::string& where) {
  if (s->records.empty()) return Fail(where, "a part before its record"), false;
  shapewrite::Part part;
  double x, y;
  while (words >> x >> y) {
    if (!s->longLat) x += demo::kEast0, y += demo::kNorth0;
    part.push_back({x, y});
  }
  if (part.size() < 2) return Fail(where, "a part needs two points"), false;
  // Rings run clockwise from and back to their first point.
  if (s->type == 5) {
    // Adds up twice the signed area, positive when the ring runs anticlockwise. The points (0,0),
    // (1,0), (1,1) give 1, so as a first ring they are reversed.
    double area = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      const auto& a = part[i];
      const auto& b = part[(i + 1) % part.size()];
      area += a.x * b.y - b.x * a.y;
    }
    // The first part of a record is its outer ring and any later one a hole, which has to run the
    // other way round: clockwise outside, anticlockwise inside.
    const bool hole = !s->records.back().parts.empty();
    if ((area > 0) != hole) std::reverse(part.begin(), part.end());
    if (part.front().x != part.back().x || part.front().y != part.back().y)
      part.push_back(part.front());
  }
  s->records.back().parts.push_back(part);
  return true;
}

bool Run(const std::string& description, const std::string& folder) {
  std::ifstream in(description);
  if (!in) return Fail(description, "cannot be read"), false;
  Shapes shapes;
  Table table;
  std::ofstream file;
  enum { kNone, kShapes, kTable, kFile } block = kNone;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = description + ":" + std::to_string(number);
    // Has to come before the test for blank and ';' lines, since a file block is copied with those
    // included. Only a line that is exactly "end" closes it.
    if (block == kFile) {
      if (line == "end")
        file.close(), block = kNone;
      else
        file << line << "\n";
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::string rest;
    std::getline(words >> std::ws, rest);
    std::istringstream restWords(rest);
    if (key == "shapes") {
      shapes = Shapes();
      std::string type, longLat;
      restWords >> shapes.name >> type >> longLat;
      shapes.type = type == "arc" ? 3 : 5;
      shapes.longLat = longLat == "longlat";
      shapes.table.name = shapes.name.substr(0, shapes.name.size() - 4) + ".dbf";
      block = kShapes;
    } else if (key == "fields" && block == kShapes) {
      if (!ParseFields(restWords, &shapes.table, where)) return false;
    } else if ((key == "record" || key == "null") && block == kShapes) {
      // A null record is one that gets no part lines: its empty list of parts is written as a null
      // shape, yet it still has its table row.
      shapes.records.push_back({});
      shapes.table.rows.push_back(Split(rest, ';'));
    } else if (key == "part" && block == kShapes) {
      if (!AddPart(&shapes, restWords, where)) return false;
    } else if (key == "table") {
      table = Table();
      restWords >> table.name;
      if (!ParseFields(restWords, &table, where)) return false;
      block = kTable;
    } else if (key == "row" && block == kTable) {
      table.rows.push_back(Split(rest, ';'));
    } else if (key == "file") {
      file.open(folder + "/" + rest, std::ios::binary);
      if (!file) return Fail(where, "cannot write " + rest), false;
      block = kFile;
    } else if (key == "picture" || key == "sound") {
      std::string name;
      // Width and height for a picture, milliseconds and hertz for a sound. A missing number stays
      // 0 and is refused below.
      int a = 0, b = 0;
      restWords >> name >> a >> b;
      const std::string path = folder + "/" + name;
      const bool ok = a > 0 && b > 0 &&
                      (key == "picture" ? shapesample::WriteRidgePicture(path, a, b)
                                        : shapesample::WriteTone(path, a, b));
      if (!ok) return Fail(where, "cannot write " + name), false;
    } else if (key == "end" && block == kShapes) {
      if (!shapewrite::Write(folder + "/" + shapes.name, shapes.type, shapes.records))
        return Fail(shapes.name, "could not be written"), false;
      if (!WriteTable(folder, shapes.table)) return false;
      block = kNone;
    } else if (key == "end" && block == kTable) {
      if (!WriteTable(folder, table)) return false;
      block = kNone;
    } else {
      return Fail(where, "unexpected '" + key + "'"), false;
    }
  }
  if (block != kNone) return Fail(description, "ends inside a block"), false;
  return g_failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: shape_sample description.txt samples-folder\n");
    return 2;
  }
  MessageBoxSetTestHook(FailBox);
  return Run(argv[1], argv[2]) ? 0 : 1;
}
