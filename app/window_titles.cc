#include "app/window_titles.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/child_frame.h"
#include "app/kestrin_app.h"
#include "tebin/ui/qt_path.h"
#include "tebin/core/paths.h"
#include "tebin/ui/document.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

std::vector<std::string> DistinctNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names(paths.size());
  std::vector<size_t> parts(paths.size(), 1);
  for (bool changed = true; changed;) {
    changed = false;
    std::map<std::string, std::set<std::string>> holders;  // name -> the paths that give it
    for (size_t i = 0; i < paths.size(); ++i) {
      names[i] = PathTail(paths[i], parts[i]);
      holders[names[i]].insert(paths[i]);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      if (holders[names[i]].size() > 1 && names[i] != paths[i]) {
        ++parts[i];
        changed = true;
      }
    }
  }
  return names;
}

namespace {

// The documents shown in child frames, each once, and their paths.
void FramedDocuments(CKestrinApp& app, std::vector<Document*>* documents, std::vector<std::string>* paths) {
  for (CChildFrame* frame : app.child_frames()) {
    Document* doc = frame->document();
    if (!doc || std::find(documents->begin(), documents->end(), doc) != documents->end()) continue;
    documents->push_back(doc);
    paths->push_back(doc->path_name());
  }
}

}  // namespace

std::string DistinctDocumentName(const Document* doc) {
  CKestrinApp* app = CKestrinApp::instance();
  if (!app || !doc) return doc ? doc->title() : std::string();
  std::vector<Document*> documents;
  std::vector<std::string> paths;
  FramedDocuments(*app, &documents, &paths);
  const auto at = std::find(documents.begin(), documents.end(), doc);
  if (at == documents.end()) return doc->title();
  const std::string name = DistinctNames(paths)[static_cast<size_t>(at - documents.begin())];
  return name.empty() ? doc->title() : name;
}

void RefreshChildFrameTitles() {
  CKestrinApp* app = CKestrinApp::instance();
  if (!app) return;
  std::vector<Document*> documents;
  std::vector<std::string> paths;
  FramedDocuments(*app, &documents, &paths);
  const std::vector<std::string> names = DistinctNames(paths);
  std::map<Document*, int> numbered;
  for (CChildFrame* frame : app->child_frames()) {
    Document* doc = frame->document();
    if (!doc) continue;
    const size_t index = static_cast<size_t>(std::find(documents.begin(), documents.end(), doc) - documents.begin());
    std::string title = names[index].empty() ? doc->title() : names[index];
    int frames = 0;
    for (View* view : doc->views())
      if (view && view->parent_frame()) ++frames;
    if (frames > 1) title += ':' + std::to_string(++numbered[doc]);
    frame->setWindowTitle(PathToQString(title));  // a path, shown as the file system names it
  }
}

}  // namespace tebin
