// Strumenti > Vai al Punto (Ctrl+G) on the Liechtenstein sample after a
// place was chosen in the route tool bar's "Vai a" box: the dialog shows the
// chosen place, not a position typed before, and Conferma lands there.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "app/doc_names_topic.h"
#include "app/ktr_bars.h"
#include "foundation/geo/angle_text.h"
#include "netdb/naming/place_search.h"
#include "netdb/ui/name_combos.h"
#include "tebin/res/command_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"
#include "view/places/goto_dialog.h"

namespace tebin {
namespace {

class GotoChosenPlaceTest : public testing::RouteAppFixture {
 protected:
  GeoPoint PlaceOf(CKestrinDoc* doc, const std::string& text) {
    GeoRect r;
    EXPECT_TRUE(doc->data().names_topic().FindPlace(text, kNoMegaIndex, &r)) << text;
    return GeoPoint{static_cast<int32_t>((static_cast<int64_t>(r.west) + r.east) / 2),
                    static_cast<int32_t>((static_cast<int64_t>(r.north) + r.south) / 2)};
  }
  // The geographic point at the middle of the view.
  static GeoPoint Centre(CKestrinDoc* doc) {
    CKestrinView* view = ViewOf(doc);
    GeoPoint g;
    EXPECT_TRUE(view->viewport().WindowToGeo(view->viewport().client_width() / 2,
                                             view->viewport().client_height() / 2, &g));
    return g;
  }
  static double Apart(GeoPoint a, GeoPoint b) {
    return std::hypot(static_cast<double>(a.lon) - b.lon, static_cast<double>(a.lat) - b.lat);
  }
};

TEST_F(GotoChosenPlaceTest, APlaceChosenInVaiALeavesNoOldPositionInTheDialog) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  Activate(doc);
  const GeoPoint vaduz = PlaceOf(doc, "Vaduz,Liechtenstein");
  const GeoPoint balzers = PlaceOf(doc, "Balzers,Liechtenstein");

  // A fresh dialog: no level chosen yet, coordinates of 16 characters.
  int level = 0;
  std::string lon_typed, lat_typed;
  testing::OnNextModal([&](Dialog* d) {
    level = d->ItemAs<QComboBox>(CGoToDlg::kLevelCombo)->currentIndex();
    for (auto [id, typed] : {std::pair{CGoToDlg::kLongitude, &lon_typed}, std::pair{CGoToDlg::kLatitude, &lat_typed}}) {
      auto* box = d->ItemAs<QLineEdit>(id);
      box->setFocus();
      QTest::keyClicks(box, "12345678901234567890123456789");
      *typed = box->text().toStdString();
    }
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
  EXPECT_EQ(level, -1) << "a level is chosen before the person chose one";
  EXPECT_EQ(lon_typed.size(), 16u);
  EXPECT_EQ(lat_typed.size(), 16u);

  // A position typed and gone to, and one refused as outside the set (kept
  // for the person to mend): either is forgotten once Balzers is chosen in
  // "Vai a".
  const struct {
    const char* name;
    std::string lon, lat;
    bool refused;
  } typed[] = {
      {"gone to", FormatCoord(vaduz.lon), FormatCoord(vaduz.lat), false},
      {"outside the set", "100.00.00", "10.00.00", true},
  };
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolbarRoutes));
  for (const auto& position : typed) {
    SCOPED_TRACE(position.name);
    // Away from Balzers, so that the go-to has to move the map.
    ViewOf(doc)->ScrollToPoint(vaduz.lon, vaduz.lat, -1, -1, true, true);
    testing::Settle();
    const size_t boxes = hooks_.boxes().size();
    testing::OnNextModal([&](Dialog* d) {
      d->SetItemText(CGoToDlg::kLongitude, position.lon);
      d->SetItemText(CGoToDlg::kLatitude, position.lat);
      d->ItemAs<QAbstractButton>(IDOK)->click();
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
    testing::Settle();
    ASSERT_EQ(hooks_.boxes().size(), boxes + (position.refused ? 1 : 0));
    ASSERT_LT(Apart(Centre(doc), vaduz), Apart(Centre(doc), balzers));

    CElementCombo* go = app_->main_window()->toolbar()->box(kBoxGoto);
    go->SetEditText("Balzers,Liechtenstein");
    doc->data().OnRouteBox(kBoxGoto);
    testing::Settle();
    ASSERT_LT(Apart(Centre(doc), balzers), Apart(Centre(doc), vaduz));
    ViewOf(doc)->ScrollToPoint(vaduz.lon, vaduz.lat, -1, -1, true, true);
    testing::Settle();

    std::string lon_shown = "?", lat_shown = "?", zone_shown;
    testing::OnNextModal([&](Dialog* d) {
      lon_shown = d->ItemText(CGoToDlg::kLongitude);
      lat_shown = d->ItemText(CGoToDlg::kLatitude);
      zone_shown = dynamic_cast<CGoToDlg*>(d)->zone_box()->GetEditText();
      d->ItemAs<QAbstractButton>(IDOK)->click();
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
    testing::Settle();
    EXPECT_EQ(lon_shown, "");
    EXPECT_EQ(lat_shown, "");
    EXPECT_EQ(zone_shown.rfind("Balzers", 0), 0u) << zone_shown;
    EXPECT_LT(Apart(Centre(doc), balzers), Apart(Centre(doc), vaduz)) << "Conferma went to the old position";
    EXPECT_EQ(hooks_.boxes().size(), boxes + (position.refused ? 1 : 0));
  }
}

// Tab through the street box after a position was typed: an empty box
// stays empty with no street chosen (an empty street is a valid value);
// typed text is still completed to the first street it begins.
TEST_F(GotoChosenPlaceTest, TabThroughTheStreetBoxChoosesOnlyWhatWasTyped) {
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  Activate(doc);
  const struct {
    const char* typed;
    const char* shown;  // the start of the text after Tab
    bool chosen;
  } cases[] = {
      {"", "", false},
      {"abtsw", "Abtswingertweg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string shown = "?";
    int chosen = -2;
    bool left = false;
    testing::OnNextModal([&](Dialog* d) {
      auto* go = dynamic_cast<CGoToDlg*>(d);
      d->SetItemText(CGoToDlg::kLongitude, "9.31.00");
      d->SetItemText(CGoToDlg::kLatitude, "47.08.00");
      CStreetCombo* street = go->street_box();
      street->SetEditText("");
      street->edit()->setFocus();
      QTest::keyClicks(street->edit(), c.typed);
      QTest::keyClick(street->edit(), Qt::Key_Tab);
      shown = street->GetEditText();
      chosen = street->GetCurSel();
      left = !street->edit()->hasFocus();
      d->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
    EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown;
    EXPECT_EQ(shown.empty(), c.shown[0] == '\0') << shown;
    EXPECT_EQ(chosen >= 0, c.chosen) << chosen;
    EXPECT_TRUE(left) << "Tab moves on";
  }
}

}  // namespace
}  // namespace tebin
