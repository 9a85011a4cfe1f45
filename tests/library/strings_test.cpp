// String utilities: the text conventions, edits, parsers and formatters.
#include "library/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

namespace {

// Checks the string helpers mostly through tables of inputs and expected results, with separate
// cases for null, empty and out-of-range input. Edit serves the helpers that change text in place:
// it gives them a writable copy followed by zeroed spare room, so that padding, appending and
// digit grouping have space to grow. It returns the text up to the first zero byte, which leaves
// the unused room out of the comparison. The later tests cover parsing, formatting, wrapping and
// lists, and end with a round trip of random floats.
std::string Edit(const char* text, const std::function<void(char*)>& edit, size_t room = 64) {
  std::string buffer(text);
  buffer.resize(buffer.size() + room, '\0');
  edit(buffer.data());
  return buffer.c_str();
}

TEST(Strings, TestsOfBlankCommentAndInteger) {
  EXPECT_TRUE(StrIsBlank(""));
  EXPECT_TRUE(StrIsBlank("  \t\r\n\v\f"));
  // Null is not blank, although an empty string is.
  EXPECT_FALSE(StrIsBlank(nullptr));
  EXPECT_FALSE(StrIsBlank(" \xA0 "));  // bytes above 0x7F are not white space
  EXPECT_TRUE(StrIsComment("   ! more"));
  // Both marks start a comment, but only as the first character after white space.
  EXPECT_TRUE(StrIsComment("\t; x"));
  EXPECT_FALSE(StrIsComment(""));
  EXPECT_FALSE(StrIsComment("a ! b"));
  EXPECT_FALSE(StrIsComment(nullptr));
  EXPECT_TRUE(StrIsInteger(" -12 "));
  EXPECT_TRUE(StrIsInteger("+"));  // passes; the parsers then fail
  EXPECT_FALSE(StrIsInteger("1.5"));
  EXPECT_FALSE(StrIsInteger("\xB2"));  // a superscript two is no digit
}

TEST(Strings, SearchesAndCounts) {
  const char* text = "Grid.GRX";
  EXPECT_EQ(StrFindNoCase(text, ".grx"), text + 4);
  EXPECT_EQ(StrFindNoCase(text, "grxx"), nullptr);
  EXPECT_EQ(StrCountChar("a,b,,c", ','), 3);
  EXPECT_EQ(StrCountChar(nullptr, ','), 0);
  EXPECT_EQ(StrIndexOfChar("abc", 'c'), 2);
  // A character that is not found gives the length of the text, here 3, and not -1.
  EXPECT_EQ(StrIndexOfChar("abc", 'x'), 3);
  // The n-byte scans stop at the terminator rather than counting it and what lies beyond.
  EXPECT_EQ(StrCountNonAscii("a\tb\xE9", 100), 2);
  EXPECT_TRUE(StrIsPlainAscii("plain text", 100));
  EXPECT_FALSE(StrIsPlainAscii("caf\xE9", 4));
  // With a limit of 3 the scan ends just before the accented byte.
  EXPECT_TRUE(StrIsPlainAscii("caf\xE9", 3));
  char text2[8] = "a\x01";
  StrReplaceNonAscii(text2, 8);
  EXPECT_STREQ(text2, "a?");
}

struct EditCase {
  const char* name;
  const char* input;
  // Holds either a plain function or a lambda that supplies the extra arguments; what the edit
  // returns is dropped.
  std::function<void(char*)> edit;
  const char* expected;
};

TEST(Strings, EditsInPlace) {
  // Some rules the rows pin down: squeezing turns a run of blanks and commas into one comma and
  // drops it at both ends. StrTrim trims, removes the quotes and trims again. Protecting removes
  // the quotes and codes blank, tab and comma inside them as 1, 2 and 3; restoring brings back the
  // characters but not the quotes. Grouping counts digits from the right and leaves the sign out,
  // so -1234567 becomes -1,234,567.
  const EditCase cases[] = {
      {"commas outside quotes and parentheses", "x,\"y,z\",f(1,2),w", StrCommasToBlanks,
       "x \"y,z\" f(1,2) w"},
      {"first ) ends the protection", "f((1,2),3),4", StrCommasToBlanks, "f((1,2) 3) 4"},
      {"squeeze", "  x ,, y  ", StrSqueezeToCommas, "x,y"},
      {"squeeze tabs", "\ta\t\tb,c,", StrSqueezeToCommas, "a,b,c"},
      {"unquote double", "\"a b\"", StrUnquote, "a b"},
      {"unquote single", "'a'", StrUnquote, "a"},
      {"unquote mismatched", "'a\"", StrUnquote, "'a\""},
      {"unquote lone mark", "\"", StrUnquote, ""},
      {"trim quoted", "  \"  x  \"  ", StrTrim, "x"},
      {"trim left", " \t a b ", StrTrimLeft, "a b "},
      {"trim right", " a b \r\n", StrTrimRight, " a b"},
      {"pad", "ab", [](char* t) { StrPadRight(t, 4); }, "ab  "},
      {"pad cuts", "abcdef", [](char* t) { StrPadRight(t, 3); }, "abc"},
      {"replace char", "a/b/c", [](char* t) { StrReplaceChar(t, '/', '\\'); }, "a\\b\\c"},
      {"replace chars", "a;b!c", [](char* t) { StrReplaceChars(t, ";!", ' '); }, "a b c"},
      {"append", "ab", [](char* t) { StrAppendChar(t, 'c'); }, "abc"},
      {"truncate", "abcdef", [](char* t) { StrTruncate(t, 2); }, "ab"},
      {"truncate short text", "ab", [](char* t) { StrTruncate(t, 5); }, "ab"},
      {"drop last", "ab", StrDropLastChar, "a"},
      {"drop last of empty", "", StrDropLastChar, ""},
      {"cut at newline", "ab\ncd\n", StrCutAtNewline, "ab"},
      {"protect", "\"x y,z\tw\" v", StrProtectQuoted, "x\x01y\x03z\x02w v"},
      {"restore", "x\x01y\x03z\x02w", StrRestoreProtected, "x y,z\tw"},
      {"group seven digits", "-1234567", [](char* t) { StrInsertGroupSeparators(t, ','); },
       "-1,234,567"},
      {"group three digits", "999", [](char* t) { StrInsertGroupSeparators(t, ','); }, "999"},
      {"group four digits", "1000", [](char* t) { StrInsertGroupSeparators(t, '.'); }, "1.000"},
      {"no separator", "1000", [](char* t) { StrInsertGroupSeparators(t, 0); }, "1000"},
  };
  for (const EditCase& c : cases) EXPECT_EQ(Edit(c.input, c.edit), c.expected) << c.name;
  EXPECT_EQ(StrReplaceChar(nullptr, 'a', 'b'), nullptr);
  EXPECT_EQ(StrTrim(nullptr), nullptr);
}

TEST(Strings, CopyNAlwaysTerminates) {
  char out[6];
  std::memset(out, 'x', sizeof out);
  StrCopyN(out, "abcdefgh", 4);
  // The limit of 4 includes the terminator, so three characters are copied.
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(out[4], 'x');  // nothing written past the n bytes
  StrCopyN(out, "a", 4);
  // A shorter text is followed by zeros up to the limit, as strncpy does.
  EXPECT_EQ(std::string(out, 4), std::string("a\0\0\0", 4));
}

TEST(Strings, ReplaceAll) {
  std::string text = "aXa";
  // The replacement contains the search text, so the search must go on after what was inserted, or
  // it would never end.
  EXPECT_TRUE(StrReplaceAll(text, "a", "aa", FALSE));
  EXPECT_EQ(text, "aaXaa");
  text = "One one ONE";
  EXPECT_TRUE(StrReplaceAll(text, "one", "1", TRUE));
  EXPECT_EQ(text, "1 1 1");
  EXPECT_FALSE(StrReplaceAll(text, "x", "y", FALSE));
  // An empty search text would match at every position, so it is refused.
  EXPECT_FALSE(StrReplaceAll(text, "", "y", FALSE));
  char small[8] = "abab";
  EXPECT_FALSE(StrReplaceAll(small, sizeof small, "b", "bcd", FALSE));  // 10 bytes needed
  // When the result does not fit, the buffer keeps its old text; nothing is replaced halfway.
  EXPECT_STREQ(small, "abab");
  EXPECT_TRUE(StrReplaceAll(small, sizeof small, "b", "c", FALSE));
  EXPECT_STREQ(small, "acac");
}

TEST(Strings, ParsersAreStrictAndClearOnFailure) {
  SHORT s = 7;
  EXPECT_TRUE(StrParseShort(" -12 ", &s));
  EXPECT_EQ(s, -12);
  // The last two are well-formed numbers outside the 16-bit range of -32768 to 32767.
  for (const char* bad : {"12a", "", "+", "1.5", "70000", "-32769"}) {
    // Set again before each input, so that the 0 checked below must come from the failed call.
    s = 7;
    EXPECT_FALSE(StrParseShort(bad, &s)) << bad;
    EXPECT_EQ(s, 0) << bad;
  }
  EXPECT_TRUE(StrParseShort("32767", &s));
  LONG l = 7;
  EXPECT_TRUE(StrParseLong("-2147483648", &l));
  EXPECT_EQ(l, INT32_MIN);
  EXPECT_FALSE(StrParseLong("2147483648", &l));
  EXPECT_EQ(l, 0);
  // This is too large even for 64 bits, so the failure cannot depend on a wider type holding the
  // number.
  EXPECT_FALSE(StrParseLong("99999999999999999999", &l));
  double d = 7;
  EXPECT_TRUE(StrParseDouble(" 1.5e3", &d));
  EXPECT_EQ(d, 1500.0);
  EXPECT_FALSE(StrParseDouble("x", &d));
  EXPECT_EQ(d, 0.0);
}

TEST(Strings, ParseFloatsWithNamedValues) {
  float v[4] = {};
  char plain[] = "1, 2.5\t-3";
  EXPECT_EQ(StrParseFloats(plain, 4, nullptr, v), 3);
  EXPECT_FLOAT_EQ(v[2], -3.0f);
  // The table goes by position: entry i gives the word accepted as value i and the number it
  // stands for. An empty name accepts any word, and a null name accepts none.
  const StrNamedValue names[] = {{"auto", 9.0f}, {"", 0.0f}, {nullptr, 0.0f}, {"x", 1.0f}};
  char named[] = "AUTO any word 4";
  // AUTO matches without regard to case and gives 9, "any" falls under the empty name and gives 0,
  // and "word" meets the null name, which ends the parse at 2 values.
  EXPECT_EQ(StrParseFloats(named, 4, names, v), 2);  // position 2 takes no word
  EXPECT_FLOAT_EQ(v[0], 9.0f);
  EXPECT_FLOAT_EQ(v[1], 0.0f);
  char wrongName[] = "other";
  EXPECT_EQ(StrParseFloats(wrongName, 4, names, v), 0);
  char blank[] = "   ";
  EXPECT_EQ(StrParseFloats(blank, 4, names, v), 0);
  char more[] = "1 2 3";
  // Reading stops when the given number of values is filled; the third number is left.
  EXPECT_EQ(StrParseFloats(more, 2, nullptr, v), 2);
}

TEST(Strings, Formatting) {
  EXPECT_STREQ(StrFormatLongGrouped(-1234567, ','), "-1,234,567");
  EXPECT_STREQ(StrFormatLongGrouped(999, ','), "999");
  // The smallest value has no positive counterpart in 32 bits, so simply negating it before
  // grouping would overflow.
  EXPECT_STREQ(StrFormatLongGrouped(INT32_MIN, ','), "-2,147,483,648");
  EXPECT_STREQ(StrFormatULongGrouped(4294967295u, ' '), "4 294 967 295");
  // Fractions of a second are cut, not rounded: 7384.9 gives 2:03:04. Hours are not padded,
  // minutes and seconds are.
  EXPECT_STREQ(StrFormatSeconds(2 * 3600 + 3 * 60 + 4.9), "2:03:04");
  EXPECT_STREQ(StrFormatSeconds(36000), "10:00:00");
  EXPECT_STREQ(StrFormatSeconds(59.99), "0:00:59");
}

TEST(Strings, SplitAt) {
  std::string left, right;
  EXPECT_TRUE(StrSplitAt("key = \"a b\" ", '=', &left, &right));
  // The left part keeps its blanks, while the right part is trimmed and loses its quotes.
  EXPECT_EQ(left, "key ");
  EXPECT_EQ(right, "a b");
  EXPECT_FALSE(StrSplitAt("nothing", '=', &left, &right));
  EXPECT_EQ(left, "nothing");
  EXPECT_EQ(right, "");
  // The split is at the first separator, and a side that is not wanted may be null.
  EXPECT_TRUE(StrSplitAt("a=b=c", '=', &left, nullptr));
  EXPECT_EQ(left, "a");
}

TEST(Strings, WordWrap) {
  // With width 5, "aaa " leaves no room for "bbb", so the break comes after the blank, which stays
  // on the line. A word longer than the width is cut: "abcdefgh" at 3 gives abc, def and gh.
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"aaa bbb ccc", 5, "aaa \r\nbbb \r\nccc"},
      {"abcdefgh", 3, "abc\r\ndef\r\ngh"},
      {"short", 10, "short"},
      {"ab cd\nef gh", 5, "ab cd\nef gh"},  // a break in the text starts a new line
  };
  for (const Case& c : cases) {
    char* wrapped = StrWordWrap(c.text, c.width);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_STREQ(wrapped, c.expected) << c.text;
    // The caller owns the wrapped text and must release it with free.
    std::free(wrapped);
  }
}

