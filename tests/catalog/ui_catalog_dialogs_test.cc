// The catalog chooser and definition dialogs driven offscreen on a catalog
// set in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalog/engine/catalog_set.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tests/catalog/catalog_ui_test_host.h"
#include "catalog/ui/catalog_chooser_dlg.h"
#include "catalog/ui/catalog_def_dlg.h"
#include "catalog/ui/catalog_ui_host.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include "tests/support/next_modal.h"
#include "tests/support/qt_test_app.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using FakeHost = testing::CatalogTestHost;

// Drives the catalog chooser and the definition dialog by setting control texts and clicking
// buttons, then checks the message boxes, the dialog's fields and the records of the set. Each
// test opens its set in fresh temporary folders, with HOTEL.BMP as the one picture in the image
// folder. Message boxes take their answers from a queue, the file picker is replaced by a hook
// that returns a preset path, and nested modal dialogs are worked by a callback. Answers, paths
// and callbacks must all be in place before the click that needs them.
class PickFile : public CommonDialogHooks {
 public:
  // Answers as if the user had picked the preset path and pressed OK, and keeps the filter so that
  // a test can check what the dialog asked for.
  int File(FileDialogRequest& r) override {
    filter = r.filter;
    r.path = path;
    return IDOK;
  }
  std::string path, filter;
};

// Runs `act` on the next modal dialog once it is shown.
using testing::OnNextModal;

// The ASSERT returns from this helper only; the calling test goes on after a failed save.
void WriteImage(const std::string& path) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

class CatalogDialogsTest : public ::testing::Test {
 protected:
  // The application must exist before a test creates its first widget. host_ is built from
  // dir_.path(), so dir_ has to stay declared before host_.
  CatalogDialogsTest() : app_(testing::EnsureTestApplication()), host_(dir_.path() + "img/") {
    for (const char* sub : {"cat", "tmp", "bak", "img", "elsewhere"})
      std::filesystem::create_directories(dir_.path() + sub);
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    // The current resources are a global pointer. The old value is kept so that the destructor can
    // put it back before resources_ is destroyed, otherwise later tests would use a dangling
    // pointer.
    previous_ = SetCurrentResources(resources_.get());
    WriteImage(dir_.path() + "img/HOTEL.BMP");
  }
  ~CatalogDialogsTest() override { SetCurrentResources(previous_); }

  // Opening is a separate void function because ASSERT cannot be used in a constructor; each test
  // calls it first.
  void OpenSet() {
    ASSERT_EQ(set_.Open(dir_.path() + "cat/", dir_.path() + "tmp/", dir_.path() + "bak/"), kCatalogOk);
  }
  // The set writes the new id into the record. In a fresh set the ids follow the order of adding,
  // from 1, and several tests rely on that with literal ids.
  uint16_t AddCatalog(const std::string& name, const std::string& icon = "HOTEL.BMP") {
    CatalogRecord r;
    r.Name = name;
    EXPECT_EQ(set_.AddCatalog(&r, icon), kCatalogOk);
    return r.Id;
  }
  static std::vector<std::string> Texts(QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }

  QApplication* app_;
  testing::TempDir dir_;
  FakeHost host_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::RecordingHooks hooks_;
  CCatalogSet set_;
};

