// A save that cannot write says so, with its real cause, and never passes
// for done: the network's changes stay marked, so closing still asks, and a
// file the person asked for is either written or named as not written.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>

#include "app/config_dlg.h"
#include "app/doc_data.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "app/screen_capture.h"
#include "catalog/engine/catalog_set.h"
#include "netdb/db/net_db.h"
#include "rastermap/image_draw/dib_draw.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tests/app/app_fixture.h"
#include "tests/support/unreplaceable_file.h"
#include "tests/app/segment_edit.h"
#include "tests/app/settle.h"
#include "tests/support/next_modal.h"
#include "view/palette/palette_dlg.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;

class FailedSavesTest : public AppFixture {
 protected:
  void SetUp() override { StartOnSample("monaco", &doc_, &view_); }

  // (public for the table of cases below)
 public:
  CMainFrame& frame() { return *app_->main_window(); }
  CDocData& data() { return doc_->data(); }
  CKestrinDoc* doc() { return doc_; }
  std::string sets_path() const { return sets_.path(); }

 protected:

  // The network's header can no longer be staged for a save: a folder
  // stands where its file goes (a write error, not a full disk).
  std::string BlockTheStagedHeader() {
    const std::string blocker = data().folders().temp + "db.dat";
    std::filesystem::create_directories(blocker);
    return blocker;
  }
  std::vector<std::string> BoxTextsFrom(size_t first) const {
    std::vector<std::string> texts;
    for (size_t i = first; i < hooks_.boxes().size(); ++i) texts.push_back(hooks_.boxes()[i].text);
    return texts;
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

TEST_F(FailedSavesTest, ANetworkSaveThatCannotWriteSaysSoAndKeepsTheChanges) {
  testing::EditASegment(frame(), view_, data(), hooks_);
  ASSERT_TRUE(doc_->modified());
  const std::string blocker = BlockTheStagedHeader();
  const std::string header_before = testing::ReadFile(data().folders().network + "db.dat");

  // Rete > Salva.
  size_t first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // "Salvare la rete stradale?"
  ASSERT_TRUE(frame().SendCommand(res::kCmdNetworkSave));
  EXPECT_EQ(BoxTextsFrom(first),
            (std::vector<std::string>{"Salvare la rete stradale?", "Errore di scrittura su disco!"}));
  EXPECT_TRUE(doc_->modified());
  EXPECT_EQ(testing::ReadFile(data().folders().network + "db.dat"), header_before);

  // Closing still asks; Sì meets the same failure and the set stays open
  // with its changes.
  first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);  // "Salvare le modifiche apportate a monaco.ktr?"
  ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
  Settle();
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Salvare le modifiche apportate a monaco.ktr?",
                                                           "Errore di scrittura su disco!"}));
  ASSERT_EQ(app_->doc_templates().front()->documents().size(), 1u);
  EXPECT_TRUE(doc_->modified());
  EXPECT_TRUE(data().network_open());

  // Once the folder is out of the way the same command saves.
  std::filesystem::remove_all(blocker);
  first = hooks_.boxes().size();
  hooks_.QueueAnswer(IDYES);
  ASSERT_TRUE(frame().SendCommand(res::kCmdNetworkSave));
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Salvare la rete stradale?"}));
  EXPECT_FALSE(doc_->modified());
}

// The file dialog answers with a chosen path.
struct ChosenFile : CommonDialogHooks {
  explicit ChosenFile(std::string chosen) : path(std::move(chosen)), previous(SetCommonDialogHooks(this)) {}
  ~ChosenFile() override { SetCommonDialogHooks(previous); }
  int File(FileDialogRequest& request) override {
    request.path = path;
    return IDOK;
  }
  std::string path;
  CommonDialogHooks* previous;
};

