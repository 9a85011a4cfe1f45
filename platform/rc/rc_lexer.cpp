// Tokens of a resource script and its preprocessor.
#include "platform/rc/rc_lexer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Turns a resource script and the files it includes into one stream of tokens. Each open file is a
// Source on a stack, and Lex reads from the top one: it skips blanks, hands lines that begin with
// # to Directive, and passes the rest to LexOne. Directive may push a further Source, change the
// defines or change the stack of conditionals, so what the next token is depends on all three.
// Peek and Next serve queued tokens before they ask Lex for more. Errors leave as RcError with the
// file and line where they arose.
struct RcLexer::Source {
  std::string path;
  std::string text;
  size_t pos = 0;
  int line = 1;
  bool header = false;  // a C/C++ header: only its directives count
  // Stays true across blanks and comments, so a # after a leading block comment still opens a
  // directive; the first token on the line clears it.
  bool lineStart = true;
  // Conditionals already open when this file was entered. The file must close those it opens
  // itself and cannot close or continue its includer's.
  size_t condDepth = 0;
};

namespace {

// The cast matters here and below: the cctype functions are undefined for a negative char, which
// bytes above 127 are where char is signed.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsHeaderName(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".hxx";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Removes comments from a directive line (strings are kept whole).
std::string StripComments(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != '"') j += (s[j] == '\\') ? 2 : 1;
      out += s.substr(i, j + 1 - i);
      i = j;
    } else if (s.compare(i, 2, "//") == 0) {
      break;
    } else if (s.compare(i, 2, "/*") == 0) {
      size_t e = s.find("*/", i + 2);
      if (e == std::string::npos) break;
      out += ' ';
      // Lands on the closing slash; the loop's own step moves past it.
      i = e + 1;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b + 1 - a);
}

}  // namespace

// One token at t[p], which is not blank; p moves past it.
static RcToken LexOne(const std::string& t, size_t& p, const RcLoc& loc) {
  RcToken tok;
  tok.loc = loc;
  char c = t[p];
  // The prefix of a wide string is dropped, so L"x" and "x" give the same token.
  if ((c == 'L' || c == 'l') && p + 1 < t.size() && t[p + 1] == '"') c = t[++p];
  if (c == '"') {
    ++p;
    tok.kind = RcTok::String;
    tok.text = RcReadString(t, p, loc);
  } else if (IsIdentStart(c)) {
    size_t b = p;
    while (p < t.size() && IsIdentChar(t[p])) ++p;
    tok.kind = RcTok::Ident;
    tok.text = t.substr(b, p - b);
  } else if (std::isdigit(static_cast<unsigned char>(c))) {
    size_t b = p;
    std::uint64_t v = 0;
    // Only 0x starts another base; a plain leading zero does not mean octal, so 010 is ten.
    bool hex = c == '0' && p + 1 < t.size() && (t[p + 1] == 'x' || t[p + 1] == 'X');
    if (hex) {
      p += 2;
      if (p >= t.size() || HexDigit(t[p]) < 0) throw RcError(loc, "bad hexadecimal number");
      while (p < t.size() && HexDigit(t[p]) >= 0) v = v * 16 + unsigned(HexDigit(t[p++]));
    } else {
      while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p])))
        v = v * 10 + unsigned(t[p++] - '0');
    }
    // Suffixes may come in any order and number; of them only l or L leaves a trace in the token.
    while (p < t.size() && std::string("uUlL").find(t[p]) != std::string::npos) {
      if (t[p] == 'l' || t[p] == 'L') tok.isLong = true;
      ++p;
    }
    // Catches a number that runs into a word, such as 12ab, rather than splitting it into two
    // tokens.
    if (p < t.size() && IsIdentChar(t[p])) throw RcError(loc, "bad number");
    // Values are held in 64 bits but limited to 32: 4294967295 passes and 4294967296 is refused. A
    // minus sign is a token of its own.
    if (v > 0xFFFFFFFFull) throw RcError(loc, "number out of range");
    tok.kind = RcTok::Number;
    tok.value = v;
    tok.text = t.substr(b, p - b);
  } else {
    static const char* two[] = {"&&", "||", "==", "!=", "<<", ">>", "<=", ">="};
    if (std::string(",|+-()~*/&!{}<>=^%").find(c) == std::string::npos)
      throw RcError(loc, std::string("unexpected character '") + c + "'");
    tok.kind = RcTok::Punct;
    tok.text = std::string(1, c);
    // A two-character operator wins over its first character, so << is one token and not two; p
    // then advances by the length of the text chosen.
    for (const char* op : two)
      if (t.compare(p, 2, op) == 0) tok.text = op;
    p += tok.text.size();
  }
  return tok;
}

