// Where a catalog element lies, as the element dialog and the element
// browser find it on the Monaco sample's network: an element added at a
// clicked point proposes the address there and is confirmed as proposed;
// in the browser the zone and street boxes list the network's names, a
// chosen locality gives its CAP, an added element is located from its
// address and "Vai" takes the map to it.
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "app/doc_data.h"
#include "catalog/engine/catalog_set.h"
#include "catalog/ui/catalog_browser_dlg.h"
#include "catalog/ui/element_dlg.h"
#include "catalog/ui/element_pages.h"
#include "foundation/ui/shared_controls.h"
#include "foundation/ui/xcombo_list.h"
#include "netdb/naming/element_names.h"
#include "netdb/ui/name_combos.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

// "BNP-Paribas Monaco La Condamine", element 3 of "Banche", on Boulevard
// Albert 1er in La Condamine (the points file of the sample catalogs).
constexpr GeoPoint kBankPoint{26717358, 157440379};
constexpr const char* kBankStreet = "Boulevard Albert 1er";
constexpr const char* kBankZone = "La Condamine,Monaco";
constexpr int kLocalityLevel = 1;  // "Tipo": "Località"

class ElementPlacesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    StartOnSample("monaco", &doc_, &view_);
    ASSERT_TRUE(data().catalogs().opened());
    banks_ = data().catalogs().FindCatalogByName("Banche");
    ASSERT_NE(banks_, 0);
  }
  CDocData& data() { return doc_->data(); }
  uint32_t MaxElementId() { return data().catalogs().Record(banks_)->MaxElementId; }
  CatalogElement Element(uint32_t id) {
    CCatalogTable* table = nullptr;
    EXPECT_EQ(data().catalogs().OpenTable(banks_, &table), 0);
    CatalogElement e;
    if (table != nullptr) table->ReadElement(id, &e);
    return e;
  }
  static void Press(Dialog* dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->Item(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // "Tipo" chosen as the user does.
  static void ChooseLevel(CElementPlacePage& page, int level) {
    auto* kinds = page.ItemAs<QComboBox>(CElementPlacePage::kZoneKindId);
    ASSERT_NE(kinds, nullptr);
    kinds->setCurrentIndex(level);
    Q_EMIT kinds->activated(level);
  }
  // The box's list dropped (refilled by the page) and its first row clicked.
  static void ChooseFirstRow(XComboBox* box) {
    box->DropDownList(false);
    QApplication::processEvents();
    ASSERT_GT(box->GetCount(), 0);
    QTest::mouseClick(box->list(), Qt::LeftButton, {}, QPoint(8, 6));
    box->CloseUp();
  }
  // The middle of the longest segment of `street` in `locality` drawn
  // without shape points: a click there finds that segment.
  GeoPoint MiddleOfStreet(const std::string& street, const std::string& locality) {
    CNetDB& net = data().network();
    uint32_t street_id = 0, last = 0, longest = 0;
    EXPECT_EQ(net.SearchStreetIndex(street, 0, &street_id, true), 0);
    const uint32_t borough = data().names()->FindZoneByName(locality, ZONE_BOROUGH);
    EXPECT_NE(borough, 0u) << locality;
    EXPECT_EQ(net.GetLastSegmentId(&last), 0);
    GeoPoint middle{};
    for (uint32_t seg = 1; seg <= last; ++seg) {
      if (!net.IsValidSegmentId(seg) || net.segments().GetStreetId(seg) != street_id) continue;
      if (net.segments().GetBoroughId(seg) != borough) continue;
      if (net.segments().GetPointId(seg) != 0 || net.segments().GetLength(seg) <= longest) continue;
      longest = net.segments().GetLength(seg);
      const GeoPoint a = net.nodes().GetPosition(net.segments().GetNode1(seg));
      const GeoPoint b = net.nodes().GetPosition(net.segments().GetNode2(seg));
      middle = GeoPoint{a.lon / 2 + b.lon / 2, a.lat / 2 + b.lat / 2};
    }
    EXPECT_GT(longest, 20u) << street;
    return middle;
  }
  static double Metres(GeoPoint a, GeoPoint b) {
    // Thousandths of an arc-second; a metre is about 32 of them in latitude
    // and 23 in longitude at Monaco.
    const double dx = (a.lon - b.lon) / 23.0;
    const double dy = (a.lat - b.lat) / 32.0;
    return std::sqrt(dx * dx + dy * dy);
  }

  CKestrinDoc* doc_ = nullptr;
  CKestrinView* view_ = nullptr;
  uint16_t banks_ = 0;
};

TEST_F(ElementPlacesTest, AnElementAddedAtAClickedPointIsConfirmedWithTheAddressFoundThere) {
  data().element_selection().Clear();
  data().element_selection().Add(ElementCondition{banks_, 0, 0, ""});  // the catalog proposed
  const GeoPoint click = MiddleOfStreet(kBankStreet, kBankZone);
  view_->ZoomToArea(GeoPoint{click.lon - 20000, click.lat + 20000}, GeoPoint{click.lon + 20000, click.lat - 20000});
  QApplication::processEvents();
  const uint32_t before = MaxElementId();

  std::string street, zone, post_code;
  int level = -1;
  testing::OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CElementDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    CElementPlacePage& page = dialog->pages().place();
    street = page.street_box()->GetEditText();
    zone = page.zone_box()->GetEditText();
    level = page.ItemAs<QComboBox>(CElementPlacePage::kZoneKindId)->currentIndex();
    post_code = page.ItemText(CElementPlacePage::kPostCodeId);
    page.SetItemText(CElementPlacePage::kNameId, "Sportello nuovo");
    Press(d, IDOK);  // Conferma
    if (d->isVisible()) d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogAddElement));
  WindowPoint p;
  ASSERT_TRUE(view_->viewport().GeoToWindow(click.lon, click.lat, &p));
  QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(p.x, p.y));
  QApplication::processEvents();

  // Full names, as the page's checks find them again.
  EXPECT_EQ(street.rfind(kBankStreet, 0), 0u) << street;
  EXPECT_EQ(zone, kBankZone);
  EXPECT_EQ(level, kLocalityLevel);
  EXPECT_EQ(post_code, "98000");
  for (const auto& box : hooks_.boxes()) ADD_FAILURE() << box.text;
  ASSERT_EQ(MaxElementId(), before + 1);
  const CatalogElement added = Element(before + 1);
  EXPECT_EQ(added.Name, "Sportello nuovo");
  EXPECT_EQ(added.Street, street);
  EXPECT_EQ(added.ZoneName, kBankZone);
  // Where it was clicked: a pixel is a few metres at this scale.
  EXPECT_LT(Metres(GeoPoint{added.Lon, added.Lat}, click), 10.0);
}

