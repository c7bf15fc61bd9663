// The itinerary window and the summary lists, driven offscreen.
#include <gtest/gtest.h>

// The engine headers come before Qt's, whose macros clash with their names.
#include "tests/route/ui_report_fixture.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QLocale>
#include <QMenuBar>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/listwnd/columns_dlg.h"
#include "foundation/listwnd/xlist_view.h"
#include "route/ui/report_frame.h"
#include "route/ui/summary_lists.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/window.h"
#include "tebin/ui/common_dialogs.h"
#include "tests/support/dialog_test.h"
#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

using testing::FakeOwner;
using testing::Step;
using testing::Street;
using testing::TempDir;

using testing::ProjectResources;

// Keeps the arguments of the last call for two reactions that FakeOwner ignores. The -1 defaults
// tell a call that was not made from one that passed 0.
struct RecordingOwner : FakeOwner {
  int leg = -1;
  uint32_t first_segment = 0;
  std::string caption;
  int scroll_range = -1, scroll_position = -1;
  void ShowRouteLeg(int l, uint32_t first, uint32_t, const std::string& text) override {
    leg = l;
    first_segment = first;
    caption = text;
  }
  void SetRouteScrollBar(int range, int position) override {
    scroll_range = range;
    scroll_position = position;
  }
};

class ReportWindowTest : public ::testing::Test {
 protected:
  // Leg 1 is rows 0 to 3 and leg 2 rows 4 to 6. Row 2 repeats the street of row 1 and row 5 lies
  // in the closed leg, so the window shows rows 0, 1, 3, 4 and 6. The tests below count their
  // lines from this. The size is fixed because paging depends on how many lines fit.
  void SetUp() override {
    testing::EnsureTestApplication();
    owner_.places[1] = Street("Roma");
    owner_.places[2] = Street("Po");
    ASSERT_TRUE(report_.CreateFrame());
    report_.SetOwner(&owner_);
    report_.resize(600, 250);
    // Two legs of four rows; leg 2 collapsed at first.
    ASSERT_TRUE(report_.Fill({Step(0, 0, 1), Step(10, 100, 2), Step(20, 200, 2), Step(30, 300, 1), Step(40, 400, 2),
                              Step(50, 500, 1), Step(60, 600, 1)},
                             {0, 4}, 0, 0));
    report_.PrepareShow();
    report_.show();
    QApplication::processEvents();
  }
  void TearDown() override { report_.hide(); }
  // The application must exist before the window members are built.
  struct AppFirst {
    // Members are built in declaration order and before SetUp runs, so the call in SetUp would
    // come too late for report_: a QWidget needs an existing QApplication.
    AppFirst() { testing::EnsureTestApplication(); }
  } app_first_;
  ProjectResources resources_;
  RecordingOwner owner_;
  CReport report_;
};

TEST_F(ReportWindowTest, MenuNeverOffersMeansAndSelectionShowsTheLeg) {
  ASSERT_NE(report_.menu(), nullptr);
  EXPECT_EQ(report_.menu()->FindCommand(kCmdReportMeans), nullptr);
  EXPECT_NE(report_.menu()->FindCommand(kCmdReportExport), nullptr);
  CReportView* view = report_.view();
  // Lines: 0, 1 (Po), 3 (leg end), 4 (leg 2), 6 (final).
  EXPECT_EQ(view->last_line(), 4);
  EXPECT_EQ(owner_.scroll_range, 3);
  view->SelectRow(1);
  EXPECT_EQ(view->selected_row(), 1u);
  EXPECT_EQ(owner_.leg, 0);
  EXPECT_EQ(owner_.first_segment, 2u);
  EXPECT_EQ(owner_.caption.rfind("1.2,  ", 0), 0u);
  // Down moves by shown rows and never onto the final line.
  view->ScrollRequest(Qt::Key_PageDown, false, -1);
  const int page_line = std::min(1 + view->VisibleLines(), view->last_line() - 1);
  EXPECT_EQ(view->selected_row(), static_cast<uint32_t>(report_.table().LineToRow(page_line)));
  for (int i = 0; i < 5; ++i) view->ScrollRequest(Qt::Key_Down, false, -1);
  EXPECT_EQ(view->selected_row(), 4u);
  // Asking for the final row directly is refused as well and leaves the selection where it was.
  view->SelectRow(6);
  EXPECT_EQ(view->selected_row(), 4u);
  view->ScrollRequest(Qt::Key_PageUp, true, 0);
  EXPECT_EQ(view->selected_row(), 0u);
}

