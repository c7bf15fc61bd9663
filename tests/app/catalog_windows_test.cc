// The catalog windows of the Monaco sample as a user meets them: icons drawn
// with their magenta see-through, the tree bar's ticks, the selection
// commands and the tutorial hint of the catalogs bar.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <QTreeWidget>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_doc.h"
#include "catalog/ui/catalog_bar_dlg.h"
#include "catalog/ui/catalog_browser_dlg.h"
#include "catalog/ui/catalog_chooser_dlg.h"
#include "catalog/engine/catalog_export.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "catalog/ui/element_pages.h"
#include "catalog/ui/element_select_dlg.h"
#include "foundation/ui/shared_controls.h"
#include "netdb/ui/name_combos.h"
#include "tebin/core/env.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog_texts.h"
#include "tebin/ui/qt_text.h"
#include "view/dispatch/tool_modes.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

class CatalogWindowsTest : public testing::AppFixture {
 protected:
  void Open(const char* sample) {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample(sample)));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  CDocData& data() { return doc_->data(); }
  QTreeWidget* Tree() {
    CCatalogTreeBar* bar = data().catalog_topic().tree_bar();
    return bar ? bar->ItemAs<QTreeWidget>(CCatalogTreeBar::kTreeId) : nullptr;
  }
  // A double click as the window system delivers it: press, release,
  // double click, release.
  static void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  }
  static int Ticked(QTreeWidgetItem* root) {
    int n = 0;
    for (int i = 0; i < root->childCount(); ++i) n += root->child(i)->checkState(0) == Qt::Checked;
    return n;
  }

  CKestrinDoc* doc_ = nullptr;
};

// The sample's icons are drawn on magenta: the chooser shows the frame's
// grey where the icon is magenta.
TEST_F(CatalogWindowsTest, TheChooserDrawsTheIconWithoutItsMagenta) {
  Open("monaco");
  QImage shot;
  QRect frame;
  testing::OnNextModal([&](Dialog* d) {
    QApplication::processEvents();
    frame = d->Item(CCatalogChooserDlg::kIconFrameId)->geometry().adjusted(1, 1, -1, -1);
    shot = d->grab().toImage();
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
  ASSERT_FALSE(shot.isNull());
  int magenta = 0, grey = 0, other = 0;
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = frame.left(); x <= frame.right(); ++x) {
      const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
      if (c == 0xFF00FF) ++magenta;
      else if (c == 0xC0C0C0) ++grey;
      else ++other;
    }
  EXPECT_EQ(magenta, 0);
  EXPECT_GT(grey, 0);
  EXPECT_GT(other, 0);  // the icon itself
}

// A double click on a box gives the whole branch its tick; a double click
// on the name only opens or closes the branch.
TEST_F(CatalogWindowsTest, OnlyADoubleClickOnACheckBoxSpreadsItsTick) {
  Open("monaco");
  QTreeWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  CCatalogTreeBar* bar = data().catalog_topic().tree_bar();
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  ASSERT_GT(root->childCount(), 3);
  const QRect row = tree->visualItemRect(root);
  QPoint box(-1, -1);
  for (int x = row.left(); x < row.right() && box.x() < 0; ++x)
    if (bar->OnCheckBox(QPoint(x, row.center().y()))) box = QPoint(x + 2, row.center().y());
  ASSERT_GE(box.x(), 0);
  const QPoint name(row.right() - 4, row.center().y());

  DoubleClick(tree->viewport(), name);
  QApplication::processEvents();
  EXPECT_EQ(Ticked(root), 0);
  EXPECT_EQ(data().element_selection().count(), 0u);

  DoubleClick(tree->viewport(), box);
  QApplication::processEvents();
  EXPECT_EQ(root->checkState(0), Qt::Checked);
  EXPECT_EQ(Ticked(root), root->childCount());
  EXPECT_EQ(data().element_selection().count(), static_cast<size_t>(root->childCount()));
  EXPECT_EQ(data().tool_mode(), TOOL_READ_ELEMENT);
}

// Selezione elementi > Chiudi drops the selection: the icons go, and so do
// the tree's ticks.
TEST_F(CatalogWindowsTest, ClosingTheSelectionUnticksTheTree) {
  Open("monaco");
  QTreeWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  root->child(0)->setCheckState(0, Qt::Checked);
  root->child(2)->setCheckState(0, Qt::Checked);
  QApplication::processEvents();
  ASSERT_EQ(data().element_selection().count(), 2u);
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CElementSelectDlg::kCloseId)->click(); });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogElementSelection));
  EXPECT_EQ(data().element_selection().count(), 0u);
  EXPECT_EQ(Ticked(Tree()->topLevelItem(0)), 0);
}

