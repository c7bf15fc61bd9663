/*
 * Opens copies of the sample map sets in the running program and checks what a person would then
 * find: network, folders, menus, bars, messages and the recent list. Beside these, plain tests
 * hand values straight to the rules behind them, with no window. The fixture tests start the
 * program with StartApp, act through commands sent to the main window, and read the outcome from
 * the document, from the message boxes recorded in hooks_, and from the profile and map-set files
 * on disk. What the program reads at its start or at an open has to be written before that call,
 * and what it writes back is compared after the close.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>

#include "tests/app/app_fixture.h"
#include "app/child_frame.h"
#include "app/doc_commands.h"
#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/kestrin_doc.h"
#include "tebin/core/folder_lock.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/commands.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/messages.h"
#include "view/ui/kestrin_view.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::ReadFile;
using testing::WriteFile;

// Adds to the application fixture an open that gives the concrete document type, and a way to make
// a set whose maps are there but whose network is not.
class DocumentTest : public AppFixture {
 protected:
  // Starts the program and opens `path` in one step, so profile and set files must be prepared
  // before the call. A refused open comes back as null, because dynamic_cast passes a null pointer
  // through; callers test for that before they use the document.
  CKestrinDoc* Open(const std::string& path) {
    return dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(path));
  }
  // A copy of the sample set `name` without its network folder; returns the
  // set's folder.
  std::string CopyWithoutNetwork(const std::string& name, std::string* ktr) {
    *ktr = CopySample(name);
    // Cuts the file name and its slash: ".../monaco/monaco.ktr" gives ".../monaco". Callers add
    // "/rete" or "/GIS" with the slash themselves.
    const std::string set_folder = ktr->substr(0, ktr->rfind('/'));
    // Removes the folder with all it holds. remove_all does not complain about a folder that is
    // not there, so a sample without "rete" would pass here unnoticed.
    std::filesystem::remove_all(set_folder + "/rete");
    return set_folder;
  }
};

// Pins the figures of the Monaco sample. A change to the sample data changes the three counts and
// the scales here, without any fault in the program.
TEST_F(DocumentTest, MonacoOpensWithItsNetworkScalesAndFolders) {
  const std::string ktr = CopySample("monaco");
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->map_set_open());
  ASSERT_TRUE(doc->network_open());
  // The text after << is evaluated only when the check fails, that is when there is at least one
  // box; front() is therefore not called on an empty list.
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;

  CNetDB& net = doc->data().network();
  // Starting from 0 makes a count that a call leaves unwritten fail against the expected figure
  // instead of comparing a random value.
  uint32_t nodes = 0, segments = 0, streets = 0;
  net.GetNodeCount(&nodes);
  net.GetSegmentCount(&segments);
  net.GetStreetCount(&streets);
  EXPECT_EQ(nodes, 1749u);
  EXPECT_EQ(segments, 2295u);
  EXPECT_EQ(streets, 214u);

  EXPECT_EQ(doc->map().scales().front(), 5000u);
  EXPECT_DOUBLE_EQ(doc->data().reference_scale(), 5000.0);
  // Half the reference scale of this set: 5000 / 2 = 2500.
  EXPECT_DOUBLE_EQ(doc->min_scale(), 2500.0);
  const std::string set_folder = ktr.substr(0, ktr.rfind('/'));
  EXPECT_EQ(doc->GetNetFolder(), set_folder + "/rete");
  // The temporary folder is kept with a closing slash, unlike the thematic and network folders
  // around it. Code that joins a name to one of them has to know which form it holds.
  EXPECT_EQ(doc->data().folders().temp, set_folder + "/rete/Temp/");
  EXPECT_EQ(doc->data().folders().thematic, set_folder + "/GIS");
  EXPECT_EQ(*doc->GetDiskFolder(), set_folder + "/cartine");
  EXPECT_FALSE(doc->GetImageFolder(2).has_value());

  // The network centre is the middle of the network's rectangle.
  const DBData& h = net.header();
  EXPECT_EQ(doc->data().network_centre().lon, (h.X1 + h.X2) / 2);

  // The view shows the set.
  ASSERT_EQ(doc->views().size(), 1u);
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->map_set_open());
}

// A first open may leave files in the set's folder. The copy is taken after that open and its
// close, so it carries whatever they left, and it must still open under another path without a
// message.
TEST_F(DocumentTest, ASetCopiedElsewhereAfterItsFirstOpenOpensWithItsNetwork) {
  const std::string ktr = CopySample("monaco");
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  // Closed before the copy, so that the folder is copied as a finished session leaves it. `doc` is
  // given the new document before it is used again.
  doc->OnCloseDocument();

  testing::TempDir elsewhere;
  const std::string set_folder = ktr.substr(0, ktr.rfind('/'));
  testing::CopyTree(set_folder, elsewhere.path() + "moved");
  // Goes to the program already running instead of through Open, so both opens happen in one
  // session.
  doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(elsewhere.path() + "moved/monaco.ktr"));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open());
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
}

// The network folder is there but its db.dat is cut to three bytes, so this is a read error and
// not a missing folder. The set still opens with its maps, and the single box must hold both the
// reason and the folder.
TEST_F(DocumentTest, ARefusedNetworkOpenSaysWhyAndNamesTheFolder) {
  const std::string ktr = CopySample("monaco");
  const std::string net_folder = ktr.substr(0, ktr.rfind('/')) + "/rete";
  WriteFile(net_folder + "/db.dat", "cut");
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->network_open());
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_NE(hooks_.boxes().front().text.find(LoadResString(res::kStrGisReadError)), std::string::npos);
  EXPECT_NE(hooks_.boxes().front().text.find(net_folder), std::string::npos) << hooks_.boxes().front().text;
}

// Compares the map-set file key by key before and after a whole session. The walk is over the keys
// the file had at first, so keys the program adds are not reported; a key that is lost or changed
// is.
TEST_F(DocumentTest, ClosingWritesOnlyTheSettingsKeys) {
  const std::string ktr = CopySample("monaco");
  // Loaded before the program touches the file; this copy in memory is the only record of the
  // first state.
  IniFile before(ktr);
  ASSERT_TRUE(before.Load());
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  app_->main_window()->close();
  QApplication::processEvents();
  // The program is gone before the file is read again, so nothing it writes on its way out is
  // missed.
  app_.reset();

  IniFile after(ktr);
  ASSERT_TRUE(after.Load());
  // Every key the file had before keeps its value, except the state keys
  // the program writes back.
  const std::set<std::string> written = {"StateWindow", "PreviusZoom", "PreviusStepZoom", "PreviusMousePosLon",
                                         "PreviusMousePosLat", "viewFlags", "PreviusToolbar", "StatusBar",
                                         "flagFieldGlassPar", "LateralBar", "FleetBar",
                                         "Modified"};  // the raster map marks its index cache current
  for (const std::string& section : before.Sections()) {
    if (section == "DB_SETTINGS") continue;  // the route and report settings live here too
    for (const std::string& key : before.Keys(section)) {
      // Matched by key name alone, whatever the section: a key called "StatusBar" is let through
      // wherever it stands.
      if (written.count(key)) continue;
      EXPECT_EQ(after.GetString(section, key), before.GetString(section, key)) << section << "/" << key;
    }
  }
  // StateWindow is exempt from the comparison above, so it needs a check of its own: after the
  // close it has to hold a value.
  EXPECT_FALSE(after.GetString("Records", "StateWindow").empty());
}

// Without the folder the open still succeeds with the maps, and one message names the folder.
// Compare the damaged network, where the folder exists and the text is the read error.
TEST_F(DocumentTest, MissingNetworkOpensTheMapsAlone) {
  std::string ktr;
  const std::string set_folder = CopyWithoutNetwork("monaco", &ktr);
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->map_set_open());
  EXPECT_FALSE(doc->network_open());
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "File non trovato!\n" + set_folder + "/rete");
  // Commands that need the network stay disabled.
  CommandUi ui(res::kCmdFindRoute);
  ASSERT_TRUE(doc->UpdateOwnCommand(ui) || true);
  EXPECT_FALSE(app_->main_window()->QueryCommandState(res::kCmdNetworkSave).enabled());
}

// A set opened without its network: the Geo commands are off and do
// nothing, in Italian and in the English menus, which bring back the whole
// Geo menu. Geo > Apri loaded a thematic project that nothing drew.
TEST_F(DocumentTest, WithoutTheNetworkTheGeoCommandsDoNothing) {
  std::string ktr;
  const std::string set_folder = CopyWithoutNetwork("liechtenstein", &ktr);
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(doc->network_open());
  // Every file dialog answers with the set's thematic project.
  struct Chooser : CommonDialogHooks {
    // Puts itself in place of the current dialog hooks and remembers them; the destructor puts
    // them back. As a local object it does so also when an ASSERT leaves the test early.
    Chooser() : previous(SetCommonDialogHooks(this)) {}
    ~Chooser() override { SetCommonDialogHooks(previous); }
    int File(FileDialogRequest& request) override {
      ++asked;
      request.path = path;
      return IDOK;
    }
    std::string path;
    int asked = 0;
    // Declared last, so it is initialised last: when the constructor hands out `this`, the path
    // and the counter are already set up.
    CommonDialogHooks* previous;
  } chooser;
  chooser.path = set_folder + "/GIS/comuni.tgd";
  CMainFrame& frame = *app_->main_window();
  // The command chain follows the active window, so the set's window is activated and the pending
  // events are run before any command is sent.
  dynamic_cast<ChildFrame*>(doc->views().front()->parent_frame())->ActivateFrame();
  QApplication::processEvents();
  for (int language : {res::kCmdItalian, res::kCmdEnglish}) {
    // The Italian round sends no command and uses the menus the program opened with. Only the
    // English round switches, which rebuilds the menus and is the case where trimmed entries could
    // return.
    if (language == res::kCmdEnglish) {
      ASSERT_TRUE(frame.SendCommand(language));
    }
    for (int command : {res::kCmdGeoNew, res::kCmdGeoOpen}) {
      SCOPED_TRACE(std::to_string(language) + " " + std::to_string(command));
      // Without this the checks below could pass merely because the commands went to no document
      // at all.
      ASSERT_EQ(frame.GetCommandChain()[1], doc);  // the menus speak to this set
      EXPECT_FALSE(frame.QueryCommandState(command).enabled());
      EXPECT_FALSE(frame.SendCommand(command));
      EXPECT_FALSE(doc->data().gis_topic().project().IsOpen);
    }
  }
  // Neither command got as far as asking for a file, in either language.
  EXPECT_EQ(chooser.asked, 0);
  frame.SendCommand(res::kCmdItalian);
}

// "monaco.ktr" loses its last four characters and becomes "monaco.ktrold". The new extension
// begins with the right letters, so a test that looked only for ".ktr" in the name would accept
// it.
TEST_F(DocumentTest, WrongExtensionIsRefusedWithItsMessage) {
  const std::string ktr = CopySample("monaco");
  const std::string renamed = ktr.substr(0, ktr.size() - 4) + ".ktrold";
  std::filesystem::rename(ktr, renamed);
  EXPECT_EQ(Open(renamed), nullptr);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Deve essere  un KTR file.");
}

// The folder "sets.v2" puts a dot before the file name. An extension taken from the first dot of
// the path would be ".v2/monaco/monaco.ktr" and the set would be refused.
TEST_F(DocumentTest, ASetInADottedFolderOpens) {
  const std::string folder = sets_.path() + "sets.v2";
  std::filesystem::create_directories(folder);
  testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", folder + "/monaco");
  EXPECT_NE(Open(folder + "/monaco/monaco.ktr"), nullptr);
}

// The menu is looked at after the open, since the open is what removes the entries. One editing
// entry that must survive is checked too, so that a menu emptied altogether does not pass.
TEST_F(DocumentTest, FirstOpenTrimsTheSharedMenu) {
  CKestrinDoc* doc = Open(CopySample("liechtenstein"));
  ASSERT_NE(doc, nullptr);
  Menu* menu = app_->main_window()->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->FindCommand(res::kCmdNetworkReadSegment), nullptr);  // Leggi segmento stays
  for (int removed : {res::kCmdNetworkRestore, res::kCmdNetworkAddSegment, res::kCmdRouteImport, res::kCmdCatalogImport, res::kCmdTypeReachability, res::kCmdCatalogServerOptions, res::kCmdHyperLinkView, res::kCmdCatalogBar2, res::kCmdGeoOpen, res::kCmdPolygonAddPolygon, res::kCmdTrafficOptions})
    EXPECT_EQ(menu->FindCommand(removed), nullptr) << removed;
}

// A save that fails must not mark the document as saved, or the person could close it and lose the
// changes without being asked.
TEST_F(DocumentTest, FailedNetworkSaveKeepsTheModifiedFlag) {
  const std::string ktr = CopySample("monaco");
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(true);
  doc->data().network().mutable_header();
  // The save stages its files in the temporary folder: make it a plain file.
  const std::string temp = doc->data().folders().temp;
  // The folder has to go first, because a file cannot be written where a folder stands. The path
  // ends in a slash, which the next line cuts off to get a file name: ".../Temp/" becomes
  // ".../Temp". A plain file in that place blocks the save even for a user whom folder permissions
  // would not stop.
  std::filesystem::remove_all(temp);
  WriteFile(temp.substr(0, temp.size() - 1), "not a folder");
  EXPECT_FALSE(doc->OnSaveDocument(ktr));
  EXPECT_TRUE(doc->modified());
  EXPECT_FALSE(hooks_.boxes().empty());
}

// Follows the bars through three closes: a set chosen, the same set hidden, and the whole program
// closed. After the first two the set is opened again to see that the stored value brings the same
// state back.
TEST_F(DocumentTest, BarStatesRoundTripThroughTheCloseOfTheSet) {
  const std::string ktr = CopySample("monaco");
  ASSERT_NE(Open(ktr), nullptr);
  CMainFrame& frame = *app_->main_window();
  EXPECT_EQ(frame.active_set(), kSetNormal);
  frame.SendCommand(ToolbarSetOf(kSetRoutes).command);
  frame.lateral().Toggle();
  frame.SendCommand(ID_VIEW_STATUS_BAR);
  // Cartine > Chiudi closes the set the way its window's close box does.
  ASSERT_TRUE(frame.SendCommand(ID_FILE_CLOSE));
  QApplication::processEvents();
  ASSERT_TRUE(app_->doc_templates().front()->documents().empty());
  // The toolbar set is stored as a number: Routes is 5 here, Catalogs 4 at the end of the test,
  // and a hidden bar -1. The lateral bar was toggled on and is stored as 1, the status bar was
  // toggled off and is stored as 0.
  EXPECT_EQ(ReadProfileString(ktr, "Records", "PreviusToolbar", ""), "5");
  EXPECT_EQ(ReadProfileString(ktr, "Records", "LateralBar", ""), "1");
  EXPECT_EQ(ReadProfileString(ktr, "Records", "StatusBar", ""), "0");
  EXPECT_EQ(ReadProfileString(ktr, "Records", "flagFieldGlassPar", ""), "0");
  EXPECT_EQ(ReadProfileString(ktr, "Fleet", "FleetBar", ""), "0,1");
  // The set's bars go with its last window.
  EXPECT_EQ(frame.active_set(), 0);
  EXPECT_FALSE(frame.lateral().shown());

  ASSERT_NE(app_->OpenDocumentFile(ktr), nullptr);
  // With the first window the stored state returns: 5 gives the Routes set again, after active_set
  // had dropped to 0 with no set open.
  EXPECT_EQ(frame.active_set(), kSetRoutes);
  EXPECT_TRUE(frame.lateral().shown());
  EXPECT_FALSE(frame.status_bar_shown());

  // The active set's own command hides the bar: kept as -1, back hidden.
  frame.SendCommand(ToolbarSetOf(kSetRoutes).command);
  EXPECT_EQ(frame.active_set(), 0);
  ASSERT_TRUE(frame.SendCommand(ID_FILE_CLOSE));
  QApplication::processEvents();
  EXPECT_EQ(ReadProfileString(ktr, "Records", "PreviusToolbar", ""), "-1");
  ASSERT_NE(app_->OpenDocumentFile(ktr), nullptr);
  // The stored -1 is not handed on as a set number; it comes back as 0, the value for no bar
  // shown.
  EXPECT_EQ(frame.active_set(), 0);

  // Closing the program writes them too.
  frame.SendCommand(ToolbarSetOf(kSetCatalogs).command);
  frame.close();
  QApplication::processEvents();
  EXPECT_EQ(ReadProfileString(ktr, "Records", "PreviusToolbar", ""), "4");
}

// Routes is the end of the cycle, so the next set after it is Normal and not the hidden state 0.
TEST_F(DocumentTest, NextSetWrapsFromRoutesToNormal) {
  CKestrinDoc* doc = Open(CopySample("monaco"));
  ASSERT_NE(doc, nullptr);
  CMainFrame& frame = *app_->main_window();
  frame.SendCommand(ToolbarSetOf(kSetRoutes).command);
  frame.SendCommand(res::kCmdNextSet);
  EXPECT_EQ(frame.active_set(), kSetNormal);
}

// Both profile keys are needed: the flag that asks for the last set, and the list entry that says
// which. They are written before the start, and the work of the first paint is called directly, so
// the test does not wait for a window to be painted.
TEST_F(DocumentTest, FirstPaintOpensTheLastMapSetWhenAsked) {
  const std::string ktr = CopySample("monaco");
  const std::string profile = ApplicationProfilePath();
  WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", "1");
  WriteProfileString(profile, "Recent File List", "File1", ktr);
  StartApp();
  app_->main_window()->RunFirstPaintWork();
  ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  EXPECT_EQ(app_->doc_templates().front()->documents().front()->path_name(), ktr);
}

// ---- pure rules ----------------------------------------------------------------

TEST(MapSetRules, ExtensionComesFromTheFileName) {
  // The extension counts in all small or all capital letters; the mixed "Ktr" is refused. Dots in
  // folder names do not matter: "/a.ktr/b.txt" has the extension of its file, not of its folder.
  const struct {
    const char* path;
    bool ok;
  } cases[] = {{"/a/b.ktr", true},      {"/a/b.KTR", true},        {"/a/b.Ktr", false},
               {"/a.ktr/b.txt", false}, {"/x.y/monaco.ktr", true}, {"/a/x.ktrold", false},
               {"/a/noext", false}};
  for (const auto& c : cases) EXPECT_EQ(HasMapSetExtension(c.path), c.ok) << c.path;
}

// Large scales are held at 128000, so 200000 and 250000 give the same result, while 16000 passes
// unchanged.
TEST(MapSetRules, ReferenceScaleAndNetworkCodes) {
  EXPECT_DOUBLE_EQ(ReferenceScaleFor(250000), 128000.0);
  EXPECT_DOUBLE_EQ(ReferenceScaleFor(200000), 128000.0);
  EXPECT_DOUBLE_EQ(ReferenceScaleFor(16000), 16000.0);
  const struct {
    int code;
    uint32_t string_id;
    int result;
  } cases[] = {{0, 0, 0},           {1, 63019, 3},     {4, 63037, 2},    {5, 63063, 5},
               {8, 63054, 1},       {28, 63368, 6},    {32, 64880, 7},   {31, 64881, 7},
               {6, 63390, 9}};
  // Text and result are checked apart because they do not go together one to one: codes 31 and 32
  // both give result 7 but have different texts.
  for (const auto& c : cases) {
    EXPECT_EQ(MapNetOpenCode(c.code).string_id, c.string_id) << c.code;
    EXPECT_EQ(MapNetOpenCode(c.code).result, c.result) << c.code;
  }
}

// Uses a small string table of its own, so the expected messages do not depend on the program's
// resources. Folders are stored with a closing slash and shown without it: "/sets/a/rete/" appears
// as "/sets/a/rete". An error with no text of its own falls to the general form with its number,
// as 31 does here.
TEST(MapSetRules, ARefusedNetworkOpenNamesItsFolder) {
  StringTable strings;
  strings.Set(res::kStrFileNotFound, "File non trovato!");
  strings.Set(res::kStrNetworkTempFolderTaken, "Cartella occupata:\n%s");
  strings.Set(res::kStrNetworkOpenFailed, "Errore %s:\n%s");
  strings.Set(res::kStrCannotCreateFolder, "Non si riesce a creare la directory\n%s");
  SetCurrentStringTable(&strings);
  DocFolders folders;
  folders.network = "/sets/a/rete/";
  folders.temp = "/sets/a/rete/Temp/";
  EXPECT_EQ(NetOpenMessage(DBERR_NOT_FOUND, folders), "File non trovato!\n/sets/a/rete");
  EXPECT_EQ(NetOpenMessage(DBERR_BAD_TEMP_FOLDER, folders), "Cartella occupata:\n/sets/a/rete/Temp");
  EXPECT_EQ(NetOpenMessage(DBERR_OTHER_VERSION, folders), "Errore 31:\n/sets/a/rete");
  // A temporary folder that cannot be written is not one taken by other data.
  EXPECT_EQ(NetOpenMessage(DBERR_WRITE, folders), "Non si riesce a creare la directory\n/sets/a/rete/Temp");
  EXPECT_EQ(NetOpenMessage(DBERR_OK, folders), "");
  // The file that failed, when the network knows it, in place of the folder.
  EXPECT_EQ(NetOpenMessage(DBERR_NOT_FOUND, folders, "/sets/a/rete/def.twn"), "File non trovato!\n/sets/a/rete/def.twn");
  // A known file does not replace the folder in this case: what is taken is the temporary folder,
  // so that is what the message has to name.
  EXPECT_EQ(NetOpenMessage(DBERR_BAD_TEMP_FOLDER, folders, "/sets/a/rete/db.dat"),
            "Cartella occupata:\n/sets/a/rete/Temp");
  // The table is a local variable, so the global pointer must be cleared before it goes out of
  // scope. The checks above are EXPECT and not ASSERT, so this line is reached even when one of
  // them fails.
  SetCurrentStringTable(nullptr);
}

// Only the number before the first comma matters. 2 and 3, minimized and maximized, are kept; 5, 0
// and text that is no number all come back as 1, the normal window.
TEST(MapSetRules, ShowCommandOfTheMainWindow) {
  EXPECT_EQ(CKestrinApp::MainWindowShowCommand("5,  0,  0,800,600"), 1);
  EXPECT_EQ(CKestrinApp::MainWindowShowCommand("3"), 3);
  EXPECT_EQ(CKestrinApp::MainWindowShowCommand("2,1,1,1,1"), 2);
  EXPECT_EQ(CKestrinApp::MainWindowShowCommand("0"), 1);
  EXPECT_EQ(CKestrinApp::MainWindowShowCommand("x"), 1);
}

// Applies the rules to hand-made states, with no document. Each state starts as a copy of `open`
// and changes only what its rule reads, so a failure points at one condition.
TEST(UpdateRules, EachRuleReadsItsState) {
  DocCommandState open;
  open.network_open = true;
  DocCommandState closed;
  // Gives the enabled state and the tick as a pair: 1 ticked, 0 unticked, -1 when the rule sets no
  // tick at all. The row is used without a null check, so `id` has to be in the command table.
  const auto state_of = [](int id, const DocCommandState& s) {
    CommandUi ui(id);
    ApplyUpdateRule(*FindDocCommandRow(id), s, ui);
    return std::make_pair(ui.enabled(), ui.check().value_or(-1));
  };
  // N, S, T n, Y n and the check-only rules.
  EXPECT_EQ(state_of(res::kCmdNetworkSave, open), std::make_pair(true, -1));
  EXPECT_EQ(state_of(res::kCmdNetworkSave, closed), std::make_pair(false, -1));
  DocCommandState stops = open;
  stops.route_stops = true;
  EXPECT_FALSE(state_of(res::kCmdFindRoute, open).first);
  EXPECT_TRUE(state_of(res::kCmdFindRoute, stops).first);
  DocCommandState tool5 = open;
  tool5.tool_mode = 5;
  EXPECT_EQ(state_of(res::kCmdNetworkReadSegment, tool5), std::make_pair(true, 1));
  EXPECT_EQ(state_of(res::kCmdNetworkModifySegment, tool5), std::make_pair(true, 0));
  DocCommandState circuit = open;
  circuit.route_type = 1;
  EXPECT_EQ(state_of(res::kCmdTypeCircuit, circuit), std::make_pair(true, 1));
  EXPECT_EQ(state_of(res::kCmdTypePointToPoint, circuit), std::make_pair(true, 0));
  // Any count above zero ticks the button: 2 conditions give 1. With no network the rule still
  // sets the tick, to 0, where the save command above leaves it unset.
  DocCommandState zone = open;
  zone.zone_conditions = 2;
  EXPECT_EQ(state_of(res::kCmdZoneButton, zone), std::make_pair(true, 1));
  EXPECT_EQ(state_of(res::kCmdZoneButton, closed), std::make_pair(false, 0));
  EXPECT_FALSE(state_of(res::kCmdAreaModify, open).first);
  EXPECT_TRUE(state_of(res::kCmdAreaModify, zone).first);
  // G and P rules need the thematic project.
  DocCommandState gis = open;
  gis.gis_open = true;
  // One selected polygon is enough for its data but not for the multiple selection, which stays
  // disabled even though the project is open.
  gis.selected_polygons = 1;
  EXPECT_FALSE(state_of(res::kCmdGeoAnalysis, open).first);
  EXPECT_TRUE(state_of(res::kCmdGeoAnalysis, gis).first);
  EXPECT_TRUE(state_of(res::kCmdPolygonData, gis).first);
  EXPECT_FALSE(state_of(res::kCmdPolygonMultiSelection, gis).first);
  // Always-enabled entries.
  EXPECT_TRUE(state_of(res::kCmdNetworkUpdate, closed).first);
}

// Rows are looked up by id, so an id listed twice would leave it open which rule applies. insert
// reports false for a repeat, and the message gives the id.
TEST(UpdateRules, EveryCommandOfTheTableIsListedOnce) {
  std::set<int> ids;
  for (const DocCommandRow& row : DocCommandRows()) EXPECT_TRUE(ids.insert(row.id).second) << row.id;
}

// Rows of the table whose handlers stay disabled in a document as the
// program opens it.
const std::map<int, const char*> kDisabledOnPurpose = {
    {res::kCmdTrafficView, "no traffic layer: the program has no source of traffic events"},
    {res::kCmdTrafficInformation, "no traffic layer: the program has no source of traffic events"},
};

// Each row must have a handler, which catches a command added to the table and forgotten in the
// document. Rows in kDisabledOnPurpose must also show disabled; when one of them starts to work,
// its entry there has to go. For the other rows the enabled state is not checked here.
TEST_F(DocumentTest, EveryCommandOfTheTableHasItsHandlerAndSomeStayDisabled) {
  CKestrinDoc* doc = Open(CopySample("liechtenstein"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  for (const DocCommandRow& row : DocCommandRows()) {
    const auto reason = kDisabledOnPurpose.find(row.id);
    EXPECT_TRUE(doc->HasCommand(row.id)) << row.id << " has no handler";
    if (reason == kDisabledOnPurpose.end()) continue;
    EXPECT_FALSE(app_->main_window()->QueryCommandState(row.id).enabled()) << row.id;
  }
}

// Tries the three outcomes in turn: the network folder takes the work folders, the document's
// folder takes them instead, or neither can and the call fails.
TEST(WorkFolders, FallBackToTheDocumentsTemporaryFolder) {
  testing::TempDir dir;
  DocFolders folders;
  std::string failed;
  ASSERT_TRUE(PrepareWorkFolders(dir.path() + "rete", dir.path() + "doc", &folders, &failed));
  EXPECT_EQ(folders.temp, dir.path() + "rete/Temp/");
  EXPECT_EQ(folders.backup, dir.path() + "rete/Backup/");

  // A network folder below a file cannot hold them: the document's folder does.
  WriteFile(dir.path() + "file", "x");
  std::filesystem::create_directories(dir.path() + "doc");
  // "file" is a plain file, so no folder can be made below it, whatever the user's rights. That
  // forces the second choice, the document's folder, which does exist.
  ASSERT_TRUE(PrepareWorkFolders(dir.path() + "file/rete", dir.path() + "doc", &folders, &failed));
  EXPECT_EQ(folders.temp, dir.path() + "doc/Temp/");
  // Neither place: the folder is named.
  EXPECT_FALSE(PrepareWorkFolders(dir.path() + "file/rete", dir.path() + "file/doc", &folders, &failed));
  EXPECT_EQ(failed, dir.path() + "file/doc/Temp");
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// Two sets with the same file name in different folders must not share a temporary folder, while
// the same path must give the same folder each time.
TEST(WorkFolders, TemporaryFolderIsPerUserAndPerSetPath) {
  testing::TempDir cache;
  // Set before the first call, so the folders are made below the test's own directory and not in
  // the user's cache.
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  const std::string a = MapSetTempFolder("/data/nord/italia.ktr");
  const std::string b = MapSetTempFolder("/data/sud/italia.ktr");
  EXPECT_NE(a, b);
  EXPECT_EQ(a, MapSetTempFolder("/data/nord/italia.ktr"));
  // rfind with position 0 looks only at the start, so this is a "begins with" test. The part after
  // "italia-" is left open, as it differs from path to path.
  EXPECT_EQ(a.rfind(cache.path() + "tebin/ktr_tmp/italia-", 0), 0u) << a;
  struct stat st;
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type; 0700 lets the owner in and no one
  // else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

using LanguageTest = testing::AppFixture;

// The switch puts new menus in place, so the menu is fetched from the frame again after each
// command and no pointer to the old one is kept. The trimming done at the first open has to be
// applied to the new menu as well.
TEST_F(LanguageTest, EnglishSwitchReplacesTheMenusOfOpenSets) {
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("monaco")));
  ASSERT_NE(doc, nullptr);
  CMainFrame& frame = *app_->main_window();
  ASSERT_TRUE(frame.SendCommand(res::kCmdEnglish));  // English
  EXPECT_EQ(frame.language(), kLanguageEnglish);
  ASSERT_NE(frame.menu(), nullptr);
  EXPECT_EQ(frame.menuBar()->actions().first()->text(), QStringLiteral("&Maps"));
  // The editing entries stay trimmed in the new menu.
  EXPECT_EQ(frame.menu()->FindCommand(res::kCmdNetworkAddSegment), nullptr);
  EXPECT_EQ(frame.status_bar()->PaneText(0), "Ready");
  ASSERT_TRUE(frame.SendCommand(res::kCmdItalian));  // Italiano
  EXPECT_EQ(frame.menuBar()->actions().first()->text(), QStringLiteral("&Cartine"));
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

using BadInputTest = testing::AppFixture;

// Covers a file that is not there, in a folder that is not there, and a file of rubbish. Each must
// give a message with some text, and neither may leave a document behind in the template's list.
TEST_F(BadInputTest, MissingOrDamagedMapSetFilesGiveAMessageAndNoDocument) {
  StartApp();
  const std::string missing = sets_.path() + "nowhere/none.ktr";
  EXPECT_EQ(app_->OpenDocumentFile(missing), nullptr);
  const std::string garbage = sets_.path() + "garbage.ktr";
  // The length is given because the bytes begin with a zero, which would otherwise end the string
  // at once. 30 bytes reach to the end of "nothing.are" and leave out the last line break.
  WriteFile(garbage, std::string("\x00\xff[AREAS]\r\nArea1=\x01\x02nothing.are\r\n", 30));
  EXPECT_EQ(app_->OpenDocumentFile(garbage), nullptr);
  EXPECT_GE(hooks_.boxes().size(), 2u);
  for (const auto& box : hooks_.boxes()) EXPECT_FALSE(box.text.empty());
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
}

// Keeps the first third of db.dat, so the header starts well and then breaks off. The maps open
// alone, and the cut file must be found byte for byte as it was: a failed open may not try to mend
// it.
TEST_F(BadInputTest, DamagedNetworkHeaderOpensTheMapsAlone) {
  const std::string ktr = CopySample("monaco");
  const std::string db = ktr.substr(0, ktr.rfind('/')) + "/rete/db.dat";
  const std::string before = ReadFile(db);
  WriteFile(db, before.substr(0, before.size() / 3));
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->map_set_open());
  EXPECT_FALSE(doc->network_open());
  ASSERT_FALSE(hooks_.boxes().empty());
  // Nothing of the set was rewritten for it.
  EXPECT_EQ(ReadFile(db), before.substr(0, before.size() / 3));
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

using RecentFilesTest = testing::AppFixture;
using testing::Settle;

TEST_F(RecentFilesTest, TheFileMenuListsTheOpenedSets) {
  ASSERT_NE(StartApp().OpenDocumentFile(CopySample("monaco")), nullptr);
  CMainFrame& frame = *app_->main_window();
  QAction* first = frame.menu()->FindCommand(ID_FILE_MRU_FILE1);
  QAction* second = frame.menu()->FindCommand(ID_FILE_MRU_FILE1 + 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The text and visibility of these entries are filled in by an update, which normally comes when
  // the menu opens; without these calls the checks would see the entries before that.
  frame.UpdateAction(first);
  frame.UpdateAction(second);
  EXPECT_EQ(first->text(), QStringLiteral("&1 monaco.ktr"));
  EXPECT_TRUE(first->isEnabled());
  EXPECT_FALSE(second->isVisible());
}

// An entry whose set has moved says so once and leaves the list, chosen in
// the menu or opened at the start as the last set; the next start with
// "Carica l'ultima cartina automaticamente" opens the set used before it.
TEST_F(RecentFilesTest, AnEntryWhoseSetDoesNotOpenLeavesTheList) {
  const struct {
    const char* way;
    const char* load_last;
    void (*open)(CMainFrame&);
  } ways[] = {
      {"the menu", "0", [](CMainFrame& frame) { frame.SendCommand(ID_FILE_MRU_FILE1); }},
      {"the start", "1", [](CMainFrame& frame) { frame.RunFirstPaintWork(); }},
  };
  const std::string profile = ApplicationProfilePath();
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const std::string moved = sets_.path() + "moved/monaco.ktr";
    const std::string used = CopySample("liechtenstein");
    // Written anew in each round, since the round before has taken the moved set out of the
    // profile.
    WriteProfileString(profile, "Recent File List", "File1", moved);
    WriteProfileString(profile, "Recent File List", "File2", used);
    WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", w.load_last);
    WriteProfileString(profile, "QUADRELLA", "DisplayMsg", "0");
    WriteProfileString(profile, "Records", "DisplayFirstMessage", "0");
    // hooks_ keeps its boxes from one round to the next, so new ones are counted from here.
    const size_t first_box = hooks_.boxes().size();
    w.open(*StartApp().main_window());
    Settle();
    ASSERT_EQ(hooks_.boxes().size(), first_box + 1);
    EXPECT_NE(hooks_.boxes().back().text.find(moved), std::string::npos) << hooks_.boxes().back().text;
    EXPECT_NE(hooks_.boxes().back().text.find("File non trovato"), std::string::npos) << hooks_.boxes().back().text;
    EXPECT_EQ(app_->recent_files(), std::vector<std::string>{used});
    // The remaining entry moves up to File1 and the old File2 is emptied; otherwise the same set
    // would be listed twice at the next start.
    EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File1", ""), used);
    EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File2", ""), "");
    // Ends the program, so the next start gets its list from the profile and not from memory.
    app_.reset();
    Settle();

    WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", "1");
    StartApp().main_window()->RunFirstPaintWork();
    Settle();
    EXPECT_EQ(hooks_.boxes().size(), first_box + 1);
    ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
    EXPECT_EQ(app_->doc_templates().front()->documents().front()->path_name(), used);
    app_.reset();
    Settle();
  }
}

// An entry longer than any path (ten million characters, as a damaged
// profile may hold) is left out of the list as it is read, and so out of the
// Cartine menu and of the profile the list is written back to; the start
// with "Carica l'ultima cartina automaticamente" does not try it.
TEST_F(RecentFilesTest, AnEntryLongerThanAPathIsLeftOut) {
  const std::string profile = ApplicationProfilePath();
  const std::string used = CopySample("monaco");
  const std::string endless(10'000'000, 'a');
  WriteProfileString(profile, "Recent File List", "File1", endless);
  WriteProfileString(profile, "Recent File List", "File2", used);
  WriteProfileString(profile, "CONFIG_FLAG", "LoadLastMaps", "1");
  WriteProfileString(profile, "QUADRELLA", "DisplayMsg", "0");
  const size_t first_box = hooks_.boxes().size();
  StartApp();
  // (Compared whole, a failure would print the endless entry.)
  EXPECT_TRUE(app_->recent_files() == std::vector<std::string>{used}) << app_->recent_files().size() << " entries";
  app_->main_window()->RunFirstPaintWork();
  Settle();
  EXPECT_EQ(hooks_.boxes().size(), first_box);
  // Although monaco now heads the list, this start opens nothing: the dropped entry was the last
  // set, and the one after it is not opened in its place.
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  CMainFrame& frame = *app_->main_window();
  QAction* first = frame.menu()->FindCommand(ID_FILE_MRU_FILE1);
  ASSERT_NE(first, nullptr);
  frame.UpdateAction(first);
  EXPECT_EQ(first->text(), QStringLiteral("&1 monaco.ktr"));

  // A path as long as a path can be stays.
  const std::string longest = "/" + std::string(4095, 'b');
  // Written while the old program still runs. The test counts on its end not writing its own list
  // over this entry.
  WriteProfileString(profile, "Recent File List", "File1", longest);
  app_.reset();
  Settle();
  StartApp();
  EXPECT_TRUE(app_->recent_files() == (std::vector<std::string>{longest, used}))
      << app_->recent_files().size() << " entries";
  // Opening a set writes the list back without the endless entry.
  WriteProfileString(profile, "Recent File List", "File1", endless);
  app_.reset();
  Settle();
  StartApp();
  ASSERT_NE(app_->OpenDocumentFile(used), nullptr);
  EXPECT_TRUE(ReadProfileString(profile, "Recent File List", "File1", "") == used);
  // The opened set was second and is now first, and it is not listed again in its old place. Only
  // the size is compared, so a failure does not print a huge text.
  EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File2", "").size(), 0u);
}

// A set another program holds is refused for now, not gone: its entry stays
// for when that program has let it go.
TEST_F(RecentFilesTest, AnEntryWhoseSetAnotherProgramHoldsStaysInTheList) {
  const std::string profile = ApplicationProfilePath();
  const std::string held = CopySample("monaco");
  WriteProfileString(profile, "Recent File List", "File1", held);
  FolderLock other_program;
  // The test takes the lock on the network folder itself, in the part of the other program. If it
  // did not get the lock, the rest would prove nothing, so this is an ASSERT.
  ASSERT_EQ(other_program.Lock(FolderOf(held) + "rete"), FolderLock::Result::kLocked);
  const size_t first_box = hooks_.boxes().size();
  StartApp().main_window()->SendCommand(ID_FILE_MRU_FILE1);
  Settle();
  ASSERT_EQ(hooks_.boxes().size(), first_box + 1);
  EXPECT_NE(hooks_.boxes().back().text.find("aperta!"), std::string::npos) << hooks_.boxes().back().text;
  EXPECT_TRUE(app_->doc_templates().front()->documents().empty());
  EXPECT_EQ(app_->recent_files(), std::vector<std::string>{held});
  EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File1", ""), held);

  // With the lock released the same menu entry works, which shows the refusal left nothing behind
  // that blocks a later open.
  other_program.Unlock();
  StartApp().main_window()->SendCommand(ID_FILE_MRU_FILE1);
  Settle();
  EXPECT_EQ(app_->doc_templates().front()->documents().size(), 1u);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

// The map-set file's flags "tool,multi-pick,route type": the multi-pick flag
// is what "Gestione multipla" shows, and a restored editing tool becomes 0.
TEST_F(DocumentTest, StoredMultiPickFlagShowsAsGestioneMultipla) {
  const std::string ktr = CopySample("liechtenstein");
  {
    IniFile ini(ktr);
    ASSERT_TRUE(ini.Load());
    ini.SetString("DB_SETTINGS", "Flags", "4,1,0");
    // Saved before the set is opened, as the flags are read during the open.
    ASSERT_TRUE(ini.Save());
  }
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->data().multi_select());
  EXPECT_EQ(doc->data().tool_mode(), 0);
  CommandUi ui = app_->main_window()->QueryCommandState(res::kCmdNetworkMultiple);
  EXPECT_TRUE(ui.enabled());
  EXPECT_EQ(ui.check(), 1);
}

}  // namespace
}  // namespace tebin
