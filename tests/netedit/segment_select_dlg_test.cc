// The selection dialog and the archive dialog driven offscreen: built from
// their templates, conditions added and refused, the three configurations,
// and the archive dialog's modes over a real archive file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "netedit/engine/segment_matching.h"
#include "tests/support/dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "netdb/ui/name_combos.h"
#include "netedit/ui/segment_select_dlg.h"
#include "netedit/ui/selection_archive_dlg.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

// Tests compare whole conditions with ==, so the value given here must be the stored form, "5" for
// a level, and not the "50" that the dialog shows.
SegmentCondition Cond(uint8_t attribute, uint8_t comparison, std::string value) {
  SegmentCondition c;
  c.attribute = attribute;
  c.comparison = comparison;
  c.value = std::move(value);
  return c;
}

// The application and the resources exist before any widget.
class UiFixture : public testing::DialogTest {
 protected:
  // Gives an empty string when no box has appeared, because back() on an empty vector is
  // undefined.
  std::string LastBox() const { return hooks_.boxes().empty() ? "" : hooks_.boxes().back().text; }
};

// Supplies the dialog's lists without a network. The three street types are what the value box
// test counts, so a change to their number must be made there too.
class FakeHost : public SegmentSelectHost {
 public:
  CNetDB* net() override { return nullptr; }
  std::vector<std::string> StreetTypeNames() override { return {"Piazza", "Via", "Viale"}; }
  std::vector<std::string> CatalogNames() override { return {"Alberghi"}; }
};

// Takes the archive's place: it answers at once, without a modal dialog, and records the names it
// is given. The stored indexes 4 and 7 differ so that a test can tell an opened list from a newly
// saved one.
class FakeStore : public SelectionStore {
 public:
  bool RunOpen(CSegmentConditionList* list) override {
    // Empties the caller's list first, so that conditions entered before opening do not remain
    // beside the loaded one.
    list->Clear();
    list->SetName("Aperta");
    list->Add(Cond(SATTR_WAY, OP_EQUAL, "1"));
    list->set_stored_selection(4);
    return true;
  }
  bool RunSaveAs(std::string* name) override {
    // The same string carries the proposed name in and the typed name out, so the proposal has to
    // be recorded before it is overwritten.
    asked_name = *name;
    *name = typed_name;
    return true;
  }
  bool SaveSelection(CSegmentConditionList* list) override {
    // Recorded before the refusal, so a test also sees the name of an attempt that was turned
    // down. The stored index is set on success alone.
    saved.push_back(list->name());
    if (!accept_save) return false;
    list->set_stored_selection(7);
    return true;
  }
  bool ReplaceSelection(CSegmentConditionList* list) override {
    replaced.push_back(list->name());
    return true;
  }
  std::string typed_name, asked_name;
  bool accept_save = true;
  std::vector<std::string> saved, replaced;
};

// host_ and store_ are declared before dlg_, so they outlive the dialog that was given their
// addresses.
class SegmentSelectDlgTest : public UiFixture {
 protected:
  // The list and the mode are set between construction and Create(), so that the dialog is built
  // with them. Calling Open() again replaces the previous dialog with a fresh one.
  void Open(CSegmentConditionList initial = {}, uint8_t zone_mode = 1) {
    dlg_ = std::make_unique<CSegmentSelectDlg>(&host_, &store_);
    dlg_->conditions.CopyFrom(initial);
    dlg_->zone_mode = zone_mode;
    ASSERT_TRUE(dlg_->Create());
  }
  void Add(int attribute, int op, const std::string& value) {
    // The attribute comes first because choosing it refills the value box and would replace text
    // entered earlier. It is chosen through SelectAttribute() since the attribute combo is sorted
    // by text, so a row there need not equal the attribute's number.
    ASSERT_TRUE(dlg_->SelectAttribute(attribute));
    // The operator combo is indexed by the OP_ constant itself, so its rows must stay in the order
    // of those constants.
    dlg_->ItemAs<QComboBox>(res::kCtlOperator)->setCurrentIndex(op);
    dlg_->value_box()->SetEditText(value);
    Click(res::kCtlSegmentSelectAdd);
  }
  // Qt ignores click() on a disabled button, so a button that is wrongly disabled shows up as a
  // missing result.
  void Click(int id) { dlg_->ItemAs<QPushButton>(id)->click(); }
  bool Enabled(int id) { return dlg_->Item(id)->isEnabled(); }
  // Reads the lines as the user sees them, converted to the program's single-byte text, in which
  // the accented a of "Città" is the byte E0.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    auto* l = dlg_->ItemAs<QListWidget>(res::kCtlConditions);
    for (int i = 0; i < l->count(); ++i) out.push_back(FromQString(l->item(i)->text()));
    return out;
  }
  std::string Title() { return FromQString(dlg_->windowTitle()); }

  FakeHost host_;
  FakeStore store_;
  std::unique_ptr<CSegmentSelectDlg> dlg_;
};

