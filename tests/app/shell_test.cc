// The shell's own dialogs and modes: tutorial hints and their marks, the
// configuration dialog, the about box's logos, the screen capture, the
// start-up notices and the English interface switched at run time.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "app/about_dlg.h"
#include "fleet/ui/link_dlg.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include "app/config_dlg.h"
#include "app/demo_driver.h"
#include "app/frame_shell_topic.h"
#include "rastermap/image_draw/dib_draw.h"
#include "app/kestrin_doc.h"
#include "app/ktr_bars.h"
#include "app/notice_dlgs.h"
#include "app/screen_capture.h"
#include "tebin/core/coding.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/qt_text.h"
#include "app/tutorial.h"
#include "app/tutorial_hints.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::ReadFile;
using testing::WriteFile;

void Click(Dialog& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.Item(id));
  ASSERT_NE(button, nullptr) << "button " << id;
  button->click();
}

// ---- hints and marks ---------------------------------------------------------

struct LineCase {
  const char* name;
  const char* text;
  int count;
  std::vector<std::string> lines;  // hint 0, 1, ...
};

TEST(TutorialHintsTest, HintNIsLineNWithoutItsLineEnd) {
  const LineCase cases[] = {
      {"trailing line feed", "uno\ndue\n", 2, {"uno", "due"}},
      {"carriage returns", "uno\r\ndue\r\n", 2, {"uno", "due"}},
      {"last line without end", "uno\ndue", 2, {"uno", "due"}},
      {"last line with a lone CR", "uno\r\ndue\r", 2, {"uno", "due"}},
      {"empty line keeps numbering", "uno\n\ntre\n", 2, {"uno", ""}},
      {"empty file", "", 0, {}},
  };
  for (const LineCase& c : cases) {
    TutorialHints hints;
    hints.SetMessages(c.text);
    EXPECT_EQ(hints.message_count(), c.count) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(hints.Line(static_cast<int>(i)), c.lines[i]) << c.name;
    EXPECT_EQ(hints.Line(c.count), "") << c.name;
    EXPECT_FALSE(hints.Showable(c.count)) << c.name;
    EXPECT_FALSE(hints.Showable(-1)) << c.name;
  }
}

TEST(TutorialHintsTest, MarksSurviveALanguageWithFewerHints) {
  testing::TempDir dir;
  const std::string marks = dir.File("again.tut");
  TutorialHints hints;
  hints.SetMessages("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  hints.FlipMark(8);
  hints.SetMessages("0\n1\n2\n");  // the other language has three hints
  EXPECT_EQ(hints.message_count(), 3);
  EXPECT_FALSE(hints.Showable(8));
  EXPECT_EQ(hints.Line(8), "");
  hints.FlipMark(9);  // past the hints of this language: a mark, not a write past the end
  ASSERT_TRUE(hints.SaveMarks(marks));
  EXPECT_EQ(ReadFile(marks).size(), 10u);

  TutorialHints next_run;
  next_run.SetMessages("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  next_run.LoadMarks(marks);
  EXPECT_FALSE(next_run.Showable(8));
  EXPECT_FALSE(next_run.Showable(9));
  EXPECT_TRUE(next_run.Showable(7));
}

TEST(TutorialHintsTest, AShortMarksFileLeavesTheOtherHintsShown) {
  testing::TempDir dir;
  WriteFile(dir.File("again.tut"), std::string("\0\1", 2));
  TutorialHints hints;
  hints.SetMessages("a\nb\nc\n");
  hints.LoadMarks(dir.File("again.tut"));
  EXPECT_TRUE(hints.Showable(0));
  EXPECT_FALSE(hints.Showable(1));
  EXPECT_TRUE(hints.Showable(2));
}

class TutorialTest : public AppFixture {
 protected:
  // A tutorial that records the hints it would show.
  std::unique_ptr<Tutorial> Recording() {
    auto tutorial = std::make_unique<Tutorial>();
    tutorial->set_presenter([this](int hint, const std::string& text) { shown_.push_back({hint, text}); });
    return tutorial;
  }
  std::string Profile() const { return ApplicationProfilePath(); }
  // A marks file of 34 shown hints, the mode on, and hint `n`'s window.
  CTutorialDlg* OpenHintWindow(Tutorial& tutorial, int n) {
    WriteProfileString(Profile(), "TUTORIAL", "TutorialMode", "1");
    std::filesystem::create_directories(FolderOf(Tutorial::DefaultMarksPath()));
    WriteFile(Tutorial::DefaultMarksPath(), std::string(34, '\0'));
    EXPECT_EQ(tutorial.Start(kLanguageItalian), 1);
    tutorial.ShowTutorial(n);
    return tutorial.window();
  }
  std::vector<std::pair<int, std::string>> shown_;
};

TEST_F(TutorialTest, ASwitchedOffHintStaysOffOnTheNextRun) {
  {
    auto tutorial = Recording();
    ASSERT_EQ(tutorial->Start(kLanguageItalian), 1);
    EXPECT_EQ(tutorial->hints().message_count(), 34);
    tutorial->ShowTutorial(5);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].second.rfind("Barra della flotta", 0), 0u) << shown_[0].second;
    tutorial->FlipCurrentMark();  // "show again" unticked
  }
  // The marks went to the user's folder, beside the profile.
  const std::string marks = Tutorial::DefaultMarksPath();
  EXPECT_EQ(marks, FolderOf(Profile()) + "again.tut");
  const std::string bytes = ReadFile(marks);
  ASSERT_EQ(bytes.size(), 34u);
  EXPECT_EQ(bytes[5], 1);

  shown_.clear();
  auto tutorial = Recording();
  ASSERT_EQ(tutorial->Start(kLanguageItalian), 1);
  tutorial->ShowTutorial(5);
  tutorial->ShowTutorial(4);
  tutorial->ShowTutorial(34);
  tutorial->ShowTutorial(-1);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].first, 4);
}

