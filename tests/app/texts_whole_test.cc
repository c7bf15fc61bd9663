// Texts the windows show are read whole at the default font, in Italian and
// in English, on the Liechtenstein sample: the analysis grid's cells and its
// chooser, Progressivo's colour list, the titles of the vehicle dialog and its
// trail style dialog, the fleet side bar's list, the reachability summary's
// columns and the status line while the itinerary is stepped through.
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/frame_fleet_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/lateral_bar.h"
#include "fleet/ui/fleet_bar.h"
#include "fleet/ui/fleet_element_dlg.h"
#include "foundation/listwnd/color_controls.h"
#include "foundation/listwnd/style_dialogs.h"
#include "foundation/listwnd/xlist_view.h"
#include "route/ui/summary_lists.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tests/app/fleet_app_helpers.h"
#include "tests/app/pdf_print.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "tests/support/temp_dir.h"
#include "thematic/ui/analysis_grid.h"
#include "thematic/ui/analysis_settings_dlg.h"
#include "thematic/ui/polygon_data_dlg.h"

namespace tebin {
namespace {

using testing::kBalzersNode;
using testing::kRuggellNode;
using testing::kSchaanNode;
using testing::kVaduzNode;
using testing::OnNextModal;

class TextsWholeTest : public testing::RouteAppFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    testing::RouteAppFixture::SetUp();
    // Titles end in the program's name, as in the program.
    display_name_ = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Tebin"));
  }
  void TearDown() override {
    if (app_ && GetParam() == kLanguageEnglish) app_->main_window()->SendCommand(res::kCmdItalian);
    QApplication::setApplicationDisplayName(display_name_);
  }
  // The sample open in the interface's language of the case.
  CKestrinDoc* OpenSample() {
    CKestrinDoc* doc = Open("liechtenstein");
    if (GetParam() == kLanguageEnglish) {
      EXPECT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
      QApplication::processEvents();
    }
    return doc;
  }
  bool Send(int command) {
    const bool ran = app_->main_window()->SendCommand(command);
    QApplication::processEvents();
    return ran;
  }
  // Every entry of a list lies inside its viewport, with no horizontal bar.
  static void ExpectEntriesWhole(QListWidget* list) {
    QApplication::processEvents();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "a horizontal scroll bar";
    const int room = list->viewport()->width();
    std::string cut;
    for (int i = 0; i < list->count(); ++i) {
      const QRect r = list->visualItemRect(list->item(i));
      const QString text = list->item(i)->text();
      if (r.right() > room || list->fontMetrics().horizontalAdvance(text) > r.width())
        cut += '"' + FromQString(text) + "\" ";
    }
    EXPECT_TRUE(cut.empty()) << "cut: " << cut << "(" << room << " pixels)";
  }
  // The title as a window manager draws it, in the interface's own font
  // (not the smaller one of a dialog's template) after the program's name,
  // beside the window's icon and its three buttons with the room around
  // them (about two lines' height each), fits the dialog's width.
  static void ExpectTitleWhole(const QWidget* d) {
    QFont title_font = QApplication::font();
    if (QFontInfo(d->font()).pixelSize() > QFontInfo(title_font).pixelSize()) title_font = d->font();
    title_font.setBold(true);
    const QFontMetrics metrics(title_font);
    const QString title = d->windowTitle() + QStringLiteral(" \u2014 Tebin");
    EXPECT_GE(d->width(), metrics.horizontalAdvance(title) + 8 * metrics.height()) << FromQString(title) << " is cut";
  }
  // The fleet bar's "Aggiungi" on the sample: `act` gets the vehicle dialog.
  void AddVehicleFromTheBar(const std::function<void(Dialog*)>& act) {
    OpenSample();
    ASSERT_TRUE(Send(FrameFleetTopic::kFleetCommand));
    CFleetBar* bar = app_->main_window()->fleet().bar();
    ASSERT_NE(bar, nullptr);
    OnNextModal([act](Dialog* d) {
      ASSERT_NE(dynamic_cast<CFleetElementDlg*>(d), nullptr);
      act(d);
    });
    qobject_cast<QAbstractButton*>(bar->Item(CFleetBar::kAdd))->click();
  }
  // Percorsi > Analizza after a reachability from four towns of the sample:
  // the summary window shown with its rows; null (with a failure) when not.
  CTPReport* ShowReachabilitySummary() {
    CKestrinDoc* doc = OpenSample();
    SetRoute(doc, ROUTE_REACHABILITY,
             {NodeStop(doc, kVaduzNode), NodeStop(doc, kRuggellNode), NodeStop(doc, kBalzersNode),
              NodeStop(doc, kSchaanNode)});
    Command(doc, res::kCmdFindRoute);
    EXPECT_TRUE(doc->data().path().reachDone());
    Command(doc, res::kCmdAnalyse);
    auto* summary = dynamic_cast<CTPReport*>(doc->data().route()->reach_summary());
    const bool shown = summary != nullptr && summary->isVisible() && summary->list_view() != nullptr &&
                       !summary->items().empty();
    EXPECT_TRUE(shown) << "no reachability summary with rows";
    return shown ? summary : nullptr;
  }
  QString display_name_;
};