TEST_F(ElementPlacesTest, TheBrowserListsTheNetworksPlacesLocatesAnAddedElementAndGoesToIt) {
  uint32_t localities = 0, streets = 0;
  ASSERT_EQ(data().network().GetBoroughCount(&localities), 0);
  ASSERT_EQ(data().network().GetStreetCount(&streets), 0);
  const uint32_t before = MaxElementId();
  int zone_rows = -1, street_rows = -1;
  std::string first_zone, post_code;
  bool added_row = false;

  testing::OnNextModal([&](Dialog* chooser) {
    auto* catalogs = chooser->ItemAs<QComboBox>(res::kCtlCatalogChooserCatalogBox);
    ASSERT_NE(catalogs, nullptr);
    catalogs->setCurrentIndex(catalogs->findData(static_cast<uint>(banks_)));
    testing::OnNextModal([&](Dialog* d) {
      auto* browser = dynamic_cast<CCatalogBrowserDlg*>(d);
      ASSERT_NE(browser, nullptr);
      CElementPlacePage& page = browser->pages().place();
      page.SetItemText(CElementPlacePage::kNameId, "Sportello nuovo");
      ChooseLevel(page, kLocalityLevel);
      zone_rows = page.zone_box()->GetCount();
      first_zone = page.zone_box()->GetItemText(0, nullptr);
      // A chosen locality gives its CAP; the street box then lists its streets.
      page.zone_box()->SetEditText(kBankZone);
      ChooseFirstRow(page.zone_box());
      post_code = page.ItemText(CElementPlacePage::kPostCodeId);
      page.zone_box()->SetEditText(kBankZone);
      page.street_box()->DropDownList(false);
      street_rows = page.street_box()->GetCount();
      page.street_box()->CloseUp();
      page.street_box()->SetEditText(kBankStreet);
      page.SetItemInt(CElementPlacePage::kHouseNumberId, 0);  // the sample's streets carry no numbers
      const int rows = browser->list()->RowCount();
      Press(d, CCatalogBrowserDlg::kAddId);
      added_row = browser->list()->RowCount() == rows + 1;
      // The new row chosen, then "Vai".
      for (int i = 0; i < browser->list()->RowCount(); ++i) {
        QTreeWidgetItem* row = browser->list()->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toUInt() == before + 1) browser->list()->setCurrentItem(row);
      }
      Press(d, CCatalogBrowserDlg::kGoToId);
      if (d->isVisible()) d->EndDialog(IDCANCEL);
    });
    Press(chooser, IDOK);  // Apri
    if (chooser->isVisible()) chooser->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogOpen));  // Cataloghi > Apri
  QApplication::processEvents();

  EXPECT_EQ(zone_rows, static_cast<int>(localities));
  EXPECT_FALSE(first_zone.empty());
  EXPECT_NE(first_zone.find(','), std::string::npos) << first_zone;  // "name,parent"
  EXPECT_EQ(post_code, "98000");
  EXPECT_GT(street_rows, 0);
  EXPECT_LT(street_rows, static_cast<int>(streets));
  for (const auto& box : hooks_.boxes()) ADD_FAILURE() << box.text;
  EXPECT_TRUE(added_row);
  ASSERT_EQ(MaxElementId(), before + 1);
  const CatalogElement added = Element(before + 1);
  EXPECT_EQ(added.Street.rfind(kBankStreet, 0), 0u) << added.Street;
  ASSERT_NE(added.Lon, kNoCoordinate);
  EXPECT_LT(Metres(GeoPoint{added.Lon, added.Lat}, kBankPoint), 300.0);
  // "Vai": the map is centred on the element.
  WindowPoint p;
  ASSERT_TRUE(view_->viewport().GeoToWindow(added.Lon, added.Lat, &p));
  EXPECT_NEAR(p.x, view_->width() / 2, 2);
  EXPECT_NEAR(p.y, view_->height() / 2, 2);
}

}  // namespace
}  // namespace tebin
