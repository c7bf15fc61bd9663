#include "app/kestrin_app.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "rastermap/image/dib.h"
#include "app/image_services.h"
#include "app/kestrin_doc.h"
#include "app/main_frame.h"
#include "app/map_view_factory.h"
#include "app/service_claim.h"
#include "app/shell_open.h"
#include "rastermap/map_draw/map_drawer.h"
#include "rastermap/metafile/wmf.h"
#include "view/print/map_printer.h"
#include "tebin/res/frame_ids.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/dib.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/drawing_pass.h"
#include "foundation/util/path_utils.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/path_text.h"
#include "tebin/ipc/program.h"
#include "tebin/res/string_ids_fleet.h"

namespace tebin {
namespace {

CKestrinApp* g_app = nullptr;
int g_signal_fds[2] = {-1, -1};
// A handed-over set waiting for a box or dialog looks again this often.
constexpr int kHandOverRetryMs = 200;

void OnTerminateSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_fds[0], &c, 1);
}

// Closes the main frame as File > Exit does, from the program's own loop:
// an open box or dialog is dismissed first (its loop, and the code that
// opened it, must unwind before the documents go) and a drawing pass is let
// finish.
void CloseFromOutside(QWidget* main_window) {
  // A set handed over from now on waits for the close to settle.
  if (g_app) g_app->SetClosing(true);
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  }
  if (QApplication::activeModalWidget() || InsideDrawing() || QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(50, main_window, [main_window] { CloseFromOutside(main_window); });
    return;
  }
  main_window->close();
}

QImage DibToImage(const PackedDib& dib) { return dib.empty() ? QImage() : gdi::DibToImage(dib); }

}  // namespace

void InstallTerminateHandler(QWidget* main_window) {
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, main_window,
                   [main_window](QSessionManager&) { CloseFromOutside(main_window); }, Qt::DirectConnection);
  // Close-on-exec: a program started from here must not hold this
  // program's signals' pair.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, main_window);
  QObject::connect(notifier, &QSocketNotifier::activated, main_window, [main_window] {
    char c;
    [[maybe_unused]] ssize_t n = ::read(g_signal_fds[1], &c, 1);
    CloseFromOutside(main_window);
  });
  struct sigaction sa = {};
  sa.sa_handler = OnTerminateSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

CKestrinApp::CKestrinApp(StringTable* strings, ViewFactory make_view)
    : strings_(strings), make_view_(std::move(make_view)) {
  g_app = this;
  SetCurrentNameHost(CurrentDocumentNameHost());
}

CKestrinApp::~CKestrinApp() {
  StopServing();  // no set is taken while the program ends
  // The documents close while their frames and windows still exist.
  for (const auto& t : doc_templates()) t->CloseAllDocuments();
  MapPrinter::ReleaseSharedDialog();
  // After the documents: a set waiting may be one this program had open.
  PassOnHandedOver();
  frame_.reset();
  if (GetCurrentNameHost() == CurrentDocumentNameHost()) SetCurrentNameHost(nullptr);
  if (g_app == this) g_app = nullptr;
}

CKestrinApp* CKestrinApp::instance() { return g_app; }

int CKestrinApp::MainWindowShowCommand(const std::string& state_window) {
  int show = 0;
  if (std::sscanf(state_window.c_str(), "%1d,", &show) != 1) return 1;
  return show >= 1 && show <= 3 ? show : 1;
}

bool CKestrinApp::InitInstance() {
  // Qt gave the C library the system's locale; the numbers of the program's
  // files (settings, thematic data, exports) are written and read with a
  // point whatever the system's language.
  std::setlocale(LC_NUMERIC, "C");
  LoadStdProfileSettings(4);
  const int show =
      MainWindowShowCommand(ReadProfileString(ApplicationProfilePath(), "Records", "StateWindow", "3"));

  auto make_view = make_view_;
  auto doc_template = std::make_unique<DocTemplate>(
      res::kMenuMapSet, [] { return std::make_unique<CKestrinDoc>(); }, [] { return new CChildFrame; },
      [make_view] { return make_view ? make_view() : new View; });
  doc_template->SetFileType("Cartine (*.ktr)", "ktr");
  AddDocTemplate(std::move(doc_template));

  frame_ = std::make_unique<CMainFrame>();
  SetMainFrame(frame_.get());
  new CMdiClientCover(frame_->mdi_area());
  switch (show) {
    case 2: frame_->showMinimized(); break;
    case 3: frame_->showMaximized(); break;
    default: frame_->show(); break;
  }
  if (!shell_open_) shell_claim_ = std::make_unique<ServiceClaim>([this] { return !closing_ && ServeLaterStarts(); });
  return true;
}

