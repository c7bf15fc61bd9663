#include "catalog/draw/catalog_layer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/draw/catalog_label.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/engine/element_match.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

bool Inside(const GeoRect& rect, int32_t lon, int32_t lat) {
  return lon >= rect.west && lon <= rect.east && lat >= rect.south && lat <= rect.north;
}

WindowPoint Clamped(WindowPoint p) {
  p.x = std::clamp(p.x, -kCatalogWindowLimit, kCatalogWindowLimit);
  p.y = std::clamp(p.y, -kCatalogWindowLimit, kCatalogWindowLimit);
  return p;
}

}  // namespace

gdi::Rect CatalogElementBox(const CatalogRecord& record, const WindowPoint& point) {
  const WindowPoint at = Clamped(point);
  const bool icons = (record.Flags & CatalogRecord::kDrawIconFlag) != 0;
  gdi::Rect box{at.x, at.y, at.x + 1, at.y + 1};
  if (icons) {
    box.left = at.x - kCatalogIconHotX;
    box.top = at.y - kCatalogIconHotY;
    box.right = box.left + kCatalogIconWidth;
    box.bottom = box.top + kCatalogIconHeight;
  }
  if (record.LabelField != kLabelNone) {
    // DrawLabel centres a label no larger than the catalog's label box.
    const int half_width = (record.LabelWidth + 1) / 2, half_height = (record.LabelHeight + 1) / 2;
    box.left = std::min(box.left, at.x - half_width);
    box.right = std::max(box.right, at.x + half_width + 1);
    box.top = std::min(box.top, icons ? at.y + kCatalogIconHotY : at.y - half_height);
    box.bottom = std::max(box.bottom, icons ? at.y + kCatalogIconHotY + record.LabelHeight : at.y + half_height + 1);
  }
  return box;
}

void CatalogLayer::DrawElements(const OverlayTarget& target, const GeoRect& rect) {
  CCatalogSet* set = host_->catalogs();
  if (set == nullptr || target.dc == nullptr || target.transform == nullptr) return;
  const CElementConditionList& conditions = host_->element_conditions();
  if (conditions.count() == 0) return;
  ElementMatchContext context = host_->match_context();
  context.set = set;
  bad_picture_reported_ = false;

  std::vector<uint16_t> collected;
  CollectConditionCatalogs(conditions, *set, rect, &collected);
  CatalogElement element;
  for (const uint16_t catalog : collected) {
    CCatalogTable* table = nullptr;
    const int rc = set->OpenTable(catalog, &table);
    if (rc != kCatalogOk || table == nullptr) {
      messages_->Note(host_->DbErrorText(rc != kCatalogOk ? rc : kCatalogReadError));
      continue;
    }
    // A copy: reading descriptions may reopen tables, which must not move
    // the record under the loop.
    const CatalogRecord record = *set->Record(catalog);
    for (uint32_t id = 1; id <= record.MaxElementId; ++id) {
      // The position first: most elements lie outside the drawn rectangle.
      if (table->Exists(id) && Inside(rect, table->GetLongitude(id), table->GetLatitude(id)) &&
          table->ReadElement(id, &element) && ElementFieldText(element, catalog, conditions, context) == 1) {
        Draw(target, catalog, record, element);
      }
      if (GetUiHooks().PollCancel()) return;
    }
  }
}

void CatalogLayer::DrawElement(const OverlayTarget& target, uint16_t catalog, const CatalogElement& element) {
  CCatalogSet* set = host_->catalogs();
  if (set == nullptr || target.dc == nullptr || target.transform == nullptr) return;
  const CatalogRecord* record = set->Record(catalog);
  if (record == nullptr) return;
  bad_picture_reported_ = false;
  const CatalogRecord copy = *record;
  Draw(target, catalog, copy, element);
}

void CatalogLayer::Draw(const OverlayTarget& target, uint16_t catalog, const CatalogRecord& record,
                        const CatalogElement& element) {
  WindowPoint at;
  if (!target.transform->GeoToWindow(element.Lon, element.Lat, &at)) return;
  at = Clamped(at);
  if ((record.Flags & CatalogRecord::kDrawIconFlag) != 0) {
    const uint32_t icon = element.Icon != 0 ? element.Icon : record.Icon;
    if (!icons_->DrawCatalogIcon(icon, target.dc, at.x - kCatalogIconHotX, at.y - kCatalogIconHotY,
                                 kCatalogIconWidth, kCatalogIconHeight))
      ReportBadPicture();
  }
  if (record.LabelField != kLabelNone) DrawLabel(target.dc, at, catalog, record, element);
}

void CatalogLayer::DrawLabel(gdi::DeviceContext* dc, const WindowPoint& at, uint16_t catalog,
                             const CatalogRecord& record, const CatalogElement& element) {
  const std::string text = CatalogLabelText(*host_->catalogs(), catalog, record.LabelField, element);
  if (text.empty()) return;
  const gdi::Size extent = dc->GetTextExtent(text);
  const int width = std::min<int>(extent.cx, record.LabelWidth);
  const int height = std::min<int>(extent.cy, record.LabelHeight);
  if (width <= 0 || height <= 0) return;
  const bool icons = (record.Flags & CatalogRecord::kDrawIconFlag) != 0;
  const int left = at.x - width / 2;
  const int top = icons ? at.y + kCatalogIconHotY : at.y - height / 2;
  // Within the pass's own clip, which stays as it was afterwards.
  dc->SaveDC();
  dc->IntersectClipRect(left, top, left + width, top + height);
  dc->TextOut(left, top, text);
  dc->RestoreDC(-1);
}

void CatalogLayer::ReportBadPicture() {
  if (bad_picture_reported_) return;
  bad_picture_reported_ = true;
  SetStatusText(LoadResString(res::kStrBadPicture));
}

}  // namespace tebin
