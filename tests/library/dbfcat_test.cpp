// The dBase dictionary over tables made by shapelib's dbfcreate/dbfadd: catalogue entries and
// links with their drive rules, field descriptions, a damaged dictionary named in one box, and
// the field-selection cases.
#include "library/dbfcat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/dbf.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

// Loads catalogues, link tables and field descriptions from prepared dBase files under one data
// folder and compares the results with exact values. A case fills a table object from a path,
// queries it, and often loads the same object again to show that nothing of the first load
// remains. Message box answers are shared state: an expected box is queued before the call that
// raises it. The FieldSelection cases stand outside the fixture and test the parser for column
// lists.
const std::string kDir = std::string(KESTROV_TEST_DATA) + "/dbfcat";

class DbfCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { TestClearAnswers(); }
  // An answer still pending here means that a box the test expected never appeared.
  void TearDown() override { EXPECT_EQ(TestPendingAnswers(), 0); }
};

TEST_F(DbfCatalogTest, CatalogueNamesTablesWithoutDriveOrExtension) {
  DbfCatalog catalog;
  DbfCatalogNew(&catalog, (kDir + "/wells.dbf").c_str());
  ASSERT_EQ(catalog.count, 3);
  EXPECT_TRUE(DbfCatalogIsLoaded(&catalog));
  EXPECT_EQ(DbfCatalogFind(&catalog, (kDir + "/WELLS.DBF").c_str()), 0);
  // The drive prefix, the letter case and the extension play no part in the match, but the folder
  // does: owners is found under sub.
  EXPECT_EQ(DbfCatalogFind(&catalog, ("c:" + kDir + "/sub/owners.dbf").c_str()), 1);
  EXPECT_EQ(DbfCatalogFind(&catalog, (kDir + "/other.dbf").c_str()), -1);
  EXPECT_STREQ(DbfCatalogGetDescription(&catalog, (kDir + "/claims").c_str()), "Mining claims");
  // An unknown table gives an empty string, not null, so the result can be compared or printed
  // directly.
  EXPECT_STREQ(DbfCatalogGetDescription(&catalog, "nowhere.dbf"), "");
  char path[MAX_PATH];
  EXPECT_EQ(std::string(DbfCatalogGetFieldFile(&catalog, (kDir + "/wells.dbf").c_str(), path)),
            kDir + "/wellflds.dbf");
  EXPECT_STREQ(DbfCatalogGetFieldFile(&catalog, (kDir + "/claims.dbf").c_str(), path), "");
  // "d" and anything but "p" are content d.
  EXPECT_TRUE(DbfCatalogHasContentD(&catalog, (kDir + "/wells.dbf").c_str()));
  EXPECT_FALSE(DbfCatalogHasContentD(&catalog, (kDir + "/sub/Owners.dbf").c_str()));
  EXPECT_TRUE(DbfCatalogHasContentD(&catalog, (kDir + "/claims.dbf").c_str()));
  // The rule "anything but p" holds for catalogued tables only; a table that is not listed gives
  // FALSE.
  EXPECT_FALSE(DbfCatalogHasContentD(&catalog, "nowhere"));
  // Named directly, and without the optional column.
  DbfCatalogNew(&catalog, (kDir + "/nofieldfile/ZFILES.DBF").c_str());
  // The object held three entries before this load, so a count of 1 shows that loading replaces
  // them.
  ASSERT_EQ(catalog.count, 1);
  EXPECT_EQ(catalog.entries[0].fieldFile, "");
}