// The catalogs bar asks for its hint on its first paint; its choice shows
// in the tree and turns the read-element tool on.
TEST_F(CatalogWindowsTest, TheCatalogsBarShowsItsHintAndItsChoiceInTheTree) {
  Open("monaco");
  Tutorial& tutorial = app_->main_window()->shell().tutorial();
  tutorial.set_mode(1);
  ASSERT_EQ(tutorial.LoadMessages(kLanguageItalian), 1);
  std::vector<int> hints;
  tutorial.set_presenter([&](int hint, const std::string&) { hints.push_back(hint); });
  testing::OnNextModal([](Dialog* d) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    d->ItemAs<QListWidget>(CCatalogBarDlg::kListId)->item(1)->setSelected(true);
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogBar));
  QApplication::processEvents();
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.front(), CCatalogBarDlg::kTutorialHint);
  ASSERT_EQ(data().element_selection().count(), 1u);
  EXPECT_EQ(Ticked(Tree()->topLevelItem(0)), 1);
  EXPECT_EQ(data().tool_mode(), TOOL_READ_ELEMENT);
}

// A map set that never kept the bar's rectangle opens it at the default
// one, narrower than the row of buttons: the bar widens to show them all.
TEST_F(CatalogWindowsTest, TheCatalogsBarShowsItsWholeButtonRow) {
  Open("monaco");
  std::vector<int> cut;
  testing::OnNextModal([&](Dialog* d) {
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), CCatalogBarDlg::kCloseId})
      if (!d->rect().contains(d->Item(id)->geometry())) cut.push_back(id);
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogBar));
  EXPECT_TRUE(cut.empty()) << cut.size() << " buttons cut";
}

TEST_F(CatalogWindowsTest, SelectionCommandsSayWhenNoCatalogExists) {
  Open("liechtenstein");
  ASSERT_TRUE(data().catalogs().opened());
  for (int command : {res::kCmdCatalogElementSelection, res::kCmdCatalogBar}) {
    const size_t before = hooks_.boxes().size();
    ASSERT_TRUE(app_->main_window()->SendCommand(command));
    ASSERT_EQ(hooks_.boxes().size(), before + 1) << command;
    EXPECT_EQ(hooks_.boxes().back().text, LoadResString(res::kStrNoCatalogDefined));
  }
}

// Each file dialog of the conversion says which folder it wants.
TEST_F(CatalogWindowsTest, TheConversionsFileDialogsSayWhatTheyAskFor) {
  Open("monaco");
  struct Titles : CommonDialogHooks {
    int File(FileDialogRequest& request) override {
      titles.push_back(request.title);
      if (titles.size() > 1) return IDCANCEL;
      request.path = old_catalogs;
      return IDOK;
    }
    std::vector<std::string> titles;
    std::string old_catalogs;
  } hooks;
  testing::TempDir old;
  testing::WriteFile(old.path() + "catalog.dat", std::string(2, '\0'));
  hooks.old_catalogs = old.path() + "catalog.dat";
  CommonDialogHooks* previous = SetCommonDialogHooks(&hooks);
  app_->main_window()->SendCommand(res::kCmdCatalogConvert);
  SetCommonDialogHooks(previous);
  EXPECT_EQ(hooks.titles, (std::vector<std::string>{"Percorso dei cataloghi da importare",
                                                    "Percorso delle immagini usate dai vecchi cataloghi"}));
}

