// Documents, views, document templates, the application object and the
// printing of a view.
//
// A DocTemplate pairs a document class with a child-frame class and a view
// class. Application::OpenDocumentFile(path) makes the document, its frame
// and view, calls Document::OnOpenDocument(path) (the frame and view already
// exist then, hidden), and on success runs View::OnInitialUpdate and shows
// the frame. Closing a document's last frame asks Document::SaveModified and
// then OnCloseDocument, which calls DeleteContents and deletes the document.
//
//   class MapDoc : public Document {
//     MapDoc() { OnCommand(32824, [this] { ClearRoute(); UpdateAllViews(nullptr); }); }
//     bool OnOpenDocument(const std::string& path) override;
//   };
//   class MapView : public View {
//     void OnUpdate(View* sender, intptr_t hint, void* object) override;
//     void OnPrint(QPainter& p, PrintInfo& info) override;
//   };
//   app.AddDocTemplate(std::make_unique<DocTemplate>(129,
//       [] { return std::make_unique<MapDoc>(); },
//       [] { return new ChildFrame; }, [] { return new MapView; }));
//
// Printing: ID_FILE_PRINT runs the print dialog (or, with no printer on the
// system, asks for a PDF file: tebin/ui/printing.h) then the page loop,
// ID_FILE_PRINT_DIRECT the loop on the current printer, ID_FILE_PRINT_PREVIEW
// the preview. The loop calls OnPreparePrinting (set info.max_page there when
// known), OnBeginPrinting, then per page OnPrepareDC and OnPrint, then
// OnEndPrinting. PrintTo(printer) runs the loop alone; with a PDF printer it
// works without any printer installed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tebin/ui/commands.h"
#include "tebin/ui/window.h"

class QPainter;
class QPrinter;

namespace tebin {

class ChildFrame;
class DocTemplate;
class FrameWindow;
class Menu;
class MdiFrame;
class View;

class Document : public CommandTarget {
 public:
  Document() = default;
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::string& path_name() const { return path_name_; }
  // Sets the path and the title (its file name); adds it to the recent files.
  void SetPathName(const std::string& path, bool add_to_recent = true);
  const std::string& title() const { return title_; }
  void SetTitle(const std::string& title);
  bool modified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  DocTemplate* doc_template() const { return template_; }

  const std::vector<View*>& views() const { return views_; }
  void AddView(View* view);
  void RemoveView(View* view);
  // Calls OnUpdate on every view except `sender`.
  void UpdateAllViews(View* sender, intptr_t hint = 0, void* object = nullptr);

  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const std::string& path);
  virtual bool OnSaveDocument(const std::string& path);
  // Closes the frames of every view, DeleteContents, then the template
  // deletes the document. Nothing may use the document afterwards.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // True when the document may close (asks to save when modified).
  virtual bool SaveModified();
  // The name the question before closing gives the document: its title.
  virtual std::string NameInQuestion() const { return title_; }

  // An open that failed only for now (the file is in another's hands): its
  // recent-file entry stays.
  bool open_refused_for_now() const { return open_refused_for_now_; }

 protected:
  // Called by an OnOpenDocument that refuses a file it may open later.
  void RefuseOpenForNow() { open_refused_for_now_ = true; }

 private:
  friend class DocTemplate;
  bool open_refused_for_now_ = false;
  std::string path_name_;
  std::string title_;
  bool modified_ = false;
  DocTemplate* template_ = nullptr;
  std::vector<View*> views_;
  bool closing_ = false;
};

struct PrintInfo {
  QPrinter* printer = nullptr;
  bool preview = false;
  bool direct = false;
  int min_page = 1;
  int max_page = 0;   // 0: unknown; the loop runs while continue_printing
  int from_page = 0;  // chosen range; 0: all
  int to_page = 0;
  int current_page = 1;
  bool continue_printing = true;
  QRect draw_rect;  // the printable page, device pixels from the painter's origin
};

class View : public Window, public CommandTarget {
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* document() const { return document_; }
  // The frame holding the view (child frame or SDI frame), or null.
  QWidget* parent_frame() const;

  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  // The default repaints the view.
  virtual void OnUpdate(View* sender, intptr_t hint, void* object) { Invalidate(); }
  virtual void OnActivateView(bool activate) {}
  // Screen and default printed drawing.
  virtual void OnDraw(QPainter& painter) {}