// Expects p just after the opening quote and leaves it just after the closing one. A line end
// inside the string is an error, also after a backslash.
std::string RcReadString(const std::string& s, size_t& p, const RcLoc& loc) {
  std::string out;
  for (;;) {
    if (p >= s.size() || s[p] == '\n') throw RcError(loc, "unterminated string");
    char c = s[p++];
    if (c == '"') {
      if (p < s.size() && s[p] == '"') {  // "" stands for one quote
        out += '"';
        ++p;
        continue;
      }
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (p >= s.size()) throw RcError(loc, "unterminated string");
    char e = s[p++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case '?': out += '?'; break;
      case 'x': {
        // At most two digits belong to the escape, so \x41B is the byte 0x41 followed by the
        // letter B.
        int v = 0, n = 0;
        while (n < 2 && p < s.size() && HexDigit(s[p]) >= 0) v = v * 16 + HexDigit(s[p++]), ++n;
        if (n == 0) throw RcError(loc, "\\x without hex digits");
        out += char(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Up to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the letter A, while \400 would
          // be 256 and is refused.
          int v = e - '0', n = 1;
          while (n < 3 && p < s.size() && s[p] >= '0' && s[p] <= '7')
            v = v * 8 + (s[p++] - '0'), ++n;
          if (v > 255) throw RcError(loc, "octal escape out of range");
          out += char(v);
        } else {
          throw RcError(loc, std::string("unknown escape \\") + e);
        }
    }
  }
}

RcLexer::RcLexer(const std::string& script, std::vector<std::string> includeDirs, RcScript& out)
    : includeDirs_(std::move(includeDirs)), out_(out) {
  // Defined before the script is opened, so a #define or #undef in the script overrides it. Its
  // value, -1, takes two tokens because number tokens carry no sign.
  RcDefine staticId;  // the usual name for controls that are never addressed
  staticId.body.push_back({RcTok::Punct, "-", 0, false, {}});
  staticId.body.push_back({RcTok::Number, "1", 1, false, {}});
  defines_["IDC_STATIC"] = staticId;
  OpenFile(script, false, RcLoc{script, 0});
}

RcLexer::~RcLexer() = default;

void RcLexer::OpenFile(const std::string& path, bool header, const RcLoc& from) {
  // The script itself counts, so up to 33 files can be open at once. This is also what ends a file
  // that keeps including itself.
  if (stack_.size() > 32) throw RcError(from, "#include nested too deeply");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RcError(from, "cannot open \"" + path + "\"");
  auto src = std::make_unique<Source>();
  std::ostringstream ss;
  ss << in.rdbuf();
  src->path = path;
  src->text = ss.str();
  if (src->text.compare(0, 3, "\xEF\xBB\xBF") == 0) src->pos = 3;  // a UTF-8 byte-order mark
  src->header = header;
  // Must be taken before any line of the file is read, as Lex and Directive compare against it.
  src->condDepth = conds_.size();
  out_.inputs.insert(fs::absolute(path).lexically_normal().string());
  stack_.push_back(std::move(src));
}

// A relative name is tried beside the including file first, then in the include folders in their
// order; an absolute one is tried as it stands. Returns an empty string when no regular file
// matches.
std::string RcLexer::FindInclude(const std::string& name, const std::string& fromFile) const {
  std::vector<fs::path> tries;
  if (fs::path(name).is_absolute())
    tries.push_back(name);
  else {
    tries.push_back(fs::path(fromFile).parent_path() / name);
    for (const auto& d : includeDirs_) tries.push_back(fs::path(d) / name);
  }
  for (const auto& t : tries) {
    // With an error code, a place that cannot be examined counts as no match instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(t, ec)) return t.lexically_normal().string();
  }
  return "";
}

// Searches from the folder of the file that loc names, so a name written in an included script is
// found beside that script.
std::string RcLexer::ResolveFile(const std::string& name, const RcLoc& loc) const {
  std::string found = FindInclude(name, loc.file);
  if (found.empty()) throw RcError(loc, "cannot find file \"" + name + "\"");
  return found;
}

const RcDefine* RcLexer::FindDefine(const std::string& name) const {
  auto it = defines_.find(name);
  return it == defines_.end() ? nullptr : &it->second;
}

bool RcLexer::Active() const { return conds_.empty() || conds_.back().active; }

// Puts the tokens ahead of those already queued, keeping their order; the next call of Next
// returns the first of them.
void RcLexer::Push(const std::vector<RcToken>& tokens) {
  pending_.insert(pending_.begin(), tokens.begin(), tokens.end());
}

// The reference points into the queue, so copy the token before calling Next or Push.
const RcToken& RcLexer::Peek() {
  if (pending_.empty()) pending_.push_back(Lex());
  return pending_.front();
}

RcToken RcLexer::Next() {
  if (pending_.empty()) return Lex();
  RcToken t = pending_.front();
  pending_.pop_front();
  return t;
}

// Moves to the next character that matters; false at the end of the file. Line ends are counted
// here, inside block comments too, so that locations stay right.
bool RcLexer::SkipSpaceAndComments(Source& s) {
  const std::string& t = s.text;
  while (s.pos < t.size()) {
    char c = t[s.pos];
    if (c == '\n') {
      ++s.line;
      ++s.pos;
      s.lineStart = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++s.pos;
    } else if (t.compare(s.pos, 2, "//") == 0) {
      while (s.pos < t.size() && t[s.pos] != '\n') ++s.pos;
    } else if (t.compare(s.pos, 2, "/*") == 0) {
      size_t e = t.find("*/", s.pos + 2);
      if (e == std::string::npos) throw RcError({s.path, s.line}, "unterminated comment");
      for (size_t i = s.pos; i < e; ++i) s.line += t[i] == '\n';
      s.pos = e + 2;
    } else {
      return true;
    }
  }
  return false;
}

RcToken RcLexer::Lex() {
  for (;;) {
    // The end token carries the place of the last token read, so an error there has a line to
    // name. Further calls give it again.
    if (stack_.empty()) return RcToken{RcTok::End, "", 0, false, lastLoc_};
    // Fetched anew on each pass, since a directive may have opened a file and the end of one
    // removes it.
    Source& s = *stack_.back();
    if (!SkipSpaceAndComments(s)) {
      // Checked before the file is dropped, so an unclosed #if is reported at its own line and
      // cannot reach into the includer.
      if (conds_.size() > s.condDepth) throw RcError(conds_.back().loc, "#if without #endif");
      stack_.pop_back();
      continue;
    }
    if (s.lineStart && s.text[s.pos] == '#') {
      Directive(s);
      continue;
    }
    if (!Active() || s.header) {  // skip the rest of the line
      // Stops at a comment and leaves it to SkipSpaceAndComments; otherwise a # on a later line of
      // a block comment would pass for a directive.
      while (s.pos < s.text.size() && s.text[s.pos] != '\n') {
        if (s.text.compare(s.pos, 2, "/*") == 0 || s.text.compare(s.pos, 2, "//") == 0) break;
        ++s.pos;
      }
      s.lineStart = false;
      continue;
    }
    s.lineStart = false;
    RcLoc loc{s.path, s.line};
    lastLoc_ = loc;
    return LexOne(s.text, s.pos, loc);
  }
}

// Knows nothing of comments, so the caller strips them first. Every token gets the location of the
// directive.
std::vector<RcToken> RcLexer::LexLine(const std::string& line, const RcLoc& loc) {
  std::vector<RcToken> out;
  size_t p = 0;
  for (;;) {
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p]))) ++p;
    if (p >= line.size()) return out;
    out.push_back(LexOne(line, p, loc));
  }
}