// The catalogs tree follows the interface language at the switch: its
// root and its title kept Italian until the tree was made again.
TEST_F(CatalogWindowsTest, TheCatalogsTreeSwitchesLanguageWithTheInterface) {
  Open("monaco");
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogBar2));
  QTreeWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
  QApplication::processEvents();
  const auto shown = [this] {
    CCatalogTreeBar* bar = data().catalog_topic().tree_bar();
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    // Root, title, ticks in the tree, catalogs selected.
    return root->text(0).toStdString() + ", " + bar->ItemText(res::kCtlCatalogTreeBarCatalogsLabel) + ", " +
           std::to_string(Ticked(root)) + ", " + std::to_string(data().element_selection().count());
  };
  ASSERT_EQ(shown(), "Tutti, Cataloghi, 1, 1");
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  EXPECT_EQ(shown(), "All, Catalogs, 1, 1");
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdItalian));
  EXPECT_EQ(shown(), "Tutti, Cataloghi, 1, 1");
}

// An export says what it did in the interface's language, and after a
// file it could not write it says only that: the count that followed it
// ("Operazione terminata: record esportati 0", in Italian whatever the
// language) told of an export that had not happened. A name where no
// regular file stands (a FIFO, a device) is such a file, never replaced.
TEST_F(CatalogWindowsTest, AnExportReportsItsCountInEnglishAndNoCountAfterAWriteError) {
  Open("monaco");
  ExportFormat format;
  format.count = 1;
  format.codes[0] = 1;  // the name
  format.numbers[0] = 1;
  ASSERT_TRUE(SaveExportFormat(Env::Default(), data().folders().network + kExportFormatFile, format));
  data().element_selection().Clear();
  data().element_selection().Add(ElementCondition{data().catalogs().FindCatalogByName("Alberghi"), 0, 0, ""});
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  // The boxes an export to `path` shows, as the message box shows them in
  // the interface's language.
  const auto export_to = [this](const std::string& path) {
    const size_t before = hooks_.boxes().size();
    auto armed = std::make_shared<bool>(true);
    testing::OnNextModal([&, armed](Dialog* d) {
      d->SetItemText(CCatalogExportDlg::kPathId, path);
      d->ItemAs<QPushButton>(IDOK)->click();
      // A dialog opened again (it must not) is cancelled.
      testing::OnNextModal([armed](Dialog* again) {
        if (*armed) again->EndDialog(IDCANCEL);
      });
    });
    EXPECT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogExport));
    *armed = false;
    std::vector<std::string> told;
    for (size_t i = before; i < hooks_.boxes().size(); ++i) told.push_back(DialogText(hooks_.boxes()[i].text));
    return told;
  };
  const std::string written = sets_.path() + "alberghi.txt";
  EXPECT_EQ(export_to(written), (std::vector<std::string>{"Done: 14 records exported"}));
  EXPECT_FALSE(testing::ReadFile(written).empty());
  EXPECT_EQ(export_to(sets_.path() + "no folder/alberghi.txt"), (std::vector<std::string>{"Disk write error!"}));
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdItalian));
  EXPECT_EQ(export_to(written), (std::vector<std::string>{"Operazione terminata: record esportati 14"}));

  // A FIFO or a device at the name is refused at once and stays.
  for (const mode_t kind : {S_IFIFO, S_IFCHR}) {
    const std::string odd = sets_.path() + (kind == S_IFIFO ? "fifo.txt" : "device.txt");
    ASSERT_EQ(::mknod(odd.c_str(), kind | 0666, kind == S_IFCHR ? makedev(1, 3) : 0), 0) << std::strerror(errno);
    EXPECT_EQ(export_to(odd), (std::vector<std::string>{"Errore di scrittura su disco!"})) << odd;
    struct stat st {};
    EXPECT_TRUE(::lstat(odd.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind) << odd;
  }
}

