// The process-wide object registry and the current-object references through
// which every part of the program reaches the main frame, the current map-set
// document, its data object and the current map view. Frames, documents and
// views keep the "last" references up to date as they are created, activated
// and destroyed; UpdateCurrentObjects copies them into the current ones.
#pragma once

namespace tebin {

class CChildFrame;
class CDocData;
class CKestrinDoc;
class CMainFrame;
class View;

// Slots of the registry.
enum GlobalSlot : int {
  kSlotMapView = 0,
  kSlotMapObject = 1,
  kSlotStatusBar = 2,
  kSlotMainFrame = 3,
  kSlotLateralBar = 4,
  kSlotZoomDialog = 5,
  kGlobalSlots = 10,
};

// Slots outside 0..9 are ignored (set) or answer null (get).
void SetGlobalObject(int slot, void* object);
void* GetGlobalObject(int slot);

struct CurrentObjects {
  CMainFrame* main_frame = nullptr;
  CChildFrame* child_frame = nullptr;
  CKestrinDoc* document = nullptr;
  View* view = nullptr;
};

// The "last" references, kept by the objects themselves.
void SetLastChildFrame(CChildFrame* frame);
void SetLastDocument(CKestrinDoc* document);
void SetLastView(View* view);
CChildFrame* LastChildFrame();
CKestrinDoc* LastDocument();
View* LastView();
// Forgets every reference to an object that goes away.
void ForgetChildFrame(CChildFrame* frame);
void ForgetDocument(CKestrinDoc* document);
void ForgetView(View* view);

// With no main frame registered: clears the frame, child frame and document
// references (the view reference stays) and returns null. Otherwise copies
// the last references into the current ones and returns the current view.
View* UpdateCurrentObjects();
const CurrentObjects& Current();

// The current document's data object, or null when no map set is open.
CDocData* GetCurrentDocData();

}  // namespace tebin