TEST_F(TutorialTest, SwitchingTheModeOffInTheHintWindowDeletesTheMarks) {
  Tutorial tutorial;
  CTutorialDlg* window = OpenHintWindow(tutorial, 8);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ItemText(res::kCtlIdText), tutorial.hints().Line(8));
  EXPECT_EQ(window->IsButtonChecked(res::kCtlIdShowAgain), 1);
  EXPECT_EQ(window->IsButtonChecked(res::kCtlIdSwitchOff), 0);
  Click(*window, res::kCtlIdSwitchOff);
  EXPECT_EQ(ReadProfileInt(Profile(), "TUTORIAL", "TutorialMode", 1), 0);
  Click(*window, 1);
  EXPECT_FALSE(std::filesystem::exists(Tutorial::DefaultMarksPath()));
  EXPECT_FALSE(tutorial.mode());
  tutorial.ShowTutorial(9);
  EXPECT_EQ(window->ItemText(res::kCtlIdText), tutorial.hints().Line(8));
}

TEST_F(TutorialTest, HowEverTheHintWindowIsClosedSwitchingTheModeOffHolds) {
  enum Close { kContinue, kEscape, kCloseBox };
  for (Close how : {kContinue, kEscape, kCloseBox}) {
    SCOPED_TRACE(how);
    Tutorial tutorial;
    CTutorialDlg* window = OpenHintWindow(tutorial, 9);
    ASSERT_NE(window, nullptr);
    Click(*window, res::kCtlIdSwitchOff);
    switch (how) {
      case kContinue: Click(*window, 1); break;
      case kEscape: QTest::keyClick(window, Qt::Key_Escape); break;
      case kCloseBox: window->close(); break;
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tutorial.mode());
    EXPECT_FALSE(std::filesystem::exists(Tutorial::DefaultMarksPath()));
    EXPECT_EQ(ReadProfileInt(Profile(), "TUTORIAL", "TutorialMode", 1), 0);
  }
}

TEST_F(TutorialTest, AMissingHintFileTurnsTheModeOffForTheRun) {
  Resources empty(profile_dir_.path());
  Resources* previous = SetCurrentResources(&empty);
  auto tutorial = Recording();
  EXPECT_EQ(tutorial->Start(kLanguageItalian), 0);
  EXPECT_EQ(tutorial->mode(), 0);
  tutorial->ShowTutorial(0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(ReadProfileString(Profile(), "TUTORIAL", "TutorialMode", "unset"), "unset");
  SetCurrentResources(previous);
}

// ---- configuration -----------------------------------------------------------

class ConfigTest : public AppFixture {
 protected:
  void SetUp() override {
    WriteProfileString(ApplicationProfilePath(), "CONFIG_FLAG", "SaveParamsOnExit", "1");
    before_ = ReadFile(ApplicationProfilePath());
  }
  std::string before_;
};

TEST_F(ConfigTest, ConfirmingOnlyTheTutorialBoxWritesOnlyItsKey) {
  CConfigDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.IsButtonChecked(res::kCtlIdTutorial), 1);
  EXPECT_EQ(dialog.ItemText(res::kCtlConfigMemoryMapKbEdit), "2000");
  dialog.CheckButton(res::kCtlIdTutorial, 0);
  Click(dialog, res::kCtlConfigConfirm);
  EXPECT_EQ(dialog.result_code(), IDOK);
  EXPECT_TRUE(hooks_.boxes().empty());
  EXPECT_EQ(ReadFile(ApplicationProfilePath()), before_ + "[TUTORIAL]\r\nTutorialMode=0\r\n");
  EXPECT_EQ(dialog.saved().tutorial_mode, 0);
}