TEST_F(DbfCatalogTest, LinksKeepADriveTheyNameAndCompleteTheRest) {
  DbfLinkTable links;
  DbfLinksNew(&links, (kDir + "/claims.dbf").c_str());
  ASSERT_EQ(DbfLinksGetCount(&links), 3);
  const DbfLink* owners = DbfLinksGetLink(&links, 0);
  // The named drive and folder stay as written, backslashes included, whereas the links without a
  // drive come back under kDir.
  EXPECT_EQ(owners->toFile, "d:\\data\\owners");
  EXPECT_EQ(owners->toHasDrive, 1);
  EXPECT_EQ(owners->fromFile, kDir + "/wells");
  EXPECT_EQ(owners->fromField, "Owner");
  EXPECT_EQ(owners->multiple, 0);
  EXPECT_EQ(DbfLinksGetLink(&links, 1)->toFile, kDir + "/claims");
  EXPECT_EQ(DbfLinksGetLink(&links, 1)->multiple, 1);  // blank
  // Valid indices are 0 to 2; one past the end gives null.
  EXPECT_EQ(DbfLinksGetLink(&links, 3), nullptr);
  EXPECT_TRUE(DbfLinkMatchesFromFile(owners, (kDir + "/Wells.dbf").c_str()));
  EXPECT_FALSE(DbfLinkMatchesFromFile(owners, (kDir + "/claims.dbf").c_str()));
  EXPECT_EQ(DbfLinksFindByToFile(&links, "D:\\DATA\\OWNERS.DBF"), 0);
  EXPECT_EQ(DbfLinksFindByToFile(&links, (kDir + "/claims.dbf").c_str()), 1);
  EXPECT_EQ(DbfLinksFindByToFile(&links, (kDir + "/sub/owners").c_str()), 2);
  // Whole paths are compared. Two links lead to a file called owners, yet the bare name matches
  // neither.
  EXPECT_EQ(DbfLinksFindByToFile(&links, "owners.dbf"), -1);
  DbfLinksResetDepths(&links);
  // Depths must be reset first, so that the unset mark is what a file reads as until a depth is
  // stored for it.
  EXPECT_EQ(DbfLinksGetDepth(&links, (kDir + "/claims.dbf").c_str()), kDbfLinkDepthUnset);
  DbfLinksSetDepth(&links, (kDir + "/claims.dbf").c_str(), 3);
  EXPECT_EQ(DbfLinksGetDepth(&links, (kDir + "/claims.dbf").c_str()), 3);
  EXPECT_EQ(DbfLinksGetDepth(&links, "nowhere"), 0);
}

TEST_F(DbfCatalogTest, FieldDescriptionsByName) {
  DbfFieldDescTable table;
  const std::string wells = kDir + "/wells.dbf";
  ASSERT_TRUE(DbfFieldDescNew(&table, wells.c_str(), (kDir + "/wellflds").c_str()));
  ASSERT_EQ(DbfFieldDescGetCount(&table), 3);
  EXPECT_STREQ(DbfFieldDescLookup(&table, "DEPTH"), "Depth drilled (m)");
  EXPECT_STREQ(DbfFieldDescLookup(&table, "Owner"), "");
  EXPECT_STREQ(DbfFieldDescGetName(&table, 2), "FieldNameT");
  // Index 3 is one past the last of three descriptions and gives an empty string.
  EXPECT_STREQ(DbfFieldDescGetName(&table, 3), "");
  EXPECT_EQ(DbfFieldDescGetFilePath(&table), kDir + "/wellflds.dbf");
  EXPECT_EQ(DbfFieldDescGetDbfPath(&table), wells);
  // No description table, named or not: empty, and no fault.
  EXPECT_TRUE(DbfFieldDescNew(&table, wells.c_str(), "  "));
  // The three descriptions of the first load are gone, although the call itself reports success.
  EXPECT_EQ(DbfFieldDescGetCount(&table), 0);
  EXPECT_TRUE(DbfFieldDescNew(&table, wells.c_str(), (kDir + "/absent").c_str()));
  EXPECT_EQ(DbfFieldDescGetCount(&table), 0);
}

// A dictionary that is there but cannot be used is named in one box; a missing one is quiet.
TEST_F(DbfCatalogTest, AnUnusableDictionaryIsNamedAndNothingIsKept) {
  DbfCatalog catalog;
  // The answer is queued before the load, because the box comes up inside DbfCatalogNew.
  TestAnswerMessageBox(IDOK,
                       "missingcolumn/zfiles.dbf' cannot be used: it has no column \"Descript\"");
  DbfCatalogNew(&catalog, (kDir + "/missingcolumn/wells.dbf").c_str());
  EXPECT_EQ(catalog.count, 0);
  DbfLinkTable links;
  TestAnswerMessageBox(IDOK, "norecords/zlinks.dbf' cannot be used: it has no records");
  DbfLinksNew(&links, (kDir + "/norecords/x.dbf").c_str());
  EXPECT_FALSE(DbfLinksIsLoaded(&links));
  // No answer is queued for this load or the next one. The total of two boxes at the end confirms
  // that both stayed quiet.
  DbfLinksNew(&links, (kDir + "/nofieldfile/wells.dbf").c_str());
  DbfCatalogNew(&catalog, "/nonexistent/folder/wells.dbf");
  EXPECT_EQ(links.count + catalog.count, 0);
  EXPECT_EQ(TestLastMessageBoxes().size(), 2u);
}

