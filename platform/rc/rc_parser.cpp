// Statements of a resource script: string tables, menus, accelerators, dialogs and raw data.
#include "platform/rc/rc_parser.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/bytes.h"
#include "platform/rc/rc_lexer.h"

// Turns a resource script into entries of a shared RcScript by recursive descent over the lexer's
// tokens. Script() reads a name and a type for each resource, then passes an RcResource to the
// method that reads that kind of body; string tables go to a list of their own. Values travel as
// RcExpr, folded to a number when known and otherwise kept as C++ text for the generated source.
// An error throws RcError and ends the script, leaving earlier entries in the model. Duplicates
// are looked for afterwards, over the whole model, with RcName's ordering.
bool RcName::operator<(const RcName& o) const {
  // Numbers sort before texts, so the number 5 and the text "5" are different names.
  if (isId != o.isId) return isId;
  if (isId) return id < o.id;
  // Upper-case copies are compared, so Main and MAIN are one name while each keeps its spelling
  // for output.
  std::string a = text, b = o.text;
  for (char& c : a) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : b) c = char(std::toupper(static_cast<unsigned char>(c)));
  return a < b;
}
// Built on the ordering so that equality and map lookups agree about case.
bool RcName::operator==(const RcName& o) const { return !(*this < o) && !(o < *this); }
std::string RcName::Show() const { return isId ? std::to_string(id) : "\"" + text + "\""; }