// An export that cannot write its file says so and the command ends there:
// no count follows, and the dialog does not open again.
TEST_F(CatalogWindowsTest, AnExportThatCannotWriteEndsTheCommand) {
  Open("monaco");
  ExportFormat format;
  format.separator = ';';
  format.count = 1;
  format.codes[0] = 1;  // the name
  format.numbers[0] = 1;
  ASSERT_TRUE(SaveExportFormat(Env::Default(), data().folders().network + kExportFormatFile, format));
  data().element_selection().Clear();
  const uint16_t hotels = static_cast<uint16_t>(data().catalogs().FindCatalogByName("Alberghi"));
  ASSERT_NE(hotels, 0);
  const std::string refused = sets_.path() + "no folder/alberghi.txt";
  // A dialog opened again is seen and cancelled; it is polled for while the
  // command runs, so it holds no reference to this frame.
  struct Reopened {
    bool armed = true, seen = false;
  };
  auto reopened = std::make_shared<Reopened>();
  testing::OnNextModal([=](Dialog* d) {
    auto* dlg = dynamic_cast<CCatalogExportDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    dlg->conditions.Add(ElementCondition{hotels, 0, 0, ""});  // as "&Selezione..." leaves them
    d->SetItemText(CCatalogExportDlg::kPathId, refused);
    d->ItemAs<QPushButton>(IDOK)->click();
    testing::OnNextModal([reopened](Dialog* again) {
      if (!reopened->armed) return;
      reopened->seen = true;
      again->EndDialog(IDCANCEL);
    });
  });
  const size_t before = hooks_.boxes().size();
  EXPECT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogExport));
  reopened->armed = false;
  std::vector<std::string> told;
  for (size_t i = before; i < hooks_.boxes().size(); ++i) told.push_back(hooks_.boxes()[i].text);
  EXPECT_EQ(told, (std::vector<std::string>{"Errore di scrittura su disco!"}));
  EXPECT_FALSE(reopened->seen) << "the dialog opened again";
}

// An element of the sample names its town "Monaco", without the province
// the town list gives ("Monaco,Monaco"). Aggiungi with that town was
// refused without a word: the person saw nothing happen.
TEST_F(CatalogWindowsTest, AddingAnElementWhoseTownLacksItsProvinceSaysWhyNot) {
  Open("monaco");
  int rows_before = -1, rows_after = -1;
  std::string town;
  const size_t boxes_before = hooks_.boxes().size();
  testing::OnNextModal([&](Dialog* chooser) {
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
      ASSERT_NE(browser, nullptr);
      CRowListCtrl* rows = browser->list();
      rows_before = rows->RowCount();
      rows->SelectRow(0);
      QApplication::processEvents();
      CElementPlacePage& place = browser->pages().place();
      town = place.ItemText(CElementPlacePage::kZoneNameId);
      place.SetItemText(CElementPlacePage::kNameId, "Prova");
      browser->ItemAs<QPushButton>(CCatalogBrowserDlg::kAddId)->click();
      rows_after = rows->RowCount();
      d->EndDialog(IDOK);
    });
    chooser->ItemAs<QPushButton>(IDOK)->click();
    chooser->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
  ASSERT_EQ(town, "Monaco");
  EXPECT_EQ(rows_after, rows_before) << "nothing added";
  ASSERT_EQ(hooks_.boxes().size(), boxes_before + 1) << "the person is told why";
  EXPECT_EQ(hooks_.boxes().back().text, "Non esiste una citt\xE0 con tale nome!");
}

