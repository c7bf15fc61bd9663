// CKestrinApp: the application object. It starts the program (profile,
// recent files, the map-set document template, the main frame), opens map
// sets, owns the registry of open road networks and the cover picture shown
// while no map set is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "netdb/db/net_db_list.h"
#include "tebin/ui/document.h"

class QWidget;

namespace tebin {

class CChildFrame;
class CMainFrame;
class ServiceClaim;
class ShellOpenServer;
class StringTable;

class CKestrinApp : public Application {
 public:
  using ViewFactory = std::function<View*()>;

  // `strings` is the table in force; the language switch reloads it.
  CKestrinApp(StringTable* strings, ViewFactory make_view);
  ~CKestrinApp() override;

  static CKestrinApp* instance();

  // Start-up; false when the main frame cannot be made.
  bool InitInstance();
  CMainFrame* main_window() const { return frame_.get(); }

  // Opens a map set; trims the shared menu after the first network opened.
  Document* OpenDocumentFile(const std::string& path) override;
  // A set another start of the program handed over: the main window comes
  // to the front and the set opens as Cartine > Apri opens it, once no box
  // or dialog is up and unless the program is closing. A set still waiting
  // when the program ends is given to a fresh start of `program_file`, or
  // the person is told it was not opened.
  void OpenHandedOver(const std::string& path);

  // The server answering later starts on this display, when the start
  // registered it before the windows (see ClaimDisplay); without one,
  // InitInstance registers its own.
  void AdoptShellOpen(std::unique_ptr<ShellOpenServer> server);
  void set_program_file(std::string path) { program_file_ = std::move(path); }
  // From the first question of a close of the program to its end, a set
  // another start hands over waits for the close to settle: it opens here
  // when the close is cancelled, in a fresh program when the program ends.
  void SetClosing(bool closing);
  // Gives the sets still waiting to a fresh start of the program, once its
  // documents are closed (the program ends).
  void PassOnHandedOver();

  CNetDBList& networks() { return networks_; }
  std::vector<CChildFrame*>& child_frames() { return child_frames_; }
  int coordinate_display() const { return coordinate_display_; }

  // Reloads the string table in the current language.
  void ReloadStrings();

  // The cover picture stretched over `size`, or a null image when there is
  // none. The picture is looked for again while none has loaded. The last
  // sizes made are kept: a map view smaller than its window and the empty
  // window area ask for the same covers at every repaint.
  QImage CoverImage(QSize size);
  bool LoadCoverPicture();

  // The show command of the main window read from [Records] StateWindow.
  static int MainWindowShowCommand(const std::string& state_window);

 private:
  StringTable* strings_;
  ViewFactory make_view_;
  int32_t coordinate_display_ = 1;
  CNetDBList networks_;
  std::vector<CChildFrame*> child_frames_;
  std::unique_ptr<CMainFrame> frame_;
  // Takes the sets of later starts of the program (null when another
  // program of this display takes them).
  std::unique_ptr<ShellOpenServer> shell_open_;
  // While another program holds the service (one that did not answer),
  // takes it over once that program is gone.
  std::unique_ptr<ServiceClaim> shell_claim_;
  bool closing_ = false;
  // Sets taken from other starts and not yet opened, oldest first.
  std::vector<std::string> handed_over_;
  std::string program_file_;
  // Opens a handed-over set once no box or dialog is up and no drawing runs
  // (the open may ask and tell).
  void OpenWhenNothingIsUp(const std::string& path);
  // Registers the service that takes later starts' sets; true once held.
  bool ServeLaterStarts();
  // Gives the service up; the sets it took and has not delivered wait in
  // `handed_over_`.
  void StopServing();

  // The cover drawn for the program, when the program folder has none.
  bool LoadDrawnCover();

  QImage cover_;
  QByteArray cover_svg_;
  QImage sized_covers_[2];  // the last CoverImage sizes made, newest first
  bool cover_metafile_failed_ = false;
};

// SIGTERM and SIGINT close the main frame through the event loop, so a
// request to stop takes the same path as File > Exit; so does the end of
// the desktop session. A box or dialog up is dismissed first.
void InstallTerminateHandler(QWidget* main_window);

// Runs the program; returns its exit code.
int RunApplication(int argc, char** argv);

}  // namespace tebin
