#include "view/ui/image_failure_report.h"

#include <deque>
#include <set>
#include <utility>

#include <QPointer>

#include "rastermap/map/tebin_map.h"
#include "rastermap/ui/missing_image_dlg.h"
#include "tebin/core/hooks.h"
#include "tebin/ui/drawing_pass.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

// The failures waiting to be told, for the whole program, and the one loop
// that tells them: a box at a time, however many views and passes met them.
class FailureQueue {
 public:
  static FailureQueue& Get() {
    static FailureQueue queue;
    return queue;
  }

  // The images the user was told about (or is about to be), by set and map:
  // another view of the same set does not tell them again.
  bool FirstTime(const ImageFailureReport::Failure& f) { return told_.insert({f.set, f.map}).second; }
  void Forget(const ImageFailureReport::Failure& f) { told_.erase({f.set, f.map}); }

  void Add(ImageFailureReport* report, ImageFailureReport::Failure failure) {
    waiting_.push_back(Waiting{report, QPointer<CKestrinView>(&report->view_), std::move(failure)});
  }

  // Tells what waits, in order. Run from the event loop only; a call that
  // comes while a box is open (its loop runs the next pass's call) leaves
  // the rest to the loop already telling.
  void TellAll() {
    if (telling_) return;
    telling_ = true;
    while (!waiting_.empty()) {
      Waiting next = std::move(waiting_.front());
      waiting_.pop_front();
      if (next.view) next.report->Tell(next.failure);
    }
    telling_ = false;
  }

  // Drops the missing images of `set` still waiting (after the user chose
  // a folder or no images, the question is answered for them too); `retold`
  // lets a later pass that still misses one tell it again.
  void DropMissing(const std::string& set, bool retold) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->failure.set == set && it->failure.code == kMapImageMissing) {
        if (retold) Forget(it->failure);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // A report going with its view leaves nothing behind.
  void Remove(const ImageFailureReport* report) {
    for (auto it = waiting_.begin(); it != waiting_.end();) it = it->report == report ? waiting_.erase(it) : it + 1;
  }

 private:
  struct Waiting {
    ImageFailureReport* report;
    QPointer<CKestrinView> view;  // the report is part of it
    ImageFailureReport::Failure failure;
  };
  std::set<std::pair<std::string, int>> told_;
  std::deque<Waiting> waiting_;
  bool telling_ = false;
};

ImageFailureReport::~ImageFailureReport() { FailureQueue::Get().Remove(this); }

void ImageFailureReport::Note(const CTebinMap& map) {
  FailureQueue& queue = FailureQueue::Get();
  bool added = false;
  for (const MapImageFailure& f : map.failed_maps()) {
    Failure failure{map.project_path(), f.map, f.code, f.text};
    if (failure.map < 0 || !queue.FirstTime(failure)) continue;
    queue.Add(this, std::move(failure));
    added = true;
  }
  if (added) RunAfterDrawing(&view_, [] { FailureQueue::Get().TellAll(); });
}

void ImageFailureReport::Tell(const Failure& failure) {
  if (failure.code == kMapImageMissing) AskForFolder(failure);
  else ShowMessageBox(failure.text);
}

void ImageFailureReport::AskForFolder(const Failure& failure) {
  MapViewHost* host = view_.host();
  if (!host || !view_.map_set_open() || !view_.paint().maps_shown()) return;
  CMissingImageDlg dialog(&view_);
  dialog.folder = host->image_disk_folder();
  QPointer<CKestrinView> alive(&view_);
  const int answer = dialog.DoModal();
  if (!alive) return;
  FailureQueue& queue = FailureQueue::Get();
  switch (answer) {
    case CMissingImageDlg::kRetryAnswer:
      host->SetImageDiskFolder(dialog.folder);
      queue.Forget(failure);
      queue.DropMissing(failure.set, true);
      view_.InvalidateMapBitmap();
      view_.Invalidate();
      break;
    case CMissingImageDlg::kNoImagesAnswer:
      queue.DropMissing(failure.set, false);
      view_.paint().SetMapsShown(false);
      break;
    default:  // ignored, or closed: not asked again for this image
      break;
  }
}

}  // namespace tebin
