#include "bench/app_open/bench_app.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QMdiSubWindow>

#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "app/map_view_factory.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"
#include "view/ui/kestrin_view.h"
#include "tests/support/build_paths.h"

namespace tebin::bench {
namespace {

BenchApp* g_env = nullptr;

// The program's own hooks, except that a message box cannot wait for a
// user: it takes the cautious answer and is kept for the report.
class UnattendedHooks : public QtUiHooks {
 public:
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override {
    boxes.push_back(text);
    return DefaultAnswer(flags);
  }
  std::vector<std::string> boxes;
};

std::string MakeTempFolder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern + "/";
}

}  // namespace

struct BenchApp::Impl {
  // Profile and cache first: the application reads them when it starts.
  std::string home = MakeTempFolder("tebin_bench_home_");
  std::string sets = MakeTempFolder("tebin_bench_sets_");
  int copies = 0;
  std::unique_ptr<Resources> resources;
  StringTable strings;
  UnattendedHooks hooks;
  UiHooks* previous_hooks = nullptr;
  std::unique_ptr<CKestrinApp> app;
};

BenchApp& BenchApp::Get() {
  if (!g_env) std::abort();  // made by RunAppBenchmarks
  return *g_env;
}

BenchApp::BenchApp() : impl_(std::make_unique<Impl>()) {
  setenv("XDG_CONFIG_HOME", (impl_->home + "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (impl_->home + "cache").c_str(), 1);
  impl_->resources = std::make_unique<Resources>(TEBIN_RES_DIR);
  SetCurrentResources(impl_->resources.get());
  impl_->resources->SetLanguage(kLanguageItalian);
  impl_->resources->LoadStrings(&impl_->strings);
  SetCurrentStringTable(&impl_->strings);
  impl_->previous_hooks = SetUiHooks(&impl_->hooks);
  g_env = this;
}

BenchApp::~BenchApp() {
  impl_->app.reset();
  impl_->hooks.SetStatusBar(nullptr);
  SetUiHooks(impl_->previous_hooks);
  SetCurrentStringTable(nullptr);
  SetCurrentResources(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(impl_->sets, ec);
  std::filesystem::remove_all(impl_->home, ec);
  g_env = nullptr;
}

CKestrinApp& BenchApp::app() {
  if (!impl_->app) {
    impl_->app = std::make_unique<CKestrinApp>(&impl_->strings, MakeMapView);
    if (!impl_->app->InitInstance()) {
      std::fprintf(stderr, "the application did not start\n");
      std::abort();
    }
    impl_->hooks.SetStatusBar(impl_->app->main_window()->status_bar());
    ProcessEvents();
  }
  return *impl_->app;
}

CMainFrame& BenchApp::frame() { return *app().main_window(); }

std::string BenchApp::CopySample(const std::string& name) {
  const std::filesystem::path folder = impl_->sets + std::to_string(++impl_->copies) + "/" + name;
  std::filesystem::create_directories(folder);
  std::filesystem::copy(std::string(TEBIN_SAMPLE_DIR) + "/" + name, folder, std::filesystem::copy_options::recursive);
  return (folder / (name + ".ktr")).string();
}

CKestrinDoc* BenchApp::Open(const std::string& ktr) {
  return dynamic_cast<CKestrinDoc*>(app().OpenDocumentFile(ktr));
}

void BenchApp::CloseAll() {
  for (const auto& t : app().doc_templates()) t->CloseAllDocuments();
  ProcessEvents();
}

CKestrinView* BenchApp::SizeView(CKestrinDoc* doc, int width, int height) {
  if (!doc || doc->views().empty()) return nullptr;
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  if (!view) return nullptr;
  // The set's frame fills the workspace (as a set opened for the first time
  // does); the main frame grows by what the view lacks.
  // Only layout runs while the frames change size: a drawing pass must not
  // start before the view has its final size (see ApplyLayouts).
  CMainFrame* frame = app().main_window();
  frame->showNormal();
  QWidget* sub = view;
  while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
  if (sub) sub->showMaximized();
  ApplyLayouts();
  for (int pass = 0; pass < 4 && view->ClientRect().size() != QSize(width, height); ++pass) {
    frame->resize(frame->size() + QSize(width, height) - view->ClientRect().size());
    ApplyLayouts();
  }
  if (view->ClientRect().size() != QSize(width, height)) {
    std::fprintf(stderr, "the view client area is %dx%d, not %dx%d\n", view->ClientRect().width(),
                 view->ClientRect().height(), width, height);
    std::abort();
  }
  view->UpdateWindow();
  ProcessEvents();
  return view;
}

OpenView BenchApp::OpenSampleInView(const std::string& name, int width, int height) {
  OpenView open;
  open.doc = Open(CopySample(name));
  if (!open.doc || !open.doc->network_open()) {
    std::fprintf(stderr, "the %s sample set did not open with its network\n", name.c_str());
    for (const std::string& box : TakeBoxes()) std::fprintf(stderr, "  message box: %s\n", box.c_str());
    std::abort();
  }
  open.view = SizeView(open.doc, width, height);
  if (!open.view) std::abort();
  return open;
}

void BenchApp::ApplyLayouts() {
  for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void BenchApp::ProcessEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Outside exec() nothing runs the deferred deletes (a closed set's frames
  // and views): without this they would pile up until the program ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<std::string> BenchApp::TakeBoxes() {
  std::vector<std::string> boxes;
  boxes.swap(impl_->hooks.boxes);
  return boxes;
}

bool BenchApp::CheckNoBoxes(benchmark::State& state) {
  const std::vector<std::string> boxes = TakeBoxes();
  if (boxes.empty()) return true;
  state.SkipWithError(("message box: " + boxes.front()).c_str());
  return false;
}

int RunAppBenchmarks(int argc, char** argv, const std::function<void()>& register_more) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tebin"));
  {
    BenchApp env;
    if (register_more) register_more();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  return 0;
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tebin::bench
