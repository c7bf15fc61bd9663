/*
 * Checks how the traffic dialogs turn the codes of a TrafficLayer into texts. Codes count from 1
 * into the layer's tables, so 0 and numbers past the end give an empty text. The properties dialog
 * shows one message, and its button opens the info dialog when the layer is neither busy nor
 * disabled. The info dialog holds a tree of situations and their messages, and selecting an item
 * there refills the list of rows beside it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTreeWidget>

#include <memory>

#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "fleet/ui/traffic_dialogs.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

class TrafficDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());

    // Each entry is shown as "code - text", for example "RMT - Lavori" for data object code 1.
    // Locations show only their name, so road code 2 gives "A4 Torino".
    layer_.data_object_codes = {{"RMT", "Lavori"}, {"ACC", "Incidente"}};
    layer_.phrase_codes = {{"P1", "Coda"}};
    layer_.attribute_codes = {{"LEN", "Lunghezza"}, {"DLT", "Cancellato"}};
    layer_.locations = {{"A1 Milano", GeoPoint{1, 2}}, {"A4 Torino", GeoPoint{3, 4}}};

    TrafficMessage works;
    works.ref = 11;
    works.data_object_code = 1;
    works.phrase_code = 1;
    works.road_code = 2;
    works.description = "Cantiere";
    works.is_diversion = 1;
    works.attributes = {{1, "3 km"}};
    works.input_time = 1000000000;
    // The copy keeps the codes and the input time of works. Only the fields set below differ, so
    // those are what tell the two messages apart in the tests.
    TrafficMessage deleted = works;
    deleted.ref = 12;
    deleted.description = "Chiuso";
    deleted.is_diversion = 0;
    deleted.attributes = {{2, "si"}};

    TrafficEvent first;
    // Larger than a signed 32-bit integer can hold, so the expected text "4000000000" appears only
    // if the number stays unsigned all the way.
    first.ref = 4000000000u;
    first.description = "Lavori A4";
    first.priority = 3;
    first.relevance = "alta";
    first.status_flag = "A";
    first.note = "n";
    // The largest 16-bit value, which would come out as -1 if it were read as signed.
    first.source_id = 65535;
    first.messages = {works, deleted};
    TrafficEvent empty;
    empty.ref = 7;
    empty.description = "Vuota";
    layer_.situations = {first, empty};
  }
  void TearDown() override { SetCurrentResources(previous_); }

  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::RecordingHooks hooks_;
  TrafficLayer layer_;
};

TEST_F(TrafficDialogTest, PropertiesShowTheMessageFields) {
  const TrafficMessage& m = layer_.situations[0].messages[0];
  CTrafficPropertiesDlg dlg(&layer_, m, layer_.situations[0].ref);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(res::kCtlRef), "11");
  EXPECT_EQ(dlg.ItemText(res::kCtlSitRef), "4000000000");
  EXPECT_EQ(dlg.ItemText(res::kCtlDataObject), "RMT - Lavori");
  EXPECT_EQ(dlg.ItemText(res::kCtlPhrase), "P1 - Coda");
  EXPECT_EQ(dlg.ItemText(res::kCtlRoadEdit), "A4 Torino");
  EXPECT_EQ(dlg.ItemText(res::kCtlTrafficPropertiesDescriptionEdit), "Cantiere");
  EXPECT_EQ(dlg.ItemText(res::kCtlIsDiversion), "Y");
  const std::vector<std::string> input = SplitTimeFields(m.input_time);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dlg.ItemText(res::kCtlInputFirst + i), input[static_cast<size_t>(i)]);
  // 1000000000 seconds after the start of 1970 falls in September 2001, far enough from New Year
  // that no time zone changes the year.
  EXPECT_EQ(input[2], "2001");
  // Only the input time is set in the fixture, so the controls of the other times must stay blank.
  for (int id = 3903; id <= 3914; ++id) EXPECT_EQ(dlg.ItemText(id), "") << id;
  auto* list = dlg.ItemAs<QTreeWidget>(res::kCtlAttributes);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("LEN - Lunghezza"));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("3 km"));
  EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Valore"));
}

// 200, 999 and 77 lie past the ends of their tables and 0 lies before the first entry. The
// attribute with code 77 only has to get through Create, as its row is not checked.
TEST_F(TrafficDialogTest, CodesOutsideTheTablesGiveEmptyTexts) {
  TrafficMessage m;
  m.data_object_code = 200;
  m.phrase_code = 0;
  m.road_code = 999;
  m.attributes = {{77, "x"}};
  CTrafficPropertiesDlg dlg(&layer_, m, 1);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(res::kCtlDataObject), "");
  EXPECT_EQ(dlg.ItemText(res::kCtlPhrase), "");
  EXPECT_EQ(dlg.ItemText(res::kCtlRoadEdit), "");
  EXPECT_EQ(dlg.ItemText(res::kCtlIsDiversion), "N");
  // Starts six ids lower than the same check in the test above, because here the input time is
  // unset as well.
  for (int id = 3897; id <= 3914; ++id) EXPECT_EQ(dlg.ItemText(id), "") << id;
}

TEST_F(TrafficDialogTest, SituationsButtonShowsACopyOnlyWhenTheLayerIsFree) {
  CTrafficPropertiesDlg dlg(&layer_, layer_.situations[0].messages[0], layer_.situations[0].ref);
  ASSERT_TRUE(dlg.Create());
  int shown = 0;
  // Takes the place of showing the info dialog to a user. The layer must not be marked busy by the
  // time this runs.
  dlg.set_show_info([&](CTrafficInfoDlg& info) {
    ++shown;
    ASSERT_TRUE(info.Create());
    EXPECT_EQ(info.tree()->topLevelItemCount(), 2);
    EXPECT_FALSE(layer_.busy);
  });
  // Each flag is tried alone, and either one must be enough to keep the dialog from opening. The
  // last try goes through the button, which also proves that it is connected to OnSituations.
  layer_.busy = true;
  dlg.OnSituations();
  layer_.busy = false;
  layer_.disabled = true;
  dlg.OnSituations();
  EXPECT_EQ(shown, 0);
  layer_.disabled = false;
  auto* b = qobject_cast<QAbstractButton*>(dlg.Item(res::kCtlSituations));
  ASSERT_NE(b, nullptr);
  b->click();
  EXPECT_EQ(shown, 1);
}

TEST_F(TrafficDialogTest, InfoTreeHoldsSituationsAndMessagesWithTheirClasses) {
  CTrafficInfoDlg dlg(&layer_, layer_.situations);
  ASSERT_TRUE(dlg.Create());
  QTreeWidget* tree = dlg.tree();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("Lavori A4"));
  // One message of class 4 ("DLT") makes the whole situation class 4.
  EXPECT_EQ(first->data(0, CTrafficInfoDlg::kClassRole).toInt(), 4);
  ASSERT_EQ(first->childCount(), 2);
  // The class of each item is kept as item data under kClassRole. The first message stays in class
  // 1 although its situation is raised to 4 by the second.
  EXPECT_EQ(first->child(0)->data(0, CTrafficInfoDlg::kClassRole).toInt(), 1);
  EXPECT_EQ(first->child(1)->data(0, CTrafficInfoDlg::kClassRole).toInt(), 4);
  EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
  EXPECT_EQ(dlg.list()->headerItem()->text(0), QStringLiteral("Nome"));
}

TEST_F(TrafficDialogTest, SelectingAnItemListsItsRows) {
  CTrafficInfoDlg dlg(&layer_, layer_.situations);
  ASSERT_TRUE(dlg.Create());
  QTreeWidget* tree = dlg.tree();
  // Changing the current item is what refills the list, so ShownRows has to be read again after
  // each change.
  tree->setCurrentItem(tree->topLevelItem(0));
  TrafficRows rows = dlg.ShownRows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Ref", "4000000000"}));
  EXPECT_EQ(rows[2].second, "3");
  EXPECT_EQ(rows[6].second, "65535");
  // The situation has no road code of its own. The name comes from its messages, which is why the
  // situation without messages has an empty text here.
  EXPECT_EQ(rows[7], (std::pair<std::string, std::string>{"Road Code", "A4 Torino"}));

  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
  rows = dlg.ShownRows();
  // Nine fixed rows, then one row for each attribute, and this message has one.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].second, "12");
  EXPECT_EQ(rows[1].second, "RMT - Lavori");
  // Compared with the formatter's own output, so this checks that the right time is in the row and
  // not how it is written.
  EXPECT_EQ(rows[4].second, FormatTrafficTime(1000000000));
  EXPECT_EQ(rows[5].second, "");
  EXPECT_EQ(rows[8], (std::pair<std::string, std::string>{"Is Diversion Flag", "N"}));
  EXPECT_EQ(rows[9], (std::pair<std::string, std::string>{"DLT - Cancellato", "si"}));

  // A situation without messages: an empty road row, and the list replaced.
  tree->setCurrentItem(tree->topLevelItem(1));
  rows = dlg.ShownRows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[7], (std::pair<std::string, std::string>{"Road Code", ""}));
}

// Calls MessageRows directly, without a dialog. Times left at their default must give empty texts
// and not a date.
TEST_F(TrafficDialogTest, MessageWithoutTimesHasEmptyTimeRows) {
  TrafficMessage m;
  const TrafficRows rows = MessageRows(layer_, m);
  EXPECT_EQ(rows[4].second, "");
  EXPECT_EQ(rows[5].second, "");
  EXPECT_EQ(rows[6].second, "");
}

}  // namespace
}  // namespace tebin
