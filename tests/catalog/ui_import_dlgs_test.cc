// The import front end offscreen: the catalog import dialog's sections and
// its "Conferma" rule, the single-file import's format file, the schedule's
// spin bars and stamp, and the information window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/next_modal.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "catalog/ui/catalog_export_dlg.h"
#include "catalog/ui/import_dlgs.h"
#include "catalog/ui/info_wnd.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

// Fixture for the import dialogs: it installs the resources they are built from, gives them a
// temporary folder as the network folder, and records the message boxes they raise. Tests mostly
// drive a dialog without running it, by Create, direct handler calls and DestroyWindow. Nested
// modal dialogs are answered by a callback that is registered before the call that opens them.
class ImportDialogsTest : public ::testing::Test {
 protected:
  ImportDialogsTest() : app_(testing::EnsureTestApplication()) {
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
  }
  // Runs before the members are destroyed, so the global pointer is put back while resources_
  // still exists.
  ~ImportDialogsTest() override { SetCurrentResources(previous_); }

  void WriteFile(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" exactly as the test wrote it. The stream is a temporary, so the
    // file is flushed and closed when the statement ends.
    std::ofstream(dir_.File(name), std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& path) {
    std::string data;
    Env::Default()->ReadFileToString(path, &data);
    return data;
  }
  // Gives false both for a disabled control and for one that does not exist.
  static bool Enabled(Dialog& dlg, int id) { return dlg.Item(id) != nullptr && dlg.Item(id)->isEnabled(); }
  // Accepts the next format editor with one field and the separator `text`.
  static void AcceptNextFormat(const std::string& separator) {
    // The separator is captured by value because this function has returned by the time the
    // callback runs.
    testing::OnNextModal([separator](Dialog* d) {
      auto* format = dynamic_cast<CTextFormatDlg*>(d);
      // A fatal assertion inside the callback leaves only the callback, not the test that
      // registered it.
      ASSERT_NE(format, nullptr);
      format->SetItemText(CTextFormatDlg::kSeparatorId, separator);
      format->SetItemInt(CTextFormatDlg::kNumberId, 1);
      format->OnAdd();
      static_cast<QPushButton*>(format->Item(IDOK))->click();
      // If OK was refused the editor is still open. Cancel then ends it, so a failing test does
      // not hang in the modal dialog.
      if (format->isVisible()) static_cast<QPushButton*>(format->Item(IDCANCEL))->click();
    });
  }

  QApplication* app_;
  testing::TempDir dir_;
  testing::RecordingHooks hooks_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  ImportSchedule schedule_;
};

// Runs the confirm rule over combinations of ticks and file names, and checks that each section's
// controls follow its own tick.
TEST_F(ImportDialogsTest, ConfirmNeedsATickedSectionAndEveryTickedFileName) {
  struct Case {
    bool elements;
    const char* element_file;
    bool catalogs;
    const char* catalog_file;
    bool ok;
  };
  // OK needs at least one tick and a name for every ticked section. So "x" in the unticked element
  // section does no harm in the fourth row, while the sixth row fails for its empty element name
  // although the catalog section is complete.
  const Case cases[] = {
      {false, "", false, "", false},       {true, "", false, "", false},          {true, "a.txt", false, "", true},
      {false, "x", true, "c.txt", true},   {true, "a.txt", true, "", false},      {true, "", true, "c.txt", false},
      {true, "a.txt", true, "c.txt", true}, {false, "a.txt", false, "c.txt", false},
  };
  for (const Case& c : cases) {
    CCatalogImportDlg dlg(&schedule_, nullptr, dir_.path());
    ASSERT_TRUE(dlg.Create());
    // Ticks, their handlers and the names all come before UpdateOkButton, so the button is judged
    // on the finished state of the dialog.
    dlg.CheckButton(CCatalogImportDlg::kElementsId, c.elements);
    dlg.OnElementsTicked();
    dlg.CheckButton(CCatalogImportDlg::kCatalogsId, c.catalogs);
    dlg.OnCatalogsTicked();
    dlg.SetItemText(CCatalogImportDlg::kElementFileId, c.element_file);
    dlg.SetItemText(CCatalogImportDlg::kCatalogFileId, c.catalog_file);
    dlg.UpdateOkButton();
    EXPECT_EQ(Enabled(dlg, IDOK), c.ok) << c.elements << " '" << c.element_file << "' " << c.catalogs << " '"
                                         << c.catalog_file << "'";
    // The name box, browse, format and reset controls depend on the tick alone, whatever the name
    // holds.
    for (int id : {CCatalogImportDlg::kElementFileId, CCatalogImportDlg::kElementBrowseId,
                   CCatalogImportDlg::kElementFormatId, CCatalogImportDlg::kElementResetId})
      EXPECT_EQ(Enabled(dlg, id), c.elements);
    for (int id : {CCatalogImportDlg::kCatalogFileId, CCatalogImportDlg::kCatalogBrowseId,
                   CCatalogImportDlg::kCatalogFormatId, CCatalogImportDlg::kCatalogResetId})
      EXPECT_EQ(Enabled(dlg, id), c.catalogs);
    dlg.DestroyWindow();
  }
}

// Formatting the element section must offer the element fields, and must change the element format
// only.
TEST_F(ImportDialogsTest, ElementFormatOffersTheElementFieldsAndKeepsABlankSeparator) {
  CCatalogImportDlg dlg(&schedule_, nullptr, dir_.path());
  ASSERT_TRUE(dlg.Create());
  size_t offered = 0;
  testing::OnNextModal([&](Dialog* d) {
    auto* format = dynamic_cast<CTextFormatDlg*>(d);
    ASSERT_NE(format, nullptr);
    offered = format->names.size();
    // The separator box is left empty on purpose: the accepted format must then hold a blank, as
    // checked after the dialog closes.
    format->SetItemText(CTextFormatDlg::kSeparatorId, "");
    // Field number 3 is added as the only column, so count becomes 1 and numbers[0] becomes 3.
    format->SetItemInt(CTextFormatDlg::kNumberId, 3);
    format->OnAdd();
    static_cast<QPushButton*>(format->Item(IDOK))->click();
    if (format->isVisible()) static_cast<QPushButton*>(format->Item(IDCANCEL))->click();
  });
  dlg.OnFormatElements();
  EXPECT_EQ(offered, kElementImportFields.size());
  EXPECT_EQ(dlg.element_format.count, 1);
  EXPECT_EQ(dlg.element_format.separator, ' ');
  EXPECT_EQ(dlg.element_format.numbers[0], 3);
  EXPECT_EQ(dlg.catalog_format.count, 0);
  dlg.DestroyWindow();
}

TEST_F(ImportDialogsTest, TextImportFormatReplacesItsFormatFileWhole) {
  // The kind selects the format file: 1 gives catfmt.dat and 0 gives pathfmt.dat, both in the
  // network folder.
  for (int kind : {1, 0}) {
    CTextImportDlg dlg(kind, &schedule_, nullptr, dir_.path());
    ASSERT_TRUE(dlg.Create());
    AcceptNextFormat("");
    dlg.OnFormat();
    const std::string path = dir_.File(kind != 0 ? "catfmt.dat" : "pathfmt.dat");
    EXPECT_EQ(dlg.FormatFilePath(), path);
    const std::string bytes = ReadFile(path);
    // The file always has the full encoded size, even with one field chosen. The size is asserted
    // first because the bytes are indexed next.
    ASSERT_EQ(bytes.size(), ExportFormat::kEncodedSize) << kind;
    // The first byte is the separator, a blank because the box was left empty, and the second is
    // the number of fields, here 1.
    EXPECT_EQ(bytes[0], ' ');
    EXPECT_EQ(bytes[1], 1);
    dlg.DestroyWindow();
  }
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(ImportDialogsTest, TextImportFormatWriteFailureIsSaidAndKeepsNoHalfFile) {
  // The network folder does not exist: nothing can be written there.
  CTextImportDlg dlg(1, &schedule_, nullptr, dir_.path() + "missing/");
  ASSERT_TRUE(dlg.Create());
  // The editor itself is accepted normally, so the single message box expected below can come only
  // from the failed write.
  AcceptNextFormat(";");
  dlg.OnFormat();
  EXPECT_FALSE(std::filesystem::exists(dlg.FormatFilePath()));
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Errore di scrittura su disco!");
  dlg.DestroyWindow();
}

TEST_F(ImportDialogsTest, TextImportConfirmFollowsTheFileName) {
  CTextImportDlg dlg(0, &schedule_, nullptr, dir_.path());
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(Enabled(dlg, IDOK));
  // No update is called by hand here: changing the text must itself switch the button, in both
  // directions.
  dlg.SetItemText(CTextImportDlg::kFileId, "stops.txt");
  EXPECT_TRUE(Enabled(dlg, IDOK));
  dlg.SetItemText(CTextImportDlg::kFileId, "");
  EXPECT_FALSE(Enabled(dlg, IDOK));
  EXPECT_EQ(dlg.ResultFilePath(), dir_.File("path.out"));
  dlg.DestroyWindow();
}

// The files to import are paths: a folder named "Città" or in Greek letters
// is shown as named and comes back as the file system spells it.
TEST_F(ImportDialogsTest, FilesToImportInAccentedFoldersComeBackAsNamed) {
  // The escapes are UTF-8 bytes. The test creates neither folder, as only the text of the paths
  // matters.
  for (const std::string folder : {"/tmp/Citt\xc3\xa0/", "/tmp/\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb5\xcf\x82/"}) {
    CCatalogImportDlg dlg(&schedule_, nullptr, dir_.path());
    dlg.import_elements = dlg.import_catalogs = 1;
    // The members are filled before Create so that the dialog starts with these names in its
    // boxes.
    dlg.element_file = folder + "elementi.txt";
    dlg.catalog_file = folder + "cataloghi.txt";
    ASSERT_TRUE(dlg.Create());
    // The text is read from the Qt widget itself and compared as Unicode, so a wrong conversion
    // cannot be hidden by the same conversion on the way back.
    EXPECT_EQ(dlg.ItemAs<QLineEdit>(CCatalogImportDlg::kElementFileId)->text(),
              QString::fromUtf8((folder + "elementi.txt").c_str()));
    dlg.ItemAs<QLineEdit>(CCatalogImportDlg::kCatalogFileId)->setText(QString::fromUtf8((folder + "altri.txt").c_str()));
    // UpdateData(true) copies the controls into the members. One name was left as loaded and the
    // other replaced, so both ways are covered.
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.element_file, folder + "elementi.txt");
    EXPECT_EQ(dlg.catalog_file, folder + "altri.txt");
    dlg.DestroyWindow();

    CTextImportDlg text(1, &schedule_, nullptr, dir_.path());
    text.file = folder + "cataloghi.txt";
    ASSERT_TRUE(text.Create());
    EXPECT_EQ(text.ItemAs<QLineEdit>(CTextImportDlg::kFileId)->text(), QString::fromUtf8(text.file.c_str()));
    // With the member emptied, the name found afterwards can only have come from the control.
    text.file.clear();
    ASSERT_TRUE(text.UpdateData(true));
    EXPECT_EQ(text.file, folder + "cataloghi.txt");
    text.DestroyWindow();
  }
}

// A step past either end must stop there and not wrap round. Up raises the value and down lowers
// it.
TEST_F(ImportDialogsTest, SpinBarsStepWithinZeroAndTheFieldMaximum) {
  struct Case {
    int spin;
    int edit;
    int maximum;
  };
  // Each row joins a spin bar to the edit it drives and that edit's largest value. For a maximum
  // of 23, up and page up leave 23 in place and down gives 22.
  const Case cases[] = {{3753, CAutoStartDlg::kFrequencyHoursId, 23},
                        {3734, CAutoStartDlg::kStartHourId, 23},
                        {3739, CAutoStartDlg::kStartMinuteId, 59},
                        {3746, CAutoStartDlg::kFrequencyDaysId, 31},
                        {3761, CAutoStartDlg::kStartDayId, 31}};
  CAutoStartDlg dlg;
  ASSERT_TRUE(dlg.Create());
  for (const Case& c : cases) {
    dlg.SetItemInt(c.edit, 0);
    dlg.Step(c.spin, SB_LINEDOWN);
    EXPECT_EQ(dlg.ItemInt(c.edit), 0) << c.spin;
    dlg.Step(c.spin, SB_LINEUP);
    EXPECT_EQ(dlg.ItemInt(c.edit), 1) << c.spin;
    dlg.SetItemInt(c.edit, c.maximum);
    dlg.Step(c.spin, SB_LINEUP);
    EXPECT_EQ(dlg.ItemInt(c.edit), c.maximum) << c.spin;
    dlg.Step(c.spin, SB_PAGEUP);
    EXPECT_EQ(dlg.ItemInt(c.edit), c.maximum) << c.spin;
    dlg.Step(c.spin, SB_LINEDOWN);
    EXPECT_EQ(dlg.ItemInt(c.edit), c.maximum - 1) << c.spin;
  }
  dlg.DestroyWindow();
}

TEST_F(ImportDialogsTest, ScheduleTakesTheValuesAndStampsTheCurrentMonth) {
  // Values set beforehand must appear in the dialog. The day and hour are not edited there, so
  // they must also come back unchanged.
  schedule_.start_day = 5;
  schedule_.start_hour = 7;
  int shown_day = -1;
  // The callback runs inside EditImportSchedule, so the day it sees is kept in a local and checked
  // after the call.
  testing::OnNextModal([&](Dialog* d) {
    shown_day = static_cast<int>(d->ItemInt(CAutoStartDlg::kStartDayId));
    d->SetItemInt(CAutoStartDlg::kStartMinuteId, 45);
    d->SetItemInt(CAutoStartDlg::kFrequencyDaysId, 2);
    static_cast<QPushButton*>(d->Item(IDOK))->click();
  });
  ASSERT_TRUE(EditImportSchedule(&schedule_, nullptr));
  EXPECT_EQ(shown_day, 5);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  EXPECT_EQ(schedule_.year, local.tm_year + 1900);
  EXPECT_EQ(schedule_.month, local.tm_mon + 1);
  EXPECT_EQ(schedule_.start_day, 5);
  EXPECT_EQ(schedule_.start_hour, 7);
  EXPECT_EQ(schedule_.start_minute, 45);
  EXPECT_EQ(schedule_.frequency_days, 2);

  // An out-of-range minute keeps the dialog open; Cancel then changes nothing.
  const ImportSchedule before = schedule_;
  testing::OnNextModal([&](Dialog* d) {
    // 60 is one past the largest minute, so OK must leave the dialog visible. Cancel is needed to
    // end the modal call, which then returns false.
    d->SetItemInt(CAutoStartDlg::kStartMinuteId, 60);
    static_cast<QPushButton*>(d->Item(IDOK))->click();
    EXPECT_TRUE(d->isVisible());
    static_cast<QPushButton*>(d->Item(IDCANCEL))->click();
  });
  EXPECT_FALSE(EditImportSchedule(&schedule_, nullptr));
  EXPECT_EQ(schedule_, before);
}

TEST_F(ImportDialogsTest, InfoWindowListsTheResultFileAndAnEmptyOneClearsIt) {
  // CreateFrame hands back a window that the test owns, still hidden until a result is shown.
  std::unique_ptr<CInfoWnd> info(CInfoWnd::CreateFrame(nullptr));
  EXPECT_FALSE(info->isVisible());
  // Both "\r\n" and "\n" end a line, the carriage return is not kept, and the unterminated last
  // line counts too, which makes three.
  WriteFile("catalog.out", "first line\r\nsecond\nthird");
  ShowImportResult(info.get(), dir_.File("catalog.out"));
  EXPECT_TRUE(info->isVisible());
  ASSERT_EQ(info->lines().size(), 3u);
  EXPECT_EQ(info->lines()[0], "first line");
  EXPECT_EQ(info->lines()[2], "third");
  EXPECT_GT(info->max_width(), 0);

  // An empty result must remove the old lines and also bring the measured width back to 0.
  WriteFile("catalog.out", "");
  ShowImportResult(info.get(), dir_.File("catalog.out"));
  EXPECT_TRUE(info->lines().empty());
  EXPECT_EQ(info->max_width(), 0);

  EXPECT_FALSE(info->LoadFile(dir_.File("none.out")));
  EXPECT_TRUE(info->lines().empty());
  // Closing hides the window, it stays for the next result.
  info->close();
  EXPECT_FALSE(info->isVisible());
  EXPECT_TRUE(hooks_.boxes().empty());
}

// The targets are computed by static functions from code, thumb, position and range, so no window
// is needed.
TEST_F(ImportDialogsTest, InfoWindowScrollStepsStayWithinTheRange) {
  struct Case {
    bool vertical;
    int code;
    int thumb;
    int position;
    int range;
    int expected;
  };
  // A vertical line is 20, so 10 minus 20 stops at 0, and a page down from 480 stops at the range
  // of 500. Top and bottom move by 100 and do not jump to the ends: 0 goes to 100 and 150 to 50. A
  // horizontal line or page is 100. Tracking the thumb keeps the position, and releasing it goes
  // to the thumb value, with 900 cut to 500.
  const Case cases[] = {
      {true, SB_LINEDOWN, 0, 0, 500, 20},      {true, SB_LINEUP, 0, 10, 500, 0},
      {true, SB_PAGEDOWN, 0, 480, 500, 500},   {true, SB_BOTTOM, 0, 0, 500, 100},
      {true, SB_TOP, 0, 150, 500, 50},         {true, SB_THUMBPOSITION, 321, 0, 500, 321},
      {true, SB_THUMBTRACK, 321, 7, 500, 7},   {true, SB_LINEDOWN, 0, 0, 0, 0},
      {false, SB_LINERIGHT, 0, 0, 500, 100},   {false, SB_PAGELEFT, 0, 150, 500, 50},
      {false, SB_RIGHT, 0, 450, 500, 500},     {false, SB_THUMBTRACK, 99, 3, 500, 3},
      {false, SB_THUMBPOSITION, 900, 0, 500, 500},
  };
  for (const Case& c : cases) {
    const int got = c.vertical ? CInfoWnd::VerticalTarget(c.code, c.thumb, c.position, c.range)
                               : CInfoWnd::HorizontalTarget(c.code, c.thumb, c.position, c.range);
    EXPECT_EQ(got, c.expected) << c.vertical << " " << c.code << " " << c.position;
  }
}

}  // namespace
}  // namespace tebin
