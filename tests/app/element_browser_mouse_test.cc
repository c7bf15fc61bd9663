// The element browser of the Monaco sample driven with the mouse as the
// window system delivers it: a click goes to the window under the pointer,
// where a control holding the mouse takes every click until it lets go.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "catalog/ui/catalog_browser_dlg.h"
#include "catalog/ui/element_pages.h"
#include "foundation/ui/shared_controls.h"
#include "foundation/ui/small_dialogs.h"
#include "netdb/ui/name_combos.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

// A left click in the middle of `w`, handed to its window as the window
// system hands it over (QTest's widget overload would skip a mouse grab).
void ClickThroughWindow(QWidget* w, QPoint at = QPoint()) {
  if (at.isNull()) at = w->rect().center();
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), at));
}

class ElementBrowserMouseTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    CKestrinView* view = nullptr;
    StartOnSample("monaco", &doc_, &view);
  }
  // Cataloghi > Apri... on the chooser's first catalog; `act` runs in the
  // element browser, which is then closed.
  void InBrowser(const std::function<void(CCatalogBrowserDlg&)>& act) {
    bool ran = false;
    testing::OnNextModal([&](Dialog* chooser) {
      testing::OnNextModal([&](Dialog* d) {
        auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
        if (browser != nullptr) {
          browser->show();
          QApplication::processEvents();
          act(*browser);
          ran = true;
        }
        d->EndDialog(IDOK);
      });
      chooser->ItemAs<QPushButton>(IDOK)->click();
      chooser->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));
    ASSERT_TRUE(ran) << "no element browser";
  }

  CKestrinDoc* doc_ = nullptr;
};

// An unknown street typed (its list drops down as the person types), the
// box that allows missing streets unticked, Aggiungi clicked: the question
// "Inserire comunque?" is answered by a click on each of its buttons. The
// click on Aggiungi reached the button through the street box, which held
// the mouse while the question ran, so the question never heard a click.
TEST_F(ElementBrowserMouseTest, TheMissingStreetQuestionIsAnsweredByAClick) {
  const struct {
    const char* what;
    int button;
    bool added;
    bool allow_missing_after;
  } cases[] = {
      {"No", CYesNoAllDlg::kNoId, false, false},
      {"Si", CYesNoAllDlg::kYesId, true, false},
      {"Si tutti", CYesNoAllDlg::kYesToAllId, true, true},
  };
  InBrowser([&](CCatalogBrowserDlg& browser) {
    CElementPlacePage& place = browser.pages().place();
    CRowListCtrl* rows = browser.list();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      place.SetItemText(CElementPlacePage::kNameId, "Prova");
      place.ItemAs<QComboBox>(CElementPlacePage::kZoneKindId)->setCurrentIndex(2);  // Città
      place.zone_box()->SetEditText("Monaco,Monaco");
      place.CheckButton(CElementPlacePage::kAllowMissingId, 0);
      CStreetCombo* street = place.street_box();
      street->SetEditText("");
      street->edit()->setFocus();
      QTest::keyClicks(street->edit(), "Via Inesistente");
      QApplication::processEvents();
      const int rows_before = rows->RowCount();

      bool asked = false, held_elsewhere = false, answered = false;
      testing::OnNextModal([&](Dialog* d) {
        auto* ask = dynamic_cast<CYesNoAllDlg*>(d);
        if (ask == nullptr) {
          d->EndDialog(IDCANCEL);
          return;
        }
        asked = true;
        QWidget* grabber = QWidget::mouseGrabber();
        held_elsewhere = grabber != nullptr && grabber->window() != ask;
        ClickThroughWindow(ask->Item(c.button));
        answered = !ask->isVisible();
        if (!answered) ask->EndDialog(IDOK);  // as the keyboard still does
      });
      ClickThroughWindow(browser.Item(CCatalogBrowserDlg::kAddId));
      QApplication::processEvents();
      ASSERT_TRUE(asked) << "no question";
      EXPECT_FALSE(held_elsewhere) << "another control holds the mouse during the question";
      EXPECT_TRUE(answered) << "the click did not answer";
      EXPECT_EQ(rows->RowCount(), rows_before + (c.added ? 1 : 0));
      EXPECT_EQ(place.IsButtonChecked(CElementPlacePage::kAllowMissingId), c.allow_missing_after ? 1 : 0);
      EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
  });
}

// The rows stay in the ascending order of their names: a click on a
// column's header sorts nothing.
TEST_F(ElementBrowserMouseTest, AClickOnAHeaderKeepsTheRowsInNameOrder) {
  InBrowser([&](CCatalogBrowserDlg& browser) {
    CRowListCtrl* rows = browser.list();
    ASSERT_GE(rows->RowCount(), 2);
    const auto names = [rows] {
      std::vector<std::string> texts;
      for (int i = 0; i < rows->RowCount(); ++i) texts.push_back(rows->topLevelItem(i)->text(0).toStdString());
      return texts;
    };
    const std::vector<std::string> before = names();
    QHeaderView* header = rows->header();
    for (const int column : {1, 2, 0, 0}) {
      SCOPED_TRACE(column);
      const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
      ClickThroughWindow(header->viewport(), at);
      QApplication::processEvents();
      EXPECT_EQ(names(), before);
    }
  });
}

}  // namespace
}  // namespace tebin