TEST_F(ReportWindowTest, DoubleClickTogglesLegAndCollapseMovesSelection) {
  CReportView* view = report_.view();
  // Row 3 loses its line when leg 1 closes, so the selection cannot stay there and ends on the leg
  // row 0.
  view->SelectRow(3);
  const int lh = view->line_height();
  const int leg1_y = view->header_height() + lh / 2;
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, leg1_y));
  EXPECT_FALSE(report_.table().expanded(0));
  EXPECT_EQ(view->selected_row(), 0u);
  EXPECT_EQ(view->last_line(), 2);  // 0, 4, 6
  // A click on the final line or below selects nothing.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, view->header_height() + 2 * lh + lh / 2));
  EXPECT_EQ(view->selected_row(), 0u);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, view->header_height() + lh + lh / 2));
  EXPECT_EQ(view->selected_row(), 4u);
}

TEST_F(ReportWindowTest, CtrlDoubleClickCapturesTheWindowAndLeavesTheLegs) {
  QWidget* captured = nullptr;
  SetCtrlDoubleClickHook([&](QWidget* window) { captured = window; });
  CReportView* view = report_.view();
  const int leg1_y = view->header_height() + view->line_height() / 2;
  QTest::mouseDClick(view, Qt::LeftButton, Qt::ControlModifier, QPoint(100, leg1_y));
  // The hook refers to a local variable of this test, so it is removed before that variable goes
  // away.
  SetCtrlDoubleClickHook(nullptr);
  EXPECT_EQ(captured, view);
  EXPECT_TRUE(report_.table().expanded(0));
}

TEST_F(ReportWindowTest, TheFirstPointerMoveExplainsTheTableOnce) {
  CReportView* view = report_.view();
  QTest::mouseMove(view, QPoint(200, 80));
  QTest::mouseMove(view, QPoint(220, 90));
  // Two moves give one message, and it arrives because FakeOwner reports tutorial mode as on.
  EXPECT_EQ(owner_.tutorials, (std::vector<int>{16}));
}

TEST_F(ReportWindowTest, ColumnDragsShowInvertedFeedbackUntilRelease) {
  CReportView* view = report_.view();
  // Taken before the drag, this image supplies the colours that the feedback line is expected to
  // invert.
  const QImage before = view->grab().toImage();
  // The border of "Riga" (right edge 14 + 70), inside the data area.
  const int row_width = report_.table().widths()[kColRow];
  const int border = CReportView::kTableLeft + row_width;
  const int y = view->header_height() + view->line_height() / 2;
  // The press lands two pixels left of the border, which still takes hold of it.
  QTest::mouseMove(view, QPoint(border - 2, y));
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(border - 2, y));
  QTest::mouseMove(view, QPoint(border + 40, y));
  // The line at the pointer inverts what lies under it.
  auto inverted = [&](const QImage& image, int x) {
    // The sample lies 20 pixels below the pointer's height and is compared with the same spot in
    // the earlier image, so the test holds whatever the table has painted there.
    const QColor under = before.pixelColor(x, y + 20);
    return image.pixelColor(x, y + 20) == QColor(255 - under.red(), 255 - under.green(), 255 - under.blue());
  };
  EXPECT_TRUE(inverted(view->grab().toImage(), border + 40));
  QTest::mouseMove(view, QPoint(border + 60, y));
  const QImage moved = view->grab().toImage();
  EXPECT_TRUE(inverted(moved, border + 60));
  EXPECT_FALSE(inverted(moved, border + 40)) << "the line moves with the pointer";
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(border + 60, y));
  // The new width runs from the column's left edge to the release point. The two pixels by which
  // the press missed the border do not count, so the gain is 60 and not 62.
  EXPECT_EQ(report_.table().widths()[kColRow], row_width + 60);
}

