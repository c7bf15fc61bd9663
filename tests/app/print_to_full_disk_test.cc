// Printing to a PDF file on a disk without room for it: a set copied onto a
// small file system with 40 KB left, a route planned, each print command of
// the program aimed at a PDF file in the set's folder. The person is told
// which file could not be written, in the interface's language; no part of
// the file is left, and an earlier file of that name stays as it was.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTimer>

#include "tebin/core/env.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/common_dialogs.h"
#include "tests/app/pdf_print.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "tests/support/small_file_system.h"
#include "view/print/print_params_dlg.h"

namespace tebin {
namespace {

using testing::kRuggellNode;
using testing::kVaduzNode;
using testing::PrintToPdf;

// A whole print of the map is about 90 KB, of the itinerary about 20 KB.
constexpr uint64_t kFreeLeft = 40 * 1024;

class PrintToFullDiskTest : public testing::RouteAppFixture {
 protected:
  void SetUp() override {
    // Only root may mount one; for root (./test as CI runs it) a refused
    // mount is a broken set-up, not a reason to pass.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    ASSERT_TRUE(disk_.mounted()) << "no small file system to fill: " << disk_.why_not();
    folder_ = disk_.path() + "liechtenstein/";
    testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/liechtenstein", folder_);
    doc_ = OpenCopy(folder_ + "liechtenstein.ktr");
    ASSERT_NE(doc_, nullptr);
    SetRoute(doc_, ROUTE_POINT_TO_POINT, {NodeStop(doc_, kVaduzNode), NodeStop(doc_, kRuggellNode)});
    Find(doc_);
    ShowItinerary(doc_);
    Activate(doc_);
  }
  void TearDown() override { app_.reset(); }

  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename());
    return names;
  }

 public:
  // The print commands a person has, each aimed at the file the print
  // dialog names.
  void PrintMap() {
    testing::OnNextModal([](Dialog* parameters) { parameters->ItemAs<QAbstractButton>(IDOK)->click(); });
    ViewOf(doc_)->ExecuteOwnCommand(res::kCmdFilePrint);
  }
  void PrintMapFromItsPreview() {
    std::function<void()> press;
    press = [&press] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->findChild<QPrintPreviewWidget*>()) {
        QTimer::singleShot(5, press);
        return;
      }
      for (QAction* a : modal->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) a->trigger();
      if (modal->isVisible()) qobject_cast<QDialog*>(modal)->reject();
    };
    testing::OnNextModal([&press](Dialog* parameters) {
      parameters->ItemAs<QAbstractButton>(IDOK)->click();
      QTimer::singleShot(0, press);
    });
    ViewOf(doc_)->ExecuteOwnCommand(res::kCmdFilePrintPreview);
  }
  void PrintItinerary() { ASSERT_TRUE(Report(doc_)->SendCommand(kCmdReportPrint)); }

 protected:
  testing::SmallFileSystem disk_{64u << 20};
  std::string folder_;
  CKestrinDoc* doc_ = nullptr;
};

struct PrintCommand {
  const char* name;
  void (PrintToFullDiskTest::*print)();
  uint64_t room;  // less than its whole file needs
};
const PrintCommand kPrintCommands[] = {
    {"Stampa of the map", &PrintToFullDiskTest::PrintMap, kFreeLeft},
    {"Stampa of the map's preview", &PrintToFullDiskTest::PrintMapFromItsPreview, kFreeLeft},
    {"Stampa of the itinerary", &PrintToFullDiskTest::PrintItinerary, 8 * 1024},
};

// Each command, once the disk is full and again once there is room: the
// printer that failed prints whole afterwards.
TEST_F(PrintToFullDiskTest, APrintThatCannotBeWrittenWholeIsToldAndLeavesNoFile) {
  for (const PrintCommand& command : kPrintCommands) {
    SCOPED_TRACE(command.name);
    const std::set<std::string> before = FolderNames();
    PrintToPdf answer;
    answer.path = folder_ + "stampa.pdf";
    CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
    ASSERT_TRUE(disk_.LeaveFree(command.room));
    size_t first = hooks_.boxes().size();
    (this->*command.print)();

    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(hooks_.boxes().size(), first + 1) << "one message";
    if (hooks_.boxes().size() > first) {
      EXPECT_EQ(hooks_.boxes()[first].text, "Impossibile scrivere il file di stampa " + answer.path + ".");
    }
    EXPECT_EQ(FolderNames(), before) << "nothing of the print is left: "
                                     << (std::filesystem::exists(answer.path) ? std::filesystem::file_size(answer.path) : 0)
                                     << " bytes of it are";
    EXPECT_GE(disk_.free_bytes(), command.room - 4096) << "the room is given back";
    std::filesystem::remove(answer.path);

    disk_.GiveRoomBack();
    first = hooks_.boxes().size();
    (this->*command.print)();
    SetCommonDialogHooks(previous);

    EXPECT_EQ(hooks_.boxes().size(), first) << hooks_.boxes().back().text;
    std::set<std::string> printed = before;
    printed.insert("stampa.pdf");
    EXPECT_EQ(FolderNames(), printed) << "the file, and nothing beside it";
    QProcess reader;
    reader.start(QStringLiteral("pdfinfo"), {ToQString(answer.path)});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    std::filesystem::remove(answer.path);
  }
}

// An earlier print of the same name is neither cut nor removed, and the
// message is in the language the interface speaks.
TEST_F(PrintToFullDiskTest, AnEarlierFileStaysAsItWasAndTheMessageSpeaksEnglish) {
  const std::string pdf = folder_ + "stampa.pdf";
  const std::string earlier = "%PDF-1.4 an earlier print\n";
  testing::WriteFile(pdf, earlier);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdEnglish));
  QApplication::processEvents();
  ASSERT_TRUE(disk_.LeaveFree(kFreeLeft));
  PrintToPdf answer;
  answer.path = pdf;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answer);
  const size_t first = hooks_.boxes().size();
  PrintMap();
  SetCommonDialogHooks(previous);

  ASSERT_EQ(hooks_.boxes().size(), first + 1);
  EXPECT_EQ(hooks_.boxes()[first].text, "Cannot write the print file " + pdf + ".");
  EXPECT_EQ(testing::ReadFile(pdf), earlier);
}

}  // namespace
}  // namespace tebin
