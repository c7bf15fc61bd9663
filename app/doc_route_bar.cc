// The three name boxes of the route tool bar: what they list and what their
// Return does.
#include <cstdint>

#include "current_objects.h"
#include "doc_data.h"
#include "ktr_bars.h"
#include "main_frame.h"
#include "tebin/core/string_table.h"

namespace tebin {

void CDocData::FillRouteBarBoxes() {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  CKTRToolBar* bar = frame ? frame->toolbar() : nullptr;
  if (!bar || !net_.is_open()) return;
  for (int id : {kBoxFrom, kBoxTo, kBoxGoto}) {
    CElementCombo* box = bar->box(id);
    if (!box) continue;
    box->DocData = this;
    box->ResetContent(0);
    if (!net_.mega_index().empty()) {
      box->Kind = kElementMega;
      box->CompareFunc = nullptr;
      box->Sorted = 0;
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
  if (!bar) return;
  if (box == kBoxFrom) {
    if (CElementCombo* b = bar->box(kBoxFrom)) route_from_ = b->GetEditText();
  } else if (box == kBoxTo) {
    if (CElementCombo* b = bar->box(kBoxTo)) route_to_ = b->GetEditText();
  }
}

}  // namespace tebin