TEST_F(ReportWindowTest, ColumnResizeAndMove) {
  CReportView* view = report_.view();
  ItineraryTable& table = report_.table();
  // The pointer ends at 10, left of the table's edge at 14, which would make the width -4; the
  // column gets 10 instead. That is no lower limit for ordinary drags: the next one ends at 19 and
  // gives 19 - 14 = 5.
  view->DragColumnBorder(kColRow, 84, 10);  // past the left edge (14)
  EXPECT_EQ(table.widths()[kColRow], 10);
  view->DragColumnBorder(kColRow, 24, 19);  // to 5 pixels
  EXPECT_EQ(table.widths()[kColRow], 5);
  // Drop "Riga" (0) on "Cronometro" (2): 1 2 0 3 ...
  const int chrono_x = CReportView::kTableLeft + 5 + table.widths()[1] + 10;
  // The point lies 10 pixels inside "Cronometro". The dropped column takes that column's place,
  // and the two it passes move one position to the left.
  view->DropColumn(kColRow, chrono_x);
  EXPECT_EQ(table.order()[0], 1);
  EXPECT_EQ(table.order()[1], 2);
  EXPECT_EQ(table.order()[2], 0);
  const auto before = table.order();
  view->DropColumn(kColRow, -100);  // outside every column
  EXPECT_EQ(table.order(), before);
}

TEST_F(ReportWindowTest, NarrowTableHasNoHorizontalRange) {
  report_.table().enabled().fill(0);
  report_.table().enabled()[0] = 1;
  // enabled() gives access to the table's own array, so the view is told of the change and works
  // out its range again. One column is narrower than the 600 pixel window, hence 0.
  report_.view()->ColumnsChanged();
  EXPECT_EQ(report_.view()->horizontal_range(), 0);
}

TEST_F(ReportWindowTest, ClearAndHideKeepsPlacementOfAnUnfilledReport) {
  CReport fresh;
  ASSERT_TRUE(fresh.CreateFrame());
  // This report has been neither filled nor shown, so clearing it must not replace the given
  // placement with that of a window that never appeared. The fifth value is the maximised flag.
  fresh.SetPlacement({10, 20, 300, 200, 1});
  fresh.ClearAndHide();
  EXPECT_EQ(fresh.Placement(), (std::array<int32_t, 5>{10, 20, 300, 200, 1}));
  // Hidden while maximised: ReportWindow ends in 1.
  report_.showMaximized();
  // Lets the window take its maximised state before ClearAndHide reads it.
  QApplication::processEvents();
  report_.ClearAndHide();
  EXPECT_FALSE(report_.filled());
  EXPECT_EQ(report_.table().row_count(), 0u);
  EXPECT_EQ(report_.Placement()[4], 1);
  EXPECT_FALSE(report_.isVisible());
}

