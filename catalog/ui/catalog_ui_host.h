// What the catalog dialogs need from the document that opens them: error
// reports, the image folder and picture drawing. The document implements it
// over its catalog picture cache.
#pragma once

#include <cstdint>
#include <string>

class QPainter;
class QRect;

namespace tebin {

class CCatalogSet;
class CatalogBrowserRun;

class CatalogUiHost {
 public:
  virtual ~CatalogUiHost() = default;

  // Shows a catalog result code to the user.
  virtual void ShowDbError(int code) = 0;
  // The map set's image folder, ending with a separator.
  virtual std::string ImageFolder() const = 0;
  // Draws the picture file `path` fitted and centred into `rect`, magenta
  // see-through when `transparent` (the icon form); false when it gives no
  // picture. A null painter only checks that it can be drawn.
  virtual bool DrawPicture(QPainter* painter, const QRect& rect, const std::string& path, bool transparent) = 0;
};

// The picture-file flow shared by the catalog dialogs: file-open dialog,
// copy into the image folder after asking, bare file name back. Returns
// true with `*file_name` set when a picture was chosen and is in the folder.
bool ChoosePictureFile(CatalogUiHost* host, std::string* file_name);

}  // namespace tebin