// Clicks on the element's picture frames in the element browser, as the
// window system delivers them: a left click in a small-icon frame chooses
// that icon, a right click there clears it, a right click in the icon frame
// clears the icon and one in the picture frame the picture; a left click in
// the icon or the picture frame chooses nothing ("Sfoglia..." does).
TEST_F(CatalogWindowsTest, ClicksOnTheElementsPictureFramesChooseAndClearThem) {
  Open("monaco");
  struct Chooser : CommonDialogHooks {
    int File(FileDialogRequest& request) override {
      ++asked;
      request.path = path;
      return IDOK;
    }
    int asked = 0;
    std::string path;
  } chooser;
  chooser.path = data().folders().image + "poi_banche.bmp";
  CommonDialogHooks* previous = SetCommonDialogHooks(&chooser);
  struct Seen {
    std::vector<std::string> icons, pictures;
    int asked = 0;
  };
  std::vector<Seen> seen;
  testing::OnNextModal([&](Dialog* catalogs) {
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
      ASSERT_NE(browser, nullptr);
      browser->list()->SelectRow(0);
      QApplication::processEvents();
      auto* tabs = dynamic_cast<CPageTabCtrl*>(browser->Item(ElementPageSet::kTabControlId));
      ASSERT_NE(tabs, nullptr);
      auto* icons = dynamic_cast<CElementIconPage*>(tabs->Page(2));
      auto* picture = dynamic_cast<CElementPicturePage*>(tabs->Page(4));
      ASSERT_TRUE(icons != nullptr && picture != nullptr);
      // Something to clear in the icon and the picture frame.
      icons->ItemAs<QPushButton>(CElementIconPage::kBrowseId)->click();
      picture->ItemAs<QPushButton>(CElementPicturePage::kBrowseId)->click();
      chooser.asked = 0;
      ASSERT_TRUE(QTest::qWaitForWindowExposed(browser->windowHandle()));
      const auto click = [&](int tab, Dialog* page, int frame_id, Qt::MouseButton button) {
        tabs->SetCurPage(tab);
        QApplication::processEvents();
        QWidget* frame = page->Item(frame_id);
        ASSERT_TRUE(frame != nullptr && frame->isVisible()) << frame_id;
        QWindow* window = browser->windowHandle();
        QTest::mouseClick(window, button, {}, window->mapFromGlobal(frame->mapToGlobal(frame->rect().center())));
        QApplication::processEvents();
      };
      const auto look = [&] {
        Seen now;
        for (size_t i = 0; i < CElementIconPage::kSlots; ++i)
          now.icons.push_back(icons->slot_valid(i) ? icons->slot_name(i) : "");
        now.pictures.push_back(picture->picture_valid() ? picture->picture_name() : "");
        now.asked = chooser.asked;
        seen.push_back(now);
      };
      const int third = CElementIconPage::kSmallFrameIds[2];
      click(2, icons, third, Qt::LeftButton);
      look();
      click(2, icons, third, Qt::RightButton);
      look();
      click(2, icons, CElementIconPage::kIconFrameId, Qt::LeftButton);
      click(4, picture, CElementPicturePage::kFrameId, Qt::LeftButton);
      look();
      click(2, icons, CElementIconPage::kIconFrameId, Qt::RightButton);
      click(4, picture, CElementPicturePage::kFrameId, Qt::RightButton);
      look();
      d->EndDialog(IDCANCEL);
    });
    catalogs->ItemAs<QPushButton>(IDOK)->click();
    catalogs->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
  SetCommonDialogHooks(previous);
  ASSERT_EQ(seen.size(), 4u);
  const std::string b = "poi_banche.bmp";
  const struct {
    const char* after;
    std::vector<std::string> icons;
    std::string picture;
    int asked;
  } expected[] = {
      {"a left click in the third small frame", {b, "", "", b, "", "", "", "", "", "", ""}, b, 1},
      {"a right click in the third small frame", {b, "", "", "", "", "", "", "", "", "", ""}, b, 1},
      {"left clicks in the icon and picture frames", {b, "", "", "", "", "", "", "", "", "", ""}, b, 1},
      {"right clicks in the icon and picture frames", {"", "", "", "", "", "", "", "", "", "", ""}, "", 1},
  };
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(expected[i].after);
    EXPECT_EQ(seen[i].icons, expected[i].icons);
    EXPECT_EQ(seen[i].pictures, std::vector<std::string>{expected[i].picture});
    EXPECT_EQ(seen[i].asked, expected[i].asked);
  }
}

