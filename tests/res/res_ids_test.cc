// The named ids of res/include against the files of res/: every id the
// templates, menus, tool bars, accelerators and string table use has a name,
// and every name stands for an id that is there.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/frame_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/ui/resources.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

namespace fs = std::filesystem;

// Every folder name used below is joined to this path, so "english/dialogs" is read from
// res/english/dialogs under the source directory.
const fs::path kResDir = fs::path(TEBIN_SOURCE_DIR) / "res";

// Binary mode hands the parsers the bytes as stored, line ends included. A file that cannot be
// opened gives an empty string, not an error, so it shows up only in what the caller makes of the
// empty text.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The walk does not go into subfolders, which is why callers list "dialogs" and "english/dialogs"
// separately. A missing folder throws from directory_iterator. The order of the files is
// unspecified, so which of two files counts as the first user of an id can differ between file
// systems.
std::vector<fs::path> TextFilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  return files;
}

// The ids the resource files use, each with the first file that uses it.
struct UsedIds {
  // The maps are filled with emplace, which leaves an existing entry alone; that keeps the first
  // file for an id used again later.
  std::map<int, std::string> dialogs, controls, commands, strings, menus, toolbars, accelerators;
};

// Goes down into popups at any depth. A popup's own id is not recorded, and items with id 0 are
// skipped because they stand for no command.
void AddMenuItems(const std::vector<MenuItem>& items, const std::string& file, std::map<int, std::string>* out) {
  for (const auto& item : items) {
    if (item.kind == MenuItem::kPopup) AddMenuItems(item.items, file, out);
    else if (item.id != 0) out->emplace(item.id, file);
  }
}

// The files are parsed once, on the first call, and the result is shared by the tests that follow.
// A parse failure is therefore reported in whichever test calls this first, and the ids gathered
// up to then and after it are still kept.
const UsedIds& Used() {
  static const UsedIds used = [] {
    UsedIds u;
    for (const char* folder : {"dialogs", "english/dialogs"}) {
      for (const auto& path : TextFilesIn(kResDir / folder)) {
        DialogTemplate dlg;
        std::string error;
        EXPECT_TRUE(ParseDialogTemplate(ReadAll(path), &dlg, &error)) << path << ": " << error;
        u.dialogs.emplace(dlg.id, path.string());
        // Controls with an id of 0 or below need no name, so they stay out of the map.
        for (const auto& c : dlg.controls)
          if (c.id > 0) u.controls.emplace(c.id, path.string());
      }
    }
    for (const char* folder : {"menus", "english/menus"}) {
      for (const auto& path : TextFilesIn(kResDir / folder)) {
        MenuTemplate menu;
        std::string error;
        EXPECT_TRUE(ParseMenuTemplate(ReadAll(path), &menu, &error)) << path << ": " << error;
        // Menus, tool bars and accelerators feed one command map. A command found in several of
        // them is reported with its menu file, since menus are read first.
        AddMenuItems(menu.items, path.string(), &u.commands);
        if (menu.id != 0) u.menus.emplace(menu.id, path.string());  // 0: found by its name
      }
    }
    for (const auto& path : TextFilesIn(kResDir / "toolbars")) {
      ToolBarTemplate bar;
      std::string error;
      EXPECT_TRUE(ParseToolBarTemplate(ReadAll(path), &bar, &error)) << path << ": " << error;
      u.toolbars.emplace(bar.id, path.string());
      for (int id : bar.buttons)
        if (id != 0) u.commands.emplace(id, path.string());
    }
    for (const auto& path : TextFilesIn(kResDir / "accelerators")) {
      AcceleratorTable table;
      std::string error;
      EXPECT_TRUE(ParseAcceleratorTable(ReadAll(path), &table, &error)) << path << ": " << error;
      u.accelerators.emplace(table.id, path.string());
      for (const auto& a : table.entries) u.commands.emplace(a.command, path.string());
    }
    StringTable table;
    const fs::path strings = kResDir / "strings" / "italian.txt";
    EXPECT_TRUE(table.LoadFile(strings.string()));
    // The table is asked for each of the 65536 possible ids. The counter is 32 bits wide so that
    // it can pass 0xFFFF and end the loop; a 16-bit one would wrap to 0.
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
      if (table.Has(id)) u.strings.emplace(static_cast<int>(id), strings.string());
    return u;
  }();
  return used;
}