TEST_F(CatalogDialogsTest, DefinitionDialogBuildsItsControlsAndLists) {
  OpenSet();
  AddCatalog("Hotel");
  AddCatalog("Bar");
  CCatalogDefDlg dlg(&set_, &host_);
  // Id 1 is "Hotel", the first catalog added; it must come up as the selected parent although it
  // is listed last.
  dlg.parent_id = 1;
  ASSERT_TRUE(dlg.Create());
  for (int id : {3060, 3061, 3062, 3063, 3064, 3065, 3066, 3067, 3069, 3078, 3264, 3495, 3762, 1, 2})
    EXPECT_NE(dlg.Item(id), nullptr) << id;
  auto* parents = dlg.ItemAs<QComboBox>(res::kCtlParentList);
  // The entry for no parent stays on top and the catalogs follow sorted by name, not by id.
  EXPECT_EQ(Texts(parents), (std::vector<std::string>{"Nessuno", "Bar", "Hotel"}));
  EXPECT_EQ(parents->currentText().toStdString(), "Hotel");
  auto* fields = dlg.ItemAs<QComboBox>(res::kCtlCatalogDefFieldList);
  EXPECT_EQ(fields->count(), 24);
  EXPECT_EQ(fields->itemText(0).toStdString(), "CAP");
  // No text label: the label controls are disabled.
  EXPECT_FALSE(fields->isEnabled());
  // Setting the state directly makes the first click a change from 1 to 0, so the label controls
  // stay disabled; the second click goes back to 1 and enables them.
  dlg.CheckButton(res::kCtlShowText, 1);
  dlg.ItemAs<QAbstractButton>(res::kCtlShowText)->click();
  EXPECT_EQ(dlg.IsButtonChecked(res::kCtlShowText), 0);
  EXPECT_FALSE(fields->isEnabled());
  dlg.ItemAs<QAbstractButton>(res::kCtlShowText)->click();
  EXPECT_TRUE(fields->isEnabled());
  EXPECT_EQ(dlg.icon_valid, 1);
}

TEST_F(CatalogDialogsTest, DefinitionChecksRunBeforeAnythingIsTaken) {
  OpenSet();
  AddCatalog("Hotel");
  CCatalogDefDlg dlg(&set_, &host_);
  // Turns on the refusal of a name already in the set. When an existing catalog is modified the
  // same name is accepted, as a later test shows.
  dlg.check_duplicates = 1;
  ASSERT_TRUE(dlg.Create());
  struct Case {
    std::string name, height;
    std::string message;
  };
  // Each case passes the checks before the one it aims at: no name, then a taken name with a valid
  // height, then a free name with a height one above the limit of 1000. The accented letter is
  // written as the single byte e0, so the message is compared in an 8-bit character set and not as
  // UTF-8.
  for (const Case& c : std::vector<Case>{
           {"", "0", "Il catalogo deve avere un nome!"},
           {"Hotel", "0", "Esiste gi\xe0 un catalogo con tale nome!"},
           {"Bar", "1001", "Digitare un numero intero compreso tra 0 e 1000."},
       }) {
    dlg.SetItemText(res::kCtlCatalogDefName, c.name);
    dlg.SetItemText(res::kCtlCatalogDefHeightEdit, c.height);
    // The count is taken before each click, so that exactly one new box per refused OK is proved.
    size_t before = hooks_.boxes().size();
    dlg.ItemAs<QPushButton>(1)->click();
    ASSERT_EQ(hooks_.boxes().size(), before + 1) << c.name;
    EXPECT_EQ(hooks_.boxes().back().text, c.message);
    EXPECT_NE(dlg.result_code(), IDOK);
    // The refused OK must not have written the controls back into the dialog's fields.
    EXPECT_EQ(dlg.parent_id, 0);
  }
  // A name differing only in case is a new name.
  dlg.SetItemText(res::kCtlCatalogDefName, "hotel");
  dlg.SetItemText(res::kCtlCatalogDefHeightEdit, "12");
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.name, "hotel");
  EXPECT_EQ(dlg.label_height, 12);
}

TEST_F(CatalogDialogsTest, MissingIconKeepsTheDialogOpen) {
  OpenSet();
  CCatalogDefDlg dlg(&set_, &host_);
  // The picture is looked up while the dialog is created, so the name has to be set before Create.
  dlg.icon_file = "NONE.BMP";
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.icon_valid, 0);
  // With a valid name, the missing picture is the one thing left for OK to refuse.
  dlg.SetItemText(res::kCtlCatalogDefName, "Musei");
  dlg.ItemAs<QPushButton>(1)->click();
  ASSERT_FALSE(hooks_.boxes().empty());
  EXPECT_EQ(hooks_.boxes().back().text, "Immagine non valida o non trovata!");
  EXPECT_NE(dlg.result_code(), IDOK);
}

