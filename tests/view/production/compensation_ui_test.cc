// The compensation tool of the map view over the Monaco set.
#include <QAbstractButton>
#include <QListWidget>

#include "view/production/map_production.h"
#include "tests/view/ui/monaco_view.h"

namespace tebin {
namespace {

class CompensationUiTest : public testing::MonacoViewTest {
 protected:
  CCompensaUI& tool() { return view_->production().compensation(); }
};

TEST_F(CompensationUiTest, TwoClicksEnterAPairThatTheListAndTheMapShow) {
  const GeoPoint theoretical = testing::kMonacoLandmarks[0].geo;
  const GeoPoint real{theoretical.lon + 3000, theoretical.lat - 2000};
  ASSERT_TRUE(view_->ExecuteOwnCommand(CCompensaUI::kCmdNew));
  ASSERT_TRUE(tool().entry_on());
  ASSERT_EQ(map_->compensation_pairs().size(), 2u);  // the two anchors
  tool().OnLButtonUp(theoretical);
  EXPECT_EQ(map_->compensation_pairs().size(), 2u);
  tool().OnLButtonUp(real);
  ASSERT_EQ(map_->compensation_pairs().size(), 3u);
  EXPECT_EQ(map_->compensation_pairs()[2], (CompensationPair{theoretical, real}));

  ASSERT_TRUE(view_->ExecuteOwnCommand(CCompensaUI::kCmdList));
  CBeaconListDlg* list = tool().list_dialog();
  ASSERT_NE(list, nullptr);
  auto* lines = list->ItemAs<QListWidget>(CBeaconListDlg::kList);
  ASSERT_EQ(lines->count(), 3);
  EXPECT_EQ(lines->item(2)->text().toStdString(), CBeaconListDlg::LineOf(2, theoretical, real));
  EXPECT_EQ(lines->item(2)->text().left(6).toStdString(), "003)  ");

  // Shown: a cross at the theoretical point, a circle around the real one.
  ASSERT_TRUE(view_->ExecuteOwnCommand(CCompensaUI::kCmdShow));
  view_->ScrollToPoint(theoretical.lon, theoretical.lat, 200, 150, true, true);
  const QImage picture = view_->CaptureClientBitmap();
  // The marks stand where the pair lies without compensation.
  WindowPoint t;
  map_->SetCompensation(false);
  ASSERT_TRUE(view_->viewport().GeoToWindow(theoretical.lon, theoretical.lat, &t));
  map_->SetCompensation(true);
  ASSERT_TRUE(picture.rect().contains(t.x + 4, t.y + 4));
  EXPECT_EQ(qGray(picture.pixel(t.x + 4, t.y + 4)), 0);
  EXPECT_EQ(qGray(picture.pixel(t.x - 4, t.y + 4)), 0);
}

TEST_F(CompensationUiTest, ClearingAllKeepsTheAnchorsAndAddingFromTheEditsAddsAPair) {
  ASSERT_TRUE(view_->ExecuteOwnCommand(CCompensaUI::kCmdList));
  CBeaconListDlg* list = tool().list_dialog();
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 8; ++i)
    map_->AddCompensationPair(GeoPoint{26711095 + i, 157433469}, GeoPoint{26711095 + 2 * i, 157433469});
  ASSERT_EQ(map_->compensation_pairs().size(), 10u);
  hooks_.QueueAnswer(IDYES);
  list->DeleteAll();
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "Tutti i punti della compensazione verrano eliminati. Vuoi continuare ?");
  EXPECT_EQ(map_->compensation_pairs().size(), 2u);

  list->SetItemText(CBeaconListDlg::kTheoLon, "07.25.00.000");
  list->SetItemText(CBeaconListDlg::kTheoLat, "43.44.00.000");
  list->SetItemText(CBeaconListDlg::kRealLon, "07.25.01.000");
  list->SetItemText(CBeaconListDlg::kRealLat, "");  // an empty edit ends the command
  list->AddFromEdits();
  EXPECT_EQ(map_->compensation_pairs().size(), 2u);
  list->SetItemText(CBeaconListDlg::kRealLat, "43.44.01.000");
  list->AddFromEdits();
  ASSERT_EQ(map_->compensation_pairs().size(), 3u);
  EXPECT_EQ(map_->compensation_pairs()[2].real.lat, ((43 * 60 + 44) * 60 + 1) * 1000);
  EXPECT_EQ(list->ItemAs<QListWidget>(CBeaconListDlg::kList)->count(), 3);
}

}  // namespace
}  // namespace tebin
