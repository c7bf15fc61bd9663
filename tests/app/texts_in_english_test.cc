// Texts the program writes beside its templates (questions, status and
// progress texts, the messages of its tools) as the person meets them in the
// English interface of the Monaco sample: each is English, and the Italian
// interface keeps its Italian.
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/tables/table_fields.h"
#include "rastermap/map/tebin_map.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/support/next_modal.h"
#include "tests/support/temp_dir.h"
#include "view/palette/palette_dlg.h"
#include "view/production/map_production.h"
#include "view/ui/view_image_edit_topic.h"

namespace tebin {
namespace {

class TextsInEnglishTest : public testing::AppFixture {
 public:
  // Opens a copy of the Monaco sample whose images are cached as bitmaps
  // (the form that can be painted on and saved).
  void SetUp() override {
    const std::string ktr = CopySample("monaco");
    IniFile ini(ktr);
    ASSERT_TRUE(ini.Load());
    ini.SetString("FLAGS", "FlagBmpHandles", "0");
    ASSERT_TRUE(ini.Save());
    doc_ = OpenSettled(ktr);
    ASSERT_NE(doc_, nullptr);
    view_ = dynamic_cast<CKestrinView*>(doc_->views().front());
    ASSERT_NE(view_, nullptr);
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
  }

  void Language(int command) {
    ASSERT_TRUE(app_->main_window()->SendCommand(command));
    QApplication::processEvents();
  }
  bool Command(int id) { return app_->main_window()->SendCommand(id); }
  testing::RecordingHooks& hooks() { return hooks_; }

  // What the person reads of the texts the hooks saw since `first`: a box
  // shows its text through the module's table of dialog texts.
  std::vector<std::string> BoxesSince(size_t first) const {
    std::vector<std::string> texts;
    for (size_t i = first; i < hooks_.boxes().size(); ++i)
      texts.push_back(CurrentResources().DialogText(hooks_.boxes()[i].text));
    return texts;
  }
  std::vector<std::string> StatusSince(size_t first) const {
    return {hooks_.status_texts().begin() + static_cast<std::ptrdiff_t>(first), hooks_.status_texts().end()};
  }
  // The boxes, or the status texts, that `act` shows.
  std::vector<std::string> BoxesDuring(const std::function<void()>& act) {
    const size_t first = hooks_.boxes().size();
    act();
    return BoxesSince(first);
  }
  std::vector<std::string> StatusDuring(const std::function<void()>& act) {
    const size_t first = hooks_.status_texts().size();
    act();
    return StatusSince(first);
  }

  // The two lines of the about box (Guida > Informazioni su TEBIN '98).
  std::vector<std::string> AboutLines() {
    std::vector<std::string> read;
    testing::OnNextModal([&read](Dialog* d) {
      read = {d->ItemText(res::kCtlIdLine1), d->ItemText(res::kCtlIdLine2)};
      d->EndDialog(IDOK);
    });
    Command(res::kCmdAppAbout);
    return read;
  }

  // The text of the menu entry of `command`.
  std::vector<std::string> MenuEntry(int command) {
    QAction* entry = app_->main_window()->menu()->FindCommand(command);
    return {entry ? FromQString(entry->text()) : std::string()};
  }

  // A dab of the brush in the middle of the view: its image is then edited.
  void PaintOnTheMap() {
    const Palette& palette = doc_->map().areas().front().palette;
    view_->SetImageEditTools(ViewImageEditTopic::kBrushTool, ImageBrush::OfIndex(palette, 1, 6));
    ASSERT_TRUE(view_->image_edit().PaintBrush(QPoint(view_->width() / 2, view_->height() / 2)));
    view_->SetImageEditTools(0, std::nullopt);
  }