namespace {

// Callers skip these words before a body: they are accepted in a script but leave nothing in the
// model.
bool IsMemoryOption(const std::string& w) {
  static const char* opts[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                               "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};
  for (const char* o : opts)
    if (w == o) return true;
  return false;
}

// `loc` is the statement that names the file, so a failed open is reported at that place in the
// script.
std::vector<unsigned char> ReadFile(const std::string& path, const RcLoc& loc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RcError(loc, "cannot open \"" + path + "\"");
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  return std::vector<unsigned char>(s.begin(), s.end());
}

// A control keyword: its class, default style (C++) and whether a text comes first.
struct ControlKind {
  const char* word;
  const char* cls;
  const char* style;
  bool text;
};
// Control() matches these words exactly and joins the style to WS_CHILD | WS_VISIBLE. The style
// must be a C++ expression, as it goes into the output as text.
const ControlKind kControls[] = {
    {"PUSHBUTTON", "BUTTON", "BS_PUSHBUTTON | WS_TABSTOP", true},
    {"DEFPUSHBUTTON", "BUTTON", "BS_DEFPUSHBUTTON | WS_TABSTOP", true},
    {"CHECKBOX", "BUTTON", "BS_CHECKBOX | WS_TABSTOP", true},
    {"AUTOCHECKBOX", "BUTTON", "BS_AUTOCHECKBOX | WS_TABSTOP", true},
    {"RADIOBUTTON", "BUTTON", "BS_RADIOBUTTON", true},
    {"AUTORADIOBUTTON", "BUTTON", "BS_AUTORADIOBUTTON", true},
    {"STATE3", "BUTTON", "BS_3STATE | WS_TABSTOP", true},
    {"AUTO3STATE", "BUTTON", "BS_AUTO3STATE | WS_TABSTOP", true},
    {"GROUPBOX", "BUTTON", "BS_GROUPBOX", true},
    {"LTEXT", "STATIC", "SS_LEFT | WS_GROUP", true},
    {"RTEXT", "STATIC", "SS_RIGHT | WS_GROUP", true},
    {"CTEXT", "STATIC", "SS_CENTER | WS_GROUP", true},
    {"ICON", "STATIC", "SS_ICON", true},
    {"EDITTEXT", "EDIT", "ES_LEFT | WS_BORDER | WS_TABSTOP", false},
    {"LISTBOX", "LISTBOX", "LBS_NOTIFY | WS_BORDER", false},
    {"COMBOBOX", "COMBOBOX", "CBS_SIMPLE | WS_TABSTOP", false},
    {"SCROLLBAR", "SCROLLBAR", "SBS_HORZ", false},
};

class Parser {
 public:
  Parser(const std::string& path, const std::vector<std::string>& dirs, RcScript& out)
      : lex_(path, dirs, out), out_(out) {}
  void Script();

 private:
  // Tokens
  bool IsWord(const RcToken& t, const char* w) const {
    return t.kind == RcTok::Ident && t.text == w;
  }
  bool IsPunct(const RcToken& t, const char* p) const {
    return t.kind == RcTok::Punct && t.text == p;
  }
  bool PeekWord(const char* w) { return IsWord(lex_.Peek(), w); }
  bool PeekPunct(const char* p) { return IsPunct(lex_.Peek(), p); }
  bool PeekBegin() { return PeekWord("BEGIN") || PeekPunct("{"); }
  bool PeekEnd() { return PeekWord("END") || PeekPunct("}"); }
  // Tells whether a comma was taken, so it serves both for optional separators and as the test for
  // "another option follows".
  bool SkipComma() {
    if (!PeekPunct(",")) return false;
    lex_.Next();
    return true;
  }
  void ExpectComma() {
    RcToken t = lex_.Next();
    if (!IsPunct(t, ",")) Fail(t, "expected ','");
  }
  void ExpectBegin();
  std::string ExpectString(const char* what);
  // Takes the offending token, not just a place, so the message can quote what was found.
  [[noreturn]] void Fail(const RcToken& t, const std::string& msg) {
    std::string got = t.kind == RcTok::End ? "end of file" : "'" + t.text + "'";
    throw RcError(t.loc, msg + " (found " + got + ")");
  }

  // Expressions
  RcExpr Expr();
  RcExpr Binary(int level);
  RcExpr Unary();
  RcExpr Primary();
  std::int64_t KnownValue(const RcExpr& e, const RcLoc& loc, const char* what);
  std::string Style(const std::string& initial);
  RcName Name(const char* what);

  // Statements
  void StringTable();
  void Menu(RcResource& r);
  void MenuItems(RcResource& r, int level);
  std::string MenuOptions();
  void Accelerators(RcResource& r);
  void Accelerator(RcResource& r);
  void Dialog(RcResource& r, bool ex);
  void DialogOptions(RcDialog& d, bool ex);
  void Control(RcDialog& d, const RcToken& word);
  void Raw(RcResource& r);
  void RawData(RcResource& r);
  void CheckImage(RcResource& r);

  RcLexer lex_;
  RcScript& out_;
  // Definitions expanded so far in the current expression or style term; Primary() throws when it
  // passes 1000.
  int expansions_ = 0;
  int depth_ = 0;  // parentheses open, those of expanded definitions included
};

void Parser::ExpectBegin() {
  RcToken t = lex_.Next();
  if (!IsWord(t, "BEGIN") && !IsPunct(t, "{")) Fail(t, "expected BEGIN");
}

std::string Parser::ExpectString(const char* what) {
  RcToken t = lex_.Next();
  if (t.kind != RcTok::String) Fail(t, std::string("expected ") + what);
  std::string s = t.text;
  while (lex_.Peek().kind == RcTok::String) s += lex_.Next().text;  // "a" "b" is "ab"
  return s;
}

// Starts a fresh expansion count. Parentheses inside an expression go to Binary(0) instead,
// because a reset there would let nested definitions escape the limit.
RcExpr Parser::Expr() {
  expansions_ = 0;
  return Binary(0);
}

// Each open parenthesis costs a descent through the Binary() levels, so this keeps nested
// parentheses from using up the stack.
constexpr int kMaxNesting = 200;

// Levels, loosest first: | ^ & << >> + - * / %
RcExpr Parser::Binary(int level) {
  static const std::vector<std::vector<std::string>> ops = {
      {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
  // Past the tightest operators only a unary or primary value is left.
  if (level == int(ops.size())) return Unary();
  // The operand is read one level tighter, which gives precedence: in 1 | 2 + 3 * 4 the product 12
  // comes first, then 14, then 15. The loop below makes operators of one level group to the left,
  // so 10 - 3 - 2 is 5.
  RcExpr a = Binary(level + 1);
  for (;;) {
    const RcToken& t = lex_.Peek();
    if (t.kind != RcTok::Punct) return a;
    std::string op;
    for (const auto& o : ops[level])
      if (t.text == o) op = o;
    // An operator of another level stays in the lexer for the caller that handles it.
    if (op.empty()) return a;
    RcToken opTok = lex_.Next();
    RcExpr b = Binary(level + 1);
    RcExpr r;
    // One L operand makes the whole result long: 1L + 1 takes four bytes in raw data.
    r.isLong = a.isLong || b.isLong;
    r.known = a.known && b.known;
    if (r.known) {
      std::int64_t x = a.value, y = b.value;
      if ((op == "/" || op == "%") && y == 0) throw RcError(opTok.loc, "division by zero");
      // Shift counts are cut to 0 to 63, since C++ leaves wider shifts of a 64-bit value
      // undefined; 1 << 65 thus gives 2.
      r.value = op == "|"    ? (x | y)
                : op == "^"  ? (x ^ y)
                : op == "&"  ? (x & y)
                : op == "<<" ? (x << (y & 63))
                : op == ">>" ? (x >> (y & 63))
                : op == "+"  ? x + y
                : op == "-"  ? x - y
                : op == "*"  ? x * y
                : op == "/"  ? x / y
                             : x % y;
      r.cpp = std::to_string(r.value);
    } else {
      // One unknown side is enough to keep the text. The parentheses preserve the grouping parsed
      // here: WS_CHILD | 1 + 2 becomes (WS_CHILD | 3).
      r.cpp = "(" + a.cpp + " " + op + " " + b.cpp + ")";
    }
    a = r;
  }
}

RcExpr Parser::Unary() {
  const RcToken& t = lex_.Peek();
  if (IsPunct(t, "-") || IsPunct(t, "~") || IsPunct(t, "!")) {
    std::string op = lex_.Next().text;
    // Recursion applies stacked operators from the inside out: -~5 is -(-6), or 6. The same RcExpr
    // is changed and returned, so an L suffix survives the sign.
    RcExpr e = Unary();
    if (e.known) {
      e.value = op == "-" ? -e.value : op == "~" ? ~e.value : !e.value;
      e.cpp = std::to_string(e.value);
    } else {
      e.cpp = "(" + op + e.cpp + ")";
    }
    return e;
  }
  return Primary();
}

RcExpr Parser::Primary() {
  RcToken t = lex_.Next();
  RcExpr e;
  if (t.kind == RcTok::Number) {
    e.value = std::int64_t(t.value);
    e.cpp = std::to_string(e.value);
    e.isLong = t.isLong;
    return e;
  }
  if (IsPunct(t, "(")) {
    // Deep nesting, or a definition that refers to itself, is an error, not a stack overflow.
    if (++depth_ > kMaxNesting) throw RcError(t.loc, "expression nested too deeply");
    e = Binary(0);
    --depth_;
    RcToken c = lex_.Next();
    if (!IsPunct(c, ")")) Fail(c, "expected ')'");
    return e;
  }
  if (t.kind == RcTok::Ident) {
    if (const RcDefine* d = lex_.FindDefine(t.text)) {
      // A name that refers to itself opens a parenthesis at each expansion and so meets
      // kMaxNesting first. This count stops definitions that fan out: ten names, each using the
      // next twice, would need 1023 expansions.
      if (++expansions_ > 1000)
        throw RcError(t.loc, "definition of " + t.text + " refers to itself");
      // Without this the pushed tokens would be "()", and the error would not name the definition.
      if (d->body.empty()) throw RcError(t.loc, t.text + " is defined empty");
      std::vector<RcToken> body;
      // The parentheses make the body one value: with A defined as 1 + 2, A * 2 is 6 and not 5.
      body.push_back({RcTok::Punct, "(", 0, false, t.loc});
      for (RcToken b : d->body) {
        // Errors inside the body then point at the use in the script, not at the #define.
        b.loc = t.loc;
        body.push_back(b);
      }
      body.push_back({RcTok::Punct, ")", 0, false, t.loc});
      lex_.Push(body);
      // Reads the "(" just pushed. Names within the body are expanded in the same way when they
      // are reached.
      return Primary();
    }
    e.known = false;  // a name from the platform's or the program's C++ headers
    e.cpp = t.text;
    return e;
  }
  Fail(t, "expected a value");
}

// For values the compiler must work with itself, such as ids and raw data. Elsewhere the C++ text
// is enough, and names from headers are allowed.
std::int64_t Parser::KnownValue(const RcExpr& e, const RcLoc& loc, const char* what) {
  if (!e.known)
    throw RcError(loc, std::string(what) + " must be a number or a #define'd name, not " + e.cpp);
  return e.value;
}

// A style: terms joined by '|', where "NOT x" takes x away from what is there so far.
std::string Parser::Style(const std::string& initial) {
  // Builds C++ text from left to right. Style("0") on A | NOT B gives ((DWORD(0) | DWORD(A)) &
  // ~DWORD(B)). Order matters: NOT B does not remove a B that comes after it.
  std::string acc = "DWORD(" + initial + ")";
  for (;;) {
    if (PeekWord("NOT")) {
      lex_.Next();
      expansions_ = 0;
      // Level 1 stops at '|', so NOT covers one term and the loop sees each '|' itself.
      RcExpr e = Binary(1);
      acc = "(" + acc + " & ~DWORD(" + e.cpp + "))";
    } else {
      expansions_ = 0;
      RcExpr e = Binary(1);
      acc = "(" + acc + " | DWORD(" + e.cpp + "))";
    }
    if (!PeekPunct("|")) return acc;
    lex_.Next();
  }
}

RcName Parser::Name(const char* what) {
  RcName n;
  const RcToken t = lex_.Peek();  // a copy: its place in the lexer goes with Next()
  if (t.kind == RcTok::String) {
    n.isId = false;
    n.text = lex_.Next().text;
    if (n.text.empty()) throw RcError(t.loc, std::string("empty ") + what);
    return n;
  }
  // An identifier without a #define is a text name. A defined one is evaluated instead: with
  // IDD_MAIN defined as 101, the name is the number 101.
  if (t.kind == RcTok::Ident && !lex_.FindDefine(t.text)) {
    n.isId = false;
    n.text = lex_.Next().text;
    return n;
  }
  RcLoc loc = t.loc;
  std::int64_t v = KnownValue(Expr(), loc, what);
  // Numeric resource names and types are 16-bit in Win32.
  if (v < 0 || v > 65535)
    throw RcError(loc, std::string(what) + " " + std::to_string(v) + " is outside 0 to 65535");
  n.id = unsigned(v);
  return n;
}

void Parser::Script() {
  for (;;) {
    RcToken t = lex_.Peek();
    if (t.kind == RcTok::End) return;
    if (IsWord(t, "STRINGTABLE")) {
      lex_.Next();
      StringTable();
      continue;
    }
    if (IsWord(t, "LANGUAGE")) {  // one language only
      lex_.Next();
      // The values are parsed just to move past them; nothing is stored.
      Expr();
      ExpectComma();
      Expr();
      continue;
    }
    // Name() would accept a stray BEGIN or END as a text name, so they are refused first.
    if (IsWord(t, "BEGIN") || IsWord(t, "END") || t.kind == RcTok::Punct)
      Fail(t, "expected a resource statement");
    RcResource r;
    r.loc = t.loc;
    r.name = Name("resource name");
    // A copy, because the keyword is tested again below, after the lexer has moved on.
    RcToken type = lex_.Peek();
    if (type.kind == RcTok::End) Fail(type, "expected a resource type");
    static const std::map<std::string, unsigned> kTypes = {
        {"MENU", kRtMenu},     {"ACCELERATORS", kRtAccelerator},
        {"DIALOG", kRtDialog}, {"DIALOGEX", kRtDialog},
        {"BITMAP", kRtBitmap}, {"ICON", kRtIcon},
        {"CURSOR", kRtCursor}, {"RCDATA", kRtRcdata}};
    if (type.kind == RcTok::Ident && kTypes.count(type.text)) {
      lex_.Next();
      r.type.id = kTypes.at(type.text);
    } else if (IsWord(type, "VERSIONINFO") || IsWord(type, "MENUEX") ||
               IsWord(type, "STRINGTABLE")) {
      Fail(type, "statement not supported here");
    } else {
      // A type that is not a keyword may be a number or a text of the script's own.
      r.type = Name("resource type");
    }
    while (lex_.Peek().kind == RcTok::Ident && IsMemoryOption(lex_.Peek().text)) lex_.Next();
    // The body is chosen by the keyword and not by the type's number, so a resource with its type
    // written as 5 is read as raw data, not as dialog statements.
    if (IsWord(type, "MENU"))
      Menu(r);
    else if (IsWord(type, "ACCELERATORS"))
      Accelerators(r);
    else if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX"))
      Dialog(r, type.text == "DIALOGEX");
    else
      Raw(r);
    // Added once the body is complete, so a statement that fails leaves no partial resource.
    out_.resources.push_back(std::move(r));
  }
}

void Parser::StringTable() {
  while (lex_.Peek().kind == RcTok::Ident && IsMemoryOption(lex_.Peek().text)) lex_.Next();
  ExpectBegin();
  while (!PeekEnd()) {
    RcString s;
    s.loc = lex_.Peek().loc;
    // Checked before Expr(), so that a missing END is reported as such and not as a missing value.
    if (lex_.Peek().kind == RcTok::End) Fail(lex_.Peek(), "expected END");
    std::int64_t id = KnownValue(Expr(), s.loc, "string id");
    if (id < 0 || id > 65535)
      throw RcError(s.loc, "string id " + std::to_string(id) + " is outside 0 to 65535");
    s.id = unsigned(id);
    // The comma between id and text is optional.
    SkipComma();
    s.text = ExpectString("the string's text");
    out_.strings.push_back(std::move(s));
  }
  lex_.Next();
}

std::string Parser::MenuOptions() {
  std::string flags;
  static const std::map<std::string, std::string> kOpts = {
      {"CHECKED", "MF_CHECKED"},           {"GRAYED", "MF_GRAYED"},
      {"INACTIVE", "MF_DISABLED"},         {"MENUBREAK", "MF_MENUBREAK"},
      {"MENUBARBREAK", "MF_MENUBARBREAK"}, {"HELP", "MF_HELP"}};
  for (;;) {
    // Commas between options are optional, but one that is there must be followed by an option.
    bool comma = SkipComma();
    const RcToken& t = lex_.Peek();
    if (t.kind == RcTok::Ident && kOpts.count(t.text)) {
      // Each flag carries its own leading " | ", so callers can append the result straight to
      // MF_STRING or MF_POPUP. GRAYED, CHECKED gives " | MF_GRAYED | MF_CHECKED", and no options
      // give an empty text.
      flags += " | " + kOpts.at(lex_.Next().text);
    } else {
      if (comma) Fail(t, "expected a menu item option");
      return flags;
    }
  }
}

void Parser::Menu(RcResource& r) {
  r.kind = RcKind::Menu;
  ExpectBegin();
  MenuItems(r, 0);
}

// Items up to the END of this level (which is consumed).
void Parser::MenuItems(RcResource& r, int level) {
  // Bounds the recursion; levels 0 to 16 are accepted.
  if (level > 16) throw RcError(lex_.Peek().loc, "menus nested too deeply");
  for (;;) {
    RcToken t = lex_.Next();
    if (IsWord(t, "END") || IsPunct(t, "}")) return;
    RcMenuItem item;
    item.level = level;
    item.loc = t.loc;
    if (IsWord(t, "MENUITEM")) {
      if (PeekWord("SEPARATOR")) {
        lex_.Next();
        item.flags = "MF_SEPARATOR";
        item.id = "0";
        item.text = "";
        r.menu.push_back(item);
        continue;
      }
      item.text = ExpectString("the item's text");
      ExpectComma();
      item.id = Expr().cpp;
      item.flags = "MF_STRING" + MenuOptions();
      r.menu.push_back(item);
    } else if (IsWord(t, "POPUP")) {
      item.text = ExpectString("the popup's text");
      item.id = "0";
      item.flags = "MF_POPUP" + MenuOptions();
      // The popup goes in before its items, so the flat list holds the tree in reading order
      // through `level`. A popup with one item, followed by a plain item, gives levels 0, 1, 0.
      r.menu.push_back(item);
      ExpectBegin();
      // Returns after taking the popup's own END, so the loop goes on with the next item of this
      // level.
      MenuItems(r, level + 1);
    } else {
      // End of file lands here too, which ends the loop when an END is missing.
      Fail(t, "expected MENUITEM, POPUP or END");
    }
  }
}

void Parser::Accelerators(RcResource& r) {
  r.kind = RcKind::Accel;
  ExpectBegin();
  while (!PeekEnd()) {
    if (lex_.Peek().kind == RcTok::End) Fail(lex_.Peek(), "expected END");
    Accelerator(r);
  }
  lex_.Next();
}

// "c", "^c" or a key code, the command, then ASCII or VIRTKEY and NOINVERT, ALT, SHIFT, CONTROL.
void Parser::Accelerator(RcResource& r) {
  RcAccel a;
  RcToken ev = lex_.Peek();
  a.loc = ev.loc;
  std::string text;
  RcExpr code;
  bool isText = ev.kind == RcTok::String;
  if (isText) {
    text = lex_.Next().text;
    // A lone "^" passes as an ordinary character; with two characters the first must be the caret.
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] != '^'))
      throw RcError(ev.loc, "an accelerator key is one character or ^ and a letter");
  } else {
    code = Expr();
  }
  ExpectComma();
  a.cmd = Expr().cpp;
  bool virt = false, ascii = false, modifiers = false;
  std::string flags;
  while (SkipComma()) {
    RcToken o = lex_.Next();
    if (IsWord(o, "VIRTKEY"))
      virt = true;
    else if (IsWord(o, "ASCII"))
      ascii = true;
    else if (IsWord(o, "NOINVERT"))
      flags += " | FNOINVERT";
    else if (IsWord(o, "ALT"))
      flags += " | FALT", modifiers = true;
    else if (IsWord(o, "SHIFT"))
      flags += " | FSHIFT", modifiers = true;
    else if (IsWord(o, "CONTROL"))
      flags += " | FCONTROL", modifiers = true;
    else
      Fail(o, "expected an accelerator option");
  }
  if (virt && ascii) throw RcError(ev.loc, "an accelerator is ASCII or VIRTKEY, not both");
  // Win32 looks at these modifier flags for virtual keys only.
  if (modifiers && !virt) throw RcError(ev.loc, "ALT, SHIFT and CONTROL need VIRTKEY");
  if (isText) {
    // Unsigned, because toupper() is undefined for negative values other than EOF and char may be
    // signed.
    unsigned char c = static_cast<unsigned char>(text.back());
    bool caret = text.size() == 2;
    if (virt) {
      // Virtual key codes of letters are those of the capitals: "c" with VIRTKEY gives 67. A caret
      // becomes the FCONTROL flag instead of changing the key.
      a.key = std::to_string(std::toupper(c));
      if (caret) flags += " | FCONTROL";
    } else if (caret) {
      int up = std::toupper(c);
      // The range '@' to '_' maps to the control codes 0 to 31; "^C" is 67 - 64, or 3.
      if (up < '@' || up > '_') throw RcError(ev.loc, "^ needs a letter");
      a.key = std::to_string(up - '@');  // the control character Ctrl+letter types
    } else {
      a.key = std::to_string(c);
    }
  } else {
    // A key code stays C++ text, so names such as VK_F1 are left for the generated source to
    // resolve.
    a.key = code.cpp;
  }
  // The options begin with " | ", so something must stand before them; "0" fills that place
  // without setting a flag.
  a.flags = std::string(virt ? "FVIRTKEY" : "0") + flags;
  r.accels.push_back(a);
}

void Parser::Dialog(RcResource& r, bool ex) {
  r.kind = RcKind::Dialog;
  RcDialog& d = r.dialog;
  d.x = Expr().cpp;
  ExpectComma();
  d.y = Expr().cpp;
  ExpectComma();
  d.cx = Expr().cpp;
  ExpectComma();
  d.cy = Expr().cpp;
  // Only DIALOGEX has this value; it is parsed and dropped. After a plain DIALOG the comma stays
  // and fails at ExpectBegin().
  if (ex && SkipComma()) Expr();  // help id
  // These defaults hold when the options have no STYLE.
  d.style = "WS_POPUP | WS_BORDER | WS_SYSMENU";
  d.exStyle = "0";
  DialogOptions(d, ex);
  // CAPTION gives the dialog a title bar even when STYLE leaves WS_CAPTION out.
  if (!d.caption.empty()) d.style = "(" + d.style + " | WS_CAPTION)";
  ExpectBegin();
  for (;;) {
    RcToken t = lex_.Next();
    if (IsWord(t, "END") || IsPunct(t, "}")) return;
    if (t.kind != RcTok::Ident) Fail(t, "expected a control");
    Control(d, t);
  }
}

void Parser::DialogOptions(RcDialog& d, bool ex) {
  for (;;) {
    const RcToken& t = lex_.Peek();
    if (IsWord(t, "STYLE")) {
      lex_.Next();
      // Starts from 0, so a STYLE line replaces the default style and does not add to it.
      d.style = Style("0");
    } else if (IsWord(t, "EXSTYLE")) {
      lex_.Next();
      d.exStyle = Style("0");
    } else if (IsWord(t, "CAPTION")) {
      lex_.Next();
      d.caption = ExpectString("the caption");
      // Dialog() adds WS_CAPTION when the caption is not empty; the space keeps the title bar for
      // CAPTION "".
      if (d.caption.empty()) d.caption = " ";
    } else if (IsWord(t, "FONT")) {
      lex_.Next();
      d.hasFont = true;
      d.pointSize = Expr().cpp;
      ExpectComma();
      d.fontName = ExpectString("the font's name");
      while (ex && SkipComma()) Expr();  // weight, italic, character set
    } else if (IsWord(t, "MENU")) {
      lex_.Next();
      d.hasMenu = true;
      d.menu = Name("menu name");
    } else if (IsWord(t, "CLASS")) {
      lex_.Next();
      d.hasClass = true;
      d.cls = ExpectString("the class name");
    } else if (IsWord(t, "LANGUAGE")) {
      lex_.Next();
      Expr();
      ExpectComma();
      Expr();
    } else if (IsWord(t, "CHARACTERISTICS") || IsWord(t, "VERSION")) {
      lex_.Next();
      Expr();
    } else {
      // The first token that is no option stays in the lexer for the caller's ExpectBegin().
      return;
    }
  }
}

void Parser::Control(RcDialog& d, const RcToken& word) {
  RcControl c;
  c.loc = word.loc;
  c.exStyle = "0";
  const std::string base = "WS_CHILD | WS_VISIBLE";
  // Shared by both forms below, which place the coordinates differently: CONTROL has them after
  // the style, the keyword controls before it.
  auto coords = [&] {
    c.x = Expr().cpp;
    ExpectComma();
    c.y = Expr().cpp;
    ExpectComma();
    c.cx = Expr().cpp;
    ExpectComma();
    c.cy = Expr().cpp;
  };
  if (word.text == "CONTROL") {
    if (lex_.Peek().kind == RcTok::String)
      c.text = ExpectString("the control's text");
    else
      c.text = "#" + std::to_string(KnownValue(Expr(), word.loc, "a control's icon"));
    ExpectComma();
    c.id = Expr().cpp;
    ExpectComma();
    RcToken cls = lex_.Next();
    if (cls.kind != RcTok::String && cls.kind != RcTok::Ident)
      Fail(cls, "expected the control's class");
    c.cls = cls.text;
    // A bare class word is made upper case to match the names in kControls; a quoted class keeps
    // its spelling.
    if (cls.kind == RcTok::Ident)
      for (char& ch : c.cls) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    ExpectComma();
    // The base styles are the starting value, so NOT WS_VISIBLE can take one of them away.
    c.style = Style(base);
    ExpectComma();
    coords();
    if (SkipComma()) c.exStyle = Style("0");
    d.controls.push_back(c);
    return;
  }
  const ControlKind* kind = nullptr;
  for (const auto& k : kControls)
    if (word.text == k.word) kind = &k;
  // Unknown words end here, and so does any keyword in another case, since the match is exact.
  if (!kind) Fail(word, "expected a control or END");
  c.cls = kind->cls;
  if (kind->text) {
    const RcToken t = lex_.Peek();  // a copy: Expr() consumes it before its place is read
    if (t.kind == RcTok::String)
      c.text = ExpectString("the control's text");
    else if (t.kind == RcTok::Ident && !lex_.FindDefine(t.text))
      c.text = lex_.Next().text;  // an icon's name
    else
      c.text = "#" + std::to_string(KnownValue(Expr(), t.loc, "a control's icon"));
    // Only kinds with a text have this field; EDITTEXT and the others without one begin at the id.
    ExpectComma();
  }
  c.id = Expr().cpp;
  ExpectComma();
  coords();
  c.style = "(" + base + " | " + kind->style + ")";
  // The default style is the starting value: for LTEXT, NOT WS_GROUP drops that one bit and leaves
  // the rest.
  if (SkipComma()) c.style = Style(c.style);
  // Fields go by position, so an extended style can be given only after a style.
  if (SkipComma()) c.exStyle = Style("0");
  d.controls.push_back(c);
}

void Parser::Raw(RcResource& r) {
  RcToken t = lex_.Peek();
  if (t.kind == RcTok::String) {
    lex_.Next();
    std::string path =
        std::filesystem::absolute(lex_.ResolveFile(t.text, t.loc)).lexically_normal().string();
    // The path is absolute and normalized, so a file reached by two spellings, such as a/../x.ico
    // and x.ico, is listed once among the inputs.
    out_.inputs.insert(path);
    r.bytes = ReadFile(path, t.loc);
  } else if (PeekBegin()) {
    lex_.Next();
    RawData(r);
  } else {
    Fail(t, "expected a \"file\" or BEGIN");
  }
  // Runs for both sources of bytes, so inline data of an image type must pass the same test as a
  // file.
  CheckImage(r);
}

// Inline data: strings give their bytes (no terminator), numbers two bytes, or four with L.
void Parser::RawData(RcResource& r) {
  for (;;) {
    if (PeekEnd()) {
      lex_.Next();
      return;
    }
    RcToken t = lex_.Peek();
    if (t.kind == RcTok::End) Fail(t, "expected END");
    if (t.kind == RcTok::String) {
      std::string s = ExpectString("data");
      r.bytes.insert(r.bytes.end(), s.begin(), s.end());
    } else {
      RcExpr e = Expr();
      std::int64_t v = KnownValue(e, t.loc, "data");
      int n = e.isLong ? 4 : 2;
      // Accepts both the signed and the unsigned 16-bit range, so -1 and 65535 are both valid and
      // give the same two bytes.
      if (!e.isLong && (v < -32768 || v > 65535))
        throw RcError(t.loc,
                      "value " + std::to_string(v) + " does not fit in two bytes; write it with L");
      unsigned char field[4];
      ByteWriter w(field, sizeof field);
      if (n == 4)
        w.U32(std::uint32_t(v));
      else
        w.U16(std::uint16_t(v));
      // The buffer has room for the longer form; only the n bytes written are appended.
      r.bytes.insert(r.bytes.end(), field, field + n);
    }
    // Commas between values are optional.
    SkipComma();
  }
}

// Bitmaps lose their file header; icons and cursors must be what they claim.
void Parser::CheckImage(RcResource& r) {
  // A type named by a text has no known format to check.
  if (!r.type.isId) return;
  const auto& b = r.bytes;
  bool png = b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
  if (r.type.id == kRtBitmap) {
    // The least length is the 14-byte file header plus 12 bytes, the size of the smallest bitmap
    // info header.
    if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') throw RcError(r.loc, "not a BMP file");
    r.bytes.erase(r.bytes.begin(), r.bytes.begin() + 14);
  } else if (r.type.id == kRtIcon || r.type.id == kRtCursor) {
    // The second 16-bit field of an .ico or .cur file is 1 for icons and 2 for cursors.
    unsigned want = r.type.id == kRtIcon ? 1 : 2;
    ByteReader in(b.data(), b.size());
    std::uint16_t reserved = in.U16(), kind = in.U16();
    // A PNG passes for either type. Otherwise there must be room for the 6-byte header and one
    // 16-byte entry, 22 bytes in all.
    bool ok = png || (b.size() >= 6 + 16 && reserved == 0 && kind == want);
    if (!ok)
      throw RcError(r.loc, r.type.id == kRtIcon ? "not an icon (.ico or .png) file"
                                                : "not a cursor (.cur or .png) file");
  }
}

}  // namespace