TEST_F(ReportWindowTest, PaintsSelectedLineCyanAndLegRowsRed) {
  CReportView* view = report_.view();
  const QImage image = view->grab().toImage();
  const int lh = view->line_height();
  const int hh = view->header_height();  // two lines when a title wraps
  // Line 0 (row 0, selected) right of its short "1.1", inside "Riga" (sized
  // to its texts).
  const int x = CReportView::kTableLeft + report_.table().widths()[kColRow] - 4;
  EXPECT_EQ(image.pixelColor(x, hh + lh / 2), QColor(0, 255, 255));
  // Line 1 (a detail row) is white there.
  EXPECT_EQ(image.pixelColor(x, hh + lh + lh / 2), QColor(255, 255, 255));
  // Some red text on the leg row.
  bool red = false;
  for (int x = CReportView::kTableLeft; x < CReportView::kTableLeft + 60 && !red; ++x) {
    for (int y = hh + 1; y < hh + lh; ++y) {
      const QColor c = image.pixelColor(x, y);
      // Smoothed glyph edges blend with the background, so a range of reds is accepted. The cyan
      // behind the selected row has no red and cannot match.
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red = true;
    }
  }
  EXPECT_TRUE(red);
}

TEST_F(ReportWindowTest, SettingsRoundTripThroughTheFrame) {
  TempDir dir;
  const std::string path = dir.path() + "/map.ini";
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, "[DB_SETTINGS]\r\nKeep=yes\r\n"));
  report_.table().widths()[4] = 222;
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  report_.SaveReportSettings(&ini, "DB_SETTINGS");
  ASSERT_TRUE(ini.Save());
  CReport other;
  ASSERT_TRUE(other.CreateFrame());
  // A second IniFile reads the file again, so the values come from disk and not from the first
  // object's memory.
  IniFile again(path);
  ASSERT_TRUE(again.Load());
  other.LoadReportSettings(again, "DB_SETTINGS");
  EXPECT_EQ(other.table().widths()[4], 222);
  EXPECT_EQ(other.table_font(), report_.table_font());
  EXPECT_EQ(again.GetString("DB_SETTINGS", "Keep", ""), "yes");
}

TEST_F(ReportWindowTest, ColumnChooserListsCurrentTitlesAndChecksByColumn) {
  report_.SetParamColumnTitle(0, "Cliente");
  report_.SetParamColumnTitle(1, "");  // a parameter nobody named
  std::vector<std::string> listed;
  // OnColumns runs a modal dialog and returns when it closes. The zero timer is queued beforehand
  // and fires inside the dialog's event loop, where it can read the list and press OK.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<CColumnsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QListWidget* list = dialog->list();
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      listed.push_back(FromQString(item->text()));
      // Turn "Cliente" (column 25) on and "Riga" (column 0) off.
      if (item->data(Qt::UserRole).toInt() == 25) item->setCheckState(Qt::Checked);
      if (item->data(Qt::UserRole).toInt() == 0) item->setCheckState(Qt::Unchecked);
    }
    qobject_cast<QPushButton*>(dialog->Item(IDOK))->click();
  });
  EXPECT_TRUE(report_.OnColumns());
  ASSERT_EQ(listed.size(), 29u);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Cliente"), listed.end());
  // The parameter with the empty title falls back to a numbered name, counted from 1: index 1
  // becomes "Parametro 2".
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Parametro 2"), listed.end());
  EXPECT_EQ(std::count(listed.begin(), listed.end(), ""), 0) << "every column has a title to choose it by";
  EXPECT_EQ(report_.table().enabled()[25], 1);
  EXPECT_EQ(report_.table().enabled()[0], 0);
  // With column 0 off, the first enabled column in the window's order is column 1.
  EXPECT_EQ(report_.table().EnabledColumns().front(), 1);
}

// Stands in for the font dialog and answers at once with a 30 pixel font.
struct FontAnswer : CommonDialogHooks {
  int Font(QFont& font, QWidget*) override {
    font = QFont("DejaVu Sans");
    font.setPixelSize(30);
    return IDOK;
  }
};

TEST_F(ReportWindowTest, FontCommandReplacesTableFontAndLineHeight) {
  const int before = report_.view()->line_height();
  FontAnswer answer;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  EXPECT_TRUE(report_.SendCommand(kCmdReportFont));
  // The answer object is local, so the earlier hooks are put back before it is destroyed.
  SetCommonDialogHooks(previous);
  // A pixel size is stored as a negative height, so 30 pixels become -30.
  EXPECT_EQ(report_.table_font().height, -30);
  EXPECT_GT(report_.view()->line_height(), before);
}

