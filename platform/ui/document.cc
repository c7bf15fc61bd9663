/*
 * Ties open documents to the views that show them, the frames around those views, the templates
 * that build them and the application object with its recent-file list and printer. Opening goes
 * from the application to its first template, which owns the document and lets it load before its
 * frame joins the workspace. Closing runs the other way: the document detaches its views, hides
 * their frames and has its template delete it. Documents and views point at each other without
 * owning, so either side clears the link when it goes. Printer output and preview share one page
 * loop.
 */
#include "tebin/ui/document.h"

#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <utility>
#include <vector>

#include "tebin/core/path_text.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/menus.h"
#include "tebin/ui/printing.h"

namespace tebin {
namespace {

// Set by the Application constructor and cleared by its destructor; it owns nothing and is null
// outside that span.
Application* g_app = nullptr;

constexpr char kRecentSection[] = "Recent File List";

// While a new window takes its place, the workspace does not restore a
// maximised window to make it maximised too: each window keeps its state
// and the new one comes up as its set stored it.
class KeepWindowStates {
 public:
  // Without a frame area_ stays null and the whole guard does nothing, so callers need not check
  // for a workspace first.
  explicit KeepWindowStates(MdiFrame* frame) : area_(frame ? frame->mdi_area() : nullptr) {
    if (!area_) return;
    was_set_ = area_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  }
  ~KeepWindowStates() {
    if (area_) area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, was_set_);
  }
  KeepWindowStates(const KeepWindowStates&) = delete;
  KeepWindowStates& operator=(const KeepWindowStates&) = delete;

 private:
  // A QPointer, because the workspace may be destroyed while the guard lives; the destructor then
  // finds null and skips the restore.
  QPointer<QMdiArea> area_;
  bool was_set_ = false;
};

}  // namespace

// ---- Document ----

Document::~Document() {
  // Views can outlive the document. With the pointer cleared, a view's destructor does not call
  // RemoveView on a document that is gone.
  for (View* v : views_) v->document_ = nullptr;
}

// The title follows the file name, so a title set earlier is replaced; a caller wanting its own
// must call SetTitle afterwards.
void Document::SetPathName(const std::string& path, bool add_to_recent) {
  path_name_ = path;
  title_ = FileNameOf(path);
  if (add_to_recent)
    if (Application* app = Application::instance()) app->AddToRecentFileList(path);
}

void Document::SetTitle(const std::string& title) { title_ = title; }

void Document::AddView(View* view) {
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  if (view->document_ == this) view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, intptr_t hint, void* object) {
  // Walks a copy and looks each view up in the live list before calling it, so a pointer to a view
  // that has closed is compared but not followed. A view added during the round is not told, and a
  // null sender leaves no view out.
  const std::vector<View*> views = views_;  // a view may close while updating
  for (View* v : views)
    if (v != sender && std::find(views_.begin(), views_.end(), v) != views_.end()) v->OnUpdate(sender, hint, object);
}

bool Document::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

bool Document::OnOpenDocument(const std::string&) {
  DeleteContents();
  SetModifiedFlag(false);
  return true;
}

// Writes nothing here and ignores the path: it only clears the modified flag and reports success.
bool Document::OnSaveDocument(const std::string&) {
  SetModifiedFlag(false);
  return true;
}

// True means the caller may go on and discard the contents. Yes gives the result of the save, so a
// failed save also stops the caller; No goes on without saving; Cancel, like any other answer,
// returns false.
bool Document::SaveModified() {
  if (!modified_) return true;
  const std::string shown = NameInQuestion();
  const std::string name = shown.empty() ? LoadResString(kIdsUntitled, "senza titolo") : PathForText(shown);
  const std::string text =
      FormatMessageArgs(LoadResString(kIdsAskToSave, "Salvare le modifiche apportate a %1?"), {name});
  switch (ShowMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: return OnSaveDocument(path_name_);
    case IDNO: return true;
    default: return false;
  }
}

