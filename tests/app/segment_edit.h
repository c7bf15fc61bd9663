// A change to a set's network as a person makes it: Rete > Modifica segmento
// on a straight segment of the map, "Modificare questo segmento?" answered
// OK and the editor confirmed as it stands.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/doc_data.h"
#include "app/main_frame.h"
#include "netdb/db/net_db.h"
#include "netedit/ui/segment_editor.h"
#include "tebin/res/command_ids.h"
#include "tests/support/next_modal.h"
#include "tests/support/recording_hooks.h"
#include "view/ui/kestrin_view.h"

namespace tebin::testing {

// Clicks the map at a geographic position with the tool of `command`.
inline void ClickWithTool(CMainFrame& frame, CKestrinView* view, int command, GeoPoint at) {
  ASSERT_TRUE(frame.SendCommand(command)) << command;
  WindowPoint p;
  ASSERT_TRUE(view->viewport().GeoToWindow(at.lon, at.lat, &p));
  ASSERT_TRUE(view->rect().contains(p.x, p.y)) << p.x << "," << p.y;
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(p.x, p.y));
  QApplication::processEvents();
}

// The middle of the first straight segment from id `from_id` on.
inline GeoPoint StraightSegmentMiddle(CNetDB& db, uint32_t from_id) {
  for (uint32_t id = from_id; id <= db.LastId(kSegmentKind); ++id) {
    SegmentRecord s;
    NodeRecord a, b;
    if (db.GetSegment(id, &s) != 0 || s.point_id != 0 || s.length < 40) continue;
    if (db.GetNode(s.node1, &a) != 0 || db.GetNode(s.node2, &b) != 0) continue;
    return GeoPoint{(a.longitude + b.longitude) / 2, (a.latitude + b.latitude) / 2};
  }
  ADD_FAILURE() << "no straight segment from " << from_id;
  return {};
}

// Shows the whole network, then modifies its first straight segment.
inline void EditASegment(CMainFrame& frame, CKestrinView* view, CDocData& data, RecordingHooks& hooks) {
  const DBData& h = data.network().header();
  view->ZoomToArea(GeoPoint{h.X1, h.Y1}, GeoPoint{h.X2, h.Y2});
  QApplication::processEvents();
  hooks.QueueAnswer(IDOK);  // "Modificare questo segmento?"
  bool confirmed = false;
  OnNextModal([&](Dialog* d) {
    confirmed = dynamic_cast<CSegmentDataDlg*>(d) != nullptr;
    qobject_cast<QAbstractButton*>(d->Item(IDOK))->click();
  });
  ClickWithTool(frame, view, res::kCmdNetworkModifySegment, StraightSegmentMiddle(data.network(), 1));
  ASSERT_TRUE(confirmed);
}

}  // namespace tebin::testing
