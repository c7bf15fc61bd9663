// Folders with accented names: a set copied into "Città" opens through
// Cartine > Apri with its path typed, its windows, the recent files and the
// messages show the folder as it is named, the folders the set stores stay
// cp1252 in its file, and a folder cp1252 cannot spell is refused with a
// message instead of being stored as another path.
#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/child_frame.h"
#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "catalog/engine/catalog_export.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "catalog/ui/dde_options_dlg.h"
#include "app/kestrin_doc.h"
#include "tebin/ui/qt_path.h"
#include "tebin/core/path_text.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/paths.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "tests/support/build_paths.h"
#include "tests/support/next_modal.h"
#include "tebin/core/env.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;
using testing::ReadFile;
using testing::WriteFile;

// "Città" and a Greek "Χάρτες" (maps) as the file system spells them.
const std::string kCitta = "Citt\xc3\xa0";
const std::string kGreek = "\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82";

class AccentedFoldersTest : public AppFixture {
 protected:
  // A copy of a sample set below `folder` of the private sets folder.
  std::string CopySampleInto(const std::string& folder, const std::string& name) {
    const std::string to = sets_.path() + folder + "/" + name;
    std::filesystem::create_directories(to);
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/" + name, to);
    return to + "/" + name + ".ktr";
  }
  // Cartine > Apri with `path` typed into the file name box, then Enter.
  Document* OpenByTyping(const std::string& path) {
    const size_t before = app_->doc_templates().front()->documents().size();
    QTimer::singleShot(0, [path] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromUtf8(path.c_str()));
      QTest::keyClick(name, Qt::Key_Return);
    });
    app_->main_window()->SendCommand(ID_FILE_OPEN);
    Settle();
    const auto& docs = app_->doc_templates().front()->documents();
    return docs.size() > before ? docs.back().get() : nullptr;
  }
};

TEST_F(AccentedFoldersTest, ASetInAnAccentedFolderOpensByItsTypedPathAndShowsTheFolderAsNamed) {
  StartApp();
  const std::string ktr = CopySampleInto(kCitta, "monaco");
  auto* doc = dynamic_cast<CKestrinDoc*>(OpenByTyping(ktr));
  ASSERT_NE(doc, nullptr) << (hooks_.boxes().empty() ? "" : hooks_.boxes().front().text);
  EXPECT_TRUE(doc->network_open());
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  EXPECT_EQ(doc->path_name(), ktr);

  // A second copy elsewhere makes the titles and the recent files show the
  // folders that tell them apart, decoded.
  ASSERT_NE(app_->OpenDocumentFile(CopySample("monaco")), nullptr);
  Settle();
  auto* frame = dynamic_cast<ChildFrame*>(doc->views().front()->parent_frame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), QString::fromUtf8((kCitta + "/monaco/monaco.ktr").c_str()));
  QAction* second = app_->main_window()->menu()->FindCommand(ID_FILE_MRU_FILE1 + 1);
  ASSERT_NE(second, nullptr);
  app_->main_window()->UpdateAction(second);
  EXPECT_EQ(second->text(), QString::fromUtf8(("&2 " + kCitta + "/monaco/monaco.ktr").c_str()));
}

