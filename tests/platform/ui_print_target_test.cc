// Where the pages of a print go: a name that is not a regular file (a FIFO
// another account made, a folder, a socket, a device) is refused before
// anything opens it, in the print dialog, the save dialog and the print
// itself; and a print reaches its file without /proc.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "tests/platform/ui_test_util.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/paths.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/document.h"
#include "tebin/ui/printing.h"

namespace tebin::print_target_test {
namespace {

using testing::EnsureTestApplication;
using testing::PdfPageCount;
using testing::FileNames;
using testing::ReadFile;
using testing::RecordingHooks;
using testing::TempDir;

class OnePageView : public View {
 public:
  int pages_printed = 0;
  std::string page_file;  // the file the printer wrote the page to
  bool OnPreparePrinting(PrintInfo& info) override {
    info.max_page = 1;
    return DoPreparePrinting(info);
  }
  void OnPrint(QPainter& painter, PrintInfo& info) override {
    ++pages_printed;
    if (info.printer) page_file = info.printer->outputFileName().toStdString();
    painter.drawText(info.draw_rect, Qt::AlignCenter, QStringLiteral("Pag. 1"));
  }
};

std::string PrintFileMessage(const std::string& path) {
  return "Impossibile scrivere il file di stampa " + path + ".";
}

// Opens the reading end of a FIFO if nothing else did within `limit`: a
// writer that waits for a reader then goes on, so that a test of code that
// blocks ends (and fails) instead of hanging.
class FifoReaderAfter {
 public:
  FifoReaderAfter(const std::string& fifo, std::chrono::seconds limit)
      : thread_([this, fifo, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
          reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          needed_ = true;
        }) {}
  ~FifoReaderAfter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
    if (reader_ >= 0) ::close(reader_);
  }
  // True when a writer had to be let go.
  bool needed() const { return needed_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  int reader_ = -1;
  std::atomic<bool> needed_{false};
  std::thread thread_;
};

bool IsFifo(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Qt's print dialog, "Print to File (PDF)", Print pressed: a FIFO at the
// name is refused at once with the print-file message, never opened, and
// the dialog stays; a file there is replaced only when the person says so
// (in the program's words); a new name is taken as it is.
TEST(UiPrintTarget, ThePrintDialogRefusesAFifoAtOnceAndAsksBeforeAFileIsReplaced) {
  EnsureTestApplication();
  const struct {
    const char* name;
    bool fifo, existing;
    int answer;  // to the box, if any
    std::vector<std::string> told;
    int ended;
  } cases[] = {
      {"a FIFO", true, false, IDOK, {"Impossibile scrivere il file di stampa %."}, IDCANCEL},
      {"a file, not to be replaced", false, true, IDNO, {"Il file % esiste gi\xe0.\nSostituirlo?"}, IDCANCEL},
      {"a file, to be replaced", false, true, IDYES, {"Il file % esiste gi\xe0.\nSostituirlo?"}, IDOK},
      {"a new name", false, false, IDOK, {}, IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.File("map.pdf");
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    }
    if (c.existing) testing::WriteFile(target, "earlier");
    RecordingHooks hooks;
    hooks.QueueAnswer(c.answer);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File("offered.pdf")));
    PrintDialogRequest request;
    request.printer = &printer;

    bool pressed = false;
    std::string file_field;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // Qt's own question about the file: No.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->reject();
        return;
      }
      auto* dialog = qobject_cast<QPrintDialog*>(modal);
      if (!dialog) return;
      auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      if (pressed || !file || !buttons) {
        dialog->reject();
        return;
      }
      pressed = true;
      file_field = file->text().toStdString();
      file->setText(QString::fromStdString(target));
      // From the event loop, so that this poll goes on meanwhile.
      QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), &QAbstractButton::click, Qt::QueuedConnection);
    });
    poll.start(20);
    int ended = 0;
    bool reader_needed = false;
    {
      std::optional<FifoReaderAfter> reader;
      if (c.fifo) reader.emplace(target, std::chrono::seconds(5));
      ended = RunPrintDialog(request);
      reader_needed = reader && reader->needed();
    }
    poll.stop();

    ASSERT_TRUE(pressed);
    EXPECT_EQ(file_field, dir.File("offered.pdf")) << "the dialog offers the printer's file";
    EXPECT_FALSE(reader_needed) << "the dialog waited on the FIFO";
    EXPECT_EQ(ended, c.ended);
    std::vector<std::string> told;
    for (const auto& box : hooks.boxes()) told.push_back(box.text);
    std::vector<std::string> expected;
    for (std::string text : c.told) expected.push_back(text.replace(text.find('%'), 1, target));
    EXPECT_EQ(told, expected);
    if (c.fifo) {
      EXPECT_TRUE(IsFifo(target));
    }
    if (c.existing) {
      EXPECT_EQ(ReadFile(target), "earlier");
    }
    if (ended == IDOK) {
      EXPECT_EQ(printer.outputFileName().toStdString(), target);
    }
  }
}

