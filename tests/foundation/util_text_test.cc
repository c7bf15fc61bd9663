#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/names.h"
#include "foundation/util/path_utils.h"
#include "foundation/util/text_utils.h"

namespace tebin {
namespace {

TEST(CutToken, TakesThePartBeforeTheFirstSeparator) {
  struct Case {
    const char* text;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {"a,b", "a", "b"}, {",b", "", "b"}, {"ab", "ab", ""}, {"a,b,c", "a", "b,c"}, {"", "", ""}, {",", "", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CutToken(&text, ','), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(GroupThousands, InsertsDotsFromTheRightAndRemoveDotsUndoesThem) {
  struct Case {
    const char* plain;
    const char* grouped;
  };
  const Case cases[] = {
      {"123", "123"},         {"1234", "1.234"},     {"1234567", "1.234.567"}, {"123456", "123.456"},
      {"-1234", "-1.234"},    {"  250000", "  250.000"}, {"", ""},             {"abc", "abc"},
  };
  for (const Case& c : cases) {
    std::string text = c.plain;
    GroupThousands(&text);
    EXPECT_EQ(text, c.grouped);
    RemoveDots(&text);
    EXPECT_EQ(text, c.plain);
  }
}

TEST(ParseTruncatedULong, ReadsARealNumberAndTruncatesIt) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  const Case cases[] = {
      {"12.7", 12},          {"173", 173},   {" 173 m", 173},       {"", 0},
      {"abc", 0},            {"-3", 0},      {"0.9", 0},            {"4294967295", 4294967295u},
      {"99999999999", 4294967295u},          {"123456789012.5", 4294967295u},  // 11 characters read
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTruncatedULong(c.text), c.value) << c.text;
}

TEST(LevelAbbreviation, NamesLevelsZeroToSeven) {
  const char* expected[] = {"Naz.", "Sta.", "Reg.", "Pro.", "Com.", "Fra.", "Str.", "Fra.", ""};
  for (int level = 0; level <= 8; ++level) EXPECT_EQ(LevelAbbreviation(level), expected[level]) << level;
  EXPECT_EQ(LevelAbbreviation(-1), "");
  EXPECT_EQ(LevelAbbreviation(255), "");
  EXPECT_TRUE(IsVowel('a') && IsVowel('U') && !IsVowel('y') && !IsVowel('\xE0'));
}

TEST(ParseAddress, SplitsIntoNameOutputsAndLevel) {
  struct Case {
    const char* text;
    bool flag;
    const char* name;
    const char* second;
    const char* third;
    int level;
    bool flag_after;
  };
  const Case cases[] = {
      {"Roma,Lazio,Italia,Pro.", false, "Roma", "Lazio", "Italia", 3, false},
      {"Ostia,Roma,Lazio,Fra.", false, "Ostia", "Roma", "Lazio", 5, false},
      {"Ostia,Roma,,Fra.", false, "Ostia", "Roma", "", 7, false},
      {"Roma,Com.", false, "Roma", "Com.", "", 255, false},  // without the flag the 4th part is the level
      {"Roma,Com.", true, "Roma", "", "", 4, false},
      {"Roma,Lazio,Pro.", true, "Roma", "Lazio", "", 3, false},
      {"Ostia,Roma,Lazio,Fra.", true, "Ostia", "Roma", "Lazio", 5, false},
      {"Ostia,Roma,Fra.", true, "Ostia", "Roma", "", 7, false},
      {"Roma", true, "Roma", "", "", 255, true},  // no level text keeps the flag
      {"Roma,Lazio,Italia,Xyz", true, "Roma", "Lazio", "Italia", 255, false},
  };
  for (const Case& c : cases) {
    bool flag = c.flag;
    const ParsedAddress a = ParseAddress(c.text, &flag);
    EXPECT_EQ(a.name, c.name) << c.text;
    EXPECT_EQ(a.second, c.second) << c.text;
    EXPECT_EQ(a.third, c.third) << c.text;
    EXPECT_EQ(a.level, c.level) << c.text;
    EXPECT_EQ(flag, c.flag_after) << c.text;
  }
  EXPECT_EQ(ParseAddress("Roma,Lazio,Italia,Naz.", nullptr).level, 0);
}

TEST(ParseQualifiedName, LooksUpTheQualifierThroughTheCaller) {
  std::vector<std::string> asked;
  const StreetTypeFinder find = [&asked](std::string_view q) {
    asked.emplace_back(q);
    return q == "V.le" || q == "Viale" ? 12 : 0;
  };
  QualifiedName n = ParseQualifiedName("Roma,V.le", find);
  EXPECT_EQ(n.name, "Roma");
  EXPECT_EQ(n.type, 12);
  n = ParseQualifiedName("Roma,Viale,extra", find);
  EXPECT_EQ(n.type, 12);
  n = ParseQualifiedName("Roma", find);
  EXPECT_EQ(n.name, "Roma");
  EXPECT_EQ(n.type, 0);
  n = ParseQualifiedName(",V.le", find);
  EXPECT_EQ(n.name, "");
  EXPECT_EQ(n.type, 12);
  EXPECT_EQ(asked, (std::vector<std::string>{"V.le", "Viale", "", "V.le"}));
  EXPECT_EQ(ParseQualifiedName("Roma,V.le", nullptr).type, 0);
}

TEST(SplitPath, TakesTheExtensionFromTheFileNameOnly) {
  const std::string path = "/maps/v1.2/monaco.ktr";
  EXPECT_EQ(SplitPath(path, kPathDrive | kPathFolder | kPathName), "/maps/v1.2/monaco");
  EXPECT_EQ(SplitPath(path, kPathDrive | kPathFolder), "/maps/v1.2/");
  EXPECT_EQ(SplitPath(path, kPathName | kPathExtension), "monaco.ktr");
  EXPECT_EQ(SplitPath(path, kPathExtension), ".ktr");
  EXPECT_EQ(SplitPath("/maps/v1.2/monaco", kPathExtension), "");
  EXPECT_EQ(SplitPath("/maps/v1.2/monaco", kPathName), "monaco");
  EXPECT_EQ(SplitPath("C:/maps/a.b.gif", kPathDrive | kPathName), "C:a.b");
  EXPECT_EQ(FileNamePart("/maps/v1.2/monaco.ktr"), "monaco.ktr");
  EXPECT_EQ(FolderPart("/maps/v1.2/monaco.ktr"), "/maps/v1.2");
  EXPECT_EQ(FolderPart("/monaco.ktr"), "/");
  EXPECT_EQ(FolderPart("monaco.ktr"), "");
}

TEST(GetPathRoot, GivesDriveShareOrRootAndNothingForRelativePaths) {
  EXPECT_EQ(GetPathRoot("C:\\maps\\net"), "C:\\");
  EXPECT_EQ(GetPathRoot("\\\\server\\share\\maps\\net"), "\\\\server\\share");
  EXPECT_EQ(GetPathRoot("\\\\server\\share"), "\\\\server\\share");
  EXPECT_EQ(GetPathRoot("\\\\server\\"), std::nullopt);
  EXPECT_EQ(GetPathRoot("/home/maps"), "/");
  EXPECT_EQ(GetPathRoot("maps/net"), std::nullopt);
  EXPECT_EQ(GetPathRoot(""), std::nullopt);
}

TEST(GetProgramFolder, NamesTheFolderOfTheRunningProgram) {
  const std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_EQ(GetPathRoot(folder), "/");
}

TEST(StringPrintf, FormatsTextsOfAnyLengthWhole) {
  EXPECT_EQ(StringPrintf("totalMaps = %05d\r\n", 42), "totalMaps = 00042\r\n");
  EXPECT_EQ(StringPrintf("%s", ""), "");
  // Long paths in messages once stopped at a fixed buffer's end.
  const std::string path(3000, 'p');
  const std::string text = StringPrintf("Error on line \"%d\" of file \"%s\": ", 7, path.c_str());
  EXPECT_EQ(text, "Error on line \"7\" of file \"" + path + "\": ");
}

TEST(FillPlaceholders, PutsTheValuesInPlaceOfTheMarksInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
    const char* filled;
  };
  const Case cases[] = {
      {"Apro %s?", {"a.ktr"}, "Apro a.ktr?"},
      {"%s", {""}, ""},
      {"nessun segno", {"x"}, "nessun segno"},
      {"%s:\nnon trovo %s", {"Bar", "Ristoranti"}, "Bar:\nnon trovo Ristoranti"},
      // Marks beyond the values stay; values beyond the marks are unused.
      {"%s e %s", {"x"}, "x e %s"},
      {"%s", {"x", "y"}, "x"},
      // A value is never read as a format, nor searched for marks again.
      {"file %s, poi %s", {"100%s %d", "fine"}, "file 100%s %d, poi fine"},
      // Only "%s" is a mark; a lone '%' at the end is text.
      {"50%% di %s %", {"tutto"}, "50%% di tutto %"},
  };
  for (const Case& c : cases) {
    std::string filled;
    switch (c.values.size()) {
      case 1: filled = FillPlaceholders(c.text, {c.values[0]}); break;
      case 2: filled = FillPlaceholders(c.text, {c.values[0], c.values[1]}); break;
    }
    EXPECT_EQ(filled, c.filled) << c.text;
  }
  EXPECT_EQ(FillPlaceholders("%s", {}), "%s");
}

}  // namespace
}  // namespace tebin