TEST_F(CatalogDialogsTest, BrowseCopiesAPictureFromElsewhereOnlyAfterAsking) {
  OpenSet();
  PickFile picker;
  // The hook is global and points to a local object, so it must be reset before picker goes out of
  // scope.
  CommonDialogHooks* old = SetCommonDialogHooks(&picker);
  WriteImage(dir_.path() + "elsewhere/MUSEO.BMP");
  picker.path = dir_.path() + "elsewhere/MUSEO.BMP";
  CCatalogDefDlg dlg(&set_, &host_);
  ASSERT_TRUE(dlg.Create());

  // The question appears inside the click, so its answer is queued first. With No, neither the
  // icon name nor the image folder may change.
  hooks_.QueueAnswer(IDNO);
  dlg.ItemAs<QPushButton>(res::kCtlCatalogDefBrowse)->click();
  EXPECT_EQ(picker.filter, "Immagini (bmp gif tif wmf)|*.bmp; *.gif; *.tif; *.wmf||");
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Copiare questo file nella directory delle immagini?");
  EXPECT_EQ(dlg.icon_file, "HOTEL.BMP");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "img/MUSEO.BMP"));

  // Same file and same click as before; only the answer differs, so the copy can be due to nothing
  // but the Yes.
  hooks_.QueueAnswer(IDYES);
  dlg.ItemAs<QPushButton>(res::kCtlCatalogDefBrowse)->click();
  EXPECT_EQ(dlg.icon_file, "MUSEO.BMP");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "img/MUSEO.BMP"));

  // Already in the image folder: nothing asked.
  picker.path = dir_.path() + "img/HOTEL.BMP";
  size_t before = hooks_.boxes().size();
  dlg.ItemAs<QPushButton>(res::kCtlCatalogDefBrowse)->click();
  EXPECT_EQ(hooks_.boxes().size(), before);
  // The dialog takes the bare file name, not the full path that was picked.
  EXPECT_EQ(dlg.icon_file, "HOTEL.BMP");
  SetCommonDialogHooks(old);
}

TEST_F(CatalogDialogsTest, FailedCopyKeepsTheOldIcon) {
  OpenSet();
  PickFile picker;
  CommonDialogHooks* old = SetCommonDialogHooks(&picker);
  WriteImage(dir_.path() + "elsewhere/MUSEO.BMP");
  picker.path = dir_.path() + "elsewhere/MUSEO.BMP";
  // This image folder is never created, so the copy fails even after a Yes.
  FakeHost no_folder(dir_.path() + "missing/");
  CCatalogDefDlg dlg(&set_, &no_folder);
  ASSERT_TRUE(dlg.Create());
  hooks_.QueueAnswer(IDYES);
  dlg.ItemAs<QPushButton>(res::kCtlCatalogDefBrowse)->click();
  // The first box is the question and the second the write error; the old icon must survive both.
  ASSERT_EQ(hooks_.boxes().size(), 2u);
  EXPECT_EQ(hooks_.boxes()[1].text, "Errore di scrittura su disco!");
  EXPECT_EQ(dlg.icon_file, "HOTEL.BMP");
  SetCommonDialogHooks(old);
}

TEST_F(CatalogDialogsTest, ChooserListsTheSetsCatalogsAndSetsItsMode) {
  OpenSet();
  AddCatalog("Ristoranti");
  AddCatalog("Alberghi");
  AddCatalog("Musei");
  CCatalogChooserDlg dlg(&set_, &host_);
  dlg.mode = kChooserModify;
  ASSERT_TRUE(dlg.Create());
  for (int id : {3265, 3495, 1, 2}) EXPECT_NE(dlg.Item(id), nullptr) << id;
  auto* list = dlg.ItemAs<QComboBox>(res::kCtlCatalogChooserCatalogBox);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Alberghi", "Musei", "Ristoranti"}));
  EXPECT_EQ(list->currentIndex(), 0);
  // The item data carries the catalog id: "Alberghi" was added second and has id 2, although
  // sorting puts it at index 0. Code that needs the catalog must read the data and not the index.
  EXPECT_EQ(list->itemData(0).toInt(), 2);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Modifica catalogo");
  EXPECT_EQ(dlg.ItemText(1), "&Modifica");
  EXPECT_EQ(dlg.ItemText(2), "C&hiudi");
}