void Document::OnCloseDocument() {
  // Hiding frames and clearing contents can run code that asks to close again; the flag turns such
  // a nested call into a no-op.
  if (closing_) return;
  closing_ = true;
  // The frames go from the event loop; their views no longer see us.
  const std::vector<View*> views = views_;
  for (View* v : views) {
    v->document_ = nullptr;
    if (QWidget* frame = v->parent_frame()) {
      frame->hide();
      // Deferred, since the close may have been started from code still running inside this frame
      // or its view. The frame is hidden at once and deleted later, when the document itself may
      // already be gone.
      frame->deleteLater();
    }
  }
  views_.clear();
  DeleteContents();
  // Has to stay the last statement: no member may be touched once the template has destroyed the
  // document.
  if (template_) template_->RemoveDocument(this);  // deletes this
}

// ---- View ----

View::View(QWidget* parent) : Window(parent) {
  OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
  OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); });
  OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

View::~View() {
  if (document_) document_->RemoveView(this);
}

// Finds the nearest enclosing frame, starting at the parent and not at the view itself. Null means
// the view sits in no frame.
QWidget* View::parent_frame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (dynamic_cast<ChildFrame*>(w) || dynamic_cast<FrameWindow*>(w)) return w;
  }
  return nullptr;
}

void View::OnPaint(QPainter& painter, const QRect& dirty) {
  if (has_backing_image()) {
    Window::OnPaint(painter, dirty);
    return;
  }
  OnDraw(painter);
}

// Settles the target and page range before printing starts; false calls the job off. Preview needs
// neither, and a direct job shows no print dialog. from_page and to_page are filled in only when
// the user chose a page range, otherwise PrintTo falls back to min_page and max_page.
bool View::DoPreparePrinting(PrintInfo& info) {
  if (info.preview) return true;
  if (info.direct) {
    // Straight to the printer; a PDF printer first needs its file.
    return CompletePrintTarget(*info.printer, this);
  }
  PrintDialogRequest request;
  request.printer = info.printer;
  request.min_page = info.min_page;
  request.max_page = info.max_page;
  request.parent = this;
  if (!ChoosePrintTarget(request)) return false;
  if (info.printer->printRange() == QPrinter::PageRange) {
    info.from_page = info.printer->fromPage();
    info.to_page = info.printer->toPage();
  }
  return true;
}

void View::OnPrepareDC(QPainter&, PrintInfo* info) {
  // With no known page count only one page prints unless the view says more.
  if (info && info->max_page == 0 && info->current_page > 1) info->continue_printing = false;
}

bool View::PrintTo(QPrinter& printer, bool preview, bool skip_prepare) {
  PrintInfo info;
  info.printer = &printer;
  info.preview = preview;
  info.direct = skip_prepare;
  // Comes before the session begins because preparing may still change the printer and the page
  // range, both of which are read below. A refusal here or in Begin returns before
  // OnBeginPrinting, so OnEndPrinting is not owed either.
  if (!OnPreparePrinting(info)) return false;
  PrintSession session(printer);
  if (!session.Begin()) return false;
  QPainter& painter = session.painter();
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // Only the size of the printable area is taken; its offset is dropped, so views draw from 0,0.
  info.draw_rect = QRect(0, 0, page.width(), page.height());
  OnBeginPrinting(painter, info);
  const int first = info.from_page > 0 ? info.from_page : info.min_page;
  const int last = info.to_page > 0 ? info.to_page : info.max_page;
  bool printed = false;
  // A last page of 0 means the count is unknown, and the loop then runs until OnPrepareDC clears
  // continue_printing. With min_page 1 and no maximum, the default OnPrepareDC lets page 1 through
  // and stops at page 2.
  for (info.current_page = first; last == 0 || info.current_page <= last; ++info.current_page) {
    info.continue_printing = true;
    painter.save();
    OnPrepareDC(painter, &info);
    if (!info.continue_printing) {
      painter.restore();
      break;
    }
    // A QPrinter starts with its first page open, so a new one is asked for only between pages.
    // Doing it after OnPrepareDC keeps a run that stops there from leaving a blank sheet at the
    // end.
    if (printed) printer.newPage();
    OnPrint(painter, info);
    painter.restore();
    printed = true;
    // Cancelling takes effect between pages: the current one is complete, and OnEndPrinting and
    // End still run.
    if (!preview && GetUiHooks().PollCancel()) break;
  }
  OnEndPrinting(painter, info);
  return session.End();
}