void CKestrinApp::StopServing() {
  shell_claim_.reset();
  if (!shell_open_) return;
  // Taken, but the loop has not run their open: they wait with the others.
  for (std::string& path : shell_open_->TakeUndelivered()) handed_over_.push_back(std::move(path));
  shell_open_.reset();
}

bool CKestrinApp::ServeLaterStarts() {
  auto server = std::make_unique<ShellOpenServer>([this](const std::string& path) { OpenHandedOver(path); });
  if (!server->Register()) return false;
  shell_open_ = std::move(server);
  return true;
}

void CKestrinApp::AdoptShellOpen(std::unique_ptr<ShellOpenServer> server) {
  shell_open_ = std::move(server);
}

void CKestrinApp::SetClosing(bool closing) { closing_ = closing; }

void CKestrinApp::PassOnHandedOver() {
  // The fresh program becomes the one of this display.
  StopServing();
  std::vector<std::string> waiting;
  waiting.swap(handed_over_);
  for (const std::string& path : waiting) {
    ipc::ChildProcess child;
    std::string error;
    if (!program_file_.empty() &&
        ipc::StartProgram({program_file_, path}, nullptr, &child, &error) == ipc::StartResult::kStarted)
      continue;
    ShowMessageBox(FillPlaceholders(LoadResString(res::kStrCannotStartProgram, "Impossibile avviare il programma %s."),
                                    {"tebin " + PathForText(path)}),
                   MB_OK | MB_ICONHAND);
  }
}

void CKestrinApp::OpenHandedOver(const std::string& path) {
  if (!frame_) return;
  // A set handed over again while it waits opens once.
  if (std::find(handed_over_.begin(), handed_over_.end(), path) != handed_over_.end()) return;
  handed_over_.push_back(path);
  // The person sees the program that takes the set, and what it waits for.
  if (frame_->isMinimized()) frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
  frame_->raise();
  frame_->activateWindow();
  OpenWhenNothingIsUp(path);
}

void CKestrinApp::OpenWhenNothingIsUp(const std::string& path) {
  // Passed on already, as the program ends.
  const auto waiting = std::find(handed_over_.begin(), handed_over_.end(), path);
  if (waiting == handed_over_.end()) return;
  if (closing_ || QApplication::activeModalWidget() || InsideDrawing() ||
      QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(kHandOverRetryMs, frame_.get(), [this, path] { OpenWhenNothingIsUp(path); });
    return;
  }
  handed_over_.erase(waiting);
  OpenDocumentFile(path);
}

Document* CKestrinApp::OpenDocumentFile(const std::string& path) {
  // The set being opened made itself the current one; when it fails, the
  // window the person was in stays theirs, and so do its set and view.
  QPointer<CChildFrame> was_active = frame_ ? dynamic_cast<CChildFrame*>(frame_->ActiveChild()) : nullptr;
  Document* document = Application::OpenDocumentFile(path);
  if (document && frame_) CDocData::RemoveEditingMenus(frame_->menu(), false, networks_.entries().size());
  if (!document && was_active) {
    SetLastChildFrame(was_active);
    if (auto* doc = dynamic_cast<CKestrinDoc*>(was_active->document())) SetLastDocument(doc);
    if (View* view = was_active->view()) {
      SetLastView(view);
      SetGlobalObject(kSlotMapView, view);
    }
    UpdateCurrentObjects();
  }
  return document;
}

void CKestrinApp::ReloadStrings() {
  if (!strings_) return;
  StringTable reloaded;
  if (CurrentResources().LoadStrings(&reloaded)) *strings_ = std::move(reloaded);
}

