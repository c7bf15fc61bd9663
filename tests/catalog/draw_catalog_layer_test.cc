// The catalog layer, its labels and the element pick, on a small catalog set
// made through the set's own writers and drawn through a linear transform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <string>

#include "tests/catalog/catalog_test_util.h"
#include "catalog/draw/catalog_label.h"
#include "catalog/draw/catalog_layer.h"
#include "catalog/draw/element_pick.h"
#include "catalog/engine/catalog_set.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "tests/view/overlay/linear_transform.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {
namespace {

// Text drawing needs a GUI application; one for the whole program.
QGuiApplication* GuiApplication() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char name[] = "catalog_draw_tests";
  static char* argv[] = {name, nullptr};
  return new QGuiApplication(argc, argv);
}

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;

// A 25 x 32 icon of one colour whose top eight rows are magenta.
void WriteIcon(const std::string& path, QRgb colour) {
  QImage icon(25, 32, QImage::Format_RGB888);
  icon.fill(QColor::fromRgb(colour));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 25; ++x) icon.setPixel(x, y, qRgb(255, 0, 255));
  ASSERT_TRUE(icon.save(QString::fromStdString(path), "BMP"));
}

class TestHost : public CatalogDrawHost {
 public:
  CCatalogSet* set = nullptr;
  CElementConditionList conditions;
  std::string images;

  CCatalogSet* catalogs() override { return set; }
  const CElementConditionList& element_conditions() override { return conditions; }
  ElementMatchContext match_context() override { return {}; }
  std::string image_folder() override { return images; }
  std::string DbErrorText(int code) override { return "catalog error " + std::to_string(code); }
};

// Catalog 1 (icons, red default icon) holds five elements; catalog 2 one.
// Positions are in units of 100 = one window pixel, (0, 10000) at the top
// left of a 200 x 200 image.
class CatalogLayerTest : public ::testing::Test {
 protected:
  CatalogLayerTest() {
    EXPECT_TRUE(strings_.LoadFile(std::string(TEBIN_SOURCE_DIR) + "/res/strings/italian.txt"));
    previous_ = CurrentStringTable();
    SetCurrentStringTable(&strings_);
    Env::Default()->CreateDir(images_);
    WriteIcon(images_ + "red.bmp", qRgb(255, 0, 0));
    WriteIcon(images_ + "blue.bmp", qRgb(0, 0, 255));
    image_.fill(Qt::white);
  }
  ~CatalogLayerTest() override { SetCurrentStringTable(previous_); }

