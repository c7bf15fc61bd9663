// Pictures drawn over the map with some colours transparent: the route
// markers (CTransparentPicture, kept by the document data object) and the
// pictures cached by the vector drawing renderer (VectorPicture). Loading and
// the mask palettes are in CDib; drawing is in the drawing layer.
#pragma once

#include "rastermap/image/palette.h"

namespace tebin {

// The picture's DIB, its palette and the two mask palettes. Mask A turns the
// transparent colours white and the others black (drawn with AND); mask B
// turns the transparent colours black and keeps the others (drawn with OR).
// Empty masks mean the picture is drawn plainly.
struct VectorPicture {
  PackedDib dib;
  Palette palette;
  Palette mask_a;
  Palette mask_b;
};

// The same four members behind a class; owns them, Release frees them early.
class CTransparentPicture : public VectorPicture {
 public:
  CTransparentPicture() = default;
  CTransparentPicture(const CTransparentPicture&) = delete;
  CTransparentPicture& operator=(const CTransparentPicture&) = delete;
  ~CTransparentPicture() { Release(); }

  void Release() {
    dib = {};
    palette = {};
    mask_a = {};
    mask_b = {};
  }
};

}  // namespace tebin
