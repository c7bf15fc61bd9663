// Fields that take digits only, typed into as a person types on a copy of
// the Liechtenstein sample: the record pages of Rete > Informazioni and the
// circles settings of Geo > Cerchi.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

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

  CKestrinDoc* doc_ = nullptr;
};

// Letters, signs, blanks and points typed into a digits-only field are
// left out; the digits stay.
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
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CZoneBrowserDlg*>(d);
      CZoneRecordPage* page = nullptr;
      for (QObject* o : browser ? browser->children() : QObjectList())
        if (auto* p = dynamic_cast<CZoneRecordPage*>(o)) page = p;
      if (page != nullptr) left = TypeInto(page, c.field, "1a2-3 4.5x");
      d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(c.command));
    EXPECT_EQ(left, "12345");
  }
}

TEST_F(DigitsOnlyFieldsTest, TheValueOfAPixelTakesDigitsOnly) {
  if (doc_->data().gis_topic().project().IsOpen == 0) ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGeoNew));
  std::string left;
  testing::OnNextModal([&](Dialog* d) {
    left = TypeInto(d, res::kCtlGisCirclesValuePixelEdit, "2x0,5");
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGeoCircles));
  EXPECT_EQ(left, "205");
}

}  // namespace
}  // namespace tebin
