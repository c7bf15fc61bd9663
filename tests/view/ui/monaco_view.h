// A map-set document as the map view sees it, over the real Monaco set,
// and the fixture of an offscreen 400 x 300 view opened on it.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include <gtest/gtest.h>

#include "rastermap/map/tebin_map.h"
#include "tests/support/dialog_test.h"
#include "tebin/gdi/device_context.h"
#include "view/ui/kestrin_view.h"
#include "tests/view/viewport/monaco_set.h"

namespace tebin::testing {

// A map-set document as the view sees it: the raster map and switches.
class FakeDocument : public Document, public MapViewHost {
 public:
  explicit FakeDocument(CTebinMap* map, std::string path) : map_(map), path_(std::move(path)) {}
  bool IsMapSetOpen() const override { return map_ != nullptr; }
  bool IsNetworkOpen() const override { return network_open; }
  CTebinMap* raster_map() override { return map_; }
  std::string map_set_path() const override { return path_; }
  double min_scale() const override { return 2500; }
  double max_scale() const override { return 20000000000.0; }
  bool save_settings_on_exit() const override { return true; }
  bool tool_tips_enabled() const override { return tool_tips; }
  void ShowTutorial(int) override {}
  bool draw_maps() const override { return true; }
  void SetDrawMaps(bool) override {}
  QImage& overview_picture() override { return overview_; }
  uint32_t overview_background() const override { return 0xFFFFFF; }
  void SetOverview(const OverviewInfo&) override {}
  void SetViewMark(int32_t, int32_t) override {}
  void ShowScale(double) override {}
  void SetDrawingZoom(double zoom) override { drawing_zoom = zoom; }
  void DrawOverlays(const ViewTarget& target, GeoPoint, GeoPoint, const OverlayFlags&) override {
    ++overlay_passes;
    // Mark the palace as an overlay would: a 3 x 3 black square.
    WindowPoint w;
    if (target.transform->GeoToWindow(kMonacoLandmarks[0].geo.lon, kMonacoLandmarks[0].geo.lat, &w))
      target.dc->FillRect(gdi::Rect{w.x - 1, w.y - 1, w.x + 2, w.y + 2}, gdi::Brush::Solid(gdi::RGB(0, 0, 0)));
  }
  void OnViewActivated(CKestrinView*) override {}
  int tool_mode() const override { return 0; }
  void ResetTool() override { ++tool_resets; }
  bool DispatchMouse(const MapMouseEvent& e) override {
    ++dispatched;
    return true;
  }
  bool SetToolCursor(CKestrinView*) override { return false; }
  std::string GetMapTipText(GeoPoint) override { return tip_text; }
  bool position_correction_on() const override { return false; }
  std::string image_disk_folder() const override { return {}; }
  std::string image_folder() const override { return {}; }
  void SetImageDiskFolder(const std::string&) override {}
  bool house_numbers_shown() const override { return false; }
  void SetHouseNumbersShown(bool) override {}
  bool RunGotoDialog(GeoPoint*, GeoPoint*) override { return false; }
  bool GetRouteStartPosition(GeoPoint*) override { return false; }
  bool GetRouteEndPosition(GeoPoint*) override { return false; }

  bool network_open = false;
  bool tool_tips = false;
  std::string tip_text;
  int tool_resets = 0;
  int overlay_passes = 0;
  int dispatched = 0;
  double drawing_zoom = 0;

 private:
  CTebinMap* map_;
  std::string path_;
  QImage overview_;
};

// An offscreen view of the document with a 400 x 300 client area.
inline std::unique_ptr<CKestrinView> OpenView(FakeDocument* doc) {
  auto view = std::make_unique<CKestrinView>();
  doc->AddView(view.get());
  view->resize(400 + view->width() - view->ClientRect().width(), 300 + view->height() - view->ClientRect().height());
  view->OnInitialUpdate();
  return view;
}

class MonacoViewTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    map_ = set_.Open();
    ASSERT_NE(map_, nullptr);
    doc_ = std::make_unique<FakeDocument>(map_.get(), set_.ktr());
    view_ = OpenView(doc_.get());
  }
  void TearDown() override {
    view_.reset();
    doc_.reset();
  }

  MonacoSet set_;
  std::unique_ptr<CTebinMap> map_;
  std::unique_ptr<FakeDocument> doc_;
  std::unique_ptr<CKestrinView> view_;
};

inline QRgb Rgb(uint32_t rgb) { return qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace tebin::testing