TEST_F(ConfigTest, MemoryOutOfRangeIsRefusedByConfirmAndByEnter) {
  for (int button : {1007, 1}) {
    CConfigDlg dialog(nullptr);
    ASSERT_TRUE(dialog.Create());
    dialog.SetItemText(res::kCtlConfigMemoryMapKbEdit, "999");
    dialog.CheckButton(res::kCtlIdLoadLast, 1);
    Click(dialog, button);
    EXPECT_TRUE(dialog.isVisible()) << button;
    ASSERT_FALSE(hooks_.boxes().empty()) << button;
    EXPECT_EQ(hooks_.boxes().back().text, "Digitare un numero intero compreso tra 1000 e 1000000000.");
    EXPECT_EQ(ReadFile(ApplicationProfilePath()), before_) << button;
  }
}

TEST_F(ConfigTest, EnterConfirmsTheEditsInsteadOfDroppingThem) {
  CConfigDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create());
  dialog.CheckButton(res::kCtlIdLoadLast, 1);
  Click(dialog, 1);  // the hidden default button Enter presses
  EXPECT_EQ(dialog.result_code(), IDOK);
  EXPECT_EQ(ReadProfileInt(ApplicationProfilePath(), "CONFIG_FLAG", "LoadLastMaps", 0), 1);
}

TEST_F(ConfigTest, MemoryAndFoldersOfTheOpenSetAskForARestart) {
  const std::string ktr = CopySample("monaco");
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  const std::string set_before = ReadFile(ktr);

  // Unchanged: no message, the set's file untouched.
  {
    CConfigDlg dialog(doc);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.ItemText(CConfigDlg::kNetFolder), doc->GetNetFolder());
    Click(dialog, res::kCtlConfigConfirm);
    EXPECT_TRUE(hooks_.boxes().empty());
    EXPECT_EQ(ReadFile(ktr), set_before);
  }
  // A browsed network folder and a new memory size.
  struct Answers : CommonDialogHooks {
    int File(FileDialogRequest& r) override {
      title = r.title;
      r.path = folder + "/strade.dat";
      return IDOK;
    }
    std::string folder, title;
  } answers;
  answers.folder = sets_.path() + "elsewhere";
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  CConfigDlg dialog(doc);
  ASSERT_TRUE(dialog.Create());
  Click(dialog, res::kCtlConfigBrowseNetwork);
  EXPECT_EQ(answers.title, "Seleziona una file qualsiasi all'interno del percorso");
  EXPECT_EQ(dialog.ItemText(CConfigDlg::kNetFolder), answers.folder);
  dialog.SetItemText(res::kCtlConfigMemoryMapKbEdit, "4000");
  Click(dialog, res::kCtlConfigConfirm);
  SetCommonDialogHooks(previous);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text,
            "Attenzione per rendere effetive le modifiche apportate terminare e riavviare TEBIN '98");
  EXPECT_EQ(ReadProfileString(ktr, "MEMORY", "SpaceForBitmaps", ""), "4000");
  EXPECT_EQ(ReadProfileString(ktr, "PATHS", "dirOfNet", ""), answers.folder);
  EXPECT_EQ(doc->GetNetFolder(), answers.folder);
}

// A folder typed into its field is a change like a browsed one: the set
// stores it and the person is told it takes effect at the next start.
TEST_F(ConfigTest, ATypedFolderAsksForARestartAsABrowsedOneDoes) {
  const std::string ktr = CopySample("monaco");
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  struct Answers : CommonDialogHooks {
    int File(FileDialogRequest& r) override {
      r.path = folder + "/file.dat";
      return IDOK;
    }
    std::string folder;
  } answers;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  struct Case {
    const char* how;
    int field, browse;
    const char* section;
    const char* key;
  } cases[] = {
      {"typed", CConfigDlg::kNetFolder, 0, "PATHS", "dirOfNet"},
      {"browsed", CConfigDlg::kNetFolder, res::kCtlConfigBrowseNetwork, "PATHS", "dirOfNet"},
      {"typed", CConfigDlg::kCatalogsFolder, 0, "PATHS", "dirOfCatalog"},
      {"typed", CConfigDlg::kImagesFolder, 0, "PATHS", "dirOfImage"},
      {"typed", CConfigDlg::kMapsFolder, 0, "DISKS", "Disk1"},
  };
  for (const Case& c : cases) {
    const std::string folder = sets_.path() + c.how + std::to_string(c.field);
    SCOPED_TRACE(folder);
    answers.folder = folder;
    testing::OnNextModal([&c, &folder](Dialog* dialog) {
      if (c.browse != 0) {
        Click(*dialog, c.browse);
      } else {
        dialog->SetItemText(c.field, folder);
      }
      Click(*dialog, res::kCtlConfigConfirm);
    });
    const size_t before = hooks_.boxes().size();
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdPreferences));
    ASSERT_EQ(hooks_.boxes().size(), before + 1);
    EXPECT_EQ(hooks_.boxes().back().text, LoadResString(res::kStrRestartNeeded));
    EXPECT_EQ(ReadProfileString(ktr, c.section, c.key, ""), folder);
  }
  // The folder the field shows, browsed again, changes nothing to restart for.
  answers.folder = doc->GetNetFolder();
  testing::OnNextModal([](Dialog* dialog) {
    Click(*dialog, res::kCtlConfigBrowseNetwork);
    Click(*dialog, res::kCtlConfigConfirm);
  });
  const size_t before = hooks_.boxes().size();
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdPreferences));
  EXPECT_EQ(hooks_.boxes().size(), before);
  SetCommonDialogHooks(previous);
}

