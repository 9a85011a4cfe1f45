// Object files back into object text: the header lines, then one line (or block) per record.
#include "layers/bob_decompile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/linestyle.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/patterns.h"
#include "library/progress.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/commdlg.h"
#include "platform/msgbox.h"

namespace {

// Turns loaded object and contour files back into text. BobConvertToAobFiles asks for the files
// and takes them one at a time through BobConvertToAob, which puts a progress box around
// BobWriteAobText and commits the output when that succeeds. BobWriteAobText writes the header and
// then walks the records from the data offset, with WriteRecord handling one per tag. Records hold
// style indices but the text gives names, so the entry's style tables must be loaded first. A
// Writer carries the stream, the latched write error and the last step written.
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// The shortest text of a float that reads back to it.
std::string Num(float v) {
  char text[32];
  return StrFormatFloat(v, text);
}

// A geographic co-ordinate in degrees, written in double so that it reads back (in double, then
// to radians) to the stored float.
std::string Degrees(float radians) {
  char text[40];
  // The float is widened before the multiplication, and to_chars gives the shortest digits that
  // read back to the same double. It writes no terminating null, hence the string built from the
  // range up to end.
  auto [end, error] = std::to_chars(text, text + sizeof text - 1, double(radians) * kRadToDeg);
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

// A string the grammar reads back as one token: quotes have no escape, so they become '.
std::string Quoted(const char* text) {
  std::string s = text;
  for (char& c : s)
    if (c == '"') c = '\'';
  return "\"" + s + "\"";
}

bool HasQuote(const std::string& s) { return s.find('"') != std::string::npos; }

struct Writer {
  FILE* out;
  const FdlEntry* entry;
  const BobHeader* header;
  bool geographic;
  bool ok = true;
  float lastStep = 0;

  // A failed write sets ok to false and nothing sets it back, so a caller may write a whole record
  // and test once afterwards.
  void Put(const std::string& s) {
    if (std::fputs(s.c_str(), out) < 0) ok = false;
  }
  std::string X(float v) const { return geographic ? Degrees(v) : Num(v); }
  // An index outside the table gives an empty name, so a damaged record cannot read past the
  // styles.
  std::string PolyName(int i) const {
    return i >= 0 && i < header->polyStyles ? BobPolyStyles(entry)[i].name : "";
  }
  std::string TextName(int i) const {
    return i >= 0 && i < header->textStyles ? BobTextStyles(entry)[i].name : "";
  }
  std::string PointName(int i) const {
    return i >= 0 && i < header->pointStyles ? BobPointStyles(entry)[i].name : "";
  }
  void Id(const std::string& id) {
    if (!StrIsBlank(id.c_str())) Put(" " + Quoted(id.c_str()));
    Put("\n");
  }
};

std::string Colour(COLORREF c) {
  char text[kClrTextSize];
  return ClrFormatColour(c, text, TRUE);
}

// Names that differ only in case need case-specific comparison to stay apart.
bool NeedsCaseSpecific(const FdlEntry* entry, const BobHeader& h) {
  // The three tables are compared as one list, so a polygon style Road and a text style ROAD count
  // as a clash. Two equal names do not, and empty slots are passed over.
  std::vector<std::string> names;
  for (int i = 0; i < h.polyStyles; ++i) names.push_back(BobPolyStyles(entry)[i].name);
  for (int i = 0; i < h.textStyles; ++i) names.push_back(BobTextStyles(entry)[i].name);
  for (int i = 0; i < h.pointStyles; ++i) names.push_back(BobPointStyles(entry)[i].name);
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (!names[i].empty() && names[i] != names[j] &&
          StrCompareNoCase(names[i].c_str(), names[j].c_str()) == 0)
        return true;
  return false;
}

// Comment lines for what a style line cannot say.
std::string StyleNotes(const PolyStyle& s, const char* name) {
  std::string notes;
  if (s.lineStyle == 5)
    notes += "!'" + std::string(name) + "': line style none (written as Solid)\n";
  if (s.pattern != -1)
    notes += "!'" + std::string(name) + "': pattern " + std::to_string(s.pattern) + "\n";
  // An unfilled style already shows as the colour none in its line; this note is for a style that
  // has a fill which is switched off.
  if (s.filled && !s.fillOn) notes += "!'" + std::string(name) + "': fill off\n";
  if (!s.shown) notes += "!'" + std::string(name) + "': hidden\n";
  return notes;
}

}  // namespace

BOOL BobWriteAobHeader(FILE* out, const FdlEntry* entry) {
  const BobHeader& h = *BobHeaderOf(entry);
  Writer w{out, entry, &h, BobIsGeographic(entry) != 0};
  if (NeedsCaseSpecific(entry, h)) w.Put("#CaseSpecificStylenames\n");
  if (!StrIsBlank(h.title)) w.Put("#Title " + Quoted(h.title) + "\n");
  w.Put("\n#BeginStyleTable\n");
  if (h.polyStyles > 0) w.Put("\n");
  for (int i = 0; i < h.polyStyles; ++i) {
    const PolyStyle& s = BobPolyStyles(entry)[i];
    if (!s.name[0]) continue;
    w.Put(StyleNotes(s, s.name));
    // Values 0 to 4 keep their own names; 5 and anything out of range fall back to 0, so 7 is
    // written like 0.
    int style = s.lineStyle >= 0 && s.lineStyle <= 4 ? s.lineStyle : 0;
    w.Put("  #PolyStyle " + Quoted(s.name) + " " + Num(s.lineWidth) + " " +
          SymGetLineStyleNameByValue(style) + " " + Colour(s.lineColour) + " " +
          Colour(s.filled ? s.fillColour : kClrNone) + "\n");
  }
  if (h.textStyles > 0) w.Put("\n");
  for (int i = 0; i < h.textStyles; ++i) {
    const TextStyle& s = BobTextStyles(entry)[i];
    if (!s.name[0]) continue;
    if (!s.shown) w.Put("!'" + std::string(s.name) + "': hidden\n");
    w.Put("  #TextStyle " + Quoted(s.name) + " " + Colour(s.colour) + " " + Num(s.height) + " " +
          Num(s.angle) + "\n");
  }
  if (h.pointStyles > 0) w.Put("\n");
  for (int i = 0; i < h.pointStyles; ++i) {
    const PointStyle& s = BobPointStyles(entry)[i];
    if (!s.name[0]) continue;
    if (!s.shown) w.Put("!'" + std::string(s.name) + "': hidden\n");
    std::string symbol =
        s.symbol == kBobExternalSymbol ? s.symbolRef : SymGetSymbolTypeNameByValue(s.symbol);
    w.Put("  #PointStyle " + Quoted(s.name) + " " + Quoted(symbol.c_str()) + " " + Num(s.angle) +
          " " + Colour(s.lineColour) + " " + Colour(s.fillColour) + " " + Num(s.sizeMin) + " " +
          Num(s.sizeMax) + " " + Num(s.valueMin) + " " + Num(s.valueMax) + " " + Num(s.exponent) +
          "\n");
  }
  // Only patterns of the file's own: the program's shared table stays shared.
  if (entry->patterns && !entry->sharedPatterns && SymPatternTableCount(entry->patterns) > 0) {
    std::fflush(out);
    if (!SymPatternTableWriteText(entry->patterns, out, "\n#BeginPatternTable", "#EndPatternTable"))
      w.ok = false;
  }
  w.Put("\n#EndStyleTable\n");
  // Goes with Writer::X: a geographic file has its co-ordinates written as degrees, so the keyword
  // for degrees stands in place of the stored projection text.
  w.Put(std::string("\n#Projection ") + (w.geographic ? "#LongLatDegrees" : h.projection) + "\n\n");
  return w.ok;
}

namespace {

// Reads the body that follows the tag and writes its text. A failed read breaks out of the switch
// to the shared ending, which passes on the stream's error; a finished record returns TRUE from
// its own case.
BOOL WriteRecord(Writer& w, BobStream& s, std::uint8_t tag, std::string* reason,
                 std::vector<FloatPoint>* points,
                 const std::function<void(int, const std::string&)>& show) {
  const std::uint16_t major = w.entry->version[0];
  std::string text;
  switch (tag) {
    case kBobTagText: {
      BobTextRecord r;
      BobTextBlock b;
      if (!BobReadText(s, &r, &b, &text)) break;
      std::string t = text;
      // Spaces at the ends become ~ while inner ones stay: two spaces, ab and one space give
      // ~~ab~. In a text of spaces alone this loop changes them all and the next one stops at
      // once.
      for (std::size_t i = 0; i < t.size() && t[i] == ' '; ++i) t[i] = '~';
      for (std::size_t i = t.size(); i-- > 0 && t[i] == ' ';) t[i] = '~';
      if (HasQuote(text)) w.Put("!a '\"' of the text below is written as '\n");
      bool two = b.height != 0;
      w.Put(std::string(two ? "#Text2 " : "#Text ") + Quoted(w.TextName(r.style).c_str()) + " " +
            w.X(r.x) + " " + w.X(r.y) + " " + std::to_string(r.anchor));
      if (two) w.Put(" " + Num(b.height) + " " + Num(b.angle));
      w.Put(" " + Quoted(t.c_str()) + "\n");
      if (show) show(1, two ? "#Text2" : "#Text");
      return TRUE;
    }
    case kBobTagEllipse: {
      BobEllipseRecord e;
      if (!BobReadEllipse(s, &e, &text)) break;
      w.Put("#Ellipse " + Quoted(w.PolyName(e.style).c_str()) + " " + w.X(e.x) + " " + w.X(e.y) +
            "   " + Num(e.width) + " " + Num(e.height) + "   " + Num(e.start) + " " + Num(e.end) +
            "   " + Num(e.rotation));
      w.Id(text);
      return TRUE;
    }
    case kBobTagRectangle: {
      BobRectangleRecord e;
      if (!BobReadRectangle(s, &e, &text)) break;
      w.Put("#Rectangle " + Quoted(w.PolyName(e.style).c_str()) + " " + w.X(e.x) + " " + w.X(e.y) +
            "   " + Num(e.width) + " " + Num(e.height) + "   " + Num(e.rotation));
      w.Id(text);
      return TRUE;
    }
    case kBobTagPoint: {
      BobPointRecord p;
      if (!BobReadPoint(s, &p, &text)) break;
      // A flag in the word says that the point has its own angle, and the low 15 bits are then
      // written as that angle.
      bool rotated = p.angleWord & kBobOwnAngle;
      w.Put(std::string(rotated ? "#RotPoint " : "#Point ") + Quoted(w.PointName(p.style).c_str()) +
            " " + w.X(p.x) + " " + w.X(p.y) + " " + Num(p.value));
      if (rotated) w.Put(" " + std::to_string(p.angleWord & 0x7FFF));
      w.Id(text);
      return TRUE;
    }
    case kBobTagPolygon: {
      BobPolygonHeader h;
      BobPolygonId id;
      if (!BobReadPolygonHeader(s, major, &h, &id)) break;
      points->resize(static_cast<std::size_t>(h.n));
      if (!BobReadPoints(s, points->data(), h.n)) break;
      // A step holds until the next change, so it is written on a change: steps 0, 5, 5, 0 give a
      // line with 5 before the second polygon and one with 0 before the fourth. lastStep starts at
      // 0, so leading polygons without a step need no line.
      if (h.step != w.lastStep) {
        double step = w.geographic ? double(h.step) * kRadToDeg : h.step;
        char t[40];
        auto [end, error] = std::to_chars(t, t + sizeof t - 1, step);
        w.Put("\n#Interpolate " + (error == std::errc() ? std::string(t, end) : "0") + "\n");
        w.lastStep = h.step;
      }
      w.Put("\n#BeginPolygon " + Quoted(w.PolyName(h.style).c_str()));
      w.Id(id.text);
      for (const FloatPoint& p : *points) {
        // A break between parts is stored as a pair in one of two forms: both values FLT_MIN, or
        // both above the limit. One such value alone does not make a break.
        bool brk =
            (p.x == FLT_MIN && p.y == FLT_MIN) || (p.x > kGeoBreakLimit && p.y > kGeoBreakLimit);
        w.Put(brk ? "\n\t#Break\n\n" : "\t" + w.X(p.x) + " " + w.X(p.y) + "\n");
      }
      w.Put("#EndPolygon\n");
      return TRUE;
    }
    case kBobTagSymbol: return TRUE;
    default: *reason = "Unknown record type"; return FALSE;
  }
  *reason = s.error;
  return FALSE;
}

}  // namespace

BOOL BobWriteAobText(const FdlEntry* entry, FILE* out, std::string* reason,
                     const std::function<BOOL(long long)>& poll,
                     const std::function<void(int, const std::string&)>& show) {
  const BobHeader& h = *BobHeaderOf(entry);
  FileByteSource source(entry->path.c_str());
  if (!source.IsOpen()) {
    *reason = source.OpenError();
    return FALSE;
  }
  if (!BobWriteAobHeader(out, entry)) {
    *reason = "Error: while writing output file";
    return FALSE;
  }
  Writer w{out, entry, &h, BobIsGeographic(entry) != 0};
  BobStream s;
  s.source = &source;
  s.position = static_cast<std::uint64_t>(entry->dataOffset);
  // An end of 0 or less means that the records run to the end of the file. The clamp below keeps a
  // header with too large an end from driving the loop past the data.
  std::uint64_t end = h.endOfRecords > 0 ? std::uint64_t(h.endOfRecords) : source.Size();
  if (end > source.Size()) end = source.Size();
  std::vector<FloatPoint> points;
  while (s.position < end) {
    // BobConvertToAob compares the reason set here word for word to stay silent after a cancel, so
    // the two must change together.
    if (poll && !poll(static_cast<long long>(s.position))) {
      *reason = "cancelled";
      return FALSE;
    }
    // Taken before the tag is read, so a message gives the offset where the record begins and not
    // where reading stopped.
    std::uint64_t at = s.position;
    std::uint8_t tag = 0;
    if (!BobReadTag(s, &tag)) {
      *reason = s.error;
      return FALSE;
    }
    if (!WriteRecord(w, s, tag, reason, &points, show)) {
      *reason += " (record at offset " + std::to_string(at) + ")";
      return FALSE;
    }
    if (!w.ok) {
      *reason = "Error: while writing output file";
      return FALSE;
    }
  }
  return TRUE;
}

BOOL BobConvertToAob(HWND window, FdlEntry* entry, LPCSTR output) {
  FileSafeWriter writer(output, false);
  if (!writer.stream()) {
    FileReportOpenError(output, "AOB");
    return FALSE;
  }
  ProgressDialog* progress = ProgNew(nullptr);
  long long size = FileGetSize(entry->path.c_str());
  ProgStart(progress, window, float(size > 0 ? size : 1), TRUE, FALSE);
  ProgSetText(progress, 0, "De-Compiling %s -> %s ...", PathGetFileName(entry->path.c_str()),
              PathGetFileName(output));
  std::string reason;
  BOOL ok = BobWriteAobText(
      entry, writer.stream(), &reason,
      [progress](long long position) {
        ProgSetPosition(progress, float(position));
        return !ProgCheckCancel(progress);
      },
      [progress](int line, const std::string& text) {
        ProgSetText(progress, line, "%s", text.c_str());
      });
  ProgFinish(progress);
  ProgDelete(progress, 1);
  // Commit runs after success alone, so a cancelled or failed run does not commit its partial
  // text. If Commit itself fails, reason is still empty and the box falls back to the write error.
  if (ok) ok = writer.Commit();
  if (!ok && reason != "cancelled")
    MsgBoxF(window, "BOB File Error", MB_OK | MB_ICONSTOP, "%s\n%s",
            reason.empty() ? "Error: while writing output file" : reason.c_str(),
            entry->path.c_str());
  return ok;
}

BOOL BobChooseBinaryFiles(HWND window, LPSTR buffer, int size) {
  OPENFILENAME ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "binary Object (*.bob)\0*.bob\0binary Contour (*.blc)\0*.blc\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = DWORD(size);
  ofn.lpstrTitle = "Select input binary file to convert to text";
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  return GetOpenFileName(&ofn);
}

BOOL BobConvertToAobFiles(HWND window) {
  // Zeroed because the dialog takes the buffer's contents as the initial file name, and large
  // because all the selected names come back in it.
  std::vector<char> buffer(32767, '\0');
  if (!BobChooseBinaryFiles(window, buffer.data(), static_cast<int>(buffer.size()))) return FALSE;
  std::vector<std::string> files;
  char path[MAX_PATH];
  if (FileNextSelected(buffer.data(), nullptr, 0))
    while (FileNextSelected(buffer.data(), path, MAX_PATH)) files.emplace_back(path);
  BOOL result = FALSE;
  for (const std::string& file : files) {
    FileType type = FdlGetFileType(file.c_str(), TRUE);
    if (type == kFileNone) continue;
    // A wrong type is reported and the rest of the selection still handled, whereas an output that
    // cannot be prepared or a header that cannot be opened ends the batch.
    if (type != kFileBob && type != kFileBlc) {
      ShowInvalidFileType(window, file.c_str());
      continue;
    }
    char out[MAX_PATH];
    std::snprintf(out, sizeof out, "%s", file.c_str());
    // The extension follows the detected type and not the old name, so a contour file gets .alc
    // whatever it was called.
    PathChangeExtension(out, type == kFileBob ? ".aob" : ".alc");
    if (FilePrepareOutput(window, out)) break;
    FdlEntry entry;
    FdlInitEntry(&entry);
    entry.type = type;
    entry.path = file;
    if (!BobOpenHeader(window, &entry, FALSE)) break;
    result = BobConvertToAob(window, &entry, out);
    BobFreeEntry(&entry);
  }
  return result;
}