TEST_F(SegmentSelectDlgTest, BuiltFromItsTemplate) {
  Open();
  for (int id : {3152, 3159, 3204, 3128, 3065, 3068, 3523, 1, 2, 3000}) EXPECT_NE(dlg_->Item(id), nullptr) << id;
  auto* attributes = dlg_->ItemAs<QComboBox>(res::kCtlAttribute);
  ASSERT_EQ(attributes->count(), 33);
  // Compares each text with its neighbour, which is enough to prove the whole list sorted; equal
  // neighbours are allowed.
  for (int i = 1; i < 33; ++i) EXPECT_LE(attributes->itemText(i - 1), attributes->itemText(i));
  EXPECT_EQ(dlg_->ItemAs<QComboBox>(res::kCtlOperator)->count(), 6);
  EXPECT_EQ(Title(), "Zona - senza titolo");
  // With no condition in the list there is nothing to confirm or go to, so both buttons are off,
  // while closing stays possible. Delete is off because no row is selected.
  EXPECT_FALSE(Enabled(1));
  EXPECT_FALSE(Enabled(res::kCtlGo));
  EXPECT_TRUE(Enabled(res::kCtlSegmentSelectClose));
  EXPECT_FALSE(Enabled(res::kCtlSegmentSelectDelete));
}

