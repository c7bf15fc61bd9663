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

  // A position typed and gone to.
  testing::OnNextModal([&](Dialog* d) {
    d->SetItemText(CGoToDlg::kLongitude, FormatCoord(vaduz.lon));
    d->SetItemText(CGoToDlg::kLatitude, FormatCoord(vaduz.lat));
    d->ItemAs<QAbstractButton>(IDOK)->click();
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdGoto));
  testing::Settle();
  ASSERT_LT(Apart(Centre(doc), vaduz), Apart(Centre(doc), balzers));

  // Balzers chosen in "Vai a".
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdToolbarRoutes));
  CElementCombo* go = app_->main_window()->toolbar()->box(kBoxGoto);
  go->SetEditText("Balzers,Liechtenstein");
  doc->data().OnRouteBox(kBoxGoto);
  testing::Settle();
  ASSERT_LT(Apart(Centre(doc), balzers), Apart(Centre(doc), vaduz));
  // Somewhere else again, so that the go-to has to move the map.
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
}

}  // namespace
}  // namespace tebin
