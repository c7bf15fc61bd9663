// The missing map image dialog (template 196): a map image is in none of
// its folders. The user names the folder the images are in and retries,
// goes on without map images, or is no longer asked about this image.
#pragma once

#include <string>

#include "tebin/res/control_ids.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/ui/dialog.h"

namespace tebin {

class CMissingImageDlg : public Dialog {
 public:
  enum : int {
    kTemplate = res::kDlgMissingImage,
    kPath = res::kCtlMissingImagePath,
    kSelect = res::kCtlMissingImageSelect,
    kRetry = res::kCtlMissingImageRetry,
    kNoImages = res::kCtlMissingImageNoImages,
    kIgnore = res::kCtlMissingImageIgnore,
  };
  // What DoModal returns: closed otherwise (the hidden OK and Cancel), retry
  // in `folder`, no map images, ignore this image.
  enum Answer : int { kClosed = 0, kRetryAnswer = 1, kNoImagesAnswer = 2, kIgnoreAnswer = 3 };

  explicit CMissingImageDlg(QWidget* parent = nullptr);

  // In: the folder the set's images are looked for in; out, after a retry:
  // the one the user gave.
  std::string folder;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  void OnOK() override { EndDialog(kClosed); }
  void OnCancel() override { EndDialog(kClosed); }

 private:
  void Select();
  void Retry();
};

}  // namespace tebin