// One row of the test matrix. The pointer to member names the map without touching it, so building
// the parameters reads no files; the map is reached only inside a test through Used().*k.used.
struct IdKind {
  const char* kind;
  std::vector<res::IdName> names;    // one name per value
  std::vector<res::IdName> aliases;  // second names of values above
  std::vector<res::IdName> in_code;  // values that only the code uses
  std::map<int, std::string> UsedIds::*used;
};

// GoogleTest finds this by argument lookup and prints the kind in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const IdKind& k, std::ostream* os) { *os << k.kind; }

template <size_t N>
std::vector<res::IdName> List(const res::IdName (&table)[N]) {
  return {table, table + N};
}

// The string ids of every list.
std::vector<res::IdName> StringIds() {
  std::vector<res::IdName> all = List(res::kStringIds);
  for (const res::IdName& id : res::kFleetStringIds) all.push_back(id);
  for (const res::IdName& id : res::kShownStringIds) all.push_back(id);
  return all;
}

std::vector<IdKind> Kinds() {
  return {
      {"dialog", List(res::kDialogIds), {}, {}, &UsedIds::dialogs},
      {"control", List(res::kControlIds), List(res::kControlIdAliases), List(res::kCodeControlIds),
       &UsedIds::controls},
      {"command", List(res::kCommandIds), {}, List(res::kCodeCommandIds), &UsedIds::commands},
      {"string", StringIds(), {}, {}, &UsedIds::strings},
      {"menu", List(res::kMenuIds), {}, {}, &UsedIds::menus},
      {"toolbar", List(res::kToolbarIds), {}, {}, &UsedIds::toolbars},
      {"accelerator", List(res::kAcceleratorIds), {}, {}, &UsedIds::accelerators},
  };
}

class ResIdsTest : public ::testing::TestWithParam<IdKind> {};

TEST_P(ResIdsTest, EveryIdInResHasAName) {
  const IdKind& k = GetParam();
  std::set<int> named;
  for (const auto& n : k.names) named.insert(n.value);
  const auto& used = Used().*k.used;
  // Without this check a folder with no files would let the loop below pass with nothing compared.
  EXPECT_FALSE(used.empty());
  // Only the main list counts here: an id in res/ that is named just in the in_code or alias list
  // fails.
  for (const auto& [id, file] : used) EXPECT_TRUE(named.count(id)) << k.kind << " " << id << " of " << file;
}

TEST_P(ResIdsTest, EveryNameStandsForAnIdInRes) {
  const IdKind& k = GetParam();
  const auto& used = Used().*k.used;
  for (const auto& n : k.names) EXPECT_TRUE(used.count(n.value)) << n.name << " = " << n.value;
  // A code-made id that res/ comes to use belongs in the main list.
  for (const auto& n : k.in_code) EXPECT_FALSE(used.count(n.value)) << n.name << " = " << n.value;
}

// Names must differ across the main, code-only and alias lists of a kind, while the same name may
// occur in two kinds. If 5 is both A and B in the main list the test fails; with B moved to the
// aliases it passes.
TEST_P(ResIdsTest, NamesAreUniqueAndOneValueHasOneNameUnlessAliased) {
  const IdKind& k = GetParam();
  std::set<std::string_view> names;
  std::map<int, std::string_view> by_value;
  // Both lists go into by_value before the aliases are looked at, because an alias is accepted
  // only when its value already has a name there.
  for (const auto* list : {&k.names, &k.in_code}) {
    for (const auto& n : *list) {
      EXPECT_TRUE(names.insert(n.name).second) << "name twice: " << n.name;
      const auto [it, fresh] = by_value.emplace(n.value, n.name);
      EXPECT_TRUE(fresh) << n.value << " is both " << it->second << " and " << n.name;
    }
  }
  for (const auto& a : k.aliases) {
    EXPECT_TRUE(names.insert(a.name).second) << "name twice: " << a.name;
    EXPECT_TRUE(by_value.count(a.value)) << "alias " << a.name << " of " << a.value << " has no main name";
  }
}

// The kind becomes the last part of the test name, as in
// AllKinds/ResIdsTest.EveryIdInResHasAName/dialog. It must stay unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllKinds, ResIdsTest, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<IdKind>& info) { return std::string(info.param.kind); });

}  // namespace
}  // namespace tebin