TEST_F(ConfigTest, ConfirmingTheDialogUpdatesTheOpenSetsSnapshot) {
  const std::string ktr = CopySample("monaco");
  auto* doc = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(ktr));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->config().save_params_on_exit, 1);
  testing::OnNextModal([](Dialog* dialog) {
    dialog->CheckButton(res::kCtlIdSaveOnExit, 0);
    Click(*dialog, res::kCtlConfigConfirm);
  });
  app_->main_window()->shell().RunConfiguration();
  EXPECT_EQ(doc->config().save_params_on_exit, 0);
  // Closing the set now keeps its view and bar settings as they were.
  const std::string before = ReadProfileString(ktr, "Records", "PreviusToolbar", "none");
  app_->main_window()->SendCommand(res::kCmdToolbarRoutes);
  ASSERT_TRUE(app_->main_window()->SendCommand(ID_FILE_CLOSE));
  QApplication::processEvents();
  EXPECT_EQ(ReadProfileString(ktr, "Records", "PreviusToolbar", "none"), before);
}

// ---- about box ---------------------------------------------------------------

TEST(FitLogoTest, LogosFitTheirFrame) {
  struct Case {
    QSize picture, frame;
    QRect expected;
  } cases[] = {
      {{200, 100}, {50, 40}, {0, 7, 50, 25}},   // wide: the frame's width, centred vertically
      {{40, 100}, {50, 40}, {17, 0, 16, 40}},   // tall: the frame's height, centred horizontally
      {{30, 20}, {50, 40}, {10, 10, 30, 20}},   // smaller both ways: own size, centred
      {{50, 30}, {50, 40}, {0, 5, 50, 30}},     // as wide as the frame: scaled (to itself)
      {{90, 90}, {50, 40}, {5, 0, 40, 40}},     // square: the frame's height
      {{0, 10}, {50, 40}, {}},                  // no picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitLogo(c.picture, c.frame), c.expected) << c.picture.width() << "x" << c.picture.height();
}

class AboutTest : public AppFixture {
 protected:
  std::string MapSet(const std::string& records) {
    const std::string path = sets_.path() + "about.ktr";
    WriteFile(path, "[Records]\r\n" + records);
    return path;
  }
};

TEST_F(AboutTest, ShowsTheSetsDescriptionsAndHidesAMissingSecondLogo) {
  CAboutDlg about(MapSet("DigitalMap=Monaco 1:5.000\r\n"));
  ASSERT_TRUE(about.Create());
  EXPECT_EQ(about.ItemText(res::kCtlIdMapDescription), "Monaco 1:5.000");
  EXPECT_EQ(about.ItemText(res::kCtlIdDatabaseDescription), "");
  EXPECT_FALSE(about.Item(res::kCtlIdSecondLogo)->isVisible());
  EXPECT_EQ(about.ItemText(res::kCtlIdVersion), LoadResString(8));
  EXPECT_EQ(about.ItemText(res::kCtlIdLine1), CAboutDlg::UnscrambledLine(0));
  EXPECT_FALSE(about.ItemText(res::kCtlIdLine2).empty());
  EXPECT_FALSE(about.main_logo().isNull());
}

TEST_F(AboutTest, TheSecondLogoNameComesFromTheSetOrItsDatabase) {
  {
    CAboutDlg about(" ");
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.ItemText(res::kCtlIdMapDescription), "Cartografia digitale : non definita");
  }
  {
    CAboutDlg about(MapSet("DataBaseDesc=Rete CARTO DATA 1998\r\n"));
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.second_logo_name(), "tmaplogo.bmp");
    EXPECT_TRUE(about.Item(res::kCtlIdSecondLogo)->isVisible());
  }
  {
    CAboutDlg about(MapSet("DataBaseDesc=Cartodata\r\nLogo2=teblogo.bmp\r\n"));
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.second_logo_name(), "teblogo.bmp");
    EXPECT_FALSE(about.second_logo().isNull());
  }
}

