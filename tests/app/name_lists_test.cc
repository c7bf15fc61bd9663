// The network's names in the boxes of the program's dialogs, on the Monaco
// sample: boxes built without a document of their own follow the current
// document's network.
#include <QApplication>

#include <map>

#include "tests/app/app_fixture.h"
#include "tests/support/next_modal.h"
#include <QComboBox>
#include <QLineEdit>

#include "app/doc_data.h"
#include "app/kestrin_doc.h"
#include "app/ktr_bars.h"
#include "app/main_frame.h"
#include "foundation/ui/shared_controls.h"
#include "foundation/util/names.h"
#include "netdb/enumerate/mega_code.h"
#include "catalog/engine/element_match.h"
#include "catalog/ui/element_select_dlg.h"
#include "netdb/ui/name_combos.h"
#include "netedit/engine/segment_matching.h"
#include "netedit/ui/segment_select_dlg.h"
#include "route/dialogs/route_params_dlg.h"
#include "route/dialogs/route_stops_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

class NameListsTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    doc_ = dynamic_cast<CKestrinDoc*>(StartApp().OpenDocumentFile(CopySample("monaco")));
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(doc_->network_open());
    QApplication::processEvents();
  }
  CDocData& data() { return doc_->data(); }
  // Row i of a street box: the street of name-index entry i with its type.
  std::string StreetRow(uint32_t i) {
    return data().names()->GetStreetName(data().network().NameIndexEntry(NAME_STREETS, i), true);
  }

  // The box's edit line is made wide enough to show `text` whole.
  static bool Shows(XComboBox* box, const char* text) {
    QApplication::processEvents();
    QLineEdit* edit = box->edit();
    return edit->width() >= edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text));
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(NameListsTest, TheZoneSelectionsStreetValuesAreTheNetworksStreets) {
  uint32_t streets = 0;
  ASSERT_EQ(data().network().GetStreetCount(&streets), 0);
  ASSERT_GT(streets, 100u);
  std::vector<std::string> rows;
  int count = 0;
  testing::OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CSegmentSelectDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->SelectAttribute(SATTR_STREET));
    CElementCombo* box = dialog->value_box();
    count = box->GetCount();
    for (int i : {0, 1, count - 1}) rows.push_back(box->GetItemText(i, nullptr));
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdAreaNew));  // Rete > Zona > Nuovo
  EXPECT_EQ(count, static_cast<int>(streets));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], StreetRow(0));
  EXPECT_EQ(rows[1], StreetRow(1));
  EXPECT_EQ(rows[2], StreetRow(streets - 1));
  EXPECT_FALSE(rows[0].empty());
}

// With a mega index, the route bar's place boxes list it in its own order
// and find a typed address however much of it is typed: the whole row, or
// the name with its level alone.
TEST_F(NameListsTest, TheRouteBarFindsTypedAddressesAmongTheMegaIndexRows) {
  CNetDB& net = data().network();
  CMegaIndexNamer namer(net);
  ASSERT_EQ(net.BuildMegaIndex([&](uint32_t code, uint32_t second) {
    NameKey key;
    namer.GetTexts(&key, code, second);
    return key;
  }), 0);
  data().FillRouteBarBoxes();
  CElementCombo* box = app_->main_window()->toolbar()->box(kBoxGoto);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetCount(), static_cast<int>(net.mega_index().size()));
  int town = -1;
  int street = -1;
  for (size_t i = 0; i < net.mega_index().size(); ++i) {
    const uint32_t kind = MegaKindOf(net.mega_index()[i].code);
    if (kind == MEGA_TOWN && town < 0) town = static_cast<int>(i);
    if (kind == MEGA_TOWN_STREET) street = static_cast<int>(i);
  }
  ASSERT_GE(town, 0);
  ASSERT_GE(street, 0);
  const std::string town_row = box->GetItemText(town, nullptr);
  const std::string town_name = town_row.substr(0, town_row.find(','));
  const std::string street_row = box->GetItemText(street, nullptr);
  for (const std::string& typed : {town_row, town_name + "," + std::string(LevelAbbreviation(MEGA_TOWN)), street_row}) {
    const int found = box->FindItem(-1, typed);
    ASSERT_GE(found, 0) << typed;
    EXPECT_EQ(box->GetItemText(found, nullptr), typed == street_row ? street_row : town_row) << typed;
  }
}

// "Nome Via" lists the street names the condition compares (without their
// road type), "Città" the towns with their province, "Tipo Via" the road
// types; the other attributes take free text.
TEST_F(NameListsTest, TheElementSelectionsValueBoxListsTheNamesItsAttributeCompares) {
  uint32_t streets = 0, towns = 0;
  ASSERT_EQ(data().network().GetStreetCount(&streets), 0);
  ASSERT_EQ(data().network().GetTownCount(&towns), 0);
  struct Seen {
    int count = -1;
    std::string first;
  };
  std::map<int, Seen> seen;
  testing::OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CElementSelectDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    auto* attributes = d->ItemAs<QComboBox>(CElementSelectDlg::kAttributeListId);
    for (int attribute : {kAttrStreetName, kAttrStreetType, kAttrTown, kAttrName}) {
      const int row = attributes->findData(attribute);
      attributes->setCurrentIndex(row);
      Q_EMIT attributes->activated(row);  // as the user's choice
      CElementCombo* box = dialog->value_box();
      seen[attribute] = {box->GetCount(), box->GetCount() > 0 ? box->GetItemText(0, nullptr) : std::string()};
    }
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdCatalogElementSelection));
  const uint32_t first_street = data().network().NameIndexEntry(NAME_STREETS, 0);
  EXPECT_EQ(seen[kAttrStreetName].count, static_cast<int>(streets));
  EXPECT_EQ(seen[kAttrStreetName].first, data().names()->GetStreetName(first_street, false));
  EXPECT_EQ(seen[kAttrStreetType].count, 44);
  EXPECT_EQ(seen[kAttrStreetType].first, "Autostrada");
  EXPECT_EQ(seen[kAttrTown].count, static_cast<int>(towns));
  EXPECT_EQ(seen[kAttrTown].first,
            data().names()->GetTownName(data().network().NameIndexEntry(NAME_TOWNS, 0), true));
  EXPECT_EQ(seen[kAttrName].count, 0);
}

