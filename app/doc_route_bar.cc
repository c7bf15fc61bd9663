// The three name boxes of the route tool bar: what they list and what their
// Return does.
#include <cstdint>

#include "app/current_objects.h"
#include "app/doc_data.h"
#include "app/doc_names_topic.h"
#include "app/ktr_bars.h"
#include "app/main_frame.h"
#include "netdb/naming/place_search.h"
#include "tebin/core/string_table.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

void CDocData::FillRouteBarBoxes() {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  CKTRToolBar* bar = frame ? frame->toolbar() : nullptr;
  if (!bar) return;
  if (!net_.is_open()) {
    // Disabled here, and holding nothing of the set in front before: its
    // names, and the set itself, which may close while this one is in front.
    for (int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
      CElementCombo* box = bar->box(id);
      if (!box) continue;
      box->ResetContent(1);
      box->SetCount(0);
      box->DocData = nullptr;
    }
    return;
  }
  for (int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
    CElementCombo* box = bar->box(id);
    if (!box) continue;
    box->DocData = this;
    box->ResetContent(0);
    if (!net_.mega_index().empty()) {
      box->Kind = kElementMega;
      box->CompareFunc = CompareAddressTexts;
      box->Sorted = 1;
      box->LoadItems();
    } else if (net_.header().Scala == 0) {
      box->Kind = kElementStreets;
      ElementNames* namer = names_.get();
      box->CompareFunc = [namer](std::string_view item, std::string_view typed) {
        return CompareStreetTexts(item, typed, namer);
      };
      box->Sorted = 1;
      if (!net_.town_streets().empty()) {
        for (uint32_t id : net_.town_streets()) box->AddDWordId(id);
        box->SetCount(static_cast<int>(box->dword_ids().size()));
      } else {
        uint32_t streets = 0;
        net_.GetStreetCount(&streets);
        box->SetCount(static_cast<int>(streets));
      }
    } else {
      box->Kind = kElementTowns;
      box->CompareFunc = [](std::string_view item, std::string_view typed) { return CompareTownTexts(item, typed); };
      box->Sorted = 1;
      box->LoadItems();
    }
  }
  frame->SetRouteFromText(route_from_);
  frame->SetRouteToText(route_to_);
}

void CDocData::OnRouteBox(int box) {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  CKTRToolBar* bar = frame ? frame->toolbar() : nullptr;
  if (!bar || !net_.is_open()) return;
  // A name typed in part stands for the first row it begins (as the list
  // shows it), so "Vaduz" reads as the town's whole name "Vaduz,shire".
  auto text_of = [](CElementCombo* b) {
    std::string text = b->GetEditText();
    if (b->Kind == kElementMega || text.empty()) return text;
    const int row = b->FindItem(-1, text);
    if (row < 0) return text;
    text = b->GetItemText(row, nullptr);
    b->SetEditText(text);
    return text;
  };
  // A box listing mega index entries names its place by the selected row.
  auto index_of = [](CElementCombo* b) { return b->Kind == kElementMega ? b->GetCurSel() : kNoMegaIndex; };
  CElementCombo* from = bar->box(kBoxFrom);
  CElementCombo* to = bar->box(kBoxTo);
  CElementCombo* go = bar->box(kBoxGoto);
  if (box == kBoxFrom && from) {
    route_from_ = text_of(from);
  } else if (box == kBoxTo && from && to) {
    route_from_ = text_of(from);
    route_to_ = text_of(to);
    const bool mega = to->Kind == kElementMega;
    names_topic_->RouteBetweenPlaces(route_from_, route_to_, mega ? index_of(from) : kNoMegaIndex,
                                     mega ? index_of(to) : kNoMegaIndex);
  } else if (box == kBoxGoto && go) {
    const std::string text = text_of(go);
    GeoRect place;
    if (!names_topic_->FindPlace(text, index_of(go), &place)) return;
    names_topic_->RememberGotoPlace(text);
    auto* view = dynamic_cast<CKestrinView*>(UpdateCurrentObjects());
    if (!view) return;
    view->InvalidateMapBitmap();
    const int32_t lon = static_cast<int32_t>((static_cast<int64_t>(place.west) + place.east) / 2);
    const int32_t lat = static_cast<int32_t>((static_cast<int64_t>(place.north) + place.south) / 2);
    view->ScrollToPoint(lon, lat, -1, -1, true, true);
    view->Invalidate();
    view->UpdateWindow();
  }
}

}  // namespace tebin