  void SetUp() override {
    CCatalogSet writer;
    writer.SetProfilePath(f.profile);
    ASSERT_EQ(writer.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    CatalogRecord bars;
    bars.Name = "Bars";
    bars.Flags = CatalogRecord::kDrawIconFlag;
    ASSERT_EQ(writer.AddCatalog(&bars, "red.bmp"), kCatalogOk);
    uint32_t blue = 0;
    ASSERT_EQ(writer.AddPictureName("blue.bmp", &blue), kCatalogOk);
    Add(&writer, 1, "inside", 5000, 5000, 1, 0);
    Add(&writer, 1, "corner", 2000, 8000, 1, 0);   // on the rectangle's edge
    Add(&writer, 1, "east", 18000, 0, 1, 0);       // outside the rectangle
    Add(&writer, 1, "other", 10000, 0, 2, 0);      // fails the condition
    Add(&writer, 1, "own icon", 10000, -3000, 1, blue);
    CatalogRecord hotels;
    hotels.Name = "Hotels";
    hotels.Flags = CatalogRecord::kDrawIconFlag;
    ASSERT_EQ(writer.AddCatalog(&hotels, "blue.bmp"), kCatalogOk);
    Add(&writer, 2, "hotel", 5050, 5050, 1, 0);
    ASSERT_EQ(writer.Save(), kCatalogOk);
  }

  void Add(CCatalogSet* set, uint16_t catalog, const std::string& name, int32_t lon, int32_t lat, uint8_t category,
           uint32_t icon) {
    CatalogElement e;
    e.Name = name;
    e.Lon = lon;
    e.Lat = lat;
    e.Category = category;
    e.Icon = icon;
    ASSERT_EQ(set->AddElement(catalog, &e), kCatalogOk);
  }

  void OpenSet() {
    set_.SetProfilePath(f.profile);
    ASSERT_EQ(set_.Open(f.cat, f.tmp, f.bak), kCatalogOk);
    host_.set = &set_;
    host_.images = images_;
  }
  void Select(uint16_t catalog, const std::string& category) {
    ElementCondition c;
    c.catalog_id = catalog;
    c.attribute = kAttrCategory;
    c.comparison = 0;  // equal
    c.value = category;
    host_.conditions.Add(c);
  }
  void DrawLayer() {
    gdi::DeviceContext dc(&image_);
    CatalogLayer layer(&host_, &icons_, &messages_);
    layer.DrawElements(OverlayTarget{&dc, &transform_}, kRect);
  }
  // The pixel `dy` rows from the window point of (lon, lat).
  QRgb At(int32_t lon, int32_t lat, int dy = 0) const {
    WindowPoint p;
    transform_.GeoToWindow(lon, lat, &p);
    return image_.pixel(p.x, p.y + dy) & 0xFFFFFF;
  }

  static constexpr GeoRect kRect{2000, 8000, 15000, -5000};

  QGuiApplication* app_ = GuiApplication();
  StringTable strings_;
  const StringTable* previous_ = nullptr;
  RecordingHooks hooks_;
  CatalogFolders f;
  std::string images_ = f.dir.path() + "img/";
  CCatalogSet set_;
  TestHost host_;
  PictureCache cache_;
  CatalogIcons icons_{&host_, &cache_};
  OverlayMessages messages_;
  LinearTransform transform_{0, 10000, 100, 200, 200, 10000};
  QImage image_{200, 200, QImage::Format_RGB32};
};

TEST_F(CatalogLayerTest, DrawsTheMatchingElementsInsideTheRectangle) {
  OpenSet();
  Select(1, "1");
  DrawLayer();
  EXPECT_EQ(At(5000, 5000), kRed);
  EXPECT_EQ(At(5000, 5000, -14), kWhite) << "magenta rows leave the background";
  EXPECT_EQ(At(5000, 5000, -8), kRed);
  EXPECT_EQ(At(2000, 8000), kRed) << "an element on the rectangle's edge is drawn";
  EXPECT_EQ(At(18000, 0), kWhite);
  EXPECT_EQ(At(10000, 0), kWhite) << "category 2 fails the condition";
  EXPECT_EQ(At(10000, -3000), kBlue) << "an element's own icon wins";
  EXPECT_EQ(At(5050, 5050), kRed) << "catalog 2 is not selected";
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(CatalogLayerTest, EmptySelectionDrawsNothing) {
  OpenSet();
  DrawLayer();
  EXPECT_EQ(At(5000, 5000), kWhite);
  EXPECT_EQ(At(2000, 8000), kWhite);
}

TEST_F(CatalogLayerTest, EscapeEndsTheLayer) {
  OpenSet();
  Select(1, "1");
  hooks_.CancelAfter(0);
  DrawLayer();
  EXPECT_EQ(At(5000, 5000), kRed);
  EXPECT_EQ(At(2000, 8000), kWhite);
}

TEST_F(CatalogLayerTest, MissingIconLeavesOneStatusText) {
  std::filesystem::remove(images_ + "red.bmp");
  OpenSet();
  Select(1, "1");
  DrawLayer();
  EXPECT_EQ(At(5000, 5000), kWhite);
  EXPECT_EQ(At(10000, -3000), kBlue);
  int reports = 0;
  for (const std::string& text : hooks_.status_texts()) reports += text == LoadResString(res::kStrBadPicture) ? 1 : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(CatalogLayerTest, CatalogThatCannotBeOpenedGivesOneMessageAfterThePass) {
  std::filesystem::remove(f.cat + CCatalogSet::TablePrefix(1) + "def.cat");
  OpenSet();
  Select(1, "");
  Select(2, "");
  DrawLayer();
  DrawLayer();  // a second target of the same pass
  EXPECT_TRUE(hooks_.boxes().empty()) << "no box while drawing";
  ASSERT_EQ(messages_.texts().size(), 1u);
  EXPECT_EQ(messages_.texts()[0], "catalog error 5");
  EXPECT_EQ(At(5050, 5050), kBlue) << "the other catalog is still drawn";
  messages_.Flush();
  EXPECT_EQ(hooks_.boxes().size(), 1u);
}

// ---- labels ---------------------------------------------------------------

TEST_F(CatalogLayerTest, LabelTextByFieldNumber) {
  OpenSet();
  CatalogElement e;
  e.Id = 1;
  e.Name = "Name";
  e.Street = "Roma,V.";
  e.ZoneName = "Vaduz,Liechtenstein";
  e.Category = 7;
  e.HouseNumber = 65000;
  e.PostCode = "9490";
  e.PhonePrefix = 423;
  e.Phone = "2365000";
  e.Fax = "2365001";
  e.Contact = "Anna";
  e.Param3 = 2.5;
  e.Param4 = -1;
  e.Param1 = "p1";
  e.Param2 = "p2";
  e.Price = 4000000000u;
  e.Hours = {8, 30, 12, 0, 14, 15, 19, 45};
  const struct {
    uint16_t field;
    const char* text;
  } cases[] = {
      {2, "Name"},   {5, "Roma,V."}, {6, "Vaduz,Liechtenstein"}, {7, "7"},  {8, "65000"},     {9, "9490"},
      {10, "423"},   {11, "2365000"}, {12, "2365001"},           {13, "Anna"}, {14, "2.5"},     {15, "-1"},
      {16, "p1"},    {17, "p2"},     {18, "4000000000"},         {19, "8"},  {20, "30"},       {21, "12"},
      {22, "0"},     {23, "14"},     {24, "15"},                 {25, "19"}, {26, "45"},       {0, ""},
      {1, ""},       {3, ""},        {27, ""},                   {28, ""},   {30, ""},         {65535, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CatalogLabelText(set_, 1, c.field, e), c.text) << c.field;
}

TEST_F(CatalogLayerTest, DescriptionLabelShowsAtMostAHundredCharacters) {
  OpenSet();
  const std::string text = std::string(100, 'a') + "tail";
  ASSERT_EQ(set_.WriteDescription(1, 1, text), kCatalogOk);
  ASSERT_EQ(set_.WriteDescription(1, 2, "short"), kCatalogOk);
  CCatalogTable* table = nullptr;
  ASSERT_EQ(set_.OpenTable(1, &table), kCatalogOk);
  ASSERT_EQ(table->SetHasDescription(1, 1), 0);
  ASSERT_EQ(table->SetHasDescription(2, 1), 0);
  CatalogElement e;
  e.Id = 1;
  EXPECT_EQ(CatalogLabelText(set_, 1, kLabelDescription, e), std::string(100, 'a'));
  e.Id = 2;
  EXPECT_EQ(CatalogLabelText(set_, 1, kLabelDescription, e), "short");
  e.Id = 3;
  EXPECT_EQ(CatalogLabelText(set_, 1, kLabelDescription, e), "");
}

// Whether any pixel outside the box (left, top, right, bottom) is dark, and
// any inside it.
struct Ink {
  bool inside = false;
  bool outside = false;
};
Ink InkAround(const QImage& image, int left, int top, int right, int bottom) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) > 128) continue;
      (x >= left && x < right && y >= top && y < bottom ? ink.inside : ink.outside) = true;
    }
  return ink;
}