namespace {

// A small evaluator for #if: numbers, defined(X), ! && || == != < > <= >= and parentheses.
struct CondEval {
  const std::vector<RcToken>& t;
  size_t p = 0;
  const std::map<std::string, RcDefine>& defs;
  RcLoc loc;
  bool Is(const char* s) const {
    return p < t.size() && t[p].kind == RcTok::Punct && t[p].text == s;
  }
  std::int64_t Primary() {
    if (p >= t.size()) throw RcError(loc, "incomplete #if expression");
    const RcToken& k = t[p++];
    if (k.kind == RcTok::Number) return std::int64_t(k.value);
    if (k.kind == RcTok::Ident && k.text == "defined") {
      bool paren = Is("(");
      if (paren) ++p;
      if (p >= t.size() || t[p].kind != RcTok::Ident) throw RcError(loc, "defined needs a name");
      bool d = defs.count(t[p++].text) != 0;
      if (paren) {
        if (!Is(")")) throw RcError(loc, "missing ) after defined");
        ++p;
      }
      return d;
    }
    if (k.kind == RcTok::Ident) {
      auto it = defs.find(k.text);
      // Only a macro whose body is a single number has a value here. Any other name counts as 0,
      // defined or not, including one defined as another macro's name.
      if (it != defs.end() && it->second.body.size() == 1 &&
          it->second.body[0].kind == RcTok::Number)
        return std::int64_t(it->second.body[0].value);
      return 0;
    }
    if (k.text == "!") return !Primary();
    if (k.text == "-") return -Primary();
    if (k.text == "(") {
      std::int64_t v = Or();
      if (!Is(")")) throw RcError(loc, "missing ) in #if");
      ++p;
      return v;
    }
    throw RcError(loc, "bad #if expression");
  }
  // All comparisons share one level and run from left to right: 4 > 2 == 1 is (4 > 2) == 1, which
  // is 1.
  std::int64_t Compare() {
    std::int64_t a = Primary();
    for (;;) {
      if (Is("=="))
        ++p, a = a == Primary();
      else if (Is("!="))
        ++p, a = a != Primary();
      else if (Is("<"))
        ++p, a = a < Primary();
      else if (Is(">"))
        ++p, a = a > Primary();
      else if (Is("<="))
        ++p, a = a <= Primary();
      else if (Is(">="))
        ++p, a = a >= Primary();
      else
        return a;
    }
  }
  std::int64_t And() {
    // The right side is evaluated first on purpose: were a tested first, a zero would skip the
    // call and leave its tokens unread, and EvalCondition would reject the expression. Or does the
    // same.
    std::int64_t a = Compare();
    while (Is("&&")) ++p, a = (Compare() != 0) && a;
    return a;
  }
  std::int64_t Or() {
    std::int64_t a = And();
    while (Is("||")) ++p, a = (And() != 0) || a;
    return a;
  }
};

}  // namespace