TEST_F(CatalogDialogsTest, EmptySetGivesEmptyListAndOkDoesNothing) {
  OpenSet();
  // In each of the three modes OK has no catalog to act on, so it must neither ask anything nor
  // close with success.
  for (int mode : {kChooserOpen, kChooserModify, kChooserDelete}) {
    CCatalogChooserDlg dlg(&set_, &host_);
    dlg.mode = mode;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.ItemAs<QComboBox>(res::kCtlCatalogChooserCatalogBox)->count(), 0);
    dlg.ItemAs<QPushButton>(1)->click();
    EXPECT_TRUE(hooks_.boxes().empty());
    EXPECT_NE(dlg.result_code(), IDOK);
  }
}

TEST_F(CatalogDialogsTest, NewCatalogIsAddedOnOkAndOpensTheBrowser) {
  OpenSet();
  AddCatalog("Hotel");
  CCatalogChooserDlg chooser(&set_, &host_);
  int browsed = 0;
  // Takes the place of the real browser window. What it writes into run comes back to the chooser:
  // the widths set here are found in column_widths below.
  chooser.SetBrowserRunner([&](CatalogBrowserRun& run) {
    ++browsed;
    EXPECT_EQ(run.record.Name, "Musei");
    run.widths = {10, 20, 30};
    run.result = IDOK;
  });
  // Registered before CreateNewCatalog, because that call does not return until the modal dialog
  // is closed from inside this callback.
  OnNextModal([](Dialog* d) {
    d->SetItemText(res::kCtlCatalogDefName, "Musei");
    d->SetItemText(res::kCtlCatalogDefN1Edit, "Orari");
    auto* parents = d->ItemAs<QComboBox>(res::kCtlParentList);
    parents->setCurrentIndex(parents->findText("Hotel"));
    // A real click, unlike CheckButton, runs the handler that enables the label fields filled in
    // next.
    d->ItemAs<QAbstractButton>(res::kCtlShowText)->click();
    auto* fields = d->ItemAs<QComboBox>(res::kCtlCatalogDefFieldList);
    fields->setCurrentIndex(fields->findText("Via"));
    d->SetItemText(res::kCtlCatalogDefWidthEdit, "40");
    d->ItemAs<QPushButton>(1)->click();
  });
  uint16_t id = chooser.CreateNewCatalog();
  ASSERT_NE(id, 0);
  const CatalogRecord* r = set_.Record(id);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Musei");
  // The parent was chosen by its text but is stored as the id, here 1 for "Hotel".
  EXPECT_EQ(r->Parent, 1);
  // The first name edit fills index 0 of the parameter names.
  EXPECT_EQ(r->ParamName[0], "Orari");
  EXPECT_EQ(r->LabelField, kLabelStreet);
  EXPECT_EQ(r->LabelWidth, 40);
  // The icon flag is set although the callback never touched its box, so a new catalog draws its
  // icon by default.
  EXPECT_EQ(r->Flags & CatalogRecord::kDrawIconFlag, CatalogRecord::kDrawIconFlag);
  EXPECT_EQ(set_.GetPictureName(r->Icon), "HOTEL.BMP");
  EXPECT_EQ(r->MaxElementId, 0u);
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(chooser.column_widths, (std::array<int, 3>{10, 20, 30}));
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(CatalogDialogsTest, CancelledNewCatalogChangesNothing) {
  OpenSet();
  AddCatalog("Hotel");
  // auto makes a copy of the records, so the later comparison really sets the old state against
  // the new one.
  auto before = set_.records();
  CCatalogChooserDlg chooser(&set_, &host_);
  OnNextModal([](Dialog* d) {
    d->SetItemText(res::kCtlCatalogDefName, "Musei");
    d->ItemAs<QPushButton>(2)->click();
  });
  // An id of 0 means that nothing was created.
  EXPECT_EQ(chooser.CreateNewCatalog(), 0);
  EXPECT_EQ(set_.records(), before);
}

TEST_F(CatalogDialogsTest, ModifyRewritesTheDefinitionOnOkOnly) {
  OpenSet();
  uint16_t id = AddCatalog("Hotel");
  AddCatalog("Bar");
  CCatalogChooserDlg dlg(&set_, &host_);
  dlg.mode = kChooserModify;
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.ItemAs<QComboBox>(res::kCtlCatalogChooserCatalogBox);
  // Selected by text because index 0 is "Bar" in the sorted list.
  list->setCurrentIndex(list->findText("Hotel"));

  auto before = set_.records();
  // The callback serves one dialog only, so it is registered again before the second OK.
  OnNextModal([](Dialog* d) {
    EXPECT_EQ(d->ItemText(res::kCtlCatalogDefName), "Hotel");
    d->SetItemText(res::kCtlCatalogDefName, "Changed");
    d->ItemAs<QPushButton>(2)->click();
  });
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(set_.records(), before);

  // Renaming to another catalog's name is accepted when modifying.
  OnNextModal([](Dialog* d) {
    d->SetItemText(res::kCtlCatalogDefName, "Bar");
    d->CheckButton(res::kCtlShowIcon, 0);
    d->ItemAs<QPushButton>(1)->click();
  });
  list->setCurrentIndex(list->findText("Hotel"));
  dlg.ItemAs<QPushButton>(1)->click();
  const CatalogRecord* r = set_.Record(id);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "Bar");
  // The id stays the same through a rename, so references by id, such as a parent, remain valid.
  EXPECT_EQ(r->Id, id);
  EXPECT_EQ(r->Flags & CatalogRecord::kDrawIconFlag, 0);
  // The list is filled again after the change, and two catalogs of the same name are both shown.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Bar", "Bar"}));
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(CatalogDialogsTest, DeleteAsksFirst) {
  OpenSet();
  AddCatalog("Hotel");
  AddCatalog("Bar");
  CCatalogChooserDlg dlg(&set_, &host_);
  dlg.mode = kChooserDelete;
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.ItemAs<QComboBox>(res::kCtlCatalogChooserCatalogBox);
  hooks_.QueueAnswer(IDNO);
  // The first entry, "Bar", is selected at the start; it has id 2, the one tested at the end.
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(hooks_.boxes().back().text, "Cancellare questo catalogo?");
  EXPECT_EQ(list->count(), 2);
  hooks_.QueueAnswer(IDYES);
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Hotel"}));
  EXPECT_FALSE(set_.IsLive(2));
}

TEST_F(CatalogDialogsTest, OpenRunsTheBrowserAndClosesOnGoTo) {
  OpenSet();
  AddCatalog("Hotel");
  CCatalogChooserDlg dlg(&set_, &host_);
  int runs = 0;
  dlg.SetBrowserRunner([&](CatalogBrowserRun& run) {
    ++runs;
    run.result = IDOK;
    // The first run ends with OK but asks for no jump, so the chooser stays open; the second asks
    // for one and must close it.
    if (runs == 2) {
      run.goto_request = 1;
      // No such element exists in the catalog; the id only has to be carried through to the
      // chooser unchanged.
      run.element.Id = 7;
    }
  });
  ASSERT_TRUE(dlg.Create());
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dlg.isVisible());
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(runs, 2);
  // The chooser ends with IDCANCEL even when a jump was asked for, so a caller must look at
  // goto_request and not at the result code.
  EXPECT_EQ(dlg.result_code(), IDCANCEL);
  EXPECT_EQ(dlg.goto_request, 1);
  EXPECT_EQ(dlg.element.Id, 7u);
  EXPECT_EQ(dlg.element_catalog_id, 1);
}

}  // namespace
}  // namespace tebin