// Strumenti > Tabella colori: Salva Come and Carica Colori name a file they
// could not write or read, and change nothing.
TEST_F(FailedSavesTest, TheColourTableTellsAFileItCouldNotWriteOrRead) {
  view_->OnPaletteDialog();
  CPaletteDlg* table = CKestrinView::palette_dialog();
  ASSERT_NE(table, nullptr);
  auto press = [table](int button) { qobject_cast<QAbstractButton*>(table->Item(button))->click(); };
  const std::string refused = sets_.path() + "colori.vpa";
  auto blocked = std::make_unique<testing::UnreplaceableFile>(refused);
  REQUIRE_UNREPLACEABLE(*blocked);

  size_t first = hooks_.boxes().size();
  {
    ChosenFile chosen(refused);
    press(CPaletteDlg::kSaveAs);
  }
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Impossibile scrivere il file " + refused + "."}));
  EXPECT_EQ(testing::ReadFile(refused), "");
  blocked.reset();
  EXPECT_FALSE(std::filesystem::exists(refused));

  // A folder that takes it: written, and nothing said.
  const std::string written = sets_.path() + "tabella.vpa";
  first = hooks_.boxes().size();
  {
    ChosenFile chosen(written);
    press(CPaletteDlg::kSaveAs);
  }
  EXPECT_TRUE(BoxTextsFrom(first).empty());
  EXPECT_TRUE(std::filesystem::exists(written));

  // A file that is no palette file at all (too large to be one).
  const std::string unreadable = sets_.path() + "grande.vpa";
  testing::WriteFile(unreadable, std::string(1 << 20, 'x'));
  first = hooks_.boxes().size();
  {
    ChosenFile chosen(unreadable);
    press(CPaletteDlg::kLoad);
  }
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"Impossibile leggere il file " + unreadable + "."}));
  table->hide();
}

// A screen of a few pixels, so that a capture has something to write.
class TinyScreen : public ScreenGrabber {
 public:
  gdi::Size ScreenSize() override { return {8, 6}; }
  gdi::Bitmap Grab(const gdi::Rect& r) override {
    QImage image(std::max(r.Width(), 1), std::max(r.Height(), 1), QImage::Format_RGB32);
    image.fill(Qt::blue);
    return gdi::Bitmap::FromImage(image);
  }
};

// Every writer a person relies on tells when its file cannot be written:
// the file's scratch copy (written first, then renamed over it) is kept from
// being made.
struct UnwritableCase {
  const char* name;
  // The file that is not to be written.
  std::function<std::string(FailedSavesTest&)> file;
  // What the person does.
  std::function<void(FailedSavesTest&)> act;
  // The boxes that follow.
  std::function<std::vector<std::string>(FailedSavesTest&, const std::string& file)> told;
};

std::string SettingsNotSaved(const std::string& file) { return "Le impostazioni di " + file + " non sono state salvate."; }
std::string CannotWrite(const std::string& file) { return "Impossibile scrivere il file " + file + "."; }