TEST_F(AboutTest, PromotionPagesCycleAndItsBoxWritesAtOnce) {
  CPromotionDlg promotion;
  ASSERT_TRUE(promotion.Create());
  EXPECT_EQ(promotion.ItemText(res::kCtlPromotionText), LoadResString(res::kStrInvitation));
  Click(promotion, res::kCtlPromotionDoNotShow);
  EXPECT_EQ(ReadProfileInt(ApplicationProfilePath(), "QUADRELLA", "DisplayMsg", 1), 0);

  CPromotionDetailsDlg details;
  ASSERT_TRUE(details.Create());
  std::vector<int> pages{details.page()};
  for (int i = 0; i < 3; ++i) {
    Click(details, res::kCtlPromotionDetailsNextPage);
    pages.push_back(details.page());
    EXPECT_EQ(details.ItemText(res::kCtlPromotionDetailsLabel), LoadResString(static_cast<uint32_t>(res::kStrInvitation + details.page())));
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 1}));
}

// ---- start-up notices --------------------------------------------------------

class NoticeTest : public AppFixture {
 protected:
  // The notices the first paint left open, by template.
  std::vector<int> OpenNotices() {
    QApplication::processEvents();
    std::vector<int> ids;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<Dialog*>(w); d && d->isVisible() && (d->template_id() == 201 || d->template_id() == 197))
        ids.push_back(d->template_id());
    return ids;
  }
};

TEST_F(NoticeTest, TheTipsComeFirstThenThePromotion) {
  CMainFrame* frame = StartApp().main_window();
  frame->RunFirstPaintWork();
  ASSERT_EQ(OpenNotices(), std::vector<int>{201});
  Dialog* tips = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<Dialog*>(w); d && d->template_id() == 201) tips = d;
  tips->CheckButton(res::kCtlShowWindowNext, 0);
  Click(*tips, 1);
  EXPECT_EQ(ReadProfileInt(ApplicationProfilePath(), "Records", "DisplayFirstMessage", 1), 0);
  EXPECT_EQ(OpenNotices(), std::vector<int>{197});
}

// The notices open at the first paint, which may come while the window
// manager is still bringing the main window to its stored size (maximised):
// a notice follows the window to its centre, until the person moves it.
TEST_F(NoticeTest, ANoticeStaysAtTheCentreOfTheMainWindowAsItReachesItsSize) {
  WriteProfileString(ApplicationProfilePath(), "Records", "DisplayFirstMessage", "0");
  CMainFrame* frame = StartApp().main_window();
  frame->showNormal();
  frame->setGeometry(20, 20, 760, 400);
  QApplication::processEvents();
  frame->RunFirstPaintWork();
  ASSERT_EQ(OpenNotices(), std::vector<int>{197});
  Dialog* notice = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<Dialog*>(w); d && d->template_id() == 197) notice = d;
  ASSERT_NE(notice, nullptr);
  auto off_centre = [&] {
    return (notice->frameGeometry().center() - frame->frameGeometry().center()).manhattanLength();
  };
  ASSERT_LE(off_centre(), 2);
  frame->setGeometry(0, 0, 800, 780);  // as the window manager maximises it
  QApplication::processEvents();
  EXPECT_LE(off_centre(), 2) << "notice at " << notice->x() << "," << notice->y();
  // Moved by the person, it stays where it was put.
  notice->move(10, 10);
  QApplication::processEvents();
  frame->setGeometry(20, 20, 760, 600);
  QApplication::processEvents();
  EXPECT_EQ(notice->pos(), QPoint(10, 10));
}

TEST_F(NoticeTest, LoadingTheLastSetSkipsTheTipsButNotThePromotion) {
  WriteProfileString(ApplicationProfilePath(), "CONFIG_FLAG", "LoadLastMaps", "1");
  StartApp().main_window()->RunFirstPaintWork();
  EXPECT_EQ(OpenNotices(), std::vector<int>{197});
}

// ---- screen capture ----------------------------------------------------------

// A screen of 8 x 6 pixels painted in four of the standard colours.
class FakeScreen : public ScreenGrabber {
 public:
  FakeScreen() : image_(8, 6, QImage::Format_RGB32) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) image_.setPixel(x, y, Colour(x, y));
  }
  static QRgb Colour(int x, int y) {
    static const QRgb kColours[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    return kColours[(x + y) % 4];
  }
  gdi::Size ScreenSize() override { return {8, 6}; }
  gdi::Bitmap Grab(const gdi::Rect& r) override {
    return gdi::Bitmap::FromImage(image_.copy(r.left, r.top, r.Width(), r.Height()));
  }

 private:
  QImage image_;
};

