// The name boxes that dialogs make over placeholders, measured as the
// program opens the dialogs on the Monaco sample: each is as wide as the
// other fields of its column and wide enough for a typical name.
#include <QApplication>
#include <QComboBox>
#include <QStyle>

#include <functional>
#include <string>
#include <vector>

#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "catalog/ui/element_select_dlg.h"
#include "foundation/ui/xcombo_box.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/places/goto_dialog.h"

namespace tebin {
namespace {

class NameBoxWidthsTest : public testing::AppFixture {
 protected:
  void SetUp() override { StartOnSample("monaco", &doc_, &view_); }
  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
};

struct Measured {
  std::string box;
  int width = 0;
  int beside = 0;   // a field of the same column
  int typical = 0;  // twenty characters and the drop button
};

TEST_F(NameBoxWidthsTest, NameBoxesOverPlaceholdersAreWideEnoughForANameAsTheProgramOpensThem) {
  struct Case {
    const char* name;
    int command;
    std::vector<int> boxes;  // 0: the element selection's value box
    int beside;              // a field of the same column
  };
  const std::vector<Case> cases = {
      {"go to", res::kCmdGoto, {CGoToDlg::kZoneBox, CGoToDlg::kStreetBox}, CGoToDlg::kLevelCombo},
      {"route stops", res::kCmdNewRoute, {res::kCtlRouteStopsZoneBox, res::kCtlRouteStopsStreetBox},
       res::kCtlTypeBox},
      {"element selection", res::kCmdCatalogElementSelection, {0}, CElementSelectDlg::kAttributeListId},
  };
  for (const Case& c : cases) {
    std::vector<Measured> seen;
    testing::OnNextModal([&](Dialog* d) {
      QApplication::processEvents();
      const QWidget* beside = d->Item(c.beside);
      for (int id : c.boxes) {
        auto* dialog = dynamic_cast<CElementSelectDlg*>(d);
        XComboBox* box = id == 0 && dialog ? dialog->value_box() : dynamic_cast<XComboBox*>(d->Item(id));
        if (!box || !beside) continue;
        const QFontMetrics fm = box->fontMetrics();
        seen.push_back({std::to_string(id), box->width(), beside->width(),
                        fm.horizontalAdvance(QString(20, u'n')) + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)});
      }
      d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(c.command)) << c.name;
    ASSERT_EQ(seen.size(), c.boxes.size()) << c.name;
    for (const Measured& m : seen) {
      EXPECT_GE(m.width, m.typical) << c.name << " box " << m.box;
      EXPECT_GE(m.width + 2, m.beside) << c.name << " box " << m.box;
    }
  }
}

}  // namespace
}  // namespace tebin
