// The resource compiler's lexer: tokens of a script, with #include, #define, #undef,
// #ifdef/#ifndef/#if/#else/#endif and comments handled on the way.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rc/rc_model.h"

enum class RcTok { End, Ident, Number, String, Punct };

struct RcToken {
  RcTok kind = RcTok::End;
  std::string text;         // identifier, punctuation, or the string's bytes
  std::uint64_t value = 0;  // numbers
  bool isLong = false;      // a number with an L suffix
  RcLoc loc;
};

struct RcDefine {
  std::vector<RcToken> body;
  RcLoc loc;
};

class RcLexer {
 public:
  // `script` is read from disk; its #include files are looked up beside the including file,
  // then in each of `includeDirs`.
  RcLexer(const std::string& script, std::vector<std::string> includeDirs, RcScript& out);
  ~RcLexer();

  RcToken Next();
  const RcToken& Peek();
  // Puts tokens back in front of the stream (macro expansion).
  void Push(const std::vector<RcToken>& tokens);

  const RcDefine* FindDefine(const std::string& name) const;
  // The directory of the script being read at `loc`, for files named by statements.
  std::string ResolveFile(const std::string& name, const RcLoc& loc) const;

 private:
  struct Source;
  RcToken Lex();
  bool SkipSpaceAndComments(Source& s);
  void Directive(Source& s);
  void OpenFile(const std::string& path, bool header, const RcLoc& from);
  std::string FindInclude(const std::string& name, const std::string& fromFile) const;
  std::vector<RcToken> LexLine(const std::string& line, const RcLoc& loc);
  bool Active() const;
  bool EvalCondition(const std::string& text, const RcLoc& loc);

  std::vector<std::unique_ptr<Source>> stack_;
  std::vector<std::string> includeDirs_;
  std::map<std::string, RcDefine> defines_;
  std::deque<RcToken> pending_;
  struct Cond {
    bool active;
    bool taken;
    bool parentActive;
    RcLoc loc;
  };
  std::vector<Cond> conds_;
  RcScript& out_;
  RcLoc lastLoc_;
};

// Reads a string literal at `p` (just after its opening quote); C escapes and "" for a quote.
std::string RcReadString(const std::string& s, size_t& p, const RcLoc& loc);
