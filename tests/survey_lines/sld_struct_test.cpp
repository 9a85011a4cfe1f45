// The program's reader against the independent struct-module reader (sld_struct.py), field by
// field: every header field, every field of every variable and line record, and every value
// of every data block, over the build's sample surveys, a small survey compiled by the
// program, and the good fixtures of each version.
// The program's side is printed under the same names, so that any field the two read
// differently shows as one line that differs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "survey_lines/lxf.h"
#include "survey_lines/sld.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Reads each survey file twice, once with the program's own code and once with a Python script,
// and compares the results as text. Both sides end as a map from field name to printed value:
// ProgramFields fills it through Printer and the Put functions, StructFields by splitting the
// script's name=value lines. Because text is compared, names, number formats and escapes must
// match the script's exactly, and a field added on one side only fails the test. The comparison
// runs both ways, so a field that either reader leaves out is reported too.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/sld/";
const std::string kSamples = KESTROV_SAMPLES_DIR;

using Fields = std::map<std::string, std::string>;

// The printing rules of the struct reader: floats "%.9g", texts as printable ASCII with other
// bytes as \xHH and the backslash doubled, reserved bytes in hex.
struct Printer {
  // Keyed by name: writing a name twice keeps only the later value, so every field and index needs
  // a name of its own.
  Fields out;
  // Takes whole numbers; a floating value passed here would lose its fraction without an error, so
  // such fields go through Float.
  void Put(const std::string& name, long long v) { out[name] = std::to_string(v); }
  void Float(const std::string& name, float v) {
    char text[40];
    // Nine significant digits tell any two different finite floats apart, so equal texts mean
    // equal values: 0.1f prints as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", double(v));
    out[name] = text;
  }
  void Text(const std::string& name, const char* s) {
    std::string t;
    // Stops at the first zero byte, so the text must be terminated. Reading it as unsigned keeps
    // byte 0xE9 as \xe9; a signed char would widen to a negative int and print as \xffffffe9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
      char hex[8];
      // Control characters are escaped as well: a newline becomes \x0a, which keeps each value on
      // one line, as the line-by-line reading in StructFields needs.
      std::snprintf(hex, sizeof hex, "\\x%02x", *p);
      t += *p == '\\'                ? std::string("\\\\")
           : *p >= 0x20 && *p < 0x7f ? std::string(1, char(*p))
                                     : hex;
    }
    out[name] = t;
  }
  // Takes a length instead of stopping at a zero, since reserved bytes may be zero: the bytes 00
  // ff give 00ff.
  void Hex(const std::string& name, const std::uint8_t* bytes, std::size_t n) {
    std::string t;
    char hex[4];
    for (std::size_t i = 0; i < n; ++i) std::snprintf(hex, sizeof hex, "%02x", bytes[i]), t += hex;
    out[name] = t;
  }
  // Expects an array of three pens and names them by index, as in pens.0.colour.
  void Pens(const std::string& name, const PenRecord* pens) {
    for (int k = 0; k < 3; ++k) {
      const std::string p = name + "." + std::to_string(k) + ".";
      Put(p + "colour", (long long)pens[k].colour);
      Put(p + "style", pens[k].style);
      Put(p + "reserved.0", pens[k].reserved1);
      Put(p + "reserved.1", pens[k].reserved2);
    }
  }
  void Filter(const std::string& name, const SldFilterRecord& f) {
    Put(name + ".0", f.passes);
    Put(name + ".1", f.filterType);
    Put(name + ".2", f.plotMode);
    Put(name + ".3", f.clipMode);
  }
  void DateTimeAt(const std::string& name, const DateTime& d) {
    // The parts are named only by their position, 0 to 5, so this order has to be the script's
    // order; swapping two would show as two differing fields.
    const int v[] = {d.date.year, d.date.month,  d.date.day,
                     d.time.hour, d.time.minute, d.time.hundredths};
    for (int i = 0; i < 6; ++i) Put(name + "." + std::to_string(i), v[i]);
  }
};