// Each kind of name that is not a regular file: chosen in the save dialog,
// it is refused with the print-file message and the dialog asked again; set
// on the printer, the print is refused before a page is drawn. The name is
// left as it was and nothing else is left in its folder.
TEST(UiPrintTarget, ANameThatIsNotARegularFileIsRefusedBeforeItIsOpened) {
  EnsureTestApplication();
  const struct {
    const char* name;
    std::function<bool(const std::string&)> make;
    mode_t kind;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; }, S_IFIFO},
      {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0777) == 0; }, S_IFDIR},
      {"a device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       S_IFCHR},
      {"a socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound;
       },
       S_IFSOCK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.File("m.pdf"), good = dir.File("good.pdf");
    ASSERT_TRUE(c.make(target)) << std::strerror(errno);
    const auto kind_of = [&target] {
      struct stat st {};
      return ::lstat(target.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    };

    // The save dialog: the name, then another.
    struct Names : CommonDialogHooks {
      std::vector<std::string> names;
      size_t asked = 0;
      int File(FileDialogRequest& request) override {
        if (asked >= names.size()) return IDCANCEL;
        request.path = names[asked++];
        return IDOK;
      }
    } answers;
    answers.names = {target, good};
    {
      RecordingHooks hooks;
      CommonDialogHooks* previous = SetCommonDialogHooks(&answers);
      QPrinter printer(QPrinter::HighResolution);
      const bool chosen = ChoosePdfFile(printer, nullptr);
      SetCommonDialogHooks(previous);
      EXPECT_TRUE(chosen);
      EXPECT_EQ(answers.asked, 2u);
      EXPECT_EQ(printer.outputFileName().toStdString(), good);
      EXPECT_EQ(hooks.boxes().size(), 1u);
      if (!hooks.boxes().empty()) {
        EXPECT_EQ(hooks.boxes()[0].text, PrintFileMessage(target));
      }
    }

    // The printer named it already (a print straight to the last file).
    {
      RecordingHooks hooks;
      OnePageView view;
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(target));
      EXPECT_FALSE(view.PrintTo(printer, false, true));
      EXPECT_EQ(view.pages_printed, 0);
      EXPECT_EQ(hooks.boxes().size(), 1u);
      if (!hooks.boxes().empty()) {
        EXPECT_EQ(hooks.boxes()[0].text, PrintFileMessage(target));
      }
      EXPECT_EQ(printer.outputFileName().toStdString(), target);
    }
    EXPECT_EQ(kind_of(), c.kind);
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"m.pdf"}));
  }
}

TEST(UiPrintTarget, APrintReachesItsFileWithoutProc) {
  if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc needs root";
  EnsureTestApplication();
  for (const char* hidden : {"all of /proc", "descriptors"}) {
    SCOPED_TRACE(hidden);
    TempDir dir;
    const std::string pdf = dir.File("stampa.pdf");
    RecordingHooks hooks;
    OnePageView view;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    bool printed = false;
    {
      tebin::testing::HiddenProc proc(hidden);
      ASSERT_TRUE(proc.hidden()) << proc.why_not();
      ASSERT_FALSE(std::filesystem::exists("/proc/self/fd/0"));
      printed = view.PrintTo(printer, false, true);
    }
    EXPECT_TRUE(printed);
    EXPECT_TRUE(hooks.boxes().empty()) << hooks.boxes().front().text;
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(printer.outputFileName().toStdString(), pdf);
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"stampa.pdf"}));
  }
}

