#include "app/current_objects.h"

#include <array>

#include <QPointer>

#include "app/child_frame.h"
#include "app/kestrin_doc.h"

namespace tebin {
namespace {

std::array<void*, kGlobalSlots> g_slots{};
// Frames and views are widgets: the references let go of them by themselves
// when they are destroyed.
QPointer<CChildFrame> g_last_child;
CKestrinDoc* g_last_document = nullptr;
QPointer<View> g_last_view;
QPointer<CChildFrame> g_current_child;
QPointer<View> g_current_view;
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
CChildFrame* LastChildFrame() { return g_last_child.data(); }
CKestrinDoc* LastDocument() { return g_last_document; }
View* LastView() { return g_last_view.data(); }

void ForgetChildFrame(CChildFrame* frame) {
  if (g_last_child == frame) g_last_child = nullptr;
  if (g_current_child == frame) g_current_child = nullptr;
}

void ForgetDocument(CKestrinDoc* document) {
  if (g_last_document == document) g_last_document = nullptr;
  if (g_current.document == document) g_current.document = nullptr;
}

void ForgetView(View* view) {
  if (g_last_view == view) g_last_view = nullptr;
  if (g_current_view == view) g_current_view = nullptr;
  if (GetGlobalObject(kSlotMapView) == view) SetGlobalObject(kSlotMapView, nullptr);
}

View* UpdateCurrentObjects() {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  if (!frame) {
    g_current.main_frame = nullptr;
    g_current_child = nullptr;
    g_current.document = nullptr;
    return nullptr;
  }
  g_current.main_frame = frame;
  g_current_child = g_last_child;
  g_current.document = g_last_document;
  g_current_view = g_last_view;
  return g_current_view.data();
}

const CurrentObjects& Current() {
  g_current.child_frame = g_current_child.data();
  g_current.view = g_current_view.data();
  return g_current;
}

CDocData* GetCurrentDocData() {
  UpdateCurrentObjects();
  CKestrinDoc* document = g_current.document ? g_current.document : g_last_document;
  if (!document || !document->map_set_open()) return nullptr;
  return &document->data();
}

}  // namespace tebin