void PutHeader(Printer& p, const SldHeader& h) {
  p.Put("header.lines", h.lines);
  p.Put("header.variables", h.variables);
  p.Text("header.projection", h.projection);
  p.Put("header.azimuth", h.azimuth);
  p.Put("header.spacing", h.lineSpacing);
  p.Put("header.sample_time", h.sampleTime);
  p.Put("header.longest", h.longestLine);
  p.Put("header.total", h.totalRecords);
  p.DateTimeAt("header.created", h.created);
  p.Text("header.title", h.title);
  p.Text("header.source", h.source);
  p.Text("header.flown_by", h.flownBy);
  for (int i = 0; i < kSldComments; ++i)
    p.Text("header.comments." + std::to_string(i), h.comments[i]);
  p.Hex("header.reserved", h.reserved, sizeof h.reserved);
}

void PutVariable(Printer& p, int k, const SldVariable& v) {
  const std::string n = "variables." + std::to_string(k) + ".";
  p.Put(n + "rate", v.sampleRate);
  p.Put(n + "cls", v.dataClass);
  p.Float(n + "dummy", v.dummy);
  p.Float(n + "range.0", v.range.min);
  p.Float(n + "range.1", v.range.max);
  p.Put(n + "drawn", v.drawn);
  p.Put(n + "number", v.number);
  p.Float(n + "scale", v.profileScale);
  p.Float(n + "level", v.profileLevel);
  // The first profile pen is printed twice, here on its own and again as pens.0 just below,
  // because the script lists it under both names.
  p.Put(n + "pen.0", (long long)v.profilePens[0].colour);
  p.Put(n + "pen.1", v.profilePens[0].style);
  p.Pens(n + "pens", v.profilePens);
  p.Put(n + "stacked", v.stacked);
  p.Put(n + "order", v.order);
  p.Float(n + "stack_range.0", v.stackMin);
  p.Float(n + "stack_range.1", v.stackMax);
  p.Pens(n + "stack_pens", v.stackPens);
  p.Filter(n + "profile_filter", v.profileFilter);
  p.Filter(n + "stack_filter", v.stackFilter);
  p.Text(n + "text1", v.text1);
  p.Text(n + "ident", v.identifier);
  p.Text(n + "name", v.shortName);
  p.Text(n + "long_name", v.longName);
  p.Text(n + "units", v.units);
  p.Text(n + "text6", v.text6);
  p.Put(n + "slot", v.firstSlot);
  p.Hex(n + "reserved", v.reserved, sizeof v.reserved);
}

void PutLine(Printer& p, int i, const SldLine& l) {
  const std::string n = "lines." + std::to_string(i) + ".";
  p.Put(n + "start", l.startRecord);
  p.Put(n + "records", l.records);
  for (int r = 0; r < 3; ++r) p.Put(n + "reserved." + std::to_string(r), l.reserved1[r]);
  p.Put(n + "number", l.number);
  p.Put(n + "type", l.type);
  p.Put(n + "direction", l.direction);
  p.Put(n + "azimuth", l.azimuth);
  // Named by position: both x limits come first, then both y limits.
  const float extent[] = {l.extent.xmin, l.extent.xmax, l.extent.ymin, l.extent.ymax};
  for (int r = 0; r < 4; ++r) p.Float(n + "extent." + std::to_string(r), extent[r]);
  p.Put(n + "offset", l.dataOffset);
  p.DateTimeAt(n + "date", l.start);
  p.Text(n + "name", l.name);
  p.Text(n + "text", l.text);
  p.Hex(n + "reserved2", l.reserved2, sizeof l.reserved2);
}