// With a second map set open, the stop editor's Cartina lists both
// networks, and its name boxes list the names of the one chosen: here the
// first set's, from the editor of the second.
TEST_F(NameListsTest, TheStopEditorListsEveryOpenNetworkAndTheChosenOnesNames) {
  auto* second = dynamic_cast<CKestrinDoc*>(app_->OpenDocumentFile(CopySample("liechtenstein")));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->network_open());
  QApplication::processEvents();
  CKestrinDoc* other = doc_;
  uint32_t other_towns = 0;
  ASSERT_EQ(other->data().network().GetTownCount(&other_towns), 0);
  std::vector<std::string> networks;
  int streets = -1;
  std::string first_town;
  int town_count = -1;
  testing::OnNextModal([&](Dialog* d) {
    auto* maps = d->ItemAs<QComboBox>(res::kCtlMapBox);
    for (int i = 0; i < maps->count(); ++i) networks.push_back(maps->itemText(i).toStdString());
    // The network of the other map set, then the towns level.
    maps->setCurrentIndex(maps->findData(static_cast<uint>(other->data().network().network_id())));
    auto* levels = d->ItemAs<QComboBox>(res::kCtlTypeBox);
    levels->setCurrentIndex(1);  // "Città"
    auto* street_box = dynamic_cast<CStreetCombo*>(d->Item(res::kCtlRouteStopsStreetBox));
    auto* zone_box = dynamic_cast<CElementCombo*>(d->Item(res::kCtlRouteStopsZoneBox));
    ASSERT_NE(street_box, nullptr);
    ASSERT_NE(zone_box, nullptr);
    EXPECT_TRUE(Shows(zone_box, "Schellenberg,Liechtenstein"));
    EXPECT_TRUE(Shows(street_box, "Boulevard Albert 1er"));
    streets = street_box->GetCount();
    town_count = zone_box->GetCount();
    first_town = zone_box->GetItemText(0, nullptr);
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdNewRoute));  // Percorsi > Nuovo
  ASSERT_EQ(networks.size(), 2u);
  EXPECT_EQ(networks[0], data().network().header().Commento);
  EXPECT_EQ(networks[1], second->data().network().header().Commento);
  uint32_t other_streets = 0;
  ASSERT_EQ(other->data().network().GetStreetCount(&other_streets), 0);
  EXPECT_EQ(streets, static_cast<int>(other_streets));
  EXPECT_EQ(town_count, static_cast<int>(other_towns));
  EXPECT_EQ(first_town, other->data().names()->GetTownName(other->data().network().NameIndexEntry(NAME_TOWNS, 0), true));
}

// Percorsi > Parametri's fixed start: "Tipo" lists its level's zones, and
// the street box, asked for its list, the streets of the typed zone.
TEST_F(NameListsTest, TheRouteParametersStartBoxesListTheNetworksNames) {
  uint32_t localities = 0, streets = 0;
  ASSERT_EQ(data().network().GetBoroughCount(&localities), 0);
  ASSERT_EQ(data().network().GetStreetCount(&streets), 0);
  int all_streets = -1, zone_rows = -1, zone_streets = -1;
  std::string first_zone;
  testing::OnNextModal([&](Dialog* d) {
    auto* dialog = dynamic_cast<CRouteParamsDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    CRouteStartPage& page = dialog->start();
    dialog->tabs()->SetCurrent(1);  // "Standard"
    auto* levels = page.ItemAs<QComboBox>(res::kCtlTypeBox);
    levels->setCurrentIndex(0);  // "Località", as the user's choice
    Q_EMIT levels->activated(0);
    auto* street_box = dynamic_cast<CStreetCombo*>(page.Item(res::kCtlRouteStandardStreetBox));
    auto* zone_box = dynamic_cast<CElementCombo*>(page.Item(res::kCtlNameBox));
    ASSERT_NE(street_box, nullptr);
    ASSERT_NE(zone_box, nullptr);
    EXPECT_TRUE(Shows(zone_box, "Jardin Exotique,Monaco"));
    EXPECT_TRUE(Shows(street_box, "Boulevard Albert 1er"));
    all_streets = street_box->GetCount();
    zone_rows = zone_box->GetCount();
    first_zone = zone_rows > 0 ? zone_box->GetItemText(0, nullptr) : std::string();
    zone_box->SetEditText("La Condamine,Monaco");
    street_box->DropDownList(false);
    zone_streets = street_box->GetCount();
    street_box->CloseUp();
    d->EndDialog(IDCANCEL);
  });
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdRouteParams));  // Percorsi > Parametri
  EXPECT_EQ(all_streets, static_cast<int>(streets));
  EXPECT_EQ(zone_rows, static_cast<int>(localities));
  EXPECT_EQ(first_zone, data().names()->GetBoroughName(data().network().NameIndexEntry(NAME_BOROUGHS, 0), true));
  EXPECT_GT(zone_streets, 0);
  EXPECT_LT(zone_streets, static_cast<int>(streets));
}

}  // namespace
}  // namespace tebin