// Folders of letters cp1252 lacks (Cyrillic, Greek and Chinese in one
// name) and of an '&': the Cartine menu's recent list shows each as the
// title bar shows it, and the entry opens the set again.
TEST_F(AccentedFoldersTest, TheRecentListShowsAFolderOfAnyLettersAsTheTitleBarDoes) {
  StartApp();
  const std::string folders[] = {
      "\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd1\x8b \xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 "
      "\xe5\x9c\xb0\xe5\x9b\xbe",  // "Карты Ελλάδα 地图"
      "Mappe & Atlanti",
  };
  // A copy of the same set elsewhere: the entries must show their folders.
  ASSERT_NE(app_->OpenDocumentFile(CopySample("liechtenstein")), nullptr);
  std::vector<std::string> sets;
  for (const std::string& folder : folders) {
    sets.push_back(CopySampleInto(folder, "liechtenstein"));
    ASSERT_NE(app_->OpenDocumentFile(sets.back()), nullptr);
  }
  Settle();

  // The menu as it opens under the mouse.
  QAction* first = app_->main_window()->menu()->FindCommand(ID_FILE_MRU_FILE1);
  ASSERT_NE(first, nullptr);
  QMenu* cartine = nullptr;
  for (QObject* holder : first->associatedObjects())
    if ((cartine = qobject_cast<QMenu*>(holder))) break;
  ASSERT_NE(cartine, nullptr);
  cartine->popup(QPoint(0, 0));
  Settle();
  const auto& recent = app_->recent_files();
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    const auto listed = std::find(recent.begin(), recent.end(), set);
    ASSERT_NE(listed, recent.end());
    const int index = static_cast<int>(listed - recent.begin());
    Document* doc = nullptr;
    for (const auto& d : app_->doc_templates().front()->documents())
      if (d->path_name() == set) doc = d.get();
    ASSERT_NE(doc, nullptr);
    const QString title = doc->views().front()->parent_frame()->windowTitle();
    // The folder that tells it from the plain copy, as it is named.
    EXPECT_EQ(title.toStdString(), PathTail(set, 3));
    QAction* entry = app_->main_window()->menu()->FindCommand(ID_FILE_MRU_FILE1 + index);
    ASSERT_NE(entry, nullptr);
    // "&&" is how a menu writes the letter '&'.
    EXPECT_EQ(entry->text().toStdString(),
              "&" + std::to_string(index + 1) + " " + QString(title).replace('&', QStringLiteral("&&")).toStdString());
  }
  cartine->hide();
  // The Finestra menu's window list names them the same way.
  QMenu* finestra = app_->main_window()->menu()->FindPopupWithCommand(ID_WINDOW_CASCADE);
  ASSERT_NE(finestra, nullptr);
  finestra->popup(QPoint(0, 0));
  Settle();
  QStringList windows;
  for (QAction* a : finestra->actions())
    if (a->property("tebin_window_entry").toBool() && !a->isSeparator()) windows << a->text().mid(3);
  finestra->hide();
  for (const std::string& set : sets)
    EXPECT_TRUE(windows.contains(QString::fromUtf8(PathTail(set, 3).c_str()).replace('&', QStringLiteral("&&"))))
        << windows.join('|').toStdString();

  // After Esci, the program again: the set opens from its entry, as the
  // profile keeps its path.
  app_->main_window()->SendCommand(ID_APP_EXIT);
  Settle();
  app_.reset();
  StartApp();
  const auto& listed = app_->recent_files();
  const auto at = std::find(listed.begin(), listed.end(), sets[0]);
  ASSERT_NE(at, listed.end());
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_MRU_FILE1 + static_cast<int>(at - listed.begin())));
  Settle();
  const auto& open = app_->doc_templates().front()->documents();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.front()->path_name(), sets[0]);
}

TEST_F(AccentedFoldersTest, AFailedOpenInAnAccentedFolderNamesItDecoded) {
  StartApp();
  const std::string x = sets_.path() + kCitta + "/x.ktr";
  std::filesystem::create_directories(sets_.path() + kCitta);
  WriteFile(x, "");
  EXPECT_EQ(app_->OpenDocumentFile(x), nullptr);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_NE(ToQString(hooks_.boxes()[0].text).indexOf(QString::fromUtf8(x.c_str())), -1)
      << hooks_.boxes()[0].text;
}

TEST_F(AccentedFoldersTest, FoldersTheSetStoresStayCp1252AndAreFoundAgain) {
  StartApp();
  const std::string ktr = CopySampleInto(kCitta, "monaco");
  const std::string set_folder = ktr.substr(0, ktr.rfind('/'));
  // The network folder named in the set's own cp1252 text.
  WriteProfileString(ktr, "PATHS", "dirOfNet", Utf8ToCp1252(set_folder + "/rete"));
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->network_open()) << (hooks_.boxes().empty() ? "" : hooks_.boxes().front().text);
  EXPECT_EQ(doc->GetNetFolder(), set_folder + "/rete");

  // A folder chosen for the tiles is written as cp1252 bytes.
  const std::string tiles = set_folder + "/cartine";
  ASSERT_TRUE(doc->SetDiskFolder(tiles));
  const std::string bytes = ReadFile(ktr);
  EXPECT_NE(bytes.find(Utf8ToCp1252(tiles)), std::string::npos);
  EXPECT_EQ(bytes.find(kCitta), std::string::npos);
  EXPECT_EQ(*doc->GetDiskFolder(), tiles);

  // One cp1252 cannot spell is refused, with a message naming the set's
  // file, and the file is left as it was.
  const std::string greek = sets_.path() + kGreek;
  EXPECT_FALSE(doc->SetDiskFolder(greek));
  EXPECT_FALSE(doc->SetNetFolder(greek + "/rete"));
  EXPECT_EQ(ReadFile(ktr), bytes);
  EXPECT_EQ(*doc->GetDiskFolder(), tiles);
  EXPECT_EQ(doc->GetNetFolder(), set_folder + "/rete");
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  const std::string told = LoadResString(res::kStrPathNotStorable);
  EXPECT_EQ(hooks_.boxes()[0].text.substr(0, told.find('\n')), told.substr(0, told.find('\n')));
  EXPECT_NE(hooks_.boxes()[0].text.find(Utf8ToCp1252(ktr)), std::string::npos) << hooks_.boxes()[0].text;
}