// Everything the program reads of a file, under the struct reader's names: the description as
// stored (no default attributes), the line records and the values through SldFile.
Fields ProgramFields(const std::string& path) {
  Printer p;
  FileByteSource source(path.c_str());
  SldDescription d;
  std::string reason;
  // Failures are recorded with EXPECT because ASSERT can't be used in a function that returns a
  // value. Reading goes on after one, so the first failure reported is the one to look at.
  EXPECT_TRUE(SldReadDescription(source, &d, &reason)) << path << ": " << reason;
  p.Put("version.0", d.version[0]);
  p.Put("version.1", d.version[1]);
  p.Put("size", (long long)source.Size());
  // Worked out from the version, the counts and the sample rates, apart from the real size above.
  p.Put("size_expected",
        SldFileSizeFor(d.version[0], d.header, d.variables.data(), int(d.variables.size())));
  p.Put("flag", d.attributesPresent);
  PutHeader(p, d.header);
  for (std::size_t k = 0; k < d.variables.size(); ++k) PutVariable(p, int(k), d.variables[k]);

  SldFile file;
  // The lines and values are read through a second opening of the same file, by the calls that
  // work on an SldFile; the description above came straight from the byte source.
  EXPECT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr)) << path;
  EXPECT_TRUE(SldFileOpenRead(&file));
  std::vector<float> values;
  for (int i = 0; i < d.header.lines; ++i) {
    SldLine line;
    EXPECT_TRUE(SldFileReadLine(&file, i, &line)) << i;
    PutLine(p, i, line);
    for (int k = 0; k < int(d.variables.size()); ++k) {
      // A variable may hold several values per record: 6 records at rate 2 need 12 floats. The
      // buffer must have its full size before the read, which writes through a bare pointer, and
      // refilling it with zeros keeps values of the previous block from passing as read ones.
      values.assign(std::size_t(line.records) * std::size_t(d.variables[k].sampleRate), 0.0f);
      // Each block is sought from its start, so the reading of one variable doesn't depend on
      // where the last one ended.
      EXPECT_TRUE(SldFileSeekValue(&file, line, k, 0));
      EXPECT_TRUE(SldFileReadValues(&file, k, line.records, values.data()));
      const std::string n = "lines." + std::to_string(i) + ".values." + std::to_string(k) + ".";
      for (std::size_t j = 0; j < values.size(); ++j) p.Float(n + std::to_string(j), values[j]);
    }
  }
  SldFileClose(&file);
  return p.out;
}

Fields StructFields(const std::string& path) {
  ToolRun run = RunOutsideTool({"/usr/bin/python3", kData + "sld_struct.py", "read", path});
  EXPECT_TRUE(run.ok) << path;
  Fields fields;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    // Splits at the first equals sign only, as values such as projection texts contain more: a=b=c
    // gives the name a and the value b=c. Lines without one are skipped.
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// The small survey of the compiler's tests compiled by the program, into the test's folder.
std::string CompiledSmallSurvey(const std::filesystem::path& folder) {
  const std::string input = std::string(KESTROV_TEST_DATA) + "/lxf/good.lxf";
  const std::string output = (folder / "good.sld").string();
  LxfSink sink;
  // Warnings are sent to the same function, so the sample has to compile without either a stop or
  // a warning.
  sink.stop = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
  sink.warn = sink.stop;
  sink.show = [](int, const std::string&) {};
  sink.poll = [](long long) -> BOOL { return TRUE; };
  EXPECT_TRUE(LxfCompileCore(input.c_str(), output.c_str(), sink, nullptr));
  return output;
}

class SldStructReader : public TempTreeTest {
 protected:
  SldStructReader() : TempTreeTest("sldstruct") {}
};

TEST_F(SldStructReader, ReadsEveryFieldAndValueAsTheProgramDoes) {
  // The small survey is compiled while this list is built, so its file exists before the loop
  // starts.
  const std::string files[] = {kSamples + "/demo.sld",     kSamples + "/profiles.sld",
                               CompiledSmallSurvey(root_), kData + "good_v1.sld",
                               kData + "good_v2.sld",      kData + "good_v3.sld"};
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const Fields ours = ProgramFields(path), theirs = StructFields(path);
    // An empty or cut-off output from the script would leave the loop below with little to
    // compare; this stops the test in that case.
    ASSERT_GT(theirs.size(), 300u);
    int shown = 0;
    for (const auto& [name, value] : theirs) {
      auto it = ours.find(name);
      if (it == ours.end())
        ADD_FAILURE() << name << " is read only by the struct reader", ++shown;
      else if (it->second != value)
        ADD_FAILURE() << name << ": struct reader " << value << ", program " << it->second, ++shown;
      // Ends the whole test at the 21st difference, so the files after this one aren't compared.
      // One shifted offset could otherwise report thousands of values.
      if (shown > 20) FAIL() << "more differences not shown";
    }
    // Values were compared above; this pass looks only for names that the script didn't print.
    for (const auto& [name, value] : ours)
      if (!theirs.count(name)) ADD_FAILURE() << name << " is read only by the program";
    // The file has the size its counts and rates give.
    EXPECT_EQ(theirs.at("size"), theirs.at("size_expected"));
  }
}

}  // namespace
