#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include "fleet/draw/fleet_draw.h"
#include "tests/fleet/fake_view.h"

namespace tebin {
namespace {

void EnsureGuiApp() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "fleet_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the whole test run
}

constexpr QRgb kWhite = 0xFFFFFFFF;

class FleetDrawTest : public ::testing::Test {
 protected:
  FleetDrawTest() : image_(200, 200, QImage::Format_RGB32) {
    EnsureGuiApp();
    image_.fill(kWhite);
    FleetVehicle& car = table_.vehicle(0);
    car.picture = "blue.bmp";
    car.trail_colour = gdi::RGB(255, 0, 0);
    car.trail_width = 3;
    for (int x = 20; x <= 120; x += 10) car.trail.Add(view_.Geo(x, 50));
    car.last = view_.Geo(150, 100);
  }

  void Draw(const PositionFixGrid* grid = nullptr) {
    image_.fill(kWhite);
    gdi::DeviceContext dc(&image_);
    drawer_.Draw(&dc, {0, 0, 200, 200}, table_, view_, grid);
    dc.Flush();
  }
  QRgb Pixel(int x, int y) const { return image_.pixel(x, y) | 0xFF000000; }

  QImage image_;
  testing::FakeView view_;
  FleetTable table_ = FleetTable::NewLink();
  std::vector<std::string> loads_;
  FleetDrawer drawer_{[this](const std::string& name) -> std::unique_ptr<VehiclePicture> {
    loads_.push_back(name);
    if (name != "blue.bmp") return nullptr;
    QImage pic(10, 10, QImage::Format_RGB32);
    pic.fill(qRgb(0, 0, 255));
    return std::make_unique<BitmapVehiclePicture>(gdi::Bitmap::FromImage(pic));
  }};
};

TEST_F(FleetDrawTest, TrailPictureAndNameAreDrawn) {
  Draw();
  EXPECT_EQ(Pixel(70, 50), qRgb(255, 0, 0));
  EXPECT_EQ(Pixel(70, 51), qRgb(255, 0, 0));  // three pixels wide
  EXPECT_EQ(Pixel(130, 50), kWhite);          // past the newest point
  EXPECT_EQ(Pixel(150, 100), qRgb(0, 0, 255));
  EXPECT_EQ(Pixel(145, 95), qRgb(0, 0, 255));
  EXPECT_EQ(Pixel(156, 100), kWhite);
  // The name starts at the picture's left edge under it.
  int ink = 0;
  for (int y = 105; y < 130; ++y)
    for (int x = 145; x < 200; ++x) ink += Pixel(x, y) != kWhite;
  EXPECT_GT(ink, 0);
}

TEST_F(FleetDrawTest, WidthZeroDrawsNoTrailAndMissingPictureOnlyTheName) {
  table_.vehicle(0).trail_width = 0;
  table_.vehicle(0).picture = "none.vec";
  Draw();
  EXPECT_EQ(Pixel(70, 50), kWhite);
  EXPECT_EQ(Pixel(150, 100), kWhite);
  int ink = 0;
  for (int y = 100; y < 125; ++y)
    for (int x = 150; x < 200; ++x) ink += Pixel(x, y) != kWhite;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(loads_, std::vector<std::string>{"none.vec"});
}

TEST_F(FleetDrawTest, PicturesLoadOnceFailuresRetryAndRenamesReload) {
  Draw();
  Draw();
  EXPECT_EQ(loads_, std::vector<std::string>{"blue.bmp"});
  table_.vehicle(0).picture = "none.vec";
  Draw();
  Draw();
  EXPECT_EQ(loads_, (std::vector<std::string>{"blue.bmp", "none.vec", "none.vec"}));
  EXPECT_EQ(Pixel(150, 100), kWhite);
}

TEST_F(FleetDrawTest, CorrectionsMoveWhatIsDrawn) {
  PositionFixGrid grid;
  grid.Init(0, 0, 1000, 1000);
  grid.AddCorrection({500, 500}, {500, 520});
  Draw(&grid);
  EXPECT_EQ(Pixel(70, 50), kWhite);
  EXPECT_EQ(Pixel(70, 70), qRgb(255, 0, 0));
  EXPECT_EQ(Pixel(150, 120), qRgb(0, 0, 255));
}

TEST_F(FleetDrawTest, GpsStarLines) {
  image_.fill(kWhite);
  gdi::DeviceContext dc(&image_);
  DrawGpsStar(&dc, {100, 100}, 0.0, gdi::RGB(0, 128, 0), 1);
  dc.Flush();
  EXPECT_EQ(Pixel(100, 118), qRgb(0, 128, 0));  // arm 2 at (100, 118), lines to arms 3 and 4
  EXPECT_EQ(Pixel(96, 116), qRgb(0, 128, 0));   // on the line from the centre to (92, 133)
}

TEST_F(FleetDrawTest, GpsStarSavesThePictureUnderItAndPutsItBack) {
  image_.fill(kWhite);
  {
    gdi::DeviceContext dc(&image_);
    dc.FillRect(gdi::Rect{0, 100, 200, 200}, gdi::Brush::Solid(gdi::RGB(0, 0, 255)));
    dc.Flush();
  }
  const QImage before = image_.copy();
  GpsStarMark star;
  gdi::DeviceContext dc(&image_);
  star.Draw(&dc, {100, 100}, kPi / 2, gdi::RGB(0, 128, 0), 2);  // heading east
  dc.Flush();
  EXPECT_NE(image_, before);
  // The box of the centre and the arms, 25 pixels wider on each side.
  EXPECT_EQ(star.saved_rect().left, 100 - 33 - 25);
  EXPECT_EQ(star.saved_rect().right, 100 + 25);
  star.Restore(&dc);
  dc.Flush();
  EXPECT_EQ(image_, before);
  EXPECT_FALSE(star.saved());
}

}  // namespace
}  // namespace tebin