  // The map point in the middle of the view.
  MapPoint Middle() const {
    return view_->viewport().WindowToMap(WindowPoint{view_->width() / 2, view_->height() / 2});
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

// A folder dialog that notes its title and is cancelled.
class FolderTitles : public CommonDialogHooks {
 public:
  FolderTitles() : previous_(SetCommonDialogHooks(this)) {}
  ~FolderTitles() override { SetCommonDialogHooks(previous_); }
  int Folder(std::string&, const std::string& title, QWidget*) override {
    titles.push_back(title);
    return IDCANCEL;
  }
  std::vector<std::string> titles;

 private:
  CommonDialogHooks* previous_;
};

// Answers the two file dialogs of Cataloghi > Converti with an old catalog
// folder (no catalogs in it) and its pictures.
class OldCatalogFolder : public CommonDialogHooks {
 public:
  explicit OldCatalogFolder(bool with_picture_list) : previous_(SetCommonDialogHooks(this)) {
    testing::WriteFile(folder_.path() + "catalog.dat", std::string(2, '\0'));
    if (with_picture_list) testing::WriteFile(folder_.path() + "bmplist.dat", "");
  }
  ~OldCatalogFolder() override { SetCommonDialogHooks(previous_); }
  int File(FileDialogRequest& request) override {
    request.path = folder_.path() + (asked_++ == 0 ? "catalog.dat" : "picture.bmp");
    return IDOK;
  }

 private:
  CommonDialogHooks* previous_;
  testing::TempDir folder_;
  int asked_ = 0;
};

// One text the person meets, in both languages.
struct ShownCase {
  const char* name;  // the case's name in the test's name
  const char* what;
  // Does what shows the text; gives what the person read.
  std::function<std::vector<std::string>(TextsInEnglishTest&)> act;
  const char* italian;  // how one of the texts read starts
  const char* english;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

bool AnyStartsWith(const std::vector<std::string>& texts, const std::string& start) {
  for (const std::string& t : texts)
    if (t.rfind(start, 0) == 0) return true;
  return false;
}

const ShownCase kShownCases[] = {
    {"SaveImageQuestion", "the question before an edited map image is saved",
     [](TextsInEnglishTest& t) {
       t.PaintOnTheMap();
       std::vector<std::string> read;
       testing::OnNextModal([&read](Dialog* d) {
         read.push_back(d->ItemText(CYesNoAllDlg::kQuestionId));
         d->ItemAs<QPushButton>(CYesNoAllDlg::kNoId)->click();
       });
       t.view_->ExecuteOwnCommand(MapProduction::kCmdSaveEditedImages);
       return read;
     },
     "Salvare l' immagine \"", "Save the image \""},
    {"ColourTableSaveQuestion", "the question of the colour table's Salva",
     [](TextsInEnglishTest& t) {
       t.view_->OnPaletteDialog();
       CPaletteDlg* table = CKestrinView::palette_dialog();
       t.hooks().QueueAnswer(IDNO);
       const std::vector<std::string> read = t.BoxesDuring([&] {
         if (table) qobject_cast<QAbstractButton*>(table->Item(CPaletteDlg::kSave))->click();
       });
       if (table) table->hide();
       return read;
     },
     "I colori della cartina verranno cambiati", "The map's colours will be changed"},
    {"NodesRecomputedStatus", "the status text of the recomputed nodes",
     [](TextsInEnglishTest& t) { return t.StatusDuring([&] { t.Command(res::kCmdBeaconRecomputeNodes); }); },
     "Nodi ricalcolati:", "Nodes recomputed: "},
    {"CentresRecomputedStatus", "the status text of the centres recomputed after the nodes",
     [](TextsInEnglishTest& t) { return t.StatusDuring([&] { t.Command(res::kCmdBeaconRecomputeNodes); }); },
     "Ricalcola i centri", "Recomputing the centres"},
    {"FilesWrittenStatus", "the count of files a production tool wrote",
     [](TextsInEnglishTest& t) {
       return t.StatusDuring([&] { t.view_->ExecuteOwnCommand(MapProduction::kCmdWorldFiles); });
     },
     "File scritti: ", "Files written: "},
    {"MapUnderTheMouse", "the name of the map under the mouse, key A of the map moving tool",
     [](TextsInEnglishTest& t) {
       return t.BoxesDuring([&] { t.view_->production().OnMovingKey('A', t.Middle()); });
     },
     "Sei sulla mappa ", "You are on the map "},
    {"TileConversionQuestion", "the question of the tile conversion mode",
     [](TextsInEnglishTest& t) {
       return t.BoxesDuring([&] {
         t.hooks().QueueAnswer(IDNO);
         t.view_->production().OnConversionClick(t.Middle());
       });
     },
     "Creazione di ", "Create "},
    {"PublicationFolderTitle", "the title of the folder asked for by Pubblica",
     [](TextsInEnglishTest& t) {
       FolderTitles folders;
       t.view_->ExecuteOwnCommand(MapProduction::kCmdPublish);
       return folders.titles;
     },
     "Cartella di pubblicazione", "Folder to publish to"},
    {"CorrectionPointPrompt", "the prompt of a new correction point",
     [](TextsInEnglishTest& t) {
       return t.StatusDuring([&] {
         t.view_->production().compensation().ToggleEntry();
         t.view_->production().compensation().ToggleEntry();
       });
     },
     "Fare 'click' sulla posizione teorica", "Click the theoretical position"},
    {"CorrectionPointSecondPrompt", "the prompt after the theoretical position of a correction point",
     [](TextsInEnglishTest& t) {
       CCompensaUI& points = t.view_->production().compensation();
       points.ToggleEntry();
       const std::vector<std::string> read = t.StatusDuring([&] { points.OnLButtonUp(GeoPoint{26500000, 157500000}); });
       points.ToggleEntry();
       return read;
     },
     "Fare 'click' sulla posizione reale", "Click the real position"},
    {"OldCatalogsCount", "the count of old catalogs converted",
     [](TextsInEnglishTest& t) {
       OldCatalogFolder old(true);
       return t.BoxesDuring([&] { t.Command(res::kCmdCatalogConvert); });
     },
     "Operazione terminata: 0 cataloghi importati", "Done: 0 catalogs imported"},
    {"OldCatalogsWithoutPictures", "old catalogs whose picture list is missing",
     [](TextsInEnglishTest& t) {
       OldCatalogFolder old(false);
       return t.BoxesDuring([&] { t.Command(res::kCmdCatalogConvert); });
     },
     "Non riesco ad aprire il file delle immagini", "Cannot open the pictures' file"},
    {"LoadingSelectedStatus", "the status text of Cataloghi > Carica nel percorso",
     [](TextsInEnglishTest& t) {
       // None selected: the command is off, the topic runs all the same.
       return t.StatusDuring([&] { t.doc_->data().catalog_topic().LoadElementsIntoRoute(); });
     },
     "Caricamento degli elementi selezionati", "Loading the selected elements"},
    {"NoSavedRoutes", "Apri Percorso before any route was saved",
     [](TextsInEnglishTest& t) { return t.BoxesDuring([&] { t.Command(res::kCmdOpenJourney); }); },
     "Non esistono percorsi archiviati!", "There are no saved routes!"},
    {"AboutBoxFirstLine", "the first of the about box's two lines",
     [](TextsInEnglishTest& t) { return t.AboutLines(); }, "Tebin: atlante stradale", "Tebin: road atlas"},
    {"AboutBoxSecondLine", "the second of the about box's two lines",
     [](TextsInEnglishTest& t) { return t.AboutLines(); }, "Tutti i diritti riservati", "All rights reserved"},
    {"PromotionMenuEntry", "the help menu's entry of the promotion notice",
     [](TextsInEnglishTest& t) { return t.MenuEntry(res::kCmdPromotion); }, "&Operazione Quadrella",
     "&Quadrella operation"},
    {"PromotionPrompt", "the status-bar prompt and tip of the promotion notice's entry",
     [](TextsInEnglishTest&) { return std::vector<std::string>{LoadResString(res::kStrPromptPromotion)}; },
     "Operazione Quadrella\nOperazione Quadrella", "Quadrella operation\nQuadrella operation"},
};

class ShownTextTest : public TextsInEnglishTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownTextTest, SpeaksTheInterfacesLanguage) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(std::string(GetParam().what) + (english ? ", English" : ", Italian"));
    Language(english ? res::kCmdEnglish : res::kCmdItalian);
    const std::vector<std::string> read = GetParam().act(*this);
    EXPECT_TRUE(AnyStartsWith(read, english ? GetParam().english : GetParam().italian))
        << ::testing::PrintToString(read);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, ShownTextTest, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

// A map image that cannot be read is named with what its file should be,
// in the interface's language, whatever reader gave up last.
class DamagedImageTextTest : public testing::AppFixture {
 protected:
  struct Damage {
    const char* name;
    const char* folder;  // the images of one scale
    const char* extension;
    double scale;
    std::function<std::string(const std::string& bytes)> damage;
    const char* italian;  // the message's end
    const char* english;
  };

  // The box the view shows for the damaged images of `d`, in `language`.
  std::string Told(const Damage& d, int language) {
    // A copy of its own: a damaged image is told once per set and map.
    const std::string ktr = sets_.path() + std::to_string(++copies_) + "/monaco/monaco.ktr";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", FolderOf(ktr));
    const std::string folder = FolderOf(ktr) + "/cartine/" + d.folder + "/";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == d.extension)
        testing::WriteFile(entry.path().string(), d.damage(testing::ReadFile(entry.path().string())));
    if (!app_) StartApp();
    EXPECT_TRUE(app_->main_window()->SendCommand(language));
    const size_t first = hooks_.boxes().size();
    auto* doc = OpenSettled(ktr);
    if (!doc) return "not opened";
    auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
    view->ZoomAt(d.scale, view->width() / 2, view->height() / 2, false);
    view->repaint();
    const bool told_any = QTest::qWaitFor([&] { return hooks_.boxes().size() > first; }, 5000);
    std::string told = told_any ? hooks_.boxes()[first].text : "no box";
    doc->OnCloseDocument();
    testing::Settle();
    return told;
  }

  int copies_ = 0;
};

TEST_F(DamagedImageTextTest, TheMessageNamesWhatTheFileShouldBe) {
  const Damage cases[] = {
      {"a bitmap of other bytes", "1", ".bmp", 10000,
       [](const std::string& bytes) { return std::string(bytes.size(), 'x'); }, "il file non \xE8 una bitmap valida.",
       "the file is not a valid bitmap."},
      {"a bitmap cut short", "1", ".bmp", 10000, [](const std::string& bytes) { return bytes.substr(0, 3000); },
       "il file non \xE8 una bitmap valida.", "the file is not a valid bitmap."},
      {"a GIF image of other bytes", "0", ".gif", 5000,
       [](const std::string& bytes) { return std::string(bytes.size(), 'x'); },
       "il file non \xE8 un'immagine GIF valida.", "the file is not a valid GIF image."},
  };
  for (const Damage& d : cases) {
    for (const int language : {res::kCmdEnglish, res::kCmdItalian}) {
      const bool english = language == res::kCmdEnglish;
      SCOPED_TRACE(std::string(d.name) + (english ? ", English" : ", Italian"));
      const std::string told = Told(d, language);
      const std::string start = english ? "Cannot read the map \"" : "Impossibile leggere la mappa \"";
      const std::string end = english ? d.english : d.italian;
      EXPECT_EQ(told.rfind(start, 0), 0u) << told;
      EXPECT_TRUE(told.size() >= end.size() && told.compare(told.size() - end.size(), end.size(), end) == 0) << told;
    }
  }
}

// A damaged area file says what is wrong in the interface's language (a
// wrong line after its number and file, in the format's own words).
class DamagedAreaFileTest : public testing::AppFixture {
 protected:
  // Opens the set at `ktr` with its area file changed by `damage` and read
  // (no index of the maps); the first box it shows.
  std::string OpenDamaged(const std::string& ktr, const std::function<void(std::string* text)>& damage) {
    IniFile ini(ktr);
    if (!ini.Load()) return "no set";
    ini.SetString("FLAGS", "Modified", "1");
    if (!ini.Save()) return "no set";
    const std::string are = FolderOf(ktr) + "monaco.are";
    std::string text = testing::ReadFile(are);
    damage(&text);
    testing::WriteFile(are, text);
    const size_t first = hooks_.boxes().size();
    app_->OpenDocumentFile(ktr);
    testing::Settle();
    return hooks_.boxes().size() > first ? hooks_.boxes()[first].text : "no box";
  }