// Answers the save dialog with a fixed path.
struct SavePath : CommonDialogHooks {
  std::string path;
  int File(FileDialogRequest& request) override {
    request.path = path;
    return IDOK;
  }
};

TEST_F(ReportWindowTest, ExportCommandWritesTheFileOrSaysItCouldNot) {
  TempDir dir;
  SavePath answers;
  answers.path = dir.path() + "/itinerario";  // the dialog adds ".txt"
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  report_.SetOptionsDialog([](ExportOptions* options, bool export_mode) {
    EXPECT_TRUE(export_mode);
    options->type = kPrintMainPoints;
    return true;
  });
  testing::RecordingHooks hooks;
  // The options callback picks main points and the hook names the file, so the whole command runs
  // without a dialog on screen.
  EXPECT_TRUE(report_.OnExport());
  std::string bytes;
  ASSERT_TRUE(Env::Default()->ReadFileToString(answers.path + ".txt", &bytes));
  EXPECT_EQ(bytes.substr(0, 5), "Riga;");
  EXPECT_NE(bytes.find("\r\n3.1;"), std::string::npos);  // main points: 1.1, 2.1, 3.1
  EXPECT_TRUE(hooks.boxes().empty());
  answers.path = dir.path() + "/none/x.txt";
  EXPECT_FALSE(report_.OnExport());
  // No box had been recorded up to here, so this one belongs to the failed write into a directory
  // that does not exist.
  EXPECT_EQ(hooks.boxes().size(), 1u);
  // The screen keeps its own lines.
  EXPECT_EQ(report_.view()->last_line(), 4);
  SetCommonDialogHooks(previous);
}