// Points XDG_CACHE_HOME, where the person's private folder is, at a folder
// of the test's own while it lives.
class ScopedCache {
 public:
  ScopedCache() {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    ::setenv("XDG_CACHE_HOME", dir_.path().c_str(), 1);
  }
  ~ScopedCache() {
    if (old_) {
      ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }
  std::string pages_folder() const { return dir_.File("tebin"); }

 private:
  TempDir dir_;
  std::optional<std::string> old_;
};

constexpr uid_t kOtherAccount = 4243;

// Another account that, in `folder`, swaps every new file whose name ends
// like a scratch file's ("tmp~") for its own link to `to`, as fast as the
// system tells it of the file. Stopped when the object goes.
class ScratchSwapper {
 public:
  ScratchSwapper(const std::string& folder, const std::string& to) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      Run(folder, to, ready[1]);  // never returns
    }
    ::close(ready[1]);
    char byte = 0;
    ready_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~ScratchSwapper() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  bool ready() const { return ready_; }

 private:
  // In the forked child: system calls and fixed buffers only.
  [[noreturn]] static void Run(const std::string& folder_text, const std::string& to_text, int ready) {
    char folder[512], to[512];
    std::snprintf(folder, sizeof folder, "%s", folder_text.c_str());
    std::snprintf(to, sizeof to, "%s", to_text.c_str());
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherAccount) != 0 || ::setuid(kOtherAccount) != 0) ::_exit(100);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder, IN_CREATE) < 0) ::_exit(101);
    if (::write(ready, "r", 1) != 1) ::_exit(102);
    alignas(inotify_event) char events[4096];
    for (;;) {
      const ssize_t n = ::read(watch, events, sizeof events);
      if (n <= 0) ::_exit(103);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const size_t length = event->len ? std::strlen(event->name) : 0;
        if (length < 4 || std::strcmp(event->name + length - 4, "tmp~") != 0) continue;
        char name[1024], link[1024];
        std::snprintf(name, sizeof name, "%s%s", folder, event->name);
        std::snprintf(link, sizeof link, "%slink", folder);
        if (::symlink(to, link) == 0) ::rename(link, name);
      }
    }
  }

  pid_t child_ = -1;
  bool ready_ = false;
};

// A print to a file in a folder another account can write (no sticky bit),
// where that account swaps the print's scratch files for links to a private
// file of the person's: the pages never pass through that folder, the
// private file is never written, and a print that says it succeeded left
// its whole PDF at the name.
TEST(UiPrintTarget, PagesDoNotPassThroughAFolderAnotherAccountCanWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second account needs root";
  EnsureTestApplication();
  char made[] = "/tmp/tebin-print-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string root = std::string(made) + "/", shared = root + "shared/", mine = root + "mine/";
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
  const std::string secret = mine + "secret.txt", target = shared + "map.pdf";
  testing::WriteFile(secret, "private");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  ScopedCache cache;
  {
    ScratchSwapper swapper(shared, secret);
    ASSERT_TRUE(swapper.ready());
    for (int attempt = 0; attempt < 12; ++attempt) {
      SCOPED_TRACE(attempt);
      RecordingHooks hooks;
      OnePageView view;
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(target));
      const bool printed = view.PrintTo(printer, false, true);
      EXPECT_EQ(FolderOf(view.page_file), WithTrailingSlash(cache.pages_folder()));
      EXPECT_EQ(ReadFile(secret), "private");
      struct stat st {};
      if (printed) {
        EXPECT_TRUE(hooks.boxes().empty());
        EXPECT_TRUE(::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "a success without the file";
        EXPECT_TRUE(IsWholePdf(ReadFile(target)));
      } else {
        ASSERT_EQ(hooks.boxes().size(), 1u);
        EXPECT_EQ(hooks.boxes()[0].text, PrintFileMessage(target));
      }
      EXPECT_EQ(printer.outputFileName().toStdString(), target);
    }
  }
  EXPECT_EQ(FileNames(cache.pages_folder()), std::vector<std::string>{});
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

// The painter cannot begin (no descriptor left for the printer's own open
// of its file): the print says so and leaves no scratch file anywhere.
TEST(UiPrintTarget, APrintWhosePainterCannotBeginLeavesNoScratch) {
  EnsureTestApplication();
  TempDir dir;
  ScopedCache cache;
  const std::string target = dir.File("map.pdf");
  RecordingHooks hooks;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(target));
  bool begun = true;
  {
    PrintSession session(printer);
    // One descriptor left: the scratch file takes it, the printer finds none.
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &kept), 0);
    rlimit one_left = kept;
    one_left.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &one_left), 0);
    begun = session.Begin();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &kept), 0);
  }
  EXPECT_FALSE(begun);
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, PrintFileMessage(target));
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(FileNames(cache.pages_folder()), std::vector<std::string>{});
  EXPECT_EQ(printer.outputFileName().toStdString(), target);
}

}  // namespace
}  // namespace tebin::print_target_test