TEST_F(AboutTest, SixteenColourCaptureWritesA4BitBitmapOfTheScreen) {
  FakeScreen screen;
  SetScreenGrabber(&screen);
  const std::string path = sets_.path() + "shot.bmp";
  ASSERT_TRUE(SaveScreenRect(QRect(1, 2, 5, 3), path, true));
  SetScreenGrabber(nullptr);

  const std::string file = ReadFile(path);
  ASSERT_GE(file.size(), 14u + 40u + 64u);
  const char* c = file.data();
  const auto* b = reinterpret_cast<const uint8_t*>(c);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(DecodeFixed32(c + 2), file.size());
  EXPECT_EQ(DecodeFixed32(c + 10), 14u + 40u + 16u * 4u);
  EXPECT_EQ(DecodeFixed32(c + 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(DecodeFixed32(c + 18)), 5);
  EXPECT_EQ(static_cast<int32_t>(DecodeFixed32(c + 22)), 3);
  EXPECT_EQ(DecodeFixed16(c + 28), 4u);  // bits per pixel
  const size_t stride = 4;                // 5 pixels of 4 bits, padded to 4 bytes
  ASSERT_EQ(file.size(), 118u + stride * 3);
  // Bottom-up rows; each nibble names a palette entry of the pixel's colour.
  for (int row = 0; row < 3; ++row) {
    const uint8_t* line = b + 118 + stride * static_cast<size_t>(2 - row);
    for (int x = 0; x < 5; ++x) {
      const int index = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F;
      const uint8_t* entry = b + 54 + 4 * index;  // blue, green, red, 0
      EXPECT_EQ(qRgb(entry[2], entry[1], entry[0]), FakeScreen::Colour(1 + x, 2 + row)) << x << "," << row;
    }
  }
}

TEST(CaptureRectTest, AWindowOffTheLeftEdgeTakesTheWholeScreen) {
  const QRect screen(0, 0, 1024, 768), owner(10, 10, 300, 200), typed(5, 6, 20, 30);
  EXPECT_EQ(CaptureRectFor(kCapturePreviousWindow, owner, QRect(-4, 0, 800, 600), screen, typed), owner);
  EXPECT_EQ(CaptureRectFor(kCaptureMainWindow, owner, QRect(-4, 0, 800, 600), screen, typed), screen);
  EXPECT_EQ(CaptureRectFor(kCapturePreviousWindow, QRect(-1, 0, 9, 9), owner, screen, typed), screen);
  EXPECT_EQ(CaptureRectFor(kCaptureWholeScreen, owner, owner, screen, typed), screen);
  EXPECT_EQ(CaptureRectFor(kCaptureScreenPart, owner, owner, screen, typed), typed);
}

// ---- demonstration driver ----------------------------------------------------

TEST(DemoDriverTest, PointerMovesTakeAtMostFortyTicksAndEndOnTheTarget) {
  struct Case {
    QPoint from, to;
    int ticks;
  } cases[] = {{{0, 0}, {30, 10}, 30}, {{0, 0}, {-200, 90}, 40}, {{5, 5}, {5, 5}, 0}};
  for (const Case& c : cases) {
    PointerMove move(c.from, c.to);
    EXPECT_EQ(move.ticks_left(), c.ticks);
    QPoint at = c.from;
    int ticks = 0;
    while (move.active()) {
      const QPoint next = move.Step();
      // Never past the target in either direction.
      EXPECT_LE(std::abs(next.x() - c.to.x()), std::abs(at.x() - c.to.x()) + 1);
      at = next;
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    if (c.ticks) {
      EXPECT_EQ(at, c.to);
    }
  }
  int draws = 0;
  EXPECT_EQ(PickNameIndex(10, [&] { return ++draws * 7; }), 7);
  EXPECT_EQ(PickNameIndex(0, [] { return 1; }), -1);
  draws = 0;
  EXPECT_EQ(PickNameIndex(40000, [&] { return ++draws == 1 ? 32767 : 10000; }), (32767 + 10000) % 40000);
}

class DemoDriverRunTest : public AppFixture {};

TEST_F(DemoDriverRunTest, ItsCommandStartsTheScriptAndEscapeStopsIt) {
  CMainFrame* frame = StartApp().main_window();
  CDemoDriver* driver = frame->shell().demo_driver();
  ASSERT_NE(driver, nullptr);
  EXPECT_FALSE(driver->active());
  ASSERT_TRUE(frame->SendCommand(kCmdDemoDriver));
  ASSERT_TRUE(driver->active());
  // With no map set open the steps find no boxes and go round harmlessly.
  for (int tick = 0; tick < 200; ++tick) driver->OnTimer();
  EXPECT_TRUE(driver->active());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(frame, &escape);
  QApplication::processEvents();
  EXPECT_FALSE(driver->active());
}

// ---- English interface -------------------------------------------------------

class EnglishTest : public AppFixture {
 protected:
  static const MenuTemplate* Template(int language, int id) {
    static Resources italian(TEBIN_SOURCE_DIR + "/res/"), english(TEBIN_SOURCE_DIR + "/res/");
    english.SetLanguage(kLanguageEnglish);
    return (language == kLanguageEnglish ? english : italian).Menu(id);
  }
};

TEST_F(EnglishTest, EveryItalianTextHasItsEnglishCounterpart) {
  // Strings: the same numbers in both tables.
  StringTable italian, english;
  ASSERT_TRUE(italian.LoadFile(TEBIN_SOURCE_DIR + "/res/strings/italian.txt"));
  ASSERT_TRUE(english.LoadFile(TEBIN_SOURCE_DIR + "/res/strings/english.txt"));
  EXPECT_EQ(italian.size(), english.size());
  // Menus: the same entries and ids, English texts.
  // Names that read the same in both languages.
  const std::set<std::string> same_in_both = {"&English", "&Italiano", "&Operazione Quadrella", "&Zoom...",
                                              "&Hyper Link", "&Geo"};
  for (int id : {128, 129}) {
    const MenuTemplate* it = Template(kLanguageItalian, id);
    const MenuTemplate* en = Template(kLanguageEnglish, id);
    ASSERT_TRUE(it && en) << id;
    std::function<void(const std::vector<MenuItem>&, const std::vector<MenuItem>&)> compare =
        [&](const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) {
          ASSERT_EQ(a.size(), b.size()) << id;
          for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind) << id << " " << a[i].text;
            EXPECT_EQ(a[i].id, b[i].id) << id << " " << a[i].text;
            if (a[i].kind != MenuItem::kSeparator && a[i].text == b[i].text && !same_in_both.count(a[i].text) &&
                !(a[i].id >= res::kCmdFileMruFile1 && a[i].id <= res::kCmdFileMruFile4))
              ADD_FAILURE() << "menu " << id << ": \"" << a[i].text << "\" is not translated";
            compare(a[i].items, b[i].items);
          }
        };
    compare(it->items, en->items);
  }
  // Dialogs of the module: the Italian template's controls, in its order.
  for (const auto& entry : std::filesystem::directory_iterator(TEBIN_SOURCE_DIR + "/res/english/dialogs")) {
    const int id = std::stoi(entry.path().stem().string());
    DialogTemplate it, en;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(ReadFile(TEBIN_SOURCE_DIR + "/res/dialogs/" + std::to_string(id) + ".txt"), &it,
                                    &error))
        << id << error;
    ASSERT_TRUE(ParseDialogTemplate(ReadFile(entry.path().string()), &en, &error)) << id << error;
    ASSERT_EQ(it.controls.size(), en.controls.size()) << id;
    for (size_t i = 0; i < it.controls.size(); ++i) {
      EXPECT_EQ(it.controls[i].id, en.controls[i].id) << id;
      EXPECT_EQ(it.controls[i].kind, en.controls[i].kind) << id;
    }
  }
}

