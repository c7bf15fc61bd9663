#include "current_objects.h"

#include <array>

#include "kestrin_doc.h"

namespace tebin {
namespace {

std::array<void*, kGlobalSlots> g_slots{};
CChildFrame* g_last_child = nullptr;
CKestrinDoc* g_last_document = nullptr;
View* g_last_view = nullptr;
CurrentObjects g_current;

}  // namespace

void SetGlobalObject(int slot, void* object) {
  if (slot >= 0 && slot < kGlobalSlots) g_slots[static_cast<size_t>(slot)] = object;
}

void* GetGlobalObject(int slot) {
  return slot >= 0 && slot < kGlobalSlots ? g_slots[static_cast<size_t>(slot)] : nullptr;
}

void SetLastChildFrame(CChildFrame* frame) { g_last_child = frame; }
void SetLastDocument(CKestrinDoc* document) { g_last_document = document; }
void SetLastView(View* view) { g_last_view = view; }
CChildFrame* LastChildFrame() { return g_last_child; }
CKestrinDoc* LastDocument() { return g_last_document; }
View* LastView() { return g_last_view; }

void ForgetChildFrame(CChildFrame* frame) {
  if (g_last_child == frame) g_last_child = nullptr;
  if (g_current.child_frame == frame) g_current.child_frame = nullptr;
}

void ForgetDocument(CKestrinDoc* document) {
  if (g_last_document == document) g_last_document = nullptr;
  if (g_current.document == document) g_current.document = nullptr;
}

void ForgetView(View* view) {
  if (g_last_view == view) g_last_view = nullptr;
  if (g_current.view == view) g_current.view = nullptr;
  if (GetGlobalObject(kSlotMapView) == view) SetGlobalObject(kSlotMapView, nullptr);
}

View* UpdateCurrentObjects() {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  if (!frame) {
    g_current.main_frame = nullptr;
    g_current.child_frame = nullptr;
    g_current.document = nullptr;
    return nullptr;
  }
  g_current.main_frame = frame;
  g_current.child_frame = g_last_child;
  g_current.document = g_last_document;
  g_current.view = g_last_view;
  return g_current.view;
}

const CurrentObjects& Current() { return g_current; }

CDocData* GetCurrentDocData() {
  UpdateCurrentObjects();
  CKestrinDoc* document = g_current.document ? g_current.document : g_last_document;
  if (!document || !document->map_set_open()) return nullptr;
  return &document->data();
}

}  // namespace tebin