// The element browser's tabs all show whole, in both languages, with no
// scroll arrows hiding the last of them.
TEST_F(CatalogWindowsTest, TheElementBrowsersTabsShowWhole) {
  Open("monaco");
  for (const int language : {0, res::kCmdEnglish}) {
    if (language != 0) { ASSERT_TRUE(app_->main_window()->SendCommand(language)); }
    std::vector<std::string> cut;
    int tab_count = 0;
    testing::OnNextModal([&](Dialog* catalogs) {
      testing::OnNextModal([&](Dialog* d) {
        auto* tabs = dynamic_cast<CPageTabCtrl*>(d->Item(ElementPageSet::kTabControlId));
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d->windowHandle()));
        QTabBar* bar = tabs->tab_bar();
        tab_count = bar->count();
        for (int i = 0; i < bar->count(); ++i) {
          const QRect r = bar->tabRect(i);
          if (r.left() < 0 || r.right() >= bar->width() ||
              r.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            cut.push_back(FromQString(bar->tabText(i)));
        }
        d->EndDialog(IDCANCEL);
      });
      catalogs->ItemAs<QPushButton>(IDOK)->click();
      catalogs->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
    EXPECT_EQ(tab_count, 5);
    EXPECT_EQ(cut, std::vector<std::string>{}) << (language ? "English" : "Italian");
  }
}

// In the English interface the catalog windows show their titles, buttons
// and lists in English, down to the texts the program puts in them.
TEST_F(CatalogWindowsTest, TheCatalogWindowsSpeakTheInterfaceLanguage) {
  Open("monaco");
  data().element_selection().Clear();
  data().element_selection().Add(ElementCondition{data().catalogs().FindCatalogByName("Alberghi"), 5, 0, "Monaco"});
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  // The title, buttons, tabs, headers and list entries of a window.
  const auto read = [](Dialog* d, QStringList* texts) {
    *texts << d->windowTitle();
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) *texts << b->text();
    for (QTabBar* t : d->findChildren<QTabBar*>())
      for (int i = 0; i < t->count(); ++i) *texts << t->tabText(i);
    for (QComboBox* c : d->findChildren<QComboBox*>())
      for (int i = 0; i < c->count(); ++i) *texts << c->itemText(i);
    for (QListWidget* l : d->findChildren<QListWidget*>())
      for (int i = 0; i < l->count(); ++i) *texts << l->item(i)->text();
    for (QTreeWidget* t : d->findChildren<QTreeWidget*>())
      for (int i = 0; i < t->columnCount(); ++i) *texts << t->headerItem()->text(i);
    d->EndDialog(IDCANCEL);
  };
  // What the window a command opens shows, or with `through` the window
  // that button of the first one opens (the chooser's "Apri" the element
  // browser, the export's "Formato..." the format).
  const auto shown = [this, &read](int command, int through) {
    QStringList texts;
    testing::OnNextModal([&](Dialog* d) {
      if (through == 0) return read(d, &texts);
      testing::OnNextModal([&](Dialog* next) { read(next, &texts); });
      d->ItemAs<QPushButton>(through)->click();
      d->EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(app_->main_window()->SendCommand(command));
    return texts;
  };
  const struct {
    int command, through;
    QStringList english;
  } cases[] = {
      {res::kCmdCatalogModify, 0, {"Edit catalog", "&Edit", "C&lose"}},
      {res::kCmdCatalogDelete, 0, {"Delete catalog", "&Delete", "C&lose"}},
      {res::kCmdCatalogNew, 0, {"New catalog", "None", "House number", "Telephone", "Description"}},
      {res::kCmdCatalogElementSelection, 0, {"Street name", "House number", "Alberghi: Town = Monaco"}},
      {res::kCmdCatalogOpen, IDOK, {"Name", "Street", "Place", "Advanced", "Icons", "Description"}},
      {res::kCmdCatalogExport, CCatalogExportDlg::kFormatId, {"Catalog", "House number", "Element ID", "Longitude"}},
  };
  for (const auto& c : cases) {
    const QStringList texts = shown(c.command, c.through);
    for (const QString& text : c.english) EXPECT_TRUE(texts.contains(text)) << c.command << ": " << text.toStdString();
  }
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdItalian));
}