TEST_F(CatalogLayerTest, LabelIsClippedToItsBox) {
  CatalogRecord r;
  r.Id = 1;
  r.Name = "Bars";
  r.LabelField = kLabelName;
  r.LabelWidth = 12;
  r.LabelHeight = 6;
  for (const bool icons : {false, true}) {
    SCOPED_TRACE(icons);
    OpenSet();
    r.Flags = icons ? CatalogRecord::kDrawIconFlag : 0;
    r.Icon = 0;  // no icon: only the label inks the image
    ASSERT_EQ(set_.UpdateCatalog(&r, ""), kCatalogOk);
    CatalogElement e;
    e.Id = 1;
    e.Name = "WWWWWWWWWWWWWWWWWWWW";
    e.Lon = 10000;
    e.Lat = 0;  // window (100, 100)
    image_.fill(Qt::white);
    {
      gdi::DeviceContext dc(&image_);
      CatalogLayer layer(&host_, &icons_, &messages_);
      layer.DrawElement(OverlayTarget{&dc, &transform_}, 1, e);
    }
    const int top = icons ? 100 + kCatalogIconHotY : 100 - 3;
    const Ink ink = InkAround(image_, 100 - 6, top, 100 + 6, top + 6);
    EXPECT_TRUE(ink.inside);
    EXPECT_FALSE(ink.outside);
    set_.CloseTables();
  }
}

