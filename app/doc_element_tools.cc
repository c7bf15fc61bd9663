/*
 * Runs the map's element tools against the document's catalog set and has the catalog topic
 * repaint the places concerned. Adding and editing pass a request to the element dialog and store
 * its contents only when the dialog was confirmed. Both share one remembered window rectangle, so
 * the dialog reopens where it last was. Error codes from the catalogs are shown here, except for a
 * deletion, whose code goes back to the caller.
 */
#include "app/doc_element_tools.h"

#include "app/doc_catalog_topic.h"
#include "app/doc_data.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_address.h"
#include "netdb/db/result_codes.h"

namespace tebin {

bool DocElementTools::FindElementAt(GeoPoint at, double reach, PickedElement* picked) {
  CatalogElement element;
  uint16_t catalog = 0;
  if (!data_->catalog_topic().FindElementAt(at.lon, at.lat, reach, &element, &catalog)) return false;
  *picked = PickedElement{catalog, element.Id, GeoPoint{element.Lon, element.Lat}};
  return true;
}

// Shows the error itself, so callers just return on false. A table that is null despite a code of
// 0 counts as a read error.
bool DocElementTools::Read(const PickedElement& picked, CatalogElement* element) {
  CCatalogTable* table = nullptr;
  const int rc = data_->catalogs().OpenTable(picked.catalog, &table);
  if (rc != 0 || table == nullptr) {
    data_->catalog_topic().ShowDbError(rc != 0 ? rc : DBERR_READ);
    return false;
  }
  if (!table->ReadElement(picked.id, element)) {
    data_->catalog_topic().ShowDbError(DBERR_READ);
    return false;
  }
  return true;
}

void DocElementTools::AddElement(GeoPoint position) {
  DocCatalogTopic& topic = data_->catalog_topic();
  ElementDialogRequest request;
  request.mode = ElementDialogRequest::kAdd;
  request.catalog = topic.default_catalog();
  request.rect = rect_;
  request.element.Clear();
  request.element.Lon = position.lon;
  request.element.Lat = position.lat;
  if (!topic.RunElementDialog(&request)) return;
  rect_ = request.rect;
  if (request.send) topic.SendElement(request.catalog, request.element);
  if (!data_->catalogs().opened()) return;
  // The catalog comes from the request, which the dialog worked on, and not from the default
  // catalog again.
  const int rc = data_->catalogs().AddElement(request.catalog, &request.element);
  if (rc == 0) topic.DrawElementInViews(request.catalog, request.element);
  else topic.ShowDbError(rc);
}

// Shows no message. The repaint relies on the position kept in the pick, because the record is
// gone by then.
int DocElementTools::DeleteElement(const PickedElement& element) {
  if (!data_->catalogs().opened()) return DBERR_NOT_OPEN;
  const int rc = data_->catalogs().DeleteElement(element.catalog, element.id);
  if (rc == 0) data_->catalog_topic().RepaintElementPlace(element.catalog, element.position);
  return rc;
}

void DocElementTools::MoveElement(const PickedElement& picked, GeoPoint to, bool take_address) {
  DocCatalogTopic& topic = data_->catalog_topic();
  CatalogElement element;
  if (!data_->catalogs().opened() || !Read(picked, &element)) return;
  int rc = data_->catalogs().MoveElement(picked.catalog, picked.id, to.lon, to.lat);
  if (rc != 0) {
    topic.ShowDbError(rc);
  } else {
    // The local copy was read before the move. Without the new position, ModifyElement below would
    // be handed the old coordinates along with the new address.
    element.Lon = to.lon;
    element.Lat = to.lat;
    if (take_address && data_->net() != nullptr) {
      ApplyDropAddress(*data_->net(), topic.FindAddressAtPoint(to.lon, to.lat), &element);
      rc = data_->catalogs().ModifyElement(picked.catalog, element);
      if (rc != 0) topic.ShowDbError(rc);
    }
  }
  // This also runs after a refused move, when the element still holds its old position. After a
  // successful one, the two repaints cover the place left and the place reached.
  topic.DrawElementInViews(picked.catalog, element);
  topic.RepaintElementPlace(picked.catalog, picked.position);
  topic.RepaintElementPlace(picked.catalog, GeoPoint{element.Lon, element.Lat});
}

void DocElementTools::EditElement(const PickedElement& picked, bool modify) {
  DocCatalogTopic& topic = data_->catalog_topic();
  ElementDialogRequest request;
  request.catalog = picked.catalog;
  if (!Read(picked, &request.element)) return;
  request.mode = modify ? ElementDialogRequest::kModify : ElementDialogRequest::kRead;
  request.rect = rect_;
  const bool ok = topic.RunElementDialog(&request);
  if (ok) rect_ = request.rect;
  // Reading stores nothing and repaints nothing, but the element can still be sent.
  if (!modify) {
    if (ok && request.send) topic.SendElement(request.catalog, request.element);
    return;
  }
  if (ok) {
    if (request.send) topic.SendElement(request.catalog, request.element);
    const int rc = data_->catalogs().ModifyElement(request.catalog, request.element);
    if (rc != 0) topic.ShowDbError(rc);
  }
  topic.DrawElementInViews(request.catalog, request.element);
  // The old label, when the text changed, lies under the new one.
  topic.RepaintElementPlace(request.catalog, picked.position);
}

}  // namespace tebin