  int copies_ = 0;
};

TEST_F(DamagedAreaFileTest, SaysWhatIsWrongInTheInterfacesLanguage) {
  struct Damage {
    const char* name;
    std::function<void(std::string* text)> damage;
    const char* italian;
    const char* english;
  };
  const Damage cases[] = {
      {"an entry cut short",
       [](std::string* text) {
         const size_t entry = text->find("0\\0_0.gif");
         const size_t cut = text->find(" 1000 2000", entry);
         text->erase(cut, text->find('\r', entry) - cut);
       },
       "una voce di mappa richiede dodici campi.", "a map entry needs twelve fields."},
      {"no count of maps",
       [](std::string* text) {
         const size_t count = text->find("totalMaps");
         text->erase(count, text->find('\n', count) + 1 - count);
       },
       "non indica il numero delle mappe", "does not give the number of its maps"},
  };
  StartApp();
  for (const Damage& d : cases) {
    for (const int language : {res::kCmdEnglish, res::kCmdItalian}) {
      const bool english = language == res::kCmdEnglish;
      SCOPED_TRACE(std::string(d.name) + (english ? ", English" : ", Italian"));
      ASSERT_TRUE(app_->main_window()->SendCommand(language));
      const std::string ktr = sets_.path() + std::to_string(++copies_) + "/monaco/monaco.ktr";
      testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/monaco", FolderOf(ktr));
      const std::string told = OpenDamaged(ktr, d.damage);
      EXPECT_NE(told.find(english ? d.english : d.italian), std::string::npos) << told;
    }
  }
}

TEST_F(DamagedAreaFileTest, NamesTheLineInTheFormatsOwnWords) {
  StartApp();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  const std::string ktr = CopySample("monaco");
  // A head with no entry after it.
  const std::string told =
      OpenDamaged(ktr, [](std::string* text) { text->insert(text->find("[MAP1]"), "[MAP1]\r\n"); });
  EXPECT_NE(told.find("Error on line \"7\" of file \"" + FolderOf(ktr) + "monaco.are\": "), std::string::npos) << told;
}

// The network tables' names (in the messages about their files) are in both
// string tables: Italian as the table gives it, English in its own words.
TEST(TableNamesTest, EveryTableHasItsNameInBothLanguages) {
  Resources resources(TEBIN_SOURCE_DIR + "/res/");
  StringTable italian, english;
  ASSERT_TRUE(resources.LoadStrings(&italian, kLanguageItalian));
  ASSERT_TRUE(resources.LoadStrings(&english, kLanguageEnglish));
  for (int table = 0; table < kNetTables; ++table) {
    const TableTraits& traits = GetTableTraits(table);
    SCOPED_TRACE(traits.display_name);
    ASSERT_TRUE(italian.Has(traits.display_name_id)) << traits.display_name_id;
    ASSERT_TRUE(english.Has(traits.display_name_id)) << traits.display_name_id;
    EXPECT_EQ(italian.Get(traits.display_name_id), traits.display_name);
    EXPECT_NE(english.Get(traits.display_name_id), traits.display_name);
  }
}

}  // namespace
}  // namespace tebin
