// The go-to dialog converting between an address and a position on the
// shared sample network, and the point dialog's signs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "netdb/db/net_db.h"
#include "foundation/geo/angle_text.h"
#include "netdb/naming/element_names.h"
#include "view/places/goto_dialog.h"
#include "view/places/small_dialogs.h"
#include "tests/support/network/test_network.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "netdb/ui/name_combos.h"
#include "foundation/ui/xcombo_box.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

RoadTypeNames RoadTypes() {
  RoadTypeNames t;
  for (int i = 0; i < kRoadTypeCount; ++i) t.full[i] = "Tipo" + std::to_string(i);
  t.full[0] = "Via";
  t.full[5] = "Piazza";
  t.abbreviation[5] = "P.za";
  return t;
}

class Host : public NameComboHost {
 public:
  Host(CNetDB* db, ElementNames* names) : db_(db), names_(names) {}
  CNetDB* net() override { return db_; }
  ElementNames* names() override { return names_; }

 private:
  CNetDB* db_;
  ElementNames* names_;
};

class GoToDlgTest : public ::testing::Test {
 protected:
  GoToDlgTest() : resources_(std::string(TEBIN_SOURCE_DIR) + "/res/") {}
  ~GoToDlgTest() override {
    dlg_.reset();
    SetCurrentStringTable(nullptr);
    SetCurrentResources(previous_);
  }
  void SetUp() override {
    testing::EnsureTestApplication();
    previous_ = SetCurrentResources(&resources_);
    resources_.SetLanguage(kLanguageItalian);
    resources_.LoadStrings(&strings_);
    SetCurrentStringTable(&strings_);
    net_ = testing::BuildSampleNetwork(dir_.path(), 7, 0);
    ASSERT_EQ(testing::OpenNetwork(&db_, net_), 0);
    names_ = std::make_unique<ElementNames>(db_, RoadTypes(), SearchRadii{500, 30000});
    const DBData& h = db_.header();
    db_.towns().SetRect(net_.town_milano, GeoRect{h.X1, h.Y1, h.X2, h.Y2});
    host_ = std::make_unique<Host>(&db_, names_.get());
    dlg_ = std::make_unique<CGoToDlg>(host_.get(), NameListScratch{net_.temp});
    ASSERT_TRUE(dlg_->Create());
  }
  void Type(int id, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(dlg_->Item(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromLatin1(text));  // as typed: sends EN_CHANGE
    QApplication::processEvents();
  }

  Resources resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  testing::RecordingHooks hooks_;
  testing::TempDir dir_;
  testing::SampleNetwork net_;
  CNetDB db_;
  std::unique_ptr<ElementNames> names_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<CGoToDlg> dlg_;
};

TEST_F(GoToDlgTest, AddressConvertsToTheMiddleOfItsStretch) {
  // The whole street in Milano: its rectangle's middle.
  dlg_->address.zone = MakeZoneRef(net_.town_milano, ZONE_TOWN);
  dlg_->address.street = net_.streets.via_rovigo;
  dlg_->zone_box()->SetEditText("Milano");
  dlg_->street_box()->SetEditText(names_->GetStreetName(net_.streets.via_rovigo, true));
  qobject_cast<QComboBox*>(dlg_->Item(CGoToDlg::kLevelCombo))->setCurrentIndex(1);  // towns
  Type(CGoToDlg::kNumber, "0");  // no number: the whole street
  ASSERT_EQ(dlg_->edited_side(), CGoToDlg::kAddress);
  dlg_->Convert();
  EXPECT_EQ(dlg_->edited_side(), CGoToDlg::kNone);
  const std::string lon = dlg_->ItemText(CGoToDlg::kLongitude);
  const std::string lat = dlg_->ItemText(CGoToDlg::kLatitude);
  ASSERT_FALSE(lon.empty());
  GeoRect street;
  for (uint32_t s = 1; s <= db_.LastId(kSegmentKind); ++s) {
    if (!db_.IsValidSegmentId(s) || db_.segments().GetStreetId(s) != net_.streets.via_rovigo) continue;
    for (uint32_t n : {db_.segments().GetNode1(s), db_.segments().GetNode2(s)})
      street.Include(GeoPoint{db_.nodes().GetLongitude(n), db_.nodes().GetLatitude(n)});
  }
  EXPECT_NEAR(ParseAngle(lon), (static_cast<double>(street.west) + street.east) / 2, 1);
  EXPECT_NEAR(ParseAngle(lat), (static_cast<double>(street.north) + street.south) / 2, 1);
  EXPECT_TRUE(hooks_.boxes().empty());
}

TEST_F(GoToDlgTest, CoordinatesConvertToTheNearestAddressButZeroDoesNot) {
  Type(CGoToDlg::kLongitude, "0");
  Type(CGoToDlg::kLatitude, "0");
  ASSERT_EQ(dlg_->edited_side(), CGoToDlg::kCoordinates);
  dlg_->Convert();
  EXPECT_EQ(dlg_->address.segment, 0u);
  // 100 units above segments[1].
  Type(CGoToDlg::kLongitude, FormatCoord(33020000 + 30000).c_str());
  Type(CGoToDlg::kLatitude, FormatCoord(163650000 + 1600).c_str());
  dlg_->Convert();
  EXPECT_EQ(dlg_->address.segment, net_.segments[1]);
  EXPECT_EQ(dlg_->address.street, db_.segments().GetStreetId(net_.segments[1]));
  EXPECT_EQ(dlg_->street_box()->GetEditText(), names_->GetStreetName(dlg_->address.street, true));
}

TEST_F(GoToDlgTest, TypingACoordinateAfterTheAddressSwitchesTheDirectionBack) {
  Type(CGoToDlg::kNumber, "12");
  EXPECT_EQ(dlg_->edited_side(), CGoToDlg::kAddress);
  Type(CGoToDlg::kLongitude, "9.10");
  EXPECT_EQ(dlg_->edited_side(), CGoToDlg::kCoordinates);
  Type(CGoToDlg::kNumber, "14");
  EXPECT_EQ(dlg_->edited_side(), CGoToDlg::kAddress);
  EXPECT_EQ(dlg_->ItemText(CGoToDlg::kLongitude), "");  // the address side clears them
}

TEST_F(GoToDlgTest, UnknownStreetKeepsTheDialogOpen) {
  dlg_->street_box()->SetEditText("Via Inesistente");
  qobject_cast<QAbstractButton*>(dlg_->Item(1))->click();
  QApplication::processEvents();
  EXPECT_TRUE(dlg_->isVisible());
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Non esiste una via con tale nome!");
}

// The point dialog takes a position only when both texts are angles: any
// other text is refused with a message that says what is expected, kept as
// typed, with the focus on its box.
TEST_F(GoToDlgTest, ThePointDialogRefusesATextThatIsNoAngleAndKeepsIt) {
  const struct {
    const char* lon;
    const char* lat;
    int box;
    const char* says;
  } cases[] = {
      {"abc", "47.08", CPointDlg::kLongitude, "Longitudine non valida"},
      {"99.99.99", "47.08", CPointDlg::kLongitude, "Longitudine non valida"},
      {"", "47.08", CPointDlg::kLongitude, "Longitudine non valida"},
      {"--9.31", "47.08", CPointDlg::kLongitude, "Longitudine non valida"},
      {"181", "47.08", CPointDlg::kLongitude, "Longitudine non valida"},
      {"9.31", "+-47", CPointDlg::kLatitude, "Latitudine non valida"},
      {"9.31", "47,08", CPointDlg::kLatitude, "Latitudine non valida"},
      {"9.31", "91", CPointDlg::kLatitude, "Latitudine non valida"},
  };
  for (const auto& c : cases) {
    CPointDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SetItemText(CPointDlg::kLongitude, c.lon);
    dialog.SetItemText(CPointDlg::kLatitude, c.lat);
    const size_t boxes = hooks_.boxes().size();
    dialog.ItemAs<QAbstractButton>(IDOK)->click();
    EXPECT_TRUE(dialog.isVisible()) << c.lon << " " << c.lat;
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1) << c.lon << " " << c.lat;
    EXPECT_EQ(hooks_.boxes().back().text.rfind(c.says, 0), 0u) << hooks_.boxes().back().text;
    EXPECT_EQ(dialog.ItemText(CPointDlg::kLongitude), c.lon);
    EXPECT_EQ(dialog.ItemText(CPointDlg::kLatitude), c.lat);
    EXPECT_EQ(dialog.focusWidget(), dialog.Item(c.box)) << c.lon << " " << c.lat;
    EXPECT_EQ(dialog.lon, 0);
    EXPECT_EQ(dialog.lat, 0);
  }
  CPointDlg dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.SetItemText(CPointDlg::kLongitude, " -12.30");
  dialog.SetItemText(CPointDlg::kLatitude, "+47.08.30.500");
  const size_t boxes = hooks_.boxes().size();
  dialog.ItemAs<QAbstractButton>(IDOK)->click();
  EXPECT_EQ(hooks_.boxes().size(), boxes);
  EXPECT_EQ(dialog.result_code(), IDOK);
  EXPECT_EQ(dialog.lon, -45000000);
  EXPECT_EQ(dialog.lat, ParseAngle("47.08.30.500"));
}

TEST(PointDlgTest, TheSignIsTheDialogs) {
  EXPECT_EQ(CPointDlg::ParseSignedAngle("-12.30"), -45000000);
  EXPECT_EQ(CPointDlg::ParseSignedAngle("+12.30"), 45000000);
  EXPECT_EQ(CPointDlg::ParseSignedAngle("12.30"), 45000000);
}

}  // namespace
}  // namespace tebin
