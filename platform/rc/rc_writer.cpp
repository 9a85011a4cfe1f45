// Writes the compiled resource table as C++: the values the script names stay names, so
// the platform's headers and the table agree on them.
#include "platform/rc/rc_writer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a parsed script into one C++ source, plus a make rule for what it was read from.
// RcWriteSource walks the resources in order; a Write helper emits each one's constants, while the
// table row pointing at them is held back until all constants are out. Rows and strings then
// become two arrays, which a function returns inside a static table. Quote escapes the texts on
// their way out, and Line ties generated lines back to the script, so a compile error in a value
// shows up where the value was written.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      // A question mark takes the octal branch and becomes \077, so no trigraph can form inside a
      // literal.
      out += char(c);
    } else {
      char buf[8];
      // Three digits are the most an octal escape can hold, so a digit that follows stays text: a
      // newline and then "1" gives \0121, read as \012 and "1".
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string Line(const RcLoc& loc) {
  // A directive needs a line of its own, so callers must have ended the previous line before they
  // stream this.
  return "#line " + std::to_string(loc.line) + " " + Quote(loc.file) + "\n";
}

std::string Name(const RcName& n) {
  // The braces fill ResourceName's two fields in order; a null second field is what marks a
  // numbered name.
  if (n.isId) return "{" + std::to_string(n.id) + ", nullptr}";
  return "{0, " + Quote(n.text) + "}";
}

// The caller must not pass an empty vector, since an array without a size needs at least one
// element.
void WriteBytes(const std::vector<unsigned char>& b, const std::string& var, std::ostream& out) {
  out << "const BYTE " << var << "[] = {";
  for (size_t i = 0; i < b.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    // The cast prints the byte as a number; streamed as it is, it would come out as a character.
    out << " " << unsigned(b[i]) << ",";
  }
  out << "\n};\n";
}

void WriteMenu(const RcResource& r, const std::string& var, std::ostream& out) {
  out << "const MenuTemplateItem " << var << "_items[] = {\n";
  // The casts written around the values allow conversions that brace initialisation would refuse
  // as narrowing, such as a negative id into a UINT.
  for (const auto& m : r.menu)
    out << Line(m.loc) << "  {" << m.level << ", UINT(" << m.flags << "), UINT(" << m.id << "), "
        << Quote(m.text) << "},\n";
  out << "};\nconst MenuTemplate " << var << "{" << var << "_items, " << r.menu.size() << "};\n";
}

void WriteAccel(const RcResource& r, const std::string& var, std::ostream& out) {
  out << "const AccelTemplateEntry " << var << "_items[] = {\n";
  for (const auto& a : r.accels)
    out << Line(a.loc) << "  {BYTE(" << a.flags << "), WORD(" << a.key << "), WORD(" << a.cmd
        << ")},\n";
  out << "};\nconst AccelTemplate " << var << "{" << var << "_items, " << r.accels.size() << "};\n";
}

void WriteDialog(const RcResource& r, const std::string& var, std::ostream& out) {
  const RcDialog& d = r.dialog;
  // A dialog may have no controls; the array is then left out, and the template below gets a null
  // pointer and a count of 0.
  if (!d.controls.empty()) {
    out << "const DialogItemTemplate " << var << "_items[] = {\n";
    for (const auto& c : d.controls)
      out << Line(c.loc) << "  {" << Quote(c.cls) << ", " << Quote(c.text) << ", int(" << c.id
          << "), DWORD(" << c.style << "), DWORD(" << c.exStyle << "), short(" << c.x << "), short("
          << c.y << "), short(" << c.cx << "), short(" << c.cy << ")},\n";
    out << "};\n";
  }
  // The values are positional, so their order must follow the fields of DialogTemplate. Parts the
  // script leaves out get the markers that struct documents: null font and class, and {0, nullptr}
  // for no menu.
  out << Line(r.loc) << "const DialogTemplate " << var << "{" << Name(r.name) << ", DWORD("
      << d.style << "), DWORD(" << d.exStyle << "), " << Quote(d.caption) << ", "
      << (d.hasFont ? Quote(d.fontName) : "nullptr") << ", int(" << (d.hasFont ? d.pointSize : "0")
      << "), short(" << d.x << "), short(" << d.y << "), short(" << d.cx << "), short(" << d.cy
      << "), " << (d.hasMenu ? Name(d.menu) : "{0, nullptr}") << ", "
      << (d.hasClass ? Quote(d.cls) : "nullptr") << ", "
      << (d.controls.empty() ? "nullptr" : var + "_items") << ", " << d.controls.size() << "};\n";
}

}  // namespace