bool RcLexer::EvalCondition(const std::string& text, const RcLoc& loc) {
  std::vector<RcToken> toks = LexLine(text, loc);
  CondEval e{toks, 0, defines_, loc};
  std::int64_t v = e.Or();
  // Tokens left over, as in "1 2", are an error rather than ignored.
  if (e.p != toks.size()) throw RcError(loc, "bad #if expression");
  return v != 0;
}

void RcLexer::Directive(Source& s) {
  // Taken before continuations are joined, so errors name the line with the #.
  RcLoc loc{s.path, s.line};
  std::string line;
  ++s.pos;    // '#'
  for (;;) {  // the directive line, with backslash continuations
    size_t e = s.text.find('\n', s.pos);
    std::string part = s.text.substr(s.pos, e == std::string::npos ? std::string::npos : e - s.pos);
    // Rests on the line end, not past it, so that SkipSpaceAndComments counts the line and sets
    // lineStart again.
    s.pos = e == std::string::npos ? s.text.size() : e;
    // The carriage return goes first; otherwise a backslash before a CRLF line end would not be
    // seen as a continuation.
    if (!part.empty() && part.back() == '\r') part.pop_back();
    if (!part.empty() && part.back() == '\\' && e != std::string::npos) {
      line += part.substr(0, part.size() - 1);
      ++s.pos;
      ++s.line;
      continue;
    }
    line += part;
    break;
  }
  line = Trim(StripComments(line));
  size_t n = 0;
  while (n < line.size() && IsIdentChar(line[n])) ++n;
  std::string word = line.substr(0, n);
  std::string arg = Trim(line.substr(n));

  if (word == "ifdef" || word == "ifndef" || word == "if") {
    // Inside a skipped group the condition is not evaluated, but the entry is still pushed so that
    // its #endif finds a partner.
    bool parent = Active();
    bool v = false;
    if (parent)
      v = word == "if" ? EvalCondition(arg, loc) : (defines_.count(arg) != 0) == (word == "ifdef");
    conds_.push_back({parent && v, v, parent, loc});
    return;
  }
  if (word == "elif" || word == "else" || word == "endif") {
    if (conds_.size() <= s.condDepth) throw RcError(loc, "#" + word + " without #if");
    Cond& c = conds_.back();
    if (word == "endif") {
      conds_.pop_back();
    } else if (word == "else") {
      // Runs only when no earlier branch did; marking it taken also shuts out any #elif after it.
      c.active = c.parentActive && !c.taken;
      c.taken = true;
    } else {
      // The condition is evaluated only if it can still matter, so an #elif after a taken branch
      // may hold text the evaluator would refuse.
      bool v = c.parentActive && !c.taken && EvalCondition(arg, loc);
      c.active = v;
      c.taken = c.taken || v;
    }
    return;
  }
  // From here on a skipped group has no effect: its includes, defines, #error lines and unknown
  // directives are passed over.
  if (!Active()) return;
  if (word == "include") {
    if (arg.size() < 2 ||
        !((arg.front() == '"' && arg.back() == '"') || (arg.front() == '<' && arg.back() == '>')))
      throw RcError(loc, "#include needs a \"file\"");
    std::string name = arg.substr(1, arg.size() - 2);
    std::string found = FindInclude(name, s.path);
    if (found.empty()) throw RcError(loc, "cannot find include file \"" + name + "\"");
    bool header = IsHeaderName(found);
    // Lists headers that a script names itself; those reached through another header go into the
    // inputs but not here.
    if (header && !s.header)
      out_.headers.push_back(fs::absolute(found).lexically_normal().string());
    // The position of s is already past this directive, so reading resumes after it once the
    // included file ends.
    OpenFile(found, header, loc);
    return;
  }
  if (word == "define") {
    size_t m = 0;
    while (m < arg.size() && IsIdentChar(arg[m])) ++m;
    if (m == 0 || !IsIdentStart(arg[0])) throw RcError(loc, "#define needs a name");
    // The parenthesis must touch the name: A(x) is skipped, while A (1) is an ordinary define with
    // a body of three tokens.
    if (m < arg.size() && arg[m] == '(') return;  // function-like macros are C++'s business
    RcDefine d;
    d.loc = loc;
    if (s.header) {
      try {
        d.body = LexLine(arg.substr(m), loc);
      } catch (const RcError&) {
        return;  // a header's C++ macro the scripts cannot use
      }
    } else {
      d.body = LexLine(arg.substr(m), loc);
    }
    for (auto& t : d.body) t.loc = loc;
    // A later define replaces an earlier one without complaint.
    defines_[arg.substr(0, m)] = d;
    return;
  }
  if (word == "undef") {
    defines_.erase(arg);
    return;
  }
  // The empty word is a # alone on its line, which is allowed and does nothing.
  if (word == "pragma" || word == "line" || word.empty()) return;
  if (word == "error") throw RcError(loc, "#error " + arg);
  throw RcError(loc, "unknown directive #" + word);
}