// Appends to `out`, so calls for several scripts build one model. Each call has its own lexer, so
// a #define in one script is unknown in the next.
void RcParseScript(const std::string& path, const std::vector<std::string>& includeDirs,
                   RcScript& out) {
  Parser p(path, includeDirs, out);
  p.Script();
}

// Throws at the first repeat, placed at the later definition and naming the earlier one. The maps
// hold pointers into the script's vectors, which stay valid because nothing is added here.
void RcCheckDuplicates(const RcScript& script) {
  std::map<std::pair<RcName, RcName>, const RcResource*> seen;
  for (const auto& r : script.resources) {
    // The key is type and name together, so an icon 1 and a bitmap 1 can both exist.
    auto [it, fresh] = seen.emplace(std::make_pair(r.type, r.name), &r);
    if (!fresh)
      throw RcError(r.loc, "resource " + r.name.Show() + " of type " + r.type.Show() +
                               " is already defined at " + it->second->loc.file + ":" +
                               std::to_string(it->second->loc.line));
  }
  // String ids form one range across all tables and scripts, whichever STRINGTABLE they stand in.
  std::map<unsigned, const RcString*> strings;
  for (const auto& s : script.strings) {
    auto [it, fresh] = strings.emplace(s.id, &s);
    if (!fresh)
      throw RcError(s.loc, "string " + std::to_string(s.id) + " is already defined at " +
                               it->second->loc.file + ":" + std::to_string(it->second->loc.line));
  }
}