// The catalogs' dialogs take a path typed as a person types it: the export
// writes into the accented folder itself, not into a cp1252-spelt other one.
TEST_F(AccentedFoldersTest, TheCatalogExportWritesIntoAnAccentedFolderTypedInItsDialog) {
  StartApp();
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySampleInto(kCitta, "monaco")));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  CDocData& data = doc->data();
  ASSERT_TRUE(data.catalogs().opened());
  ExportFormat format;
  format.count = 1;
  format.numbers[0] = 1;
  ASSERT_TRUE(SaveExportFormat(Env::Default(), data.folders().network + kExportFormatFile, format));
  data.element_selection().Clear();
  data.element_selection().Add(ElementCondition{data.catalogs().FindCatalogByName("Alberghi"), 0, 0, ""});

  const std::string out = sets_.path() + kCitta + "/alberghi.txt";
  testing::OnNextModal([&](Dialog* d) {
    ASSERT_EQ(d->template_id(), CCatalogExportDlg::kTemplateId);
    d->ItemAs<QLineEdit>(CCatalogExportDlg::kPathId)->setText(QString::fromUtf8(out.c_str()));
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogExport));
  EXPECT_FALSE(ReadFile(out).empty());
  EXPECT_FALSE(std::filesystem::exists(Utf8ToCp1252(out)));
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_NE(hooks_.boxes().back().text.find("Operazione terminata"), std::string::npos) << hooks_.boxes().back().text;
}

// The catalog client named in the server options: kept as cp1252 in its
// file, shown and started as the file system spells it; a path cp1252
// cannot hold is said and the file keeps the client it had.
TEST_F(AccentedFoldersTest, TheCatalogClientInAnAccentedFolderIsKeptShownAndStarted) {
  StartApp();
  const std::string ktr = CopySampleInto(kCitta, "monaco");
  auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->network_open());
  const std::string client = ktr.substr(0, ktr.rfind('/')) + "/client.sh";
  WriteFile(client, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(client, std::filesystem::perms::owner_all);
  const std::string clients = doc->data().folders().network + "catclien.dat";
  auto choose = [&](const std::string& program) {
    testing::OnNextModal([program](Dialog* d) {
      ASSERT_EQ(d->template_id(), CDdeOptionsDlg::kTemplateId);
      d->ItemAs<QLineEdit>(CDdeOptionsDlg::kClientId)->setText(QString::fromUtf8(program.c_str()));
      d->ItemAs<QPushButton>(IDOK)->click();
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogServerOptions));
  };
  choose(client);
  const std::string kept = ReadFile(clients);
  EXPECT_NE(kept.find(Utf8ToCp1252(client)), std::string::npos) << kept;
  EXPECT_EQ(kept.find(kCitta), std::string::npos);
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;

  // Shown again as it is named.
  QString shown;
  testing::OnNextModal([&](Dialog* d) {
    shown = d->ItemAs<QLineEdit>(CDdeOptionsDlg::kClientId)->text();
    d->ItemAs<QPushButton>(IDCANCEL)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogServerOptions));
  EXPECT_EQ(shown, QString::fromUtf8(client.c_str()));

  // Started from where it is: the person is asked, then no "not found".
  hooks_.QueueAnswer(IDYES);
  EXPECT_TRUE(doc->data().catalog_topic().StartCatalogClient());
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_NE(hooks_.boxes()[0].text.find(Utf8ToCp1252(client)), std::string::npos) << hooks_.boxes()[0].text;

  // A Greek folder is refused with its message; the file is as it was.
  choose(sets_.path() + kGreek + "/client.sh");
  EXPECT_EQ(ReadFile(clients), kept);
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  const std::string told = LoadResString(res::kStrPathNotStorable);
  EXPECT_EQ(hooks_.boxes()[1].text.substr(0, told.find('\n')), told.substr(0, told.find('\n')));
  EXPECT_NE(hooks_.boxes()[1].text.find(Utf8ToCp1252(clients)), std::string::npos) << hooks_.boxes()[1].text;
}

TEST_F(AccentedFoldersTest, TheProgramsResourcesAreFoundBelowAnAccentedFolder) {
  // The program folder as Qt gives it, made into the path the file system
  // wants, holds the resources.
  const std::string program = sets_.path() + "Programmi \xc3\xa8";
  std::filesystem::create_directories(program);
  std::filesystem::create_directory_symlink(std::string(TEBIN_SOURCE_DIR) + "/res", program + "/res");
  const std::string folder = PathFromQString(QString::fromUtf8(program.c_str())) + "/res/";
  Resources resources(folder);
  StringTable strings;
  ASSERT_TRUE(resources.LoadStrings(&strings));
  EXPECT_EQ(strings.Get(res::kStrReady), "Pronto");
}

}  // namespace
}  // namespace tebin