// ---- element pick ---------------------------------------------------------

TEST_F(CatalogLayerTest, PickTakesElementsWithinReachOnBothAxes) {
  OpenSet();
  Select(1, "1");
  const GeoRect visible = transform_.VisibleArea();
  const struct {
    int32_t dlon, dlat;
    bool found;
  } cases[] = {{0, 0, true}, {100, 100, true}, {-100, -100, true}, {101, 0, false}, {0, -101, false}};
  for (const auto& c : cases) {
    CatalogElement e;
    uint16_t catalog = 0;
    const bool found = FindElementAt(host_, visible, 18000 + c.dlon, 0 + c.dlat, 100, &e, &catalog);
    EXPECT_EQ(found, c.found) << c.dlon << "," << c.dlat;
    if (found) {
      EXPECT_EQ(e.Name, "east") << "attribute tests do not apply to the pick";
      EXPECT_EQ(catalog, 1);
    }
  }
}

TEST_F(CatalogLayerTest, PickTakesTheFirstCollectedCatalogAndTheLowerId) {
  OpenSet();
  Select(2, "");
  Select(1, "");
  CatalogElement e;
  uint16_t catalog = 0;
  // "inside" (catalog 1, id 1) lies nearer to the point than "hotel", but
  // catalog 2 is collected first.
  ASSERT_TRUE(FindElementAt(host_, transform_.VisibleArea(), 5010, 5010, 100, &e, &catalog));
  EXPECT_EQ(catalog, 2);
  EXPECT_EQ(e.Name, "hotel");
  host_.conditions.Clear();
  Select(1, "");
  // "corner" (id 2) is nearer, "inside" (id 1) is also within reach.
  ASSERT_TRUE(FindElementAt(host_, transform_.VisibleArea(), 2500, 7500, 3000, &e, &catalog));
  EXPECT_EQ(e.Name, "inside") << "within a catalog the lower id wins";
}

TEST_F(CatalogLayerTest, PickWithoutSelectionFindsNothing) {
  OpenSet();
  CatalogElement e;
  uint16_t catalog = 0;
  EXPECT_FALSE(FindElementAt(host_, transform_.VisibleArea(), 5000, 5000, 100, &e, &catalog));
}

TEST_F(CatalogLayerTest, PickPassesOverACatalogThatCannotBeOpened) {
  std::filesystem::remove(f.cat + CCatalogSet::TablePrefix(1) + "def.cat");
  OpenSet();
  Select(1, "");
  Select(2, "");
  CatalogElement e;
  uint16_t catalog = 0;
  ASSERT_TRUE(FindElementAt(host_, transform_.VisibleArea(), 5050, 5050, 100, &e, &catalog));
  EXPECT_EQ(catalog, 2);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "catalog error 5");
}

}  // namespace
}  // namespace tebin::testing