// "Esporta su file" naming a FIFO or a device through the save dialog: the
// dialog does not ask to replace it, the export says it could not write,
// and the name keeps what stood there.
TEST_F(ReportWindowTest, ExportToANameWhereNoFileStandsIsRefusedAtOnce) {
  const struct {
    const char* name;
    mode_t kind;
    dev_t device;
  } cases[] = {
      {"a FIFO", S_IFIFO, 0},
      {"a device", S_IFCHR, makedev(1, 3)},
  };
  report_.SetOptionsDialog([](ExportOptions*, bool) { return true; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.File("itinerario.txt");
    // Creating a device node needs a privilege on Linux that a plain user lacks, and without it
    // the case stops here. A FIFO needs none and ignores the device number.
    ASSERT_EQ(::mknod(target.c_str(), c.kind | 0666, c.device), 0) << std::strerror(errno);
    testing::RecordingHooks hooks;
    bool named = false, asked = false;
    QTimer poll;
    // The real file dialog runs here, so a timer acts as the user from within its event loop. A
    // question box would lie on top of the dialog, so it is looked for first; pressing Yes lets
    // the test go on and report it instead of hanging.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        asked = true;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !named) {
        named = true;
        dialog->selectFile(QString::fromStdString(target));
        // From the event loop, so that this poll goes on meanwhile.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    poll.start(10);
    const bool exported = report_.OnExport();
    poll.stop();
    EXPECT_TRUE(named);
    EXPECT_FALSE(asked) << "the dialog asked to replace it";
    EXPECT_FALSE(exported);
    std::vector<std::string> told;
    for (const auto& box : hooks.boxes()) told.push_back(box.text);
    // Opening a FIFO for writing can block until a reader arrives, so the refusal has to come
    // before such an open. The user is told once.
    EXPECT_EQ(told, std::vector<std::string>{"Errore di scrittura su disco!"});
    struct stat st {};
    // lstat looks at the name itself without following a link, and the type bits show that no
    // regular file has taken its place.
    EXPECT_TRUE(::lstat(target.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == c.kind);
  }
}

class SummaryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureTestApplication();
    // The expected texts use Italian separators, a point for thousands and a comma for decimals.
    // The default locale applies to the whole process, so TearDown sets it back to C for later
    // tests.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(SummaryListTest, RowsShowBandNamesAndLocaleNumbers) {
  CTPReport list;
  ASSERT_TRUE(list.Create("Resoconto"));
  EXPECT_EQ(list.list_view()->columns().size(), 6u);
  EXPECT_EQ(list.GetRowCount(), 0);
  ReachSummaryRow town;
  town.band = 2;
  town.first = "Torino";
  town.third = "TO";
  town.inhabitants = 1234567;
  // The distance is stored in tenths: 125 is shown as 12.5 with two decimals, "12,50".
  town.distance = 125;
  list.SetItems({town});
  ASSERT_EQ(list.GetRowCount(), 1);
  // Starts at a value the list is not expected to return, so the 0 found below must have been
  // written by GetCellText.
  uint8_t style = 9;
  EXPECT_EQ(list.GetCellText(0, 0, style), "2");
  EXPECT_EQ(style, 0);
  EXPECT_EQ(list.GetCellText(0, 1, style), "Torino");
  EXPECT_EQ(list.GetCellText(0, 2, style), "");
  EXPECT_EQ(list.GetCellText(0, 3, style), "TO");
  EXPECT_EQ(list.GetCellText(0, 4, style), "1.234.567");
  EXPECT_EQ(list.GetCellText(0, 5, style), "12,50");
  // A column or a row past the end gives an empty text.
  EXPECT_EQ(list.GetCellText(0, 6, style), "");
  EXPECT_EQ(list.GetCellText(3, 1, style), "");

  CPMReport means;
  ASSERT_TRUE(means.Create("Resoconto"));
  // A mean that is not a number is shown as zero.
  means.SetItems({{1, "Media", std::nan("")}});
  EXPECT_EQ(means.GetCellText(0, 1, style), "0,00");
  EXPECT_EQ(style, 1);
}

TEST_F(SummaryListTest, HiddenColumnIsSavedAsZeroAndReadBack) {
  TempDir dir;
  const std::string path = dir.path() + "/map.ini";
  ASSERT_TRUE(Env::Default()->ReplaceFileContents(path, "[DB_SETTINGS]\r\nKeep=1\r\n"));
  CTPReport list;
  ASSERT_TRUE(list.Create("Resoconto"));
  list.list_view()->SetColumnShown(4, false);
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  list.SaveSettings(&ini, "DB_SETTINGS");
  EXPECT_EQ(ini.GetString("DB_SETTINGS", "TPReportColVisible", ""), "1,1,1,1,0,1");
  EXPECT_EQ(ini.GetString("DB_SETTINGS", "TPReportColOrder", ""), "0,1,2,3,4,5");
  EXPECT_EQ(ini.GetString("DB_SETTINGS", "TPReportFontName", ""), list.list_font().face_name);
  // These values differ from what was just saved and stay in memory, as the second list reads the
  // same IniFile object. Finding 110, "Arial" and -20 there shows that they were loaded and are
  // not defaults.
  ini.SetString("DB_SETTINGS", "TPReportColWidth", "50,60,70,80,90,110");
  ini.SetString("DB_SETTINGS", "TPReportFontData", "-20,0,0,0,400,0,0,0,0,3,2,1,18");
  ini.SetString("DB_SETTINGS", "TPReportFontName", "Arial");
  CTPReport other;
  ASSERT_TRUE(other.Create("Resoconto"));
  other.LoadSettings(ini, "DB_SETTINGS");
  EXPECT_FALSE(other.list_view()->columns()[4].shown);
  EXPECT_EQ(other.list_view()->columns()[5].width, 110);
  EXPECT_EQ(other.list_font().face_name, "Arial");
  EXPECT_EQ(other.list_font().height, -20);
}

}  // namespace
}  // namespace tebin