TEST_F(SegmentSelectDlgTest, ListAttributesStoreTheIndexAndShowTheText) {
  Open();
  Add(SATTR_LEVEL, OP_NOT_LESS, "50");
  ASSERT_EQ(dlg_->conditions.count(), 1u);
  // "50" is the text of entry 5 in the level list. The condition keeps the index "5", and the line
  // in the dialog turns it back into "50".
  EXPECT_EQ(dlg_->conditions.at(0), Cond(SATTR_LEVEL, OP_NOT_LESS, "5"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Livello >= 50"});
  EXPECT_TRUE(Enabled(1));
  EXPECT_TRUE(Enabled(res::kCtlGo));

  // Capacity accepts just the texts of its list. An unknown one brings up a box and leaves the
  // conditions as they were, so the count is still 1.
  Add(SATTR_CAPACITY, OP_EQUAL, "Camion");
  EXPECT_EQ(LastBox(), "Nel campo Valore dev'essere inserito un elemento della lista!");
  EXPECT_EQ(dlg_->conditions.count(), 1u);

  Add(SATTR_TOWN, OP_EQUAL, "Atlantide");  // not in the network: kept as typed
  // "Stop" is stored as its index "2", the same value the segment matching compares.
  Add(SATTR_END_SIGN, OP_EQUAL, "Stop");
  EXPECT_EQ(dlg_->conditions.at(1), Cond(SATTR_TOWN, OP_EQUAL, "Atlantide"));
  EXPECT_EQ(dlg_->conditions.at(2), Cond(SATTR_END_SIGN, OP_EQUAL, "2"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Livello >= 50", "Citt\xE0 = Atlantide", "Segnale Fine = Stop"}));
}

TEST_F(SegmentSelectDlgTest, ValueBoxOffersTheAttributesList) {
  Open();
  dlg_->SelectAttribute(SATTR_WAY);
  ASSERT_EQ(dlg_->value_box()->GetCount(), 3);
  // The first entry of a list is already chosen when the attribute changes.
  EXPECT_EQ(dlg_->value_box()->GetEditText(), "Bidirezionale");
  dlg_->SelectAttribute(SATTR_STREET_TYPE);
  EXPECT_EQ(dlg_->value_box()->GetCount(), 3);
  // Length has no list, so the box must end up without entries and without the text of the
  // attribute chosen before.
  dlg_->SelectAttribute(SATTR_LENGTH);
  EXPECT_EQ(dlg_->value_box()->GetCount(), 0);
  EXPECT_EQ(dlg_->value_box()->GetEditText(), "");
}

TEST_F(SegmentSelectDlgTest, GivenListIsShownEditedAndReturned) {
  CSegmentConditionList initial;
  initial.SetName("Centro");
  initial.Add(Cond(SATTR_TOWN, OP_EQUAL, "Milano"));
  initial.Add(Cond(SATTR_WAY, OP_EQUAL, "2"));
  // The list is passed by value and copied into the dialog; edits are read back from
  // dlg_->conditions and not from initial.
  Open(initial);
  EXPECT_EQ(Title(), "Zona - Centro");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Citt\xE0 = Milano", "Verso = Verso Inizio"}));
  // Selecting a row is what enables the delete button, so this must come before the click.
  dlg_->ItemAs<QListWidget>(res::kCtlConditions)->setCurrentRow(0);
  EXPECT_TRUE(Enabled(res::kCtlSegmentSelectDelete));
  Click(res::kCtlSegmentSelectDelete);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Verso = Verso Inizio"});
  Click(1);
  EXPECT_EQ(dlg_->result_code(), IDOK);
  // go stays 0 when the dialog is confirmed with OK; the next test shows it at 1 after the go
  // button.
  EXPECT_EQ(dlg_->go, 0);
  ASSERT_EQ(dlg_->conditions.count(), 1u);
  EXPECT_EQ(dlg_->conditions.at(0), Cond(SATTR_WAY, OP_EQUAL, "2"));
  EXPECT_EQ(dlg_->conditions.name(), "Centro");
}

TEST_F(SegmentSelectDlgTest, ZoneModeGoAndClose) {
  CSegmentConditionList initial;
  initial.Add(Cond(SATTR_LEVEL, OP_EQUAL, "3"));
  Open(initial);
  // Both OK and go end with IDOK, so the caller has to look at the go field to tell them apart.
  // Close has a result code of its own.
  Click(res::kCtlGo);
  EXPECT_EQ(dlg_->result_code(), IDOK);
  EXPECT_EQ(dlg_->go, 1);
  Open(initial);
  Click(res::kCtlSegmentSelectClose);
  EXPECT_EQ(dlg_->result_code(), CSegmentSelectDlg::kResultClose);
}

TEST_F(SegmentSelectDlgTest, OpenSaveConfigurationStoresAndReplaces) {
  // Mode 0 turns the go button into open and the close button into save. Opening needs no
  // conditions and is enabled at once; saving an empty list is not offered.
  Open({}, 0);
  EXPECT_EQ(FromQString(dlg_->ItemAs<QPushButton>(res::kCtlGo)->text()), "A&pri");
  EXPECT_EQ(FromQString(dlg_->ItemAs<QPushButton>(res::kCtlSegmentSelectClose)->text()), "&Salva");
  EXPECT_TRUE(Enabled(res::kCtlGo));
  EXPECT_FALSE(Enabled(res::kCtlSegmentSelectClose));

  // A list never stored becomes a new entry under the typed name.
  Add(SATTR_PRIORITY, OP_GREATER, "3");
  // Set before the click, because the click runs RunSaveAs() straight away and takes the name from
  // here.
  store_.typed_name = "Prima";
  Click(res::kCtlSegmentSelectClose);
  EXPECT_EQ(store_.saved, std::vector<std::string>{"Prima"});
  EXPECT_EQ(dlg_->conditions.name(), "Prima");
  // The 7 was set by the store in SaveSelection(), which shows that the dialog saved its own list
  // and kept the index for later replacement.
  EXPECT_EQ(dlg_->conditions.stored_selection(), 7);
  EXPECT_EQ(Title(), "Zona - Prima");

  // Under its own name it overwrites its entry; under another, a new one.
  Click(res::kCtlSegmentSelectClose);
  EXPECT_EQ(store_.asked_name, "Prima");
  EXPECT_EQ(store_.replaced, std::vector<std::string>{"Prima"});
  store_.typed_name = "Seconda";
  store_.accept_save = false;  // e.g. the name is in use: the list keeps its name
  Click(res::kCtlSegmentSelectClose);
  // "Seconda" appears although it was refused, since the store records the name before it answers.
  // The dialog must then put back the old name.
  EXPECT_EQ(store_.saved, (std::vector<std::string>{"Prima", "Seconda"}));
  EXPECT_EQ(dlg_->conditions.name(), "Prima");

  // Opening replaces the edited list altogether: title, line and stored index now come from
  // RunOpen(), and the way "1" is shown as "Verso Fine".
  Click(res::kCtlGo);
  EXPECT_EQ(Title(), "Zona - Aperta");
  EXPECT_EQ(Lines(), std::vector<std::string>{"Verso = Verso Fine"});
  EXPECT_EQ(dlg_->conditions.stored_selection(), 4);
}

TEST_F(SegmentSelectDlgTest, HiddenButtonsForThePrintArea) {
  dlg_ = std::make_unique<CSegmentSelectDlg>(&host_, &store_);
  dlg_->show_go = 0;
  dlg_->show_close = 0;
  ASSERT_TRUE(dlg_->Create());
  EXPECT_FALSE(dlg_->Item(res::kCtlGo)->isVisible());
  EXPECT_FALSE(dlg_->Item(res::kCtlSegmentSelectClose)->isVisible());
  // A widget counts as visible in Qt only if its parents are too. This check thus proves that the
  // dialog is on show, and that the two buttons above are hidden in their own right.
  EXPECT_TRUE(dlg_->Item(1)->isVisible());
}

// archive_ is built from dir_.path(), so dir_ must stay declared before it.
class SelectionArchiveDlgTest : public UiFixture {
 protected:
  void Store(const std::string& name) {
    CSegmentConditionList l;
    l.SetName(name);
    l.Add(Cond(SATTR_LEVEL, OP_EQUAL, "1"));
    ASSERT_TRUE(archive_.SaveSelection(&l));
  }
  // Returns the dialog, and ASSERT works just in functions returning void, hence EXPECT. The mode
  // has to be set before Create(), which builds the texts and buttons for it.
  std::unique_ptr<CSelectionArchiveDlg> Make(int mode) {
    auto dlg = std::make_unique<CSelectionArchiveDlg>(&archive_);
    dlg->mode = mode;
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  testing::TempDir dir_;
  SelectionArchive archive_{dir_.path()};
};

TEST_F(SelectionArchiveDlgTest, OpenModeListsNamesAndChoosesOne) {
  Store("Uno");
  Store("Due");
  auto dlg = Make(CSelectionArchiveDlg::kOpen);
  EXPECT_EQ(FromQString(dlg->windowTitle()), "Apri Selezione");
  EXPECT_EQ(FromQString(dlg->ItemAs<QPushButton>(1)->text()), "A&pri");
  auto* list = dlg->ItemAs<QListWidget>(res::kCtlSelectionArchiveList);
  ASSERT_EQ(list->count(), 2);
  // "Due" was stored second and is listed second, not sorted ahead of "Uno". The row is therefore
  // the entry's index in the archive, and chosen can return it directly.
  EXPECT_EQ(FromQString(list->item(1)->text()), "Due");
  EXPECT_FALSE(dlg->Item(1)->isEnabled());
  EXPECT_FALSE(dlg->Item(res::kCtlSelectionArchiveNameEdit)->isVisible());
  list->setCurrentRow(1);
  EXPECT_TRUE(dlg->Item(1)->isEnabled());
  dlg->ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(dlg->result_code(), IDOK);
  EXPECT_EQ(dlg->chosen, 1);
}

// Open and delete hide the name part, its "Salva con nome" label too, in
// either language.
TEST_F(SelectionArchiveDlgTest, OpenAndDeleteHideTheNamePartInBothLanguages) {
  Store("Uno");
  for (const int language : {kLanguageItalian, kLanguageEnglish}) {
    // The language is set before Make(), so that the dialog is built in it.
    resources_->SetLanguage(language);
    for (const int mode : {CSelectionArchiveDlg::kOpen, CSelectionArchiveDlg::kDelete}) {
      auto dlg = Make(mode);
      int shown = 0;
      // Looks at all labels and counts those still shown with the text in either language.
      // isHidden() reports the label's own state, whether or not its parents are visible.
      for (QLabel* label : dlg->findChildren<QLabel*>())
        shown += !label->isHidden() && (label->text() == "Salva con nome" || label->text() == "Save as") ? 1 : 0;
      EXPECT_EQ(shown, 0) << "language " << language << ", mode " << mode;
    }
  }
  resources_->SetLanguage(kLanguageItalian);
}

TEST_F(SelectionArchiveDlgTest, DeleteModeRemovesAndStaysOpen) {
  Store("Uno");
  Store("Due");
  auto dlg = Make(CSelectionArchiveDlg::kDelete);
  // Deleting does not end the dialog, so the second button closes it rather than cancels.
  EXPECT_EQ(FromQString(dlg->ItemAs<QPushButton>(2)->text()), "C&hiudi");
  auto* list = dlg->ItemAs<QListWidget>(res::kCtlSelectionArchiveList);
  list->setCurrentRow(0);
  dlg->ItemAs<QPushButton>(1)->click();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(FromQString(list->item(0)->text()), "Due");
  // After the deletion no row is selected, so a second click cannot remove the next entry by
  // accident.
  EXPECT_FALSE(dlg->Item(1)->isEnabled());
  std::vector<std::string> names;
  // Reads the archive itself, to show that the entry has gone from the file and not just from the
  // list on screen.
  ASSERT_TRUE(archive_.ReadNames(&names, true, false));
  EXPECT_EQ(names, std::vector<std::string>{"Due"});
}

TEST_F(SelectionArchiveDlgTest, SaveAsCreatesTheArchiveAndTakesTheName) {
  auto dlg = std::make_unique<CSelectionArchiveDlg>(&archive_);
  dlg->mode = CSelectionArchiveDlg::kSaveAs;
  // The name given in is offered in the edit field, which is why OK is enabled from the start. It
  // turns off as soon as the field is empty.
  dlg->name = "Vecchio";
  ASSERT_TRUE(dlg->Create());
  EXPECT_TRUE(archive_.IsArchiveEmpty());
  EXPECT_EQ(testing::ReadFile(archive_.path()), "");  // created, though nothing is saved yet
  EXPECT_EQ(FromQString(dlg->windowTitle()), "Crea Selezione");
  EXPECT_TRUE(dlg->Item(1)->isEnabled());
  dlg->SetItemText(res::kCtlSelectionArchiveNameEdit, "");
  EXPECT_FALSE(dlg->Item(1)->isEnabled());
  dlg->SetItemText(res::kCtlSelectionArchiveNameEdit, "Nuovo nome");
  dlg->ItemAs<QPushButton>(1)->click();
  EXPECT_EQ(dlg->result_code(), IDOK);
  EXPECT_EQ(dlg->name, "Nuovo nome");
}

TEST_F(SelectionArchiveDlgTest, DamagedArchiveCancelsTheDialog) {
  // Twenty bytes are fewer than the 35 that an entry's name and condition count take, so not even
  // one header can be read.
  testing::WriteFile(archive_.path(), std::string(20, 'x'));
  auto dlg = Make(CSelectionArchiveDlg::kOpen);
  // Create() itself succeeds, as Make() checks; the failed read is told by initialised().
  EXPECT_FALSE(dlg->initialised());
  EXPECT_EQ(LastBox(), "Errore di lettura su disco!");
  // Runs pending events before the result is read, so that a cancel queued while the dialog was
  // being created has taken effect.
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->result_code(), IDCANCEL);
  EXPECT_EQ(testing::ReadFile(archive_.path()), std::string(20, 'x'));
}

TEST_F(SelectionArchiveDlgTest, EmptyArchiveIsNotOpened) {
  CSelectionArchiveDlg dlg(&archive_);
  CSegmentConditionList list;
  // With no archive file there is nothing to list, so the call reports this in a box and returns
  // false.
  EXPECT_FALSE(dlg.RunOpen(&list));
  EXPECT_EQ(LastBox(), "Non esistono selezioni gi\xE0 archiviate!");
  dlg.RunDelete();
  // The second box comes from RunDelete(), which meets the same empty archive.
  EXPECT_EQ(hooks_.boxes().size(), 2u);
}

}  // namespace
}  // namespace tebin