TEST(Strings, TokensFollowTheTextConventions) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"\"x y\", z", {"x y", "z"}},
      {"a,b  c\td", {"a", "b", "c", "d"}},
      {"colour rgb(1,2,3), \"name, with comma\"", {"colour", "rgb(1,2,3)", "name, with comma"}},
      {"  ", {}},
      {"\"tab\there\"", {"tab\there"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StrSplitTokens(c.line), c.tokens) << c.line;
}

TEST(Strings, DumpList) {
  const char list[] = "one\0two\0three\0";
  FILE* out = std::tmpfile();
  // The result points at the first entry not yet written, so a long list can be dumped in steps;
  // null means that the end was reached.
  LPCSTR rest = StrDumpList(list, 2, out);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "three");
  EXPECT_EQ(StrDumpList(rest, 5, out), nullptr);
  std::rewind(out);
  char text[64] = {};
  // The lines take 6, 6 and 8 bytes with their newlines, which makes 20.
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, out), 20u);
  EXPECT_STREQ(text, "s=one\ns=two\ns=three\n");
  std::fclose(out);
}

// The shortest text of a float reads back to the same float, where "%g" loses metres.
TEST(StrFormatFloat, ShortestTextReadsBackExactly) {
  char text[32];
  struct Case {
    float value;
    const char* text;
  } cases[] = {{5234567.0f, "5234567"},
               {0.1f, "0.1"},
               {-2.5f, "-2.5"},
               {0, "0"},
               {5432123.5f, "5432123.5"},
               {1e-7f, "1e-07"},
               {3.4028235e38f, "3.4028235e+38"}};
  for (const Case& c : cases) EXPECT_STREQ(StrFormatFloat(c.value, text), c.text);
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover the whole range of exponents, very small numbers included, which
    // evenly spread values would hardly reach.
    std::uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, 4);
    // Infinity and NaN are skipped; a NaN would fail the comparison below because it never equals
    // itself.
    if (!std::isfinite(value)) continue;
    StrFormatFloat(value, text);
    // The comparison is exact on purpose: one digit too few would read back as a neighbouring
    // float.
    EXPECT_EQ(std::strtof(text, nullptr), value) << text;
  }
}

}  // namespace