TEST(FieldSelection, ParsesLettersAndNamesAgainstTheTable) {
  DbfFile wells;  // Name, Date, Depth, Owner, Code
  TestClearAnswers();
  ASSERT_TRUE(DbfOpen(&wells, (kDir + "/wells.dbf").c_str(), nullptr, TRUE));
  struct Case {
    const char* text;
    // Holds field indices in the order chosen. With a leading minus the list keeps the table's
    // full length, and each field left out becomes -1.
    std::vector<int> fields;  // empty: refused
    bool subset;
  };
  // S takes column letters and N takes names, in either case. "-S,B" drops column 1 of five and
  // gives 0, -1, 2, 3, 4; "-S,A-E" would leave nothing and is refused. F would be index 5, past
  // the last field, and C-A runs backwards, so both are refused. Repeats are kept, as "S,A,A"
  // shows.
  const Case cases[] = {
      {"S,A-C", {0, 1, 2}, true},
      {"-S,B", {0, -1, 2, 3, 4}, true},
      {"-S,A-E", {}, false},
      {"N,Name,Date-Depth", {0, 1, 2}, true},
      {"n,Name,Nope", {}, false},
      {"SX,A", {}, false},
      {"S,AAA", {}, false},
      {"  s  a ,, e ", {0, 4}, true},
      {"S,A-E", {0, 1, 2, 3, 4}, false},
      {"S,A,A", {0, 0}, true},
      {"S,C-A", {}, false},
      {"S,F", {}, false},
      {"S", {}, false},
      {"-N,owner-code", {0, 1, 2, -1, -1}, true},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[64];
    // Parsing squeezes the text in place, so each case needs a writable copy.
    std::snprintf(text, sizeof text, "%s", c.text);
    FieldSelection s;
    EXPECT_EQ(FieldSelParse(&s, text, &wells), c.fields.empty() ? FALSE : TRUE);
    // A fatal check, because the loop below indexes c.fields by this count. A refused text must
    // leave a count of 0.
    ASSERT_EQ(FieldSelGetCount(&s), int(c.fields.size()));
    for (int i = 0; i < FieldSelGetCount(&s); ++i)
      EXPECT_EQ(FieldSelGetField(&s, i), c.fields[std::size_t(i)]);
    EXPECT_EQ(bool(FieldSelIsSubset(&s)), c.subset);
    // Out of range gives the index itself.
    EXPECT_EQ(FieldSelGetField(&s, 7), 7);
  }
  // A refused text reads as it was, squeezed, to be shown again.
  char text[] = " S , AAA ";
  FieldSelection s;
  EXPECT_FALSE(FieldSelParse(&s, text, &wells));
  EXPECT_STREQ(text, "S,AAA");
  // The buffer has 10 bytes from its first text, enough for the 5 of "-S,B".
  EXPECT_TRUE(FieldSelParse(&s, std::strcpy(text, "-S,B"), &wells));
  EXPECT_TRUE(FieldSelContains(&s, 4));
  EXPECT_FALSE(FieldSelContains(&s, 1));
  DbfClose(&wells);
}

TEST(FieldSelection, ColumnLetters) {
  // Two-letter columns follow the 26 single ones: "aZ" is 26 + 25 = 51 and "ZZ" is 26 * 26 + 25 =
  // 701. Three letters, a digit or an empty text give -1.
  const std::pair<const char*, int> cases[] = {{"A", 0},    {"z", 25},  {"AA", 26}, {"aZ", 51},
                                               {"ZZ", 701}, {"A1", -1}, {"", -1},   {"ABC", -1}};
  for (auto [text, column] : cases) EXPECT_EQ(FieldSelColumnFromLetters(text), column) << text;
}

}  // namespace
