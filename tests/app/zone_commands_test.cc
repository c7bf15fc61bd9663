// Rete > Zona on a copy of the Liechtenstein sample: the conditions typed in
// the selection dialog and the commands of the stored selections.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <fstream>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "netdb/ui/name_combos.h"
#include "netedit/engine/selection_archive.h"
#include "netedit/ui/segment_select_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class ZoneCommandsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    CKestrinView* view = nullptr;
    StartOnSample("liechtenstein", &doc_, &view);
  }
  CDocData& data() { return doc_->data(); }
  bool Enabled(int command) { return app_->main_window()->QueryCommandState(command).enabled(); }

  CKestrinDoc* doc_ = nullptr;
};

// Rete > Zona > Nuovo: an attribute typed over the one chosen before, a
// value, Aggiungi. The condition is made with the item whose text is the
// typed text (its case aside); a text that names no item adds nothing
// (the chosen item's attribute took the value).
TEST_F(ZoneCommandsTest, AConditionTakesTheAttributeTypedOrNone) {
  const struct {
    const char* typed;
    const char* value;
    const char* listed;  // nullptr: nothing added
  } cases[] = {
      {"Pippo", "100", nullptr},
      {"", "100", nullptr},
      {"Popolazione", "100", "Popolazione = 100"},
      {"livello", "50", "Livello = 50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> listed;
    size_t count = 99;
    testing::OnNextModal([&](Dialog* d) {
      auto* dialog = dynamic_cast<CSegmentSelectDlg*>(d);
      ASSERT_NE(dialog, nullptr);
      auto* attributes = dialog->ItemAs<QComboBox>(res::kCtlAttribute);
      ASSERT_NE(attributes, nullptr);
      ASSERT_EQ(attributes->currentText(), "Altezza");  // the first item, chosen at opening
      QLineEdit* edit = attributes->lineEdit();
      edit->setFocus();
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, c.typed);
      dialog->value_box()->SetEditText(c.value);
      QTest::mouseClick(dialog->Item(res::kCtlSegmentSelectAdd), Qt::LeftButton);
      QApplication::processEvents();
      count = dialog->conditions.count();
      auto* list = dialog->ItemAs<QListWidget>(res::kCtlConditions);
      for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text().toStdString());
      d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaNew));
    if (c.listed == nullptr) {
      EXPECT_EQ(count, 0u);
      EXPECT_TRUE(listed.empty()) << listed.front();
    } else {
      EXPECT_EQ(count, 1u);
      EXPECT_EQ(listed, std::vector<std::string>{c.listed});
    }
  }
}

// Rete > Zona > Apri... and Elimina... stay enabled with no stored
// selection, whether the archive is missing or empty, and say so.
TEST_F(ZoneCommandsTest, OpenAndDeleteOfStoredSelectionsSayThereAreNone) {
  const std::string archive = data().folders().network + "pathfilt.dat";
  ASSERT_FALSE(std::ifstream(archive).good());
  for (const bool file_there : {false, true}) {
    SCOPED_TRACE(file_there ? "empty archive" : "no archive");
    if (file_there) std::ofstream(archive, std::ios::binary).close();
    for (const int command : {res::kCmdAreaOpen, res::kCmdAreaDelete}) {
      SCOPED_TRACE(command);
      EXPECT_TRUE(Enabled(command));
      const size_t before = hooks_.boxes().size();
      EXPECT_TRUE(app_->main_window()->SendCommand(command));
      ASSERT_EQ(hooks_.boxes().size(), before + 1);
      EXPECT_EQ(hooks_.boxes().back().text, "Non esistono selezioni gi\xE0 archiviate!");
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
  }
}

}  // namespace
}  // namespace tebin
