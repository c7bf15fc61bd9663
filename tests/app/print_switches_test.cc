// The print parameters' two switches (Rete Stradale, Segnali Stradali) are
// one pair for the program run: read from the set that prints first, kept
// from print to print and from document to document, and written into that
// set as the program ends.
#include <QAbstractButton>
#include <QPrinter>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/print/print_params_dlg.h"
#include "tebin/core/ini_file.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/common_dialogs.h"

namespace tebin::print_switches_test {
namespace {

using testing::Settle;

// The print dialog answered with one PDF file.
struct ToPdf : CommonDialogHooks {
  std::string path;
  int Print(PrintDialogRequest& request) override {
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(QString::fromStdString(path));
    return IDOK;
  }
  int File(FileDialogRequest& request) override {
    request.path = path;
    return IDOK;
  }
};

class PrintSwitchesTest : public testing::AppFixture {
 protected:
  static std::string Switches(const std::string& ktr) {
    IniFile ini(ktr);
    return ini.Load() ? ini.GetString("Records", "PrintDialog", "(none)") : "(unreadable)";
  }
  static void SetSwitches(const std::string& ktr, const std::string& value) {
    IniFile ini(ktr);
    ASSERT_TRUE(ini.Load());
    ini.SetString("Records", "PrintDialog", value);
    ASSERT_TRUE(ini.Save());
  }

  // Stampa from the document's view: the parameters dialog shows its
  // switches (noted in *shown), `set` ticks them, and one page prints (or,
  // with `cancel`, nothing does).
  void Print(CKestrinDoc* doc, std::pair<int, int>* shown, std::pair<int, int> set, bool cancel) {
    auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
    ASSERT_NE(view, nullptr);
    ToPdf answers;
    answers.path = out_.File("pages.pdf");
    CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
    testing::OnNextModal([shown, set, cancel](Dialog* d) {
      *shown = {d->IsButtonChecked(CPrintParamsDlg::kNetwork), d->IsButtonChecked(CPrintParamsDlg::kSigns)};
      d->CheckButton(CPrintParamsDlg::kNetwork, set.first);
      d->CheckButton(CPrintParamsDlg::kSigns, set.second);
      d->SetItemText(CPrintParamsDlg::kFirstPage, "1");
      d->SetItemText(CPrintParamsDlg::kLastPage, "1");
      d->ItemAs<QAbstractButton>(cancel ? IDCANCEL : IDOK)->click();
    });
    view->ExecuteOwnCommand(res::kCmdFilePrint);
    SetCommonDialogHooks(previous);
    Settle();
  }

  testing::TempDir out_;
};

TEST_F(PrintSwitchesTest, TheSwitchesAreReadAtTheFirstPrintKeptAcrossDocumentsAndWrittenAtExit) {
  const std::string first = CopySample("liechtenstein"), second = CopySample("monaco");
  SetSwitches(first, "0,1");
  SetSwitches(second, "0,0");
  CKestrinDoc* doc = OpenSettled(first);
  ASSERT_NE(doc, nullptr);

  std::pair<int, int> shown;
  Print(doc, &shown, {1, 0}, false);
  EXPECT_EQ(shown, std::make_pair(0, 1)) << "read from the set that prints first";
  EXPECT_TRUE(hooks_.boxes().empty()) << hooks_.boxes().front().text;
  EXPECT_EQ(Switches(first), "0,1") << "written only as the program ends";

  // Another document, while the first stays open: the pair as last ticked.
  CKestrinDoc* other = OpenSettled(second);
  ASSERT_NE(other, nullptr);
  Print(other, &shown, {1, 1}, true);
  EXPECT_EQ(shown, std::make_pair(1, 0)) << "kept from the last print";

  // The first set closed and the second printing again: still the pair of
  // the program run, not the second set's own.
  doc->OnCloseDocument();
  Settle();
  Print(other, &shown, {1, 1}, false);
  EXPECT_EQ(shown, std::make_pair(1, 0)) << "a cancelled dialog keeps the pair";
  EXPECT_EQ(Switches(first), "0,1");
  EXPECT_EQ(Switches(second), "0,0");

  app_.reset();  // Esci
  EXPECT_EQ(Switches(first), "1,1") << "the set that printed first gets the pair at exit";
  EXPECT_EQ(Switches(second), "0,0");
}

}  // namespace
}  // namespace tebin::print_switches_test
