// The field glass over the real Monaco set: its settings in the map-set
// file, the scale box within the set's limits, the picture it shows around
// the mouse and the scale list of each view's map set.
#include "view/ui/field_glass_dlg.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tebin/core/ini_file.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

using testing::FakeDocument;
using testing::kMonacoLandmarks;
using testing::MonacoSet;
using testing::MonacoViewTest;
using testing::Rgb;

class FieldGlassTest : public MonacoViewTest {
 protected:
  void TearDown() override {
    glass_.reset();
    MonacoViewTest::TearDown();
  }
  // The user picks an entry of the scale list.
  void ChooseScale(int index) {
    auto* combo = glass_->ItemAs<QComboBox>(CFieldGlassDlg::kScaleCombo);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  std::unique_ptr<CFieldGlassDlg> glass_ = std::make_unique<CFieldGlassDlg>();
};

TEST_F(FieldGlassTest, SettingsRoundTripThroughTheMapSetFile) {
  // No [FieldGlass] section: the default zoom.
  glass_->ReadSettings(view_.get(), set_.ktr());
  EXPECT_EQ(glass_->scale(), 200000.0);
  EXPECT_EQ(view_->field_glass_scale(), 200000.0);
  EXPECT_EQ(glass_->state_rect(), WindowRectState{});

  {
    IniFile ini(set_.ktr());
    ASSERT_TRUE(ini.Load());
    ini.SetString("FieldGlass", "State", "10,20,310,220");
    ini.SetString("FieldGlass", "Scale", "15.000");
    ASSERT_TRUE(ini.Save());
  }
  glass_->ReadSettings(view_.get(), set_.ktr());
  EXPECT_EQ(glass_->state_rect(), (WindowRectState{10, 20, 310, 220}));
  EXPECT_EQ(view_->field_glass_scale(), 15000.0);

  // The writer stores the view's own copy of the zoom.
  view_->SetFieldGlassScale(25000.0);
  glass_->WriteSettings(view_.get(), set_.ktr());
  IniFile ini(set_.ktr());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.GetString("FieldGlass", "State", ""), "10,20,310,220");
  EXPECT_EQ(ini.GetString("FieldGlass", "Scale", ""), "25000");

  // A zoom of 0 would be divided by: the previous one stays.
  ini.SetString("FieldGlass", "Scale", "0");
  ASSERT_TRUE(ini.Save());
  glass_->ReadSettings(view_.get(), set_.ktr());
  EXPECT_EQ(glass_->scale(), 15000.0);

  // The view writes them with its own settings.
  view_->WriteViewSettings();
  IniFile after(set_.ktr());
  ASSERT_TRUE(after.Load());
  EXPECT_EQ(after.GetString("FieldGlass", "Scale", ""), "15000");
}

TEST_F(FieldGlassTest, TypedScaleOutsideTheLimitsBecomesTheLimit) {
  ASSERT_TRUE(glass_->Open(view_.get()));
  EXPECT_TRUE(glass_->shown());
  // [SCALES] of the set replaced the template's list.
  EXPECT_EQ(glass_->scale_list().size(), 5u);
  // Each row starts from the scale the row before left.
  const struct {
    const char* typed;
    double scale;
    const char* shown;  // the box afterwards
  } cases[] = {
      {"1.000", 2500.0, "2500"},  // below the 2.500 minimum
      {"20.000", 20000.0, "20.000"},
      {"0", 2500.0, "2500"},
      {"20.000", 20000.0, "20.000"},
      {"-3", 2500.0, "2500"},
      {"scala", 2500.0, "2500"},  // no number: the one in force stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    glass_->SetItemText(CFieldGlassDlg::kScaleCombo, c.typed);
    glass_->ItemAs<QPushButton>(IDOK)->click();  // Enter
    EXPECT_EQ(glass_->scale(), c.scale);
    EXPECT_EQ(glass_->ItemText(CFieldGlassDlg::kScaleCombo), c.shown);
    EXPECT_EQ(view_->field_glass_scale(), c.scale);
  }

  ChooseScale(2);  // "10.000"
  EXPECT_EQ(glass_->scale(), 10000.0);
  EXPECT_EQ(view_->field_glass_scale(), 10000.0);
}

TEST_F(FieldGlassTest, ShowsTheMapAroundTheMouseOfTheView) {
  ASSERT_TRUE(glass_->Open(view_.get()));
  ChooseScale(2);  // "10.000": the view's own zoom
  ASSERT_EQ(glass_->scale(), 10000.0);
  const auto& port = kMonacoLandmarks[2];
  WindowPoint w;
  ASSERT_TRUE(view_->viewport().GeoToWindow(port.geo.lon, port.geo.lat, &w));
  glass_->Follow(view_.get(), w);
  const QImage& picture = glass_->picture();
  const int top = glass_->picture_top();
  const QPoint centre(picture.width() / 2, top + (picture.height() - 2 * top) / 2);
  EXPECT_EQ(picture.pixel(centre) & 0xFFFFFF, Rgb(port.rgb) & 0xFFFFFF);

  // Hidden by its close box, shown again by the command.
  glass_->close();  // the close box
  EXPECT_FALSE(glass_->shown());
  glass_->Toggle(view_.get());
  EXPECT_TRUE(glass_->shown());
}

TEST_F(FieldGlassTest, EachMapSetBringsItsOwnScaleList) {
  ASSERT_TRUE(glass_->Open(view_.get()));
  EXPECT_EQ(glass_->scale_list().front(), CKestrinView::zoom_dialog()->scale_list().front());

  MonacoSet other;
  {
    IniFile ini(other.ktr());
    ASSERT_TRUE(ini.Load());
    ini.SetString("SCALES", "scale1", "7.000");
    ini.SetString("SCALES", "scale2", "14.000");
    ini.SetString("SCALES", "scale3", "");
    ASSERT_TRUE(ini.Save());
  }
  auto map = other.Open();
  ASSERT_NE(map, nullptr);
  FakeDocument doc(map.get(), other.ktr());
  CKestrinView second;
  doc.AddView(&second);
  second.SetFieldGlassScale(30000.0);
  glass_->SetView(&second);
  EXPECT_EQ(glass_->scale_list(), (std::vector<std::string>{"7.000", "14.000"}));
  EXPECT_EQ(glass_->scale(), 30000.0);
  EXPECT_EQ(glass_->ItemText(CFieldGlassDlg::kScaleCombo), "30000");
  glass_->ForgetView(&second);
  doc.RemoveView(&second);
}

}  // namespace
}  // namespace tebin