void View::OnFilePrint(bool direct) {
  Application* app = Application::instance();
  QPrinter own;
  QPrinter& printer = app ? app->printer() : own;
  if (direct) {
    PrintTo(printer, false, true);
  } else {
    PrintTo(printer, false, false);
  }
}

void View::OnFilePrintPreview() {
  Application* app = Application::instance();
  QPrinter own;
  QPrinter& printer = app ? app->printer() : own;
  FrameWindow* frame = app ? app->main_frame() : nullptr;
  if (frame) frame->OnSetPreviewMode(true);
  // Draws on the printer the preview hands in. `own` is a local, which is enough because the
  // call's printer is needed only until RunPrintPreview returns.
  RunPrintPreview(printer, this, [this](QPrinter* p) { PrintTo(*p, true, true); });
  if (frame) frame->OnSetPreviewMode(false);
}

// ---- DocTemplate ----

DocTemplate::DocTemplate(int resource_id, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resource_id_(resource_id),
      make_document_(std::move(document)),
      make_frame_(std::move(frame)),
      make_view_(std::move(view)) {}

DocTemplate::~DocTemplate() {
  // The documents are destroyed with documents_ after this body; clearing the pointer first keeps
  // them from calling back into a template that is going away.
  for (auto& d : documents_) d->template_ = nullptr;
}

Menu* DocTemplate::shared_menu() {
  // Loaded on first use and then shared by the frames this template makes. If loading gives null,
  // the next call tries again.
  if (!shared_menu_) shared_menu_.reset(Menu::Load(resource_id_, nullptr));
  return shared_menu_.get();
}

void DocTemplate::SetSharedMenu(std::unique_ptr<Menu> menu) {
  // The old menu may still be in use further up the call stack, so it is handed to the event loop
  // for deletion. Passing null makes the next shared_menu call load the resource again.
  if (shared_menu_) shared_menu_.release()->deleteLater();
  shared_menu_ = std::move(menu);
}

void DocTemplate::SetFileType(std::string description, std::string extension) {
  file_description_ = std::move(description);
  file_extension_ = std::move(extension);
}

// A missing factory falls back to the plain class. With a null frame the child stays outside the
// workspace, which OpenDocumentFile relies on while the document loads.
ChildFrame* DocTemplate::CreateNewFrame(Document* document, MdiFrame* frame) {
  ChildFrame* child = make_frame_ ? make_frame_() : new ChildFrame;
  View* view = make_view_ ? make_view_() : new View;
  child->SetView(view);
  child->SetSharedMenu(shared_menu());
  if (document) document->AddView(view);
  if (frame) frame->AddChild(child);
  return child;
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, MdiFrame* frame) {
  std::unique_ptr<Document> owned = make_document_ ? make_document_() : std::make_unique<Document>();
  Document* doc = owned.get();
  doc->template_ = this;
  documents_.push_back(std::move(owned));
  // The frame and view exist (hidden) while the document opens, as the
  // document's open code expects, but join the workspace only once it has
  // opened: the workspace shows and maximises a window of its own whenever
  // the program gets the focus back, as it does from an error box.
  // A failed open leaves the other windows as they were: the passing frame
  // and the message box must neither restore, minimise nor activate them.
  std::vector<std::pair<QPointer<ChildFrame>, Qt::WindowStates>> others;
  QPointer<ChildFrame> active;
  if (frame) {
    for (ChildFrame* c : frame->Children()) others.emplace_back(c, c->windowState());
    active = frame->ActiveChild();
  }
  ChildFrame* child = CreateNewFrame(doc, nullptr);
  if (frame) frame->AdoptChild(child);
  const bool ok = path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(path);
  last_open_refused_for_now_ = !ok && doc->open_refused_for_now();
  if (!ok) {
    // Goes over a copy, as RemoveView edits the list being read. The views are detached before the
    // frame is deleted, and the document goes last.
    for (View* v : std::vector<View*>(doc->views())) doc->RemoveView(v);
    delete child;
    RemoveDocument(doc);
    // ActivateFrame brings back the window's set and view as current too
    // (and an icon's window: the shapes are set back after it).
    if (active && frame->ActiveChild() != active) active->ActivateFrame();
    // Which window is active is no state of the window's own: setting it
    // back on a window only activated in passing would shrink it to a
    // title bar.
    constexpr Qt::WindowStates kShape = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    for (const auto& [other, state] : others)
      if (other && (other->windowState() & kShape) != (state & kShape))
        other->setWindowState((other->windowState() & ~kShape) | (state & kShape));
    return nullptr;
  }
  // The open code may have set a path of its own, which is kept.
  if (!path.empty() && doc->path_name().empty()) doc->SetPathName(path);
  if (frame) frame->AddChild(child);
  for (View* v : doc->views()) v->OnInitialUpdate();
  // Lives until the function returns and so covers the activation below.
  KeepWindowStates keep(frame);
  child->ActivateFrame();
  return doc;
}

void DocTemplate::RemoveDocument(Document* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [document](const std::unique_ptr<Document>& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  // Ownership leaves the list before the document dies, so its destructor cannot meet a
  // half-removed entry. An unknown document is ignored above.
  std::unique_ptr<Document> doomed = std::move(*it);
  documents_.erase(it);
  doomed->template_ = nullptr;
}

void DocTemplate::CloseAllDocuments() {
  while (!documents_.empty()) {
    Document* doc = documents_.back().get();
    doc->OnCloseDocument();
    // Makes sure each round shortens the list, even if the document did not remove itself. The old
    // pointer is only compared, not followed.
    if (!documents_.empty() && documents_.back().get() == doc) RemoveDocument(doc);
  }
}

// ---- Application ----

Application::Application() {
  g_app = this;
  OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
  OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
  OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
  OnCommand(ID_APP_EXIT, [this] {
    if (main_frame_) main_frame_->close();
  });
  OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, [this](int id) {
    const size_t index = static_cast<size_t>(id - ID_FILE_MRU_FILE1);
    if (index < recent_.size()) OpenRecentFile(recent_[index]);
  });
}

Application::~Application() {
  // Done while instance() still answers, since closing documents may ask for the application.
  for (auto& t : templates_) t->CloseAllDocuments();
  if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> doc_template) {
  templates_.push_back(std::move(doc_template));
}

// An empty path skips the search and always asks for a new document. A file already open is
// returned with the frame of its first view activated; anything else goes to the first template
// added.
Document* Application::OpenDocumentFile(const std::string& path) {
  for (const auto& t : templates_) {
    for (const auto& d : t->documents()) {
      // By the file, not its spelling: a set reached through a link is the
      // set already open.
      if (!path.empty() && !d->path_name().empty() && NamesSameFile(d->path_name(), path)) {
        if (!d->views().empty())
          if (auto* child = dynamic_cast<ChildFrame*>(d->views().front()->parent_frame())) child->ActivateFrame();
        return d.get();
      }
    }
  }
  if (templates_.empty()) return nullptr;
  return templates_.front()->OpenDocumentFile(path, dynamic_cast<MdiFrame*>(main_frame_));
}

void Application::LoadStdProfileSettings(int max_recent) {
  max_recent_ = max_recent;
  recent_.clear();
  IniFile profile(ApplicationProfilePath());
  profile.Load();
  for (int i = 1; i <= max_recent; ++i) {
    const std::string path = profile.GetString(kRecentSection, "File" + std::to_string(i));
    // A damaged profile's endless entry would slow every use of the list.
    if (path.size() > kMaxPathLength) continue;
    const bool listed = std::any_of(recent_.begin(), recent_.end(),
                                    [&path](const std::string& p) { return AbsolutePath(p) == AbsolutePath(path); });
    if (!path.empty() && !listed) recent_.push_back(path);
  }
}

void Application::AddToRecentFileList(const std::string& given) {
  // A line break in a name has no place in a profile line.
  if (max_recent_ <= 0 || given.empty() || given.find_first_of("\r\n") != std::string::npos) return;
  // One entry per file, however its path was written.
  const std::string path = AbsolutePath(given);
  // Removing before inserting moves a known file to the front. With room for four, A B C D becomes
  // C A B D when C is opened again, and E A B C when E is new.
  std::erase_if(recent_, [&path](const std::string& p) { return AbsolutePath(p) == path; });
  recent_.insert(recent_.begin(), path);
  if (recent_.size() > static_cast<size_t>(max_recent_)) recent_.resize(static_cast<size_t>(max_recent_));
  SaveRecentFiles();
}

Document* Application::OpenRecentFile(const std::string& given) {
  const std::string path = given;  // the list may change while the file opens
  Document* document = OpenDocumentFile(path);
  if (document) return document;
  // A refusal marked as temporary keeps the entry; after any other failure the file is dropped
  // from the list.
  if (!templates_.empty() && templates_.front()->last_open_refused_for_now()) return nullptr;
  const size_t listed = recent_.size();
  std::erase_if(recent_, [&path](const std::string& p) { return AbsolutePath(p) == AbsolutePath(path); });
  if (recent_.size() != listed) SaveRecentFiles();
  return nullptr;
}

void Application::SaveRecentFiles() const {
  // Held from load to save, so another holder of the lock cannot change the profile in between and
  // have its edit overwritten.
  const ProfileEditLock lock(ApplicationProfilePath());
  IniFile profile(ApplicationProfilePath());
  profile.Load();
  for (int i = 1; i <= max_recent_; ++i) {
    const size_t index = static_cast<size_t>(i - 1);
    const std::string key = "File" + std::to_string(i);
    if (index < recent_.size()) profile.SetString(kRecentSection, key, recent_[index]);
    else profile.DeleteKey(kRecentSection, key);
  }
  profile.Save();
}

QPrinter& Application::printer() {
  // Created on first use and kept, so choices made in print setup carry over to later print jobs
  // and previews.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void Application::OnFileNew() {
  if (!templates_.empty()) templates_.front()->OpenDocumentFile({}, dynamic_cast<MdiFrame*>(main_frame_));
}

void Application::OnFileOpen() {
  FileDialogRequest request;
  request.open = true;
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  if (!templates_.empty() && !templates_.front()->file_extension().empty()) {
    const DocTemplate& t = *templates_.front();
    request.default_ext = t.file_extension();
    request.filter = t.file_description() + "|*." + t.file_extension() + "|";
  }
  // Name and pattern alternate between bars and a double bar ends the list: "Testi" with "txt"
  // gives "Testi|*.txt|Tutti i file (*.*)|*.*||".
  request.filter += "Tutti i file (*.*)|*.*||";
  request.parent = main_frame_;
  if (RunFileDialog(request) == IDOK) OpenDocumentFile(request.path);
}

void Application::OnFilePrintSetup() {
  PrintDialogRequest request;
  request.printer = &printer();
  request.setup_only = true;
  request.parent = main_frame_;
  RunPrintDialog(request);
}

}  // namespace tebin