const UnwritableCase kUnwritableCases[] = {
    {"the set's settings as its window closes",
     [](FailedSavesTest& t) { return t.doc()->map_set_path(); },
     [](FailedSavesTest& t) { t.frame().SendCommand(ID_FILE_CLOSE); },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{SettingsNotSaved(file)}; }},
    {"the program's settings as it ends (Cartine > Esci)", [](FailedSavesTest&) { return ApplicationProfilePath(); },
     [](FailedSavesTest& t) { t.frame().SendCommand(ID_APP_EXIT); },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{SettingsNotSaved(file)}; }},
    {"the network's settings of the set as the program ends",
     [](FailedSavesTest& t) { return t.data().folders().network + "pathparm.dat"; },
     [](FailedSavesTest& t) { t.frame().SendCommand(ID_APP_EXIT); },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{SettingsNotSaved(file)}; }},
    {"a choice of the configuration dialog", [](FailedSavesTest&) { return ApplicationProfilePath(); },
     [](FailedSavesTest& t) {
       testing::OnNextModal([](Dialog* d) {
         d->CheckButton(res::kCtlIdLoadLast, d->IsButtonChecked(res::kCtlIdLoadLast) ? 0 : 1);
         qobject_cast<QAbstractButton*>(d->Item(res::kCtlConfigConfirm))->click();
       });
       t.frame().SendCommand(res::kCmdPreferences);
     },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{SettingsNotSaved(file)}; }},
    {"a folder of the set chosen in the configuration dialog",
     [](FailedSavesTest& t) { return t.doc()->map_set_path(); },
     [](FailedSavesTest& t) {
       const std::string folder = t.sets_path() + "altrove";
       testing::OnNextModal([folder](Dialog* d) {
         d->SetItemText(CConfigDlg::kNetFolder, folder);
         qobject_cast<QAbstractButton*>(d->Item(res::kCtlConfigConfirm))->click();
       });
       t.frame().SendCommand(res::kCmdPreferences);
     },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{CannotWrite(file)}; }},
    {"the catalog client of Cataloghi > Opzioni del server",
     [](FailedSavesTest& t) { return t.data().folders().network + "catclien.dat"; },
     [](FailedSavesTest& t) {
       testing::OnNextModal([](Dialog* d) { qobject_cast<QAbstractButton*>(d->Item(IDOK))->click(); });
       t.frame().SendCommand(res::kCmdCatalogServerOptions);
     },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{CannotWrite(file)}; }},
    {"the corrections the nodes were moved by", [](FailedSavesTest& t) { return t.doc()->map().CompensationPath(true); },
     [](FailedSavesTest& t) { t.frame().SendCommand(res::kCmdBeaconRecomputeNodes); },
     [](FailedSavesTest&, const std::string& file) { return std::vector<std::string>{CannotWrite(file)}; }},
    {"catalog elements changed since Cataloghi > Salva, as the set closes",
     [](FailedSavesTest& t) { return t.data().folders().temp + "catalogs.dat"; },
     [](FailedSavesTest& t) {
       CCatalogSet& catalogs = t.data().catalogs();
       CatalogElement added;
       added.Name = "Nuova banca";
       added.Lon = 26500000;
       added.Lat = 157500000;
       ASSERT_EQ(catalogs.AddElement(catalogs.FindCatalogByName("Banche"), &added), 0);
       t.frame().SendCommand(ID_FILE_CLOSE);
     },
     [](FailedSavesTest&, const std::string&) { return std::vector<std::string>{"Errore di scrittura su disco!"}; }},
    {"a screen capture", [](FailedSavesTest& t) { return t.sets_path() + "schermo.bmp"; },
     [](FailedSavesTest& t) {
       TinyScreen screen;
       SetScreenGrabber(&screen);
       const std::string file = t.sets_path() + "schermo.bmp";
       testing::OnNextModal([file](Dialog* d) {
         d->SetItemText(res::kCtlIdFileName, file);
         qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
       });
       RunScreenCapture(t.frame().window());
       SetScreenGrabber(nullptr);
     },
     [](FailedSavesTest&, const std::string& file) {
       return std::vector<std::string>{"IMPOSSIBILE SCRIVERE IL FILE \"" + file + "\""};
     }},
};

class UnwritableFileTest : public FailedSavesTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableFileTest, TheWriterTellsTheFileItCouldNotWrite) {
  const std::string file = GetParam().file(*this);
  const std::string before = std::filesystem::exists(file) ? testing::ReadFile(file) : std::string();
  const testing::UnreplaceableFile blocked(file);
  REQUIRE_UNREPLACEABLE(blocked);
  const size_t first = hooks_.boxes().size();
  GetParam().act(*this);
  Settle();
  EXPECT_EQ(BoxTextsFrom(first), GetParam().told(*this, file));
  EXPECT_EQ(std::filesystem::exists(file) ? testing::ReadFile(file) : std::string(), before) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, UnwritableFileTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                           std::string name;
                           bool word_start = true;
                           for (const char* c = info.param.name; *c; ++c) {
                             const auto ch = static_cast<unsigned char>(*c);
                             if (std::isalnum(ch)) name += static_cast<char>(word_start ? std::toupper(ch) : ch);
                             word_start = *c == ' ';
                           }
                           return name;
                         });

// The same failure in the English interface speaks English.
TEST_F(FailedSavesTest, TheFailureIsToldInTheInterfacesLanguage) {
  ASSERT_TRUE(frame().SendCommand(res::kCmdEnglish));
  Settle();
  const std::string file = doc_->map_set_path();
  const testing::UnreplaceableFile blocked(file);
  REQUIRE_UNREPLACEABLE(blocked);
  const size_t first = hooks_.boxes().size();
  ASSERT_TRUE(frame().SendCommand(ID_FILE_CLOSE));
  Settle();
  EXPECT_EQ(BoxTextsFrom(first), (std::vector<std::string>{"The settings of " + file + " have not been saved."}));
}

}  // namespace
}  // namespace tebin
