// The resource compiler's model of a script: what each statement defines, with C++
// expressions for the values the program's headers name.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct RcLoc {
  std::string file;
  int line = 0;
};

// An error in a script, reported as "file:line: message".
struct RcError : std::runtime_error {
  RcLoc loc;
  RcError(const RcLoc& where, const std::string& message)
      : std::runtime_error(message), loc(where) {}
};

// A resource or type name: a number or a text.
struct RcName {
  bool isId = true;
  unsigned id = 0;
  std::string text;
  bool operator<(const RcName& o) const;
  bool operator==(const RcName& o) const;
  std::string Show() const;
};

// A value known to the compiler, or only as C++ text (names from the platform headers).
struct RcExpr {
  bool known = true;
  std::int64_t value = 0;
  std::string cpp;      // always set; an expression that the generated source can compile
  bool isLong = false;  // a number with an L suffix took part (four bytes in raw data)
};

struct RcMenuItem {
  int level = 0;
  std::string flags;  // C++: MF_... | ...
  std::string id;     // C++
  std::string text;
  RcLoc loc;
};

struct RcAccel {
  std::string flags;
  std::string key;
  std::string cmd;
  RcLoc loc;
};

struct RcControl {
  std::string cls;
  std::string text;
  std::string id, style, exStyle, x, y, cx, cy;  // C++
  RcLoc loc;
};

struct RcDialog {
  std::string style, exStyle, x, y, cx, cy;  // C++
  std::string caption;
  bool hasFont = false;
  std::string fontName;
  std::string pointSize;  // C++
  bool hasMenu = false;
  RcName menu;
  bool hasClass = false;
  std::string cls;
  std::vector<RcControl> controls;
};

enum class RcKind { Raw, Menu, Accel, Dialog };

struct RcResource {
  RcName type;
  RcName name;
  RcLoc loc;
  RcKind kind = RcKind::Raw;
  std::vector<unsigned char> bytes;
  std::vector<RcMenuItem> menu;
  std::vector<RcAccel> accels;
  RcDialog dialog;
};

struct RcString {
  unsigned id = 0;
  std::string text;
  RcLoc loc;
};

struct RcScript {
  std::vector<RcResource> resources;
  std::vector<RcString> strings;
  std::vector<std::string> headers;  // C/C++ headers the scripts include, for the output
  std::set<std::string> inputs;      // every file read, for the build's dependencies
};

// Numbered resource types, as the platform's RT_* values.
enum : unsigned {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
  kRtAccelerator = 9,
  kRtRcdata = 10,
};