void RcWriteSource(const RcScript& script, const std::string& function, std::ostream& out) {
  out << "// Written by kestrov_rc from the resource scripts.\n"
         "#include \"platform/resource.h\"\n#include \"platform/menu.h\"\n#include "
         "\"platform/messages.h\"\n"
         "#include \"platform/msgbox.h\"\n"
         "#if __has_include(\"platform/controls.h\")\n#include \"platform/controls.h\"\n#endif\n"
         "#if __has_include(\"platform/dialog.h\")\n#include \"platform/dialog.h\"\n#endif\n";
  std::vector<std::string> headers;  // each once, in the order the scripts name them
  for (const auto& h : script.headers)
    if (std::find(headers.begin(), headers.end(), h) == headers.end()) headers.push_back(h);
  for (const auto& h : headers) out << "#include " << Quote(h) << "\n";
  out << "\nnamespace {\n\n";
  std::vector<std::string> entries;
  for (size_t i = 0; i < script.resources.size(); ++i) {
    const RcResource& r = script.resources[i];
    // The index keeps variables unique whatever the resources are called: the third resource is k2
    // and its items k2_items.
    std::string var = "k" + std::to_string(i);
    // Raw resources replace the first text and the other kinds the second. An empty raw resource
    // replaces neither but still gets its row, so it can be found with size 0.
    std::string data = "nullptr, 0", object = "nullptr";
    switch (r.kind) {
      case RcKind::Raw:
        if (!r.bytes.empty()) {
          WriteBytes(r.bytes, var, out);
          data = var + ", " + std::to_string(r.bytes.size());
        }
        break;
      case RcKind::Menu:
        WriteMenu(r, var, out);
        object = "&" + var;
        break;
      case RcKind::Accel:
        WriteAccel(r, var, out);
        object = "&" + var;
        break;
      case RcKind::Dialog:
        WriteDialog(r, var, out);
        object = "&" + var;
        break;
    }
    entries.push_back("  {" + Name(r.type) + ", " + Name(r.name) + ", " + data + ", " + object +
                      "},\n");
  }
  if (!entries.empty()) {
    out << "\nconst ResourceEntry kEntries[] = {\n";
    for (const auto& e : entries) out << e;
    out << "};\n";
  }
  // The script is const, so pointers are sorted instead of the strings. The table promises its
  // strings sorted by id.
  std::vector<const RcString*> strings;
  for (const auto& s : script.strings) strings.push_back(&s);
  std::sort(strings.begin(), strings.end(), [](auto* a, auto* b) { return a->id < b->id; });
  if (!strings.empty()) {
    out << "\nconst ResourceStringEntry kStrings[] = {\n";
    for (const auto* s : strings) out << "  {" << s->id << ", " << Quote(s->text) << "},\n";
    out << "};\n";
  }
  // This part stands outside the unnamed namespace so that other sources can link to the function.
  // The static table lives until the program ends, which keeps the returned reference valid.
  out << "\n}  // namespace\n\nconst ResourceTable& " << function << "();\nconst ResourceTable& "
      << function << "() {\n  static const ResourceTable table{"
      << (entries.empty() ? "nullptr" : "kEntries") << ", " << entries.size() << ", "
      << (strings.empty() ? "nullptr" : "kStrings") << ", " << strings.size()
      << "};\n  return table;\n}\n";
}

void RcWriteDepfile(const RcScript& script, const std::string& target, std::ostream& out) {
  auto esc = [](const std::string& s) {
    std::string o;
    for (char c : s) {
      if (c == ' ' || c == '#' || c == '\\') o += '\\';
      if (c == '$') o += '$';
      o += c;
    }
    return o;
  };
  out << esc(target) << ":";
  for (const auto& f : script.inputs) out << " \\\n  " << esc(f);
  out << "\n";
}