TEST_P(TextsWholeTest, TheAnalysisGridShowsItsAttributesAndItsChoicesWhole) {
  OpenSample();
  bool shown = false;
  OnNextModal([&](Dialog* d) {
    auto* dlg = dynamic_cast<CGisAnalysisDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    CAnalysisGrid* grid = dlg->grid();
    ASSERT_EQ(dlg->model.RowKind(0), kProgressiveAnalysis);
    ASSERT_EQ(dlg->model.RowCellCount(0), 1);
    // The sample's density cell, inside the cell less its margins.
    const QString cell = ToQString(AttributeText(dlg->model.names, dlg->model.CellAttribute(0, 0)));
    EXPECT_LE(grid->fontMetrics().horizontalAdvance(cell), grid->cell_width() - CAnalysisGrid::kCellTextMargins)
        << FromQString(cell) << " is cut";
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(grid->header_width() + 10, grid->row_height() / 2));
    ASSERT_TRUE(grid->chooser()->isVisible());
    ExpectEntriesWhole(grid->chooser());
    EXPECT_TRUE(grid->rect().contains(grid->chooser()->geometry())) << "the chooser lies inside the grid";
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(Send(res::kCmdGeoAnalysis));
  EXPECT_TRUE(shown);
}

TEST_P(TextsWholeTest, ProgressivosTenStepsNeedNoHorizontalScrollBar) {
  OpenSample();
  bool shown = false;
  OnNextModal([&](Dialog* d) {
    ASSERT_NE(dynamic_cast<CProgressiveDlg*>(d), nullptr);
    shown = true;
    d->SetItemText(3873, "10");
    auto* colours = dynamic_cast<CColorListBox*>(d->Item(3306));
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->count(), 10);
    ExpectEntriesWhole(colours);
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(Send(res::kCmdGeoProgressive));
  EXPECT_TRUE(shown);
}

TEST_P(TextsWholeTest, TheVehicleDialogIsWideEnoughForItsTitle) {
  bool shown = false;
  AddVehicleFromTheBar([&](Dialog* d) {
    shown = true;
    ExpectTitleWhole(d);
    d->EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(shown);
}

// The trail's line style dialog, opened from the vehicle dialog's Colour.
TEST_P(TextsWholeTest, TheTrailStyleDialogIsWideEnoughForItsTitle) {
  bool shown = false;
  AddVehicleFromTheBar([&](Dialog* vehicle) {
    OnNextModal([&, vehicle](Dialog* d) {
      ASSERT_NE(dynamic_cast<CLineStyleDlg*>(d), nullptr);
      shown = true;
      ExpectTitleWhole(d);
      d->EndDialog(IDCANCEL);
      vehicle->EndDialog(IDCANCEL);
    });
    qobject_cast<QAbstractButton*>(vehicle->Item(CFleetElementDlg::kColour))->click();
  });
  EXPECT_TRUE(shown);
}

TEST_P(TextsWholeTest, TheFleetSideBarShowsTheFollowedVehicleWhole) {
  OpenSample();
  ASSERT_TRUE(Send(FrameFleetTopic::kFleetCommand));
  FrameFleetTopic& fleet = app_->main_window()->fleet();
  ASSERT_NE(fleet.bar(), nullptr);
  // The bar to the left side of the main window, the first vehicle followed.
  qobject_cast<QAbstractButton*>(fleet.bar()->Item(CFleetBar::kMove))->click();
  QApplication::processEvents();
  ASSERT_EQ(fleet.bar()->position(), 2);
  auto* list = fleet.bar()->ItemAs<QListWidget>(CFleetBar::kList);
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->count(), 1);
  testing::ClickVehicleRow(*fleet.bar(), 0);
  qobject_cast<QAbstractButton*>(fleet.bar()->Item(CFleetBar::kFollow))->click();
  QApplication::processEvents();
  ASSERT_TRUE(list->item(0)->text().endsWith(QLatin1Char('*')))
      << "\"" << FromQString(list->item(0)->text()) << "\" of " << list->count();
  ExpectEntriesWhole(list);
}

TEST_P(TextsWholeTest, TheReachabilitySummaryShowsItsColumnsWhole) {
  CTPReport* summary = ShowReachabilitySummary();
  ASSERT_NE(summary, nullptr);
  CXListView* view = summary->list_view();
  const bool english = GetParam() == kLanguageEnglish;
  EXPECT_EQ(FromQString(summary->windowTitle()), english ? "Summary" : "Resoconto");
  EXPECT_EQ(view->columns()[1].caption, english ? "Town" : "Citt\xE0");
  bool total = false;
  for (int row = 0; row < summary->GetRowCount(); ++row) {
    for (int column : view->HeaderColumns()) {
      uint8_t style = 0;
      const std::string text = summary->GetCellText(row, column, style);
      const QFont font = style ? summary->BoldQFont() : summary->ListQFont();
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(ToQString(text)) + 2 * CXListView::kHorizontalMargin + 1,
                view->columns()[static_cast<size_t>(column)].width)
          << text << " is cut";
      if (text.rfind(english ? "Total up to " : "Totale fino a ", 0) == 0) total = true;
    }
  }
  EXPECT_TRUE(total) << "the running total speaks the interface's language";
}

// Stampa of the summary: a text whole in its cell on screen is whole on
// paper ("Totale parziale fino a 10 minu", "Gamprin-Bender" were cut where
// the printer's unhinted glyphs came out wider than the screen's).
TEST_P(TextsWholeTest, TheReachabilitySummaryPrintsItsTextsWhole) {
  CTPReport* summary = ShowReachabilitySummary();
  ASSERT_NE(summary, nullptr);
  CXListView* view = summary->list_view();
  std::vector<std::string> titles;
  std::vector<int> widths;
  for (int column : view->HeaderColumns()) {
    titles.push_back(view->columns()[static_cast<size_t>(column)].caption);
    widths.push_back(view->columns()[static_cast<size_t>(column)].width);
  }
  testing::TempDir out;
  testing::PrintToPdf answer;
  answer.path = out.path() + "/resoconto.pdf";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  const bool printed = summary->SendCommand(kCmdListPrint);
  SetCommonDialogHooks(previous);
  ASSERT_TRUE(printed);
  ASSERT_EQ(answer.dialogs, 1);
  const std::vector<testing::PdfWord> words = testing::PdfWords(answer.path);
  ASSERT_FALSE(words.empty());
  for (int page = 1; page <= words.back().page; ++page) {
    SCOPED_TRACE(page);
    int checked = 0;
    const std::set<std::string> cut =
        testing::WordsCutOnPage(words, page, titles, widths, CXListView::kHorizontalMargin, &checked);
    EXPECT_GT(checked, 0);
    std::string list;
    for (const std::string& text : cut) list += "\n  " + text;
    EXPECT_TRUE(cut.empty()) << "cut on paper:" << list;
  }
}

TEST_P(TextsWholeTest, TheStatusLineShowsAChosenRowWhole) {
  CKestrinDoc* doc = OpenSample();
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kVaduzNode), NodeStop(doc, kBalzersNode)});
  Find(doc);
  ScrollItinerary(&doc->data(), CLateralBar::kLastLine, 0);
  ASSERT_FALSE(hooks_.status_texts().empty());
  const std::string caption = hooks_.status_texts().back();
  StatusBar* status = app_->main_window()->status_bar();
  status->SetPaneText(0, caption);
  QLabel* pane = status->pane(0);
  const QString text = ToQString(caption);
  ASSERT_GT(pane->fontMetrics().horizontalAdvance(text), pane->contentsRect().width())
      << "a caption longer than one line";
  // The lines the caption takes at the pane's width, under the pane once
  // the bar has taken its new height.
  auto whole = [pane, &text] {
    const QRect room = pane->contentsRect();
    return pane->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text).height() <=
           room.height();
  };
  EXPECT_TRUE(testing::WaitForFleet(whole, 10000)) << "the caption is cut";
  EXPECT_EQ(pane->toolTip(), text) << "its tip holds the whole text";
  // A short text keeps the lines (the map does not jump at each message)
  // until the window's width changes.
  const int lines = pane->height();
  status->SetPaneText(0, "Pronto");
  QApplication::processEvents();
  EXPECT_EQ(pane->height(), lines);
  EXPECT_TRUE(pane->toolTip().isEmpty());
  QWidget* main = app_->main_window();
  main->resize(main->width() - 50, main->height());
  const int line = 2 * pane->fontMetrics().height();
  EXPECT_TRUE(testing::WaitForFleet([pane, line] { return pane->height() <= line; }, 10000)) << pane->height();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsWholeTest, ::testing::Values(kLanguageItalian, kLanguageEnglish),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == kLanguageEnglish ? "English" : "Italian");
                         });

}  // namespace
}  // namespace tebin