TEST_F(EnglishTest, DialogsTheModuleDoesNotCarryTakeTheirTextsFromItsTable) {
  Resources italian(TEBIN_SOURCE_DIR + "/res/"), english(TEBIN_SOURCE_DIR + "/res/");
  english.SetLanguage(kLanguageEnglish);
  // Numbers, single letters and codes read the same in both languages.
  auto same_in_both = [](const std::string& text) {
    const bool has_word = std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(c & 0xFF); }) > 2;
    return !has_word || text == "OK" || text == "Ok";
  };
  for (int id : {204, 2013, 2028, 2066}) {
    const DialogTemplate* it = italian.Dialog(id);
    const DialogTemplate* en = english.Dialog(id);
    ASSERT_TRUE(it && en) << id;
    EXPECT_NE(en->caption, it->caption) << id;
    ASSERT_EQ(en->controls.size(), it->controls.size()) << id;
    for (size_t i = 0; i < it->controls.size(); ++i) {
      const std::string& text = it->controls[i].text;
      if (!same_in_both(text)) {
        EXPECT_NE(en->controls[i].text, text) << "dialog " << id << ": \"" << text << "\" is not translated";
      }
      for (size_t k = 0; k < it->controls[i].items.size(); ++k) {
        if (!same_in_both(it->controls[i].items[k])) {
          EXPECT_NE(en->controls[i].items[k], it->controls[i].items[k]) << "dialog " << id;
        }
      }
    }
  }
  EXPECT_EQ(english.Dialog(res::kDlgFieldGlass)->caption, "Field glass");
  // Back in Italian the templates are Italian again.
  english.SetLanguage(kLanguageItalian);
  EXPECT_EQ(english.Dialog(res::kDlgFieldGlass)->caption, "Binocolo");
}