// The element browser's Chiudi takes the column widths and the tick of
// "accept missing" and closes: letters in Prefisso, which Chiudi does not
// store, draw no message.
TEST_F(CatalogWindowsTest, TheBrowsersChiudiChecksNoFieldItDoesNotStore) {
  Open("monaco");
  const size_t boxes_before = hooks_.boxes().size();
  bool open_after = true;
  int allow_missing = -1;
  testing::OnNextModal([&](Dialog* chooser) {
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
      ASSERT_NE(browser, nullptr);
      CElementPlacePage& place = browser->pages().place();
      place.SetItemText(CElementPlacePage::kPhonePrefixId, "abc");
      ASSERT_EQ(place.IsButtonChecked(CElementPlacePage::kAllowMissingId), 1);
      place.ItemAs<QAbstractButton>(CElementPlacePage::kAllowMissingId)->click();
      browser->ItemAs<QPushButton>(IDOK)->click();
      open_after = browser->isVisible();
      allow_missing = browser->allow_missing;
      if (open_after) d->EndDialog(IDCANCEL);
    });
    chooser->ItemAs<QPushButton>(IDOK)->click();
    chooser->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
  EXPECT_FALSE(open_after);
  EXPECT_EQ(allow_missing, 0) << "the tick as the person left it";
  for (size_t i = boxes_before; i < hooks_.boxes().size(); ++i) ADD_FAILURE() << hooks_.boxes()[i].text;
}

// Tab through the place page's street box: an empty box stays empty with
// no street chosen (an element may have no street); typed text is still
// completed to the first street it begins.
TEST_F(CatalogWindowsTest, TabThroughThePlacePagesStreetBoxChoosesOnlyWhatWasTyped) {
  Open("monaco");
  for (const bool typing : {false, true}) {
    SCOPED_TRACE(typing ? "typed" : "empty");
    std::string typed, shown = "?", listed;
    int chosen = -2;
    testing::OnNextModal([&](Dialog* chooser) {
      testing::OnNextModal([&](Dialog* d) {
        auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
        ASSERT_NE(browser, nullptr);
        CStreetCombo* street = browser->pages().place().street_box();
        ASSERT_NE(street, nullptr);
        ASSERT_GT(street->GetCount(), 1);
        ASSERT_EQ(street->GetEditText(), "");
        // The start of a street after the first, so that completing is not
        // just taking the first one (letters a key press can type).
        for (int i = 1; i < street->GetCount() && typed.empty() && typing; ++i) {
          street->GetItemString(i, listed);
          const std::string start = listed.substr(0, 4);
          if (start.size() == 4 && std::all_of(start.begin(), start.end(), [](char ch) {
                return std::isalpha(static_cast<unsigned char>(ch)) && static_cast<unsigned char>(ch) < 0x80;
              }))
            typed = start;
        }
        ASSERT_EQ(typed.empty(), !typing);
        street->edit()->setFocus();
        QTest::keyClicks(street->edit(), ToQString(typed));
        QTest::keyClick(street->edit(), Qt::Key_Tab);
        shown = street->GetEditText();
        chosen = street->GetCurSel();
        d->EndDialog(IDCANCEL);
      });
      chooser->ItemAs<QPushButton>(IDOK)->click();
      chooser->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
    if (typing) {
      EXPECT_GE(chosen, 0);
      EXPECT_EQ(shown.rfind(typed, 0), 0u) << shown << " for " << typed;
    } else {
      EXPECT_EQ(chosen, -1);
      EXPECT_EQ(shown, "");
    }
  }
}

}  // namespace
}  // namespace tebin
