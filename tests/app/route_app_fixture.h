// A built sample set opened in the program for the route's app tests, with
// the verbs a route takes: stops at nodes, a route type, Percorsi > Trova,
// the itinerary shown.
#pragma once

#include <initializer_list>
#include <string>

#include <QAbstractButton>
#include <QApplication>

#include "app/doc_data.h"
#include "app/doc_route_topic.h"
#include "app/kestrin_doc.h"
#include "route/engine/path_types.h"
#include "route/ui/report_frame.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/frame.h"
#include "tests/app/app_fixture.h"
#include "view/ui/kestrin_view.h"

namespace tebin::testing {

// Nodes of the Liechtenstein sample (ids as liechtenstein.upd makes them).
inline constexpr uint32_t kVaduzNode = 527;
inline constexpr uint32_t kRuggellNode = 2333;
inline constexpr uint32_t kBalzersNode = 718;
inline constexpr uint32_t kSchaanNode = 3078;
// "Alberweg", street 6 of liechtenstein.upd, with its one segment 801 in
// Balzers (town 1).
inline constexpr uint32_t kAlberwegStreet = 6;
inline constexpr uint32_t kAlberwegSegment = 801;

class RouteAppFixture : public AppFixture {
 protected:
  static void Press(Dialog* dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->Item(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Opens a private copy of the sample set `name` (the application is
  // started on the first call).
  CKestrinDoc* Open(const std::string& name) { return OpenCopy(CopySample(name)); }
  CKestrinDoc* OpenCopy(const std::string& ktr) {
    if (!app_) StartApp();
    auto* doc = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(ktr));
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr) return nullptr;
    EXPECT_TRUE(doc->network_open());
    app_->main_window()->resize(1200, 900);
    QApplication::processEvents();
    return doc;
  }
  static CKestrinView* ViewOf(CKestrinDoc* doc) { return dynamic_cast<CKestrinView*>(doc->views().front()); }
  static ChildFrame* FrameOf(CKestrinDoc* doc) { return dynamic_cast<ChildFrame*>(ViewOf(doc)->parent_frame()); }
  // The document's frame becomes the active one, which the menus speak to.
  static void Activate(CKestrinDoc* doc) {
    FrameOf(doc)->ActivateFrame();
    QApplication::processEvents();
  }
  // A menu command as the main window sends it to the active document.
  void Command(CKestrinDoc* doc, int id) {
    Activate(doc);
    app_->main_window()->SendCommand(id);
    QApplication::processEvents();
  }

  // A stop at a node of the document's network, on the node's first segment.
  static RouteStop NodeStop(CKestrinDoc* doc, uint32_t node) {
    CNetDB& db = doc->data().network();
    RouteStop s;
    s.networkId = db.network_id();
    s.nodeId = node;
    s.segmentId = db.nodes().GetSegment(node, 0);
    return s;
  }
  // A new route of `type` through the stops, ready for Trova.
  static void SetRoute(CKestrinDoc* doc, int32_t type, std::initializer_list<RouteStop> stops) {
    RouteCommands& commands = doc->data().route()->commands();
    commands.ClearRoute(true);
    for (const RouteStop& s : stops) ASSERT_EQ(doc->data().path().AppendStop(s), PATH_OK);
    commands.SetRouteType(type);
  }
  // Percorsi > Trova through the main window, as the menu sends it.
  void Find(CKestrinDoc* doc) {
    Command(doc, res::kCmdFindRoute);
    ASSERT_TRUE(doc->data().path().routeDone());
  }
  static CReport* Report(CKestrinDoc* doc) { return doc->data().route()->itinerary_report(); }
  // Percorsi > Analizza: the itinerary window shown.
  void ShowItinerary(CKestrinDoc* doc) {
    Command(doc, res::kCmdAnalyse);
    ASSERT_NE(Report(doc), nullptr);
    ASSERT_TRUE(Report(doc)->isVisible());
  }
};

}  // namespace tebin::testing
