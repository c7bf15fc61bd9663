// The five element pages under a tab control, as the element browser and
// the element dialog show them: made as children of their container, loaded,
// checked in tab order and stored together.
#pragma once

#include <string>

#include "tebin/res/control_ids.h"
#include "catalog/engine/catalog_record.h"
#include "catalog/engine/catalog_table.h"
#include "catalog/ui/element_pages.h"

namespace tebin {

class CCatalogSet;
class CatalogUiHost;
class CPageTabCtrl;
class Dialog;

class ElementPageSet {
 public:
  static constexpr int kTabControlId = res::kCtlPageTabs;

  // `record` and `element` are the container's copies; all must outlive
  // the set.
  ElementPageSet(CCatalogSet* catalogs, CatalogUiHost* host, CatalogRecord* record, CatalogElement* element);

  // Creates the pages inside `container` and adds their tabs; selects `tab`.
  void Create(Dialog* container, int tab);
  void Load();
  // The checks of every page in tab order, stopping at the first failure.
  // Without `write_description` the notes page only takes its text: the
  // element has no id of its own yet, or nothing is to be written.
  bool Check(bool write_description);
  void Store();
  int current_tab() const;

  CElementPlacePage& place() { return place_; }
  CElementInfoPage& info() { return info_; }
  CElementNotesPage& notes() { return notes_; }
  const CElementNotesPage& notes() const { return notes_; }

 private:
  CPageTabCtrl* tabs_ = nullptr;
  CElementPlacePage place_;
  CElementInfoPage info_;
  CElementIconPage icons_;
  CElementNotesPage notes_;
  CElementPicturePage picture_;
};

// Writes the description text of a newly added element and only then lets
// the element claim it (HasDescription set and the element rewritten). An
// empty text writes nothing. False (the error shown through the host) when
// the file or the element cannot be written; the element then claims none.
bool WriteNewElementDescription(CCatalogSet* catalogs, CatalogUiHost* host, uint16_t catalog,
                                CatalogElement* element, const std::string& text);

}  // namespace tebin
