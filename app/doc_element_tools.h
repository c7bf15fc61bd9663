// The catalog element tools of the map (add, delete, move, modify and read
// an element) on the document's catalogs: the part of tools 14-18 that the
// tool dispatcher leaves to the document.
#pragma once

#include <cstdint>

#include "catalog/engine/catalog_table.h"
#include "view/dispatch/element_tools.h"

namespace tebin {

class CDocData;

// The window rectangle of the element dialog, handed in and back.
struct DialogRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};

// One run of the catalog element dialog.
struct ElementDialogRequest {
  enum Mode : int { kRead = 0, kAdd = 1, kModify = 2 };
  int mode = kRead;
  uint16_t catalog = 0;  // catalog id, 0 for none (add without a bar catalog)
  CatalogElement element;
  DialogRect rect;    // in: where to open (when not empty); out: where it was
  bool send = false;  // out: send the element to the catalog client
};

class DocElementTools final : public ElementTools {
 public:
  // `data` must outlive the tools.
  explicit DocElementTools(CDocData* data) : data_(data) {}

  bool FindElementAt(GeoPoint at, double reach, PickedElement* element) override;
  void AddElement(GeoPoint position) override;
  int DeleteElement(const PickedElement& element) override;
  void MoveElement(const PickedElement& element, GeoPoint to, bool take_address) override;
  void EditElement(const PickedElement& element, bool modify) override;

  // Where the element dialog was last, for its next run.
  const DialogRect& dialog_rect() const { return rect_; }

 private:
  // The stored element; false when it cannot be read.
  bool Read(const PickedElement& picked, CatalogElement* element);

  CDocData* data_;
  DialogRect rect_;
};

}  // namespace tebin