  // Printing (see the top of this file).
  virtual bool OnPreparePrinting(PrintInfo& info) { return DoPreparePrinting(info); }
  bool DoPreparePrinting(PrintInfo& info);
  virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info) {}
  virtual void OnPrepareDC(QPainter& painter, PrintInfo* info);
  virtual void OnPrint(QPainter& painter, PrintInfo& info) { OnDraw(painter); }
  virtual void OnEndPrinting(QPainter& painter, PrintInfo& info) {}
  // The page loop on `printer`; false when preparation was refused or the
  // pages did not reach their printer or file whole (the user was told).
  // Escape (the cancel poll) stops between pages.
  bool PrintTo(QPrinter& printer, bool preview = false, bool skip_prepare = false);
  void OnFilePrint(bool direct);
  void OnFilePrintPreview();

 protected:
  void OnPaint(QPainter& painter, const QRect& dirty) override;

 private:
  friend class DocTemplate;
  friend class Document;
  Document* document_ = nullptr;
};

class DocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<ChildFrame*()>;
  using ViewFactory = std::function<View*()>;

  DocTemplate(int resource_id, DocumentFactory document, FrameFactory frame, ViewFactory view);
  ~DocTemplate();

  int resource_id() const { return resource_id_; }
  // The menu shown while a frame of this template is active (menu resource
  // `resource_id`, loaded on first use and owned by the template).
  Menu* shared_menu();
  // Takes `menu` as the shared menu (a language switch loads it again). The
  // one it replaces goes once the event loop runs: the command replacing it
  // may be running from one of its entries.
  void SetSharedMenu(std::unique_ptr<Menu> menu);
  void SetFileType(std::string description, std::string extension);
  const std::string& file_description() const { return file_description_; }
  const std::string& file_extension() const { return file_extension_; }

  // Opens (or with an empty path creates) a document in a new child frame
  // of `frame`; null when the document refused.
  Document* OpenDocumentFile(const std::string& path, MdiFrame* frame);
  // Whether the last open that returned null was refused only for now.
  bool last_open_refused_for_now() const { return last_open_refused_for_now_; }
  // Another frame and view on an open document.
  ChildFrame* CreateNewFrame(Document* document, MdiFrame* frame);
  const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }
  void CloseAllDocuments();

 private:
  friend class Document;
  void RemoveDocument(Document* document);

  int resource_id_;
  DocumentFactory make_document_;
  FrameFactory make_frame_;
  ViewFactory make_view_;
  std::unique_ptr<Menu> shared_menu_;
  std::string file_description_;
  std::string file_extension_;
  std::vector<std::unique_ptr<Document>> documents_;
  bool last_open_refused_for_now_ = false;
};

// The application object: document templates, the main frame, the recent
// file list and the printer; the last target of every command.
class Application : public CommandTarget {
 public:
  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object, or null.
  static Application* instance();

  FrameWindow* main_frame() const { return main_frame_; }
  void SetMainFrame(FrameWindow* frame) { main_frame_ = frame; }

  void AddDocTemplate(std::unique_ptr<DocTemplate> doc_template);
  const std::vector<std::unique_ptr<DocTemplate>>& doc_templates() const { return templates_; }
  // Opens a map set through the first template, or activates the document
  // already open on the same path.
  virtual Document* OpenDocumentFile(const std::string& path);

  // Recent files in the application profile ([Recent File List] File1...).
  void LoadStdProfileSettings(int max_recent);
  void AddToRecentFileList(const std::string& path);
  // Opens a file of the list; one that does not open leaves the list, so
  // that a moved or damaged file is not offered again.
  Document* OpenRecentFile(const std::string& path);
  const std::vector<std::string>& recent_files() const { return recent_; }

  QPrinter& printer();

 protected:
  virtual void OnFileNew();
  virtual void OnFileOpen();
  virtual void OnFilePrintSetup();

 private:
  void SaveRecentFiles() const;

  FrameWindow* main_frame_ = nullptr;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  std::vector<std::string> recent_;
  int max_recent_ = 0;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace tebin