TEST_F(EnglishTest, SwitchingWithTheMonacoSetOpenMakesEveryMenuAndDialogEnglish) {
  CKestrinApp& app = StartApp();
  CMainFrame* frame = app.main_window();
  ASSERT_NE(app.OpenDocumentFile(CopySample("monaco")), nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(frame->SendCommand(res::kCmdEnglish));
  EXPECT_EQ(frame->language(), kLanguageEnglish);
  EXPECT_TRUE(hooks_.boxes().empty());

  const MenuTemplate* en129 = Template(kLanguageEnglish, 129);
  ASSERT_NE(en129, nullptr);
  // The editing entries removed after the network opened are left out of
  // the bar; every entry it shows carries its English text.
  std::set<std::string> english_texts;
  std::function<void(const std::vector<MenuItem>&)> collect = [&](const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      english_texts.insert(item.text);
      collect(item.items);
    }
  };
  collect(en129->items);
  std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      if (action->isSeparator() || !action->isVisible()) continue;
      const std::string text = FromQString(action->text());
      if (text.rfind("&1 ", 0) != 0 && text.rfind("&2 ", 0) != 0) {
        EXPECT_TRUE(english_texts.count(text)) << "\"" << text << "\" is not from the English module";
      }
      if (action->menu()) walk(action->menu()->actions());
    }
  };
  walk(frame->menuBar()->actions());
  EXPECT_EQ(frame->status_bar()->PaneText(0), "Ready");
  // The tool bar's buttons were loaded again with the English texts.
  ASSERT_NE(frame->toolbar(), nullptr);
  QStringList buttons;
  for (QAction* action : frame->toolbar()->actions()) buttons << action->text();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Open"))) << FromQString(buttons.join(QLatin1Char(',')));

  // A sample of dialogs and the shell's texts.
  CConfigDlg config(nullptr);
  ASSERT_TRUE(config.Create());
  EXPECT_EQ(FromQString(config.windowTitle()), "Configuration parameters");
  CPromotionDlg promotion;
  ASSERT_TRUE(promotion.Create());
  EXPECT_EQ(promotion.ItemText(res::kCtlPromotionText).rfind("Join the Tebin Quadrella", 0), 0u);
  const Tutorial& tutorial = frame->shell().tutorial();
  ASSERT_TRUE(tutorial.hints().loaded());
  EXPECT_EQ(tutorial.hints().Line(8).rfind("Start point:", 0), 0u);

  // And back.
  ASSERT_TRUE(frame->SendCommand(res::kCmdItalian));
  EXPECT_EQ(frame->status_bar()->PaneText(0), "Pronto");
  EXPECT_EQ(tutorial.hints().Line(8).rfind("Punto di partenza:", 0), 0u);
}

// Cartine > Apri's file types and the fleet link's program path speak the
// interface's language: in English they read "Cartine (*.ktr)", "Tutti i
// file" and "Folder:".
TEST_F(EnglishTest, TheOpenDialogsFileTypesAndTheLinksProgramPathSpeakEnglish) {
  CMainFrame* frame = StartApp().main_window();
  struct Answers : CommonDialogHooks {
    std::string filter;
    int File(FileDialogRequest& request) override {
      filter = request.filter;
      return IDCANCEL;
    }
  } answers;
  CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
  auto labels = [] {
    CLinkDlg link(FleetLinkSettings{});
    EXPECT_TRUE(link.Create());
    QStringList texts;
    for (const QLabel* label : link.findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  ASSERT_TRUE(frame->SendCommand(res::kCmdFileOpen));
  EXPECT_EQ(answers.filter, "Cartine (*.ktr)|*.ktr|Tutti i file (*.*)|*.*||");
  EXPECT_TRUE(labels().contains(QStringLiteral("Percorso:")));

  ASSERT_TRUE(frame->SendCommand(res::kCmdEnglish));
  ASSERT_TRUE(frame->SendCommand(res::kCmdFileOpen));
  EXPECT_EQ(answers.filter, "Maps (*.ktr)|*.ktr|All files (*.*)|*.*||");
  const QStringList english = labels();
  EXPECT_TRUE(english.contains(QStringLiteral("Path:"))) << FromQString(english.join(QLatin1Char('|')));
  SetCommonDialogHooks(previous);
  frame->SendCommand(res::kCmdItalian);
}

TEST_F(EnglishTest, WithoutTheModuleTheLanguageStaysAndTheUserIsTold) {
  // A program folder whose resources lack the English module.
  const std::string folder = sets_.path() + "res/";
  testing::CopyTree(TEBIN_SOURCE_DIR + "/res", folder);
  std::filesystem::remove_all(folder + "english");
  Resources bare(folder);
  SetCurrentResources(&bare);
  CMainFrame* frame = StartApp().main_window();
  ASSERT_TRUE(frame->SendCommand(res::kCmdEnglish));
  SetCurrentResources(&resources_);
  EXPECT_EQ(frame->language(), kLanguageItalian);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, LoadResString(res::kStrNoEnglishModule));
  EXPECT_EQ(frame->status_bar()->PaneText(0), "Pronto");
  EXPECT_EQ(frame->menuBar()->actions().first()->text(), QStringLiteral("&Cartine"));
}

}  // namespace
}  // namespace tebin