bool CKestrinApp::LoadCoverPicture() {
  if (!cover_.isNull() || !cover_svg_.isEmpty()) return true;
  const std::string folder = GetProgramFolder();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->geometry().size() : QSize(640, 480);
  const char* suffix = s == QSize(800, 600) ? "2.bmp" : s == QSize(1024, 768) ? "3.bmp" : "1.bmp";
  Env* env = Env::Default();
  auto try_bitmap = [&](const std::string& name) {
    const std::string path = folder + "/" + name;
    if (!env->FileExists(path)) return false;
    Palette palette;
    cover_ = DibToImage(CDib().LoadImageFile(path, &palette, false));
    return !cover_.isNull();
  };
  if (try_bitmap(std::string("cover") + suffix) || try_bitmap("cover1.bmp") || try_bitmap("cover2.bmp") ||
      try_bitmap("cover3.bmp"))
    return true;
  // A metafile that once failed is not played again on every paint.
  const std::string wmf = folder + "/tebin.wmf";
  if (cover_metafile_failed_ || !env->FileExists(wmf)) return LoadDrawnCover();
  gdi::Palette palette;
  CWmf reader;
  const gdi::Bitmap bitmap = reader.RenderToBitmap(wmf, &palette, 800, 800);
  if (bitmap.IsNull()) {
    // Said once: the picture is not tried again on every repaint.
    cover_metafile_failed_ = true;
    ShowMessageBox("ERRORE", MB_OK | MB_ICONHAND);
    return LoadDrawnCover();
  }
  cover_ = bitmap.image()->copy();
  return !cover_.isNull();
}

bool CKestrinApp::LoadDrawnCover() {
  if (!cover_svg_.isEmpty()) return true;
  const std::string path = CurrentResources().FindFile("bitmaps", "cover", {".svg"});
  std::string svg;
  if (path.empty() || !Env::Default()->ReadFileToString(path, &svg)) return false;
  cover_svg_ = QByteArray::fromStdString(svg);
  return true;
}

QImage CKestrinApp::CoverImage(QSize size) {
  if (!LoadCoverPicture() || size.isEmpty()) return {};
  for (const QImage& made : sized_covers_)
    if (made.size() == size) return made;
  sized_covers_[1] = sized_covers_[0];
  if (!cover_.isNull()) {
    sized_covers_[0] = cover_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return sized_covers_[0];
  }
  // The drawn cover keeps its proportions; its backdrop reaches past its
  // frame and fills the rest.
  QSvgRenderer renderer(cover_svg_);
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
  }
  sized_covers_[0] = image;
  return image;
}

int RunApplication(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  // A start with a set while the program runs on this display gives the set
  // to it and ends, before any window of its own shows (the arguments are
  // the program's own once Qt has taken its options). Of starts made
  // together, one becomes that program.
  auto shell_open = std::make_unique<ShellOpenServer>([](const std::string& path) {
    if (CKestrinApp* app = CKestrinApp::instance()) app->OpenHandedOver(path);
  });
  switch (ClaimDisplay(shell_open.get(), argc > 1 ? AbsolutePath(argv[1]) : std::string())) {
    case StartRole::kHandedOver: return 0;
    case StartRole::kServing: break;
    case StartRole::kAlone: shell_open.reset(); break;
  }
  QApplication::setApplicationName(QStringLiteral("tebin"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tebin"));

  Resources resources(Resources::DefaultFolder());
  SetCurrentResources(&resources);
  resources.SetLanguage(ReadProfileInt(ApplicationProfilePath(), "Records", "Language", kLanguageItalian));
  StringTable strings;
  // Without its resources the program is a grey window: say where it looked.
  if (!resources.LoadStrings(&strings))
    std::fprintf(stderr, "tebin: no resources in %s\n", resources.folder().c_str());
  SetCurrentStringTable(&strings);

  int code = 1;
  {
    ImageServices image_services;
    CKestrinApp app(&strings, MakeMapView);
    app.AdoptShellOpen(std::move(shell_open));
    app.set_program_file(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    if (app.InitInstance()) {
      QtUiHooks hooks(app.main_window()->status_bar());
      UiHooks* previous = SetUiHooks(&hooks);
      InstallTerminateHandler(app.main_window());
      // Holding S down stops the drawing of the sets' vector drawings.
      SetVectorStopPoll([&hooks] { return hooks.KeyHeld(Qt::Key_S); });
      // A map set named on the command line opens once the loop runs.
      if (argc > 1) {
        // Absolute, so that the set's folders and the recent-file list do not
        // depend on where the program was started.
        const std::string path = AbsolutePath(argv[1]);
        QMetaObject::invokeMethod(
            app.main_window(), [&app, path] { app.OpenDocumentFile(path); }, Qt::QueuedConnection);
      }
      code = qt_app.exec();
      // While a box can still tell that a set could not be passed on.
      app.PassOnHandedOver();
      SetVectorStopPoll(nullptr);
      SetUiHooks(previous);
    }
  }
  SetCurrentStringTable(nullptr);
  SetCurrentResources(nullptr);
  return code;
}

}  // namespace tebin
