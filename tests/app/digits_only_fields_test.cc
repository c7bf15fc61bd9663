// Fields that take digits only, typed into as a person types on a copy of
// the Liechtenstein sample: the record pages of Rete > Informazioni and the
// circles settings of Geo > Cerchi.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/doc_data.h"
#include "app/doc_gis_topic.h"
#include "app/kestrin_doc.h"
#include "netedit/ui/zone_browser.h"
#include "netedit/ui/zone_pages.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class DigitsOnlyFieldsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    CKestrinView* view = nullptr;
    StartOnSample("liechtenstein", &doc_, &view);
  }
  // What `typed` leaves in the emptied field `id` of `dialog`.
  static std::string TypeInto(Dialog* dialog, int id, const char* typed) {
    auto* edit = qobject_cast<QLineEdit*>(dialog->Item(id));
    if (edit == nullptr) return "no field";
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, typed);
    return edit->text().toStdString();
  }
  // What the field `id` of `dialog`, holding "12", holds after "ab-34cd"
  // comes in by each way text reaches a field other than typing.
  static std::vector<std::string> PasteInto(Dialog* dialog, int id) {
    auto* edit = qobject_cast<QLineEdit*>(dialog->Item(id));
    if (edit == nullptr) return {"no field"};
    const std::function<void(QLineEdit*)> ways[] = {
        [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); },
        [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); },
        [](QLineEdit* e) { e->paste(); },
        [](QLineEdit* e) { e->insert(QStringLiteral("ab-34cd")); },
    };
    std::vector<std::string> left;
    edit->setFocus();
    for (const auto& way : ways) {
      edit->clear();
      QTest::keyClicks(edit, "12");
      QApplication::clipboard()->setText(QStringLiteral("ab-34cd"));
      way(edit);
      left.push_back(edit->text().toStdString());
    }
    return left;
  }

  CKestrinDoc* doc_ = nullptr;
};

// Letters, signs, blanks and points typed or pasted into a digits-only
// field are left out; the digits stay.
TEST_F(DigitsOnlyFieldsTest, TheRecordPagesTakeDigitsOnly) {
  const struct {
    int command;
    int field;
    const char* what;
  } cases[] = {
      {res::kCmdInfoLocalities, res::kCtlPopulatEdit, "Popolaz. of a locality"},
      {res::kCmdInfoLocalities, res::kCtlLocalityRecordHeightEdit, "Altezza of a locality"},
      {res::kCmdInfoTowns, res::kCtlPopulatEdit, "Popolaz. of a town"},
      {res::kCmdInfoTowns, res::kCtlTownRecordHeightEdit, "Altezza of a town"},
      {res::kCmdInfoTowns, res::kCtlAreaCodeEdit, "Prefisso of a town"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string left;
    std::vector<std::string> pasted;
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CZoneBrowserDlg*>(d);
      CZoneRecordPage* page = nullptr;
      for (QObject* o : browser ? browser->children() : QObjectList())
        if (auto* p = dynamic_cast<CZoneRecordPage*>(o)) page = p;
      if (page != nullptr) {
        left = TypeInto(page, c.field, "1a2-3 4.5x");
        pasted = PasteInto(page, c.field);
      }
      d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(c.command));
    EXPECT_EQ(left, "12345");
    EXPECT_EQ(pasted, std::vector<std::string>(4, "1234")) << "Ctrl+V, Shift+Insert, menu paste, insert";
  }
}

TEST_F(DigitsOnlyFieldsTest, TheValueOfAPixelTakesDigitsOnly) {
  if (doc_->data().gis_topic().project().IsOpen == 0) {
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGeoNew));
  }
  std::string left;
  std::vector<std::string> pasted;
  testing::OnNextModal([&](Dialog* d) {
    left = TypeInto(d, res::kCtlGisCirclesValuePixelEdit, "2x0,5");
    pasted = PasteInto(d, res::kCtlGisCirclesValuePixelEdit);
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGeoCircles));
  EXPECT_EQ(left, "205");
  EXPECT_EQ(pasted, std::vector<std::string>(4, "1234")) << "Ctrl+V, Shift+Insert, menu paste, insert";
}

}  // namespace
}  // namespace tebin
