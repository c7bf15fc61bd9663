#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/document.h"

namespace tebin {
namespace {

const char kOriginal[] =
    "; settings\r\n"
    "[Paths]\r\n"
    "Data = C:\\MAPS\\  \r\n"
    "Images=\"img\"\r\n"
    "\r\n"
    "[Records]\n"
    "Language=0\n";

TEST(IniFile, LooksUpSectionsAndKeysWithoutCaseAndTrimsValues) {
  IniFile ini;
  ini.Parse(kOriginal);
  EXPECT_EQ(ini.GetString("paths", "DATA", "x"), "C:\\MAPS\\");
  EXPECT_EQ(ini.GetString("PATHS", "images", "x"), "img");
  EXPECT_EQ(ini.GetString("Paths", "Missing", "fallback"), "fallback");
  EXPECT_EQ(ini.GetString("Nowhere", "Data", "d"), "d");
  EXPECT_EQ(ini.GetInt("records", "language", 9), 0);
  EXPECT_EQ(ini.GetString("Paths", "Data", "", 4), "C:\\M");
}

TEST(IniFile, ChangingOneKeyKeepsEveryOtherByte) {
  IniFile ini;
  ini.Parse(kOriginal);
  ini.SetString("PATHS", "data", "D:\\X");
  std::string expected = kOriginal;
  expected.replace(expected.find("Data = C:\\MAPS\\  "), 17, "data=D:\\X");
  EXPECT_EQ(ini.Render(), expected);
}

TEST(IniFile, NewKeysGoAtTheEndOfTheirSectionAndNewSectionsAtTheEnd) {
  IniFile ini;
  ini.Parse(kOriginal);
  ini.SetString("Paths", "Net", "rete");
  ini.SetInt("Other", "N", -3);
  EXPECT_EQ(ini.Render(),
            "; settings\r\n[Paths]\r\nData = C:\\MAPS\\  \r\nImages=\"img\"\r\nNet=rete\r\n\r\n"
            "[Records]\nLanguage=0\n[Other]\r\nN=-3\r\n");
  EXPECT_EQ(ini.GetInt("other", "n", 0), -3);
}

// Lookups use an index kept across edits: every edit below must leave each
// lookup as a fresh parse of the rendered text finds it.
TEST(IniFile, LookupsAfterEditsMatchAFreshParse) {
  IniFile ini;
  ini.Parse("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=shadowed\r\nz=3\r\n");
  auto expect_same = [&](const char* step) {
    IniFile fresh;
    fresh.Parse(ini.Render());
    for (const char* section : {"A", "b", "C"})
      for (const char* key : {"x", "Y", "z", "w", "k500"})
        EXPECT_EQ(ini.Find(section, key), fresh.Find(section, key)) << step << " [" << section << "] " << key;
  };
  expect_same("parsed");
  EXPECT_EQ(ini.GetString("a", "x"), "1");  // the first section of a name wins
  EXPECT_FALSE(ini.Find("A", "z"));
  ini.SetString("A", "w", "4");  // before the blank line and [B]: shifts lines
  expect_same("added in the middle");
  ini.SetString("C", "k1", "v");  // a new last section
  for (int i = 2; i <= 1000; ++i) ini.SetString("C", 'k' + std::to_string(i), std::to_string(i));
  expect_same("appended");
  EXPECT_EQ(ini.GetString("C", "K500"), "500");
  ini.DeleteKey("B", "y");
  expect_same("key deleted");
  ini.DeleteSection("A");
  expect_same("section deleted");
  EXPECT_EQ(ini.GetString("A", "z"), "3");  // the second [a] is now the first
}

TEST(IniFile, SaveAndReloadThroughTheFileSystem) {
  testing::TempDir dir;
  const std::string path = dir.File("sub/set.ini");
  ASSERT_TRUE(Env::Default()->CreateDir(dir.File("sub")));
  ASSERT_TRUE(WriteProfileString(path, "A", "k", "v1"));
  ASSERT_TRUE(WriteProfileString(path, "a", "K", "v2"));
  EXPECT_EQ(testing::ReadFile(path), "[A]\r\nK=v2\r\n");
  EXPECT_EQ(ReadProfileString(path, "A", "k"), "v2");
  EXPECT_EQ(ReadProfileInt(dir.File("missing.ini"), "A", "k", 42), 42);
}

// The person's own configuration folders are made for their files; any
// other settings file goes only into a folder that is there (a set moved
// away while open is not made again at its old place).
TEST(IniFile, OnlyThePersonsConfigurationFoldersAreMade) {
  testing::TempDir dir;
  const char* was = std::getenv("XDG_CONFIG_HOME");
  const std::string previous = was ? was : "";
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  struct Case {
    const char* name;
    std::string path;
    bool made;
  };
  const Case cases[] = {
      {"the profile", ApplicationProfilePath(), true},
      {"a file below the profile's folder", dir.File("config/tebin/tutorial/marks.ini"), true},
      {"a set's settings", dir.File("sets/monaco/monaco.ktr"), false},
      {"a network's settings", dir.File("sets/monaco/rete/pathparm.dat"), false},
      {"a folder beside the configuration", dir.File("config/tebin-other/x.ini"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini(c.path);
    ASSERT_TRUE(ini.SetString("A", "k", "v"));
    EXPECT_EQ(ini.Save(), c.made);
    EXPECT_EQ(Env::Default()->FileExists(c.path), c.made);
    EXPECT_EQ(Env::Default()->IsDirectory(FolderOf(c.path)), c.made);
  }
  EXPECT_FALSE(Env::Default()->IsDirectory(dir.File("sets")));
  if (was) {
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(IniFile, ProfileLivesUnderXdgConfigHome) {
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(ApplicationProfilePath(), "/tmp/xdg-test/tebin/tebin.ini");
}

// A line break inside a text would end its line early and leave a stray
// line in the file: the writer refuses it whole, in any part of a key.
TEST(IniFile, ALineBreakInASectionKeyOrValueIsRefusedAndNothingWritten) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"LF in the value", "Recent File List", "File1", "/sets/a\nb/monaco.ktr"},
      {"CR in the value", "Recent File List", "File1", "/sets/a\rb/monaco.ktr"},
      {"CRLF ending the value", "Records", "Language", "1\r\n"},
      {"LF in the key", "Records", "Lang\nuage", "1"},
      {"CR in the section", "Rec\rords", "Language", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string path = dir.File("tebin.ini");
    testing::WriteFile(path, kOriginal);
    EXPECT_FALSE(WriteProfileString(path, c.section, c.key, c.value));
    EXPECT_EQ(testing::ReadFile(path), kOriginal);

    // Through the class: the refused text never enters the profile, and a
    // save keeps what it holds, the keys set before and after.
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_TRUE(ini.SetString("Paths", "Net", "rete"));
    EXPECT_FALSE(ini.SetString(c.section, c.key, c.value));
    EXPECT_TRUE(ini.SetString("Paths", "Gis", "GIS"));
    EXPECT_EQ(ini.Render().find("Language=1\r\n"), std::string::npos);
    const std::string held = ini.Render();
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(testing::ReadFile(path), held);
    IniFile saved(path);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetString("Paths", "Net"), "rete");
    EXPECT_EQ(saved.GetString("Paths", "Gis"), "GIS");
    EXPECT_EQ(saved.Render(), held);
  }
}

// Runs each body in a process of its own, all let go at once; each body's
// result is its process's exit status, and each must end with 0.
void RunTogether(const std::vector<std::function<int()>>& bodies) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::vector<pid_t> children;
  for (const auto& body : bodies) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every process starts when the parent closes the pipe.
      char go;
      ::close(ready[1]);
      if (::read(ready[0], &go, 1) != 0) ::_exit(3);
      ::_exit(body());
    }
    children.push_back(child);
  }
  ::close(ready[0]);
  ::close(ready[1]);
  for (size_t n = 0; n < children.size(); ++n) {
    int status = 0;
    ASSERT_EQ(::waitpid(children[n], &status, 0), children[n]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << n << " failed";
  }
}

// `count` keys "k0"... of a section of their own, written one call each;
// 0 when every write succeeded.
int WriteKeys(const std::string& profile, const std::string& section, int count) {
  int failed = 0;
  for (int i = 0; i < count; ++i)
    if (!WriteProfileString(profile, section, "k" + std::to_string(i), "v")) ++failed;
  return failed == 0 ? 0 : 1;
}

int MissingKeys(const IniFile& profile, const std::string& section, int count) {
  int missing = 0;
  for (int i = 0; i < count; ++i)
    if (!profile.Find(section, "k" + std::to_string(i))) ++missing;
  return missing;
}

// Two programs changing the profile at once, as two programs ending
// together do: each write succeeds and keeps the other's keys.
TEST(IniFile, ProfileWritesOfTwoProcessesAtOnceAllLand) {
  testing::TempDir home;
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  const std::string profile = ApplicationProfilePath();
  constexpr int kWrites = 150;
  RunTogether({[&] { return WriteKeys(profile, "Program0", kWrites); },
               [&] { return WriteKeys(profile, "Program1", kWrites); }});
  IniFile written(profile);
  ASSERT_TRUE(written.Load());
  EXPECT_EQ(MissingKeys(written, "Program0", kWrites) + MissingKeys(written, "Program1", kWrites), 0);
}

// One program saving its recent-file list at every set it opens while
// another writes keys of its own: the list's saves take their turn with the
// other's writes, so every key lands and the list is the one the first
// program left, not an older one a write read before it.
TEST(IniFile, RecentFileListSavedWhileAnotherProcessWritesKeepsBoth) {
  testing::TempDir home, sets;
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  const std::string profile = ApplicationProfilePath();
  constexpr int kOpens = 150, kListed = 4, kSets = 7;
  const auto set = [&](int i) { return AbsolutePath(sets.File("set" + std::to_string(i % kSets) + ".ktr")); };
  RunTogether({[&] {
                 Application app;
                 app.LoadStdProfileSettings(kListed);
                 for (int i = 0; i < kOpens; ++i) app.AddToRecentFileList(set(i));
                 return 0;
               },
               [&] { return WriteKeys(profile, "Other", kOpens); }});
  IniFile written(profile);
  ASSERT_TRUE(written.Load());
  EXPECT_EQ(MissingKeys(written, "Other", kOpens), 0);
  for (int k = 0; k < kListed; ++k)
    EXPECT_EQ(written.GetString("Recent File List", "File" + std::to_string(k + 1)), set(kOpens - 1 - k)) << k;
}

// The recent-file list keeps a set whose path holds a line break out: the
// profile is written as before, without a stray line.
TEST(IniFile, ASetWhosePathHoldsALineBreakStaysOutOfTheRecentList) {
  testing::TempDir home;
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  Application app;
  app.LoadStdProfileSettings(4);
  app.AddToRecentFileList("/sets/monaco/monaco.ktr");
  const std::string before = testing::ReadFile(ApplicationProfilePath());
  for (const char* path : {"/sets/a\nb/monaco.ktr", "/sets/a\rb/monaco.ktr"}) {
    app.AddToRecentFileList(path);
    EXPECT_EQ(app.recent_files(), std::vector<std::string>{"/sets/monaco/monaco.ktr"});
    EXPECT_EQ(testing::ReadFile(ApplicationProfilePath()), before);
  }
}

// Where the profile goes: XDG_CONFIG_HOME when absolute (a relative one
// would move with the working folder), then the home, $HOME or the
// account's from the password database; with no home at all there is no
// profile, and no write makes one. Each case runs in a process of its own.
TEST(IniFile, TheProfileFollowsTheAccountsHomeAndIsNotKeptWithoutOne) {
  testing::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const struct passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  const std::string account_home = account->pw_dir;
  uid_t stranger = 54321;  // an id the password database does not know
  while (::getpwuid(stranger)) ++stranger;
  struct Case {
    const char* name;
    const char* home;  // nullptr: unset
    const char* xdg;   // nullptr: unset
    bool stranger;     // run as an account with no home
    std::string profile;
  };
  const Case cases[] = {
      {"no HOME", nullptr, nullptr, false, account_home + "/.config/tebin/tebin.ini"},
      {"a relative XDG_CONFIG_HOME", "/home/given", "config", false, "/home/given/.config/tebin/tebin.ini"},
      {"no home anywhere", nullptr, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunTogether({[&] {
      if (::chdir(dir.path().c_str()) != 0) return 10;
      if (c.home) setenv("HOME", c.home, 1);
      else unsetenv("HOME");
      if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
      else unsetenv("XDG_CONFIG_HOME");
      if (c.stranger && ::setuid(stranger) != 0) return 11;
      if (ApplicationProfilePath() != c.profile) {
        std::fprintf(stderr, "profile at \"%s\"\n", ApplicationProfilePath().c_str());
        return 12;
      }
      if (!c.stranger) return 0;
      // What the program writes as it ends: no failure, no file.
      if (!WriteProfileString(ApplicationProfilePath(), "Records", "Language", "1")) return 13;
      Application app;
      app.LoadStdProfileSettings(4);
      app.AddToRecentFileList(dir.File("monaco.ktr"));
      std::vector<std::string> left;
      Env::Default()->ListDir(dir.path(), &left);
      for (const std::string& name : left) std::fprintf(stderr, "written: %s\n", name.c_str());
      return left.empty() ? 0 : 14;
    }});
  }
}

}  // namespace
}  // namespace tebin
