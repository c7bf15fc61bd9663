// Every dialog template, opened as the program opens it on the sample sets
// (each page shown through its tab), is looked at as a person would: it fits
// a 1366x768 screen, keeps its size while nothing happens, and shows every
// control whole, inside its parent and clear of its neighbours.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/kestrin_app.h"
#include "app/main_frame.h"
#include "app/map_view_factory.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/resources.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tools/screenshots/dialog_tour.h"
#include "tools/screenshots/layout_audit.h"
#include "view/palette/color_edit_dlg.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

// The application, its resources and a private profile, made once for the
// whole walk: each dialog is opened on the running program.
class Program {
 public:
  Program() : previous_dialogs_(SetCommonDialogHooks(&cancel_)), resources_(TEBIN_SOURCE_DIR + "/res/") {
    setenv("XDG_CONFIG_HOME", profile_.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (profile_.path() + "cache").c_str(), 1);
    previous_ = SetCurrentResources(&resources_);
    resources_.LoadStrings(&strings_);
    SetCurrentStringTable(&strings_);
    app_ = std::make_unique<CKestrinApp>(&strings_, MakeMapView);
    app_->InitInstance();
    app_->main_window()->resize(1200, 700);
    app_->main_window()->show();
    context_ = std::make_unique<TourContext>(app_.get(), [this](const std::string& name) {
      const std::string folder = sets_.path() + name;
      testing::CopyTree(std::string(TEBIN_SAMPLE_DIR) + "/" + name, folder);
      return folder + "/" + name + ".ktr";
    });
    context_->SetAnswerQueue([this](int answer) { hooks_.QueueAnswer(answer); });
  }
  ~Program() {
    context_.reset();
    app_.reset();
    SetCurrentStringTable(nullptr);
    SetCurrentResources(previous_);
    SetCommonDialogHooks(previous_dialogs_);
  }

  TourContext& context() { return *context_; }

 private:
  testing::RecordingHooks hooks_;
  TourCommonDialogs cancel_;
  CommonDialogHooks* previous_dialogs_;
  testing::TempDir profile_;
  testing::TempDir sets_;
  Resources resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  std::unique_ptr<CKestrinApp> app_;
  std::unique_ptr<TourContext> context_;
};

class DialogLayoutTest : public ::testing::TestWithParam<DialogVisit> {
 protected:
  static void SetUpTestSuite() {
    // The offscreen screen is as small as the smallest screen the program supports.
    if (!QCoreApplication::instance() && qgetenv("QT_QPA_PLATFORM") == "offscreen") {
      static testing::TempDir dir;
      const std::string config = dir.path() + "screen.json";
      QFile file(QString::fromStdString(config));
      if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray("{\"screens\":[{\"name\":\"small\",\"x\":0,\"y\":0,\"width\":") +
                   QByteArray::number(kSmallestScreen.width()) + ",\"height\":" +
                   QByteArray::number(kSmallestScreen.height()) +
                   ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}");
      file.close();
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    }
    testing::EnsureTestApplication();
    // The offscreen plugin's word on every window it shows says nothing here.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (!text.contains(QLatin1String("propagateSizeHints"))) previous(type, context, text);
    });
    program_ = new Program();
  }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
  }

  static Program* program_;
};

Program* DialogLayoutTest::program_ = nullptr;

TEST_P(DialogLayoutTest, OpensWholeAndStill) {
  const DialogVisit& visit = GetParam();
  std::vector<std::string> faults;
  QSize opened, idle;
  std::string why;
  const bool shown = VisitDialog(program_->context(), visit, [&](QWidget* window) {
    opened = window->size();
    // The dialog's deferred work runs (posted events and zero-time timers,
    // each round's own follow-ups in the next); nothing the user does. No
    // dialog keeps a timer of its own, so there is nothing to wait out.
    for (int round = 0; round < 10; ++round) QApplication::processEvents();
    idle = window->size();
    faults = LayoutFaults(window);
  }, &why);
  ASSERT_TRUE(shown) << why;
  EXPECT_EQ(opened, idle) << "the dialog changed its size by itself";
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

// Values that change after opening show whole too: the tint editor at
// white shows "255" three times.
TEST_F(DialogLayoutTest, TintEditorShowsTheLargestValuesWhole) {
  CColorEditDlg dlg(0xFFFFFF);
  ASSERT_TRUE(dlg.Create(nullptr));
  dlg.show();
  QApplication::processEvents();
  for (int id : {int{CColorEditDlg::kRedText}, int{CColorEditDlg::kGreenText}, int{CColorEditDlg::kBlueText}})
    EXPECT_EQ(dlg.ItemText(id), "255") << id;
  std::string all;
  for (const std::string& f : LayoutFaults(&dlg)) all += "\n  " + f;
  EXPECT_TRUE(all.empty()) << all;
}

}  // namespace

// How a failing visit names itself. GoogleTest finds the printer beside the
// type by argument-dependent lookup, which does not see an unnamed namespace.
void PrintTo(const DialogVisit& visit, std::ostream* os) { *os << "template " << visit.template_id; }

namespace {

std::string VisitName(const ::testing::TestParamInfo<DialogVisit>& info) {
  return "Template" + std::to_string(info.param.template_id);
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, DialogLayoutTest, ::testing::ValuesIn(DialogTour()), VisitName);

// The tour reaches every template of res/dialogs.
TEST(DialogTourTest, VisitsEveryTemplate) {
  std::set<int> visited;
  for (const DialogVisit& v : DialogTour()) visited.insert(v.template_id);
  const QDir folder(QString::fromStdString(TEBIN_SOURCE_DIR + "/res/dialogs"));
  for (const QString& name : folder.entryList({"*.txt"}, QDir::Files)) {
    const int id = name.section('.', 0, 0).toInt();
    EXPECT_TRUE(visited.count(id)) << "template " << id << " is not visited";
  }
}

}  // namespace
}  // namespace tebin
