// Pictures drawn scaled into a rectangle, optionally with magenta
// transparent, through a cache of the seven pictures drawn last, so that
// redrawing the map does not decode the icon files again.
//
// Entries are kept by exact path text in most-recently-used order and are
// never refreshed from disk: a file changed on disk is drawn from the cache
// until it falls out. The display is true colour, so a picture is kept as a
// bitmap alone (its palette plays no part in drawing it).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tebin/gdi/device_context.h"
#include "tebin/gdi/objects.h"

class QPainter;
class QRect;

namespace tebin {

// Magenta, the transparent colour of catalog pictures.
inline constexpr gdi::COLORREF kPictureTransparentColour = gdi::RGB(255, 0, 255);

// Draws the bitmap centred into (x, y, width, height), scaled by the smaller
// of the two ratios so that it keeps its proportions. Transparent: magenta
// pixels leave the target as it was. False without a bitmap or a context.
bool DrawBitmapFitted(const gdi::Bitmap& bitmap, gdi::DeviceContext* dc, int x, int y, int width, int height,
                      bool transparent);

class PictureCache {
 public:
  static constexpr size_t kCapacity = 7;
  // Loads a picture file for drawing at width x height (metafiles are
  // rendered at that size); a null bitmap when the file gives none.
  using Loader = std::function<gdi::Bitmap(const std::string& path, int width, int height)>;

  // Without a loader, any image file the program reads (CDibDraw).
  explicit PictureCache(Loader loader = {});

  // Draws the picture file into the rectangle, loading it (under a busy
  // status) when it is not cached. False when the file gives no picture.
  bool DrawPicture(const std::string& path, gdi::DeviceContext* dc, int x, int y, int width, int height,
                   bool transparent);

  // Loads the picture into the cache when it is not there; false when the
  // file gives none.
  bool Prepare(const std::string& path, int width, int height) { return !Fetch(path, width, height).IsNull(); }

  size_t size() const { return entries_.size(); }
  // Most recent first.
  const std::string& path_at(size_t index) const { return entries_[index].path; }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::string path;
    gdi::Bitmap bitmap;
  };
  // The cached bitmap of `path` moved to the front, or the file loaded and
  // put in front; a null bitmap when it cannot be loaded (cache unchanged).
  gdi::Bitmap Fetch(const std::string& path, int width, int height);

  Loader loader_;
  std::vector<Entry> entries_;  // most recent first, at most kCapacity
};

// The dialogs' form of DrawPicture: the picture drawn through the cache into
// `rect` of a widget's painter, the painter's own pixels staying under the
// transparent ones and around the fitted picture. A null painter or an
// empty rectangle only loads the picture.
bool DrawCachedPicture(PictureCache* cache, QPainter* painter, const QRect& rect, const std::string& path,
                       bool transparent);

}  // namespace tebin
