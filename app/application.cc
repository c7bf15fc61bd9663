/*
 * Sets up resources, language and strings, then runs the main frame's event loop and takes
 * everything down in reverse. Termination signals reach the frame through a socket pair, whose far
 * end the event loop watches.
 */
#include "application.h"

#include <csignal>

#include <QApplication>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

#include "image_services.h"
#include "main_frame.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_hooks.h"
#include "tebin/ui/resources.h"

namespace tebin {
namespace {

int g_signal_fds[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions: write is one, closing a widget is
// not.
void OnTerminateSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_fds[0], &c, 1);
}

// SIGTERM and SIGINT close the main frame through the event loop, so a
// request to stop takes the same path as File > Exit.
void InstallTerminateHandler(QWidget* main_window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, main_window);
  QObject::connect(notifier, &QSocketNotifier::activated, main_window, [main_window] {
    char c;
    // Taking the byte out keeps the notifier from firing again for the same signal.
    [[maybe_unused]] ssize_t n = ::read(g_signal_fds[1], &c, 1);
    main_window->close();
  });
  // Installed last, so the handler never runs before its socket exists; if socketpair failed, the
  // signals keep their previous handling.
  struct sigaction sa = {};
  sa.sa_handler = OnTerminateSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int RunApplication(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tebin"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tebin"));

  Resources resources(Resources::DefaultFolder());
  SetCurrentResources(&resources);
  resources.SetLanguage(ReadProfileInt(ApplicationProfilePath(), "Records", "Language", kLanguageItalian));
  StringTable strings;
  resources.LoadStrings(&strings);
  SetCurrentStringTable(&strings);

  int code;
  {
    // This block destroys the frame while the strings and resources are still installed. The
    // previous hooks return before the local ones go, and image_services, declared first, outlives
    // the frame.
    ImageServices image_services;
    MainFrame frame;
    QtUiHooks hooks(frame.status_bar());
    UiHooks* previous = SetUiHooks(&hooks);
    InstallTerminateHandler(&frame);
    frame.show();
    code = app.exec();
    SetUiHooks(previous);
  }
  SetCurrentStringTable(nullptr);
  SetCurrentResources(nullptr);
  return code;
}

}  // namespace tebin
