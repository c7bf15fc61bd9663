// The segment editor on segment 7 of the sample network (street "Straße
// Süd", level 7, way to the end, lorries, priority 7, toll, stop at its end).
#include "netedit/ui/segment_editor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "netdb/db/result_codes.h"
#include "netdb/edit/topology.h"
#include "netdb/naming/element_names.h"
#include "netedit/ui/zone_pages.h"
#include "tests/support/network/test_network.h"
#include "tests/netedit/sample_network_dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "foundation/ui/shared_controls.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

using testing::TypeNames;

// Drives the segment editor against a freshly built sample network: a test opens the dialog on a
// segment, acts on its boxes, confirms or cancels, then reads back what was stored. Open writes
// through to the database unless the test brings its own write service, so its results are read
// with Info. OpenForModifyTool passes no write service, and its edits reach the caller's vector
// through ApplyToSelection after a confirm. Both fill `info` before Create and keep the dialog in
// dlg_, so a second open destroys the first dialog and ends references to it.
class SegmentEditorTest : public testing::SampleNetworkDialogTest {
 protected:
  // The dialog holds pointers to db_ and names_, which the base fixture owns, so it has to go
  // before they do.
  ~SegmentEditorTest() override { dlg_.reset(); }
  SegmentInfo Info(uint32_t segment) {
    SegmentInfo info;
    EXPECT_EQ(GetSegmentInfo(db_, segment, &info), 0);
    return info;
  }
  // An editor that writes through the network, opened on `segment`.
  CSegmentDataDlg& Open(uint32_t segment, SegmentEditorServices services = {}) {
    // Filled in only when the caller left it empty, so a test can replace the write with a stub,
    // or pass just another service and still write for real.
    if (!services.write) services.write = [this](const SegmentInfo& s) { return WriteEditedSegment(db_, s); };
    dlg_ = std::make_unique<CSegmentDataDlg>(&db_, names_.get(), std::move(services));
    // Has to precede Create: the pages show the values found in `info`.
    dlg_->info = Info(segment);
    EXPECT_TRUE(dlg_->Create());
    return *dlg_;
  }
  // The editor as the modify tool runs it on the picked segments.
  CSegmentDataDlg& OpenForModifyTool(const std::vector<SegmentInfo>& selection) {
    dlg_ = std::make_unique<CSegmentDataDlg>(&db_, names_.get());
    dlg_->show_confirm_all = 0;
    // Runs before Create, since the fields the selection shares decide which boxes come up
    // enabled.
    dlg_->FindCommonFields(selection);
    dlg_->info = selection[0];
    EXPECT_TRUE(dlg_->Create());
    return *dlg_;
  }
  QComboBox* Combo(Dialog& page, int id) { return page.ItemAs<QComboBox>(id); }
  // A user's pick: the box reports it as the user's selection does.
  static void Pick(QComboBox* box, int index) {
    // setCurrentIndex alone does not emit activated, which Qt keeps for user choices. Tests that
    // need the editor to react to the choice use Pick; those that only need a value present at
    // confirm set the index directly.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
  }
  // Button 1 confirms and button 2 cancels, as the result codes checked after the clicks show.
  void Click(int id) { dlg_->ItemAs<QPushButton>(id)->click(); }

  std::unique_ptr<CSegmentDataDlg> dlg_;
};

TEST_F(SegmentEditorTest, LoadsTheSegmentIntoThePages) {
  const uint32_t seg = net_.segments[7];
  CSegmentDataDlg& dlg = Open(seg);
  EXPECT_EQ(dlg.toponymy().ItemText(res::kCtlSegmentEditNamesSegmentLabel), std::to_string(seg));
  // The literal is split because a hex escape takes in as many hex digits as follow: without the
  // breaks, the "e" after \xDF and the "d" after \xFC would become part of the escapes. "A0" is
  // the abbreviation that TypeNames gives road type 0.
  EXPECT_EQ(dlg.toponymy().ItemText(res::kCtlSegmentEditNamesRoadBox), "Stra\xDF" "e S\xFC" "d,A0");
  EXPECT_EQ(dlg.toponymy().ItemText(res::kCtlSegmentEditNamesTownLabel), "Milano");
  EXPECT_EQ(dlg.fields().IsButtonChecked(res::kCtlTowardsEnd), 1);  // "Verso Fine"
  // In this box the index is the level itself; choosing 5 in the confirm test stores level 5. Box
  // 3759 does the same for the vehicle class.
  EXPECT_EQ(Combo(dlg.fields(), 3729)->currentIndex(), 7);
  EXPECT_EQ(Combo(dlg.fields(), 3759)->currentIndex(), 3);
  EXPECT_EQ(Combo(dlg.fields(), 3765)->currentText(), "STOP");
  EXPECT_EQ(Combo(dlg.fields(), 3732)->currentIndex(), 7);
  // The first index of `times` is the day and the second the time band, so [0][0] is Monday's
  // first band.
  EXPECT_EQ(dlg.times().ItemText(res::kCtlSegmentEditTimesMondayBand1), std::to_string(Info(seg).segment.times[0][0]));
  EXPECT_EQ(dlg.options().IsButtonChecked(res::kCtlTollRoad), 1);  // toll
  EXPECT_TRUE(dlg.ItemAs<QPushButton>(res::kCtlConfirmAll)->isVisible());
  // Columns headed by the starts of the network's time bands.
  EXPECT_EQ(dlg.times().ItemText(res::kCtlSegmentEditTimesBand1Header), "07:00");
  EXPECT_EQ(dlg.times().ItemText(res::kCtlSegmentEditTimesBand3Header), "09:30");
  ASSERT_NE(dlg.tabs(), nullptr);
  const char* const titles[] = {"Toponomastica", "Dati",    "Tempi",   "Tempi di svolta", "Opzioni", "Strade",
                                "Localit\xE0",   "Citt\xE0", "Province", "Regioni",         "Stati",   "Nazioni"};
  // An assert, because the loops below index the tabs up to 11.
  ASSERT_EQ(dlg.tabs()->count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dlg.tabs()->tab_bar()->tabText(i), ToQString(titles[i])) << i;
  // The zone pages follow the five segment pages, so level 0 sits on tab 5 and level 6 on tab 11.
  for (int level = 0; level < 7; ++level) EXPECT_EQ(dlg.tabs()->Page(5 + level), dlg.zone_page(level)) << level;
}

TEST_F(SegmentEditorTest, ConfirmWritesDirectionLevelAndStreet) {
  const uint32_t seg = net_.segments[7];
  const SegmentInfo before = Info(seg);
  CSegmentDataDlg& dlg = Open(seg);
  dlg.fields().ItemAs<QRadioButton>(res::kCtlBothWays)->click();  // "Bidirezionale"
  Combo(dlg.fields(), 3729)->setCurrentIndex(5);
  const std::string rovigo = names_->GetStreetName(net_.streets.via_rovigo, true);
  QComboBox* street = Combo(dlg.toponymy(), 3269);
  // The row is looked up by its text, so the test does not depend on the order of the list.
  // findText gives -1 when nothing matches, and setting that index would clear the box instead of
  // choosing a street.
  const int row = street->findText(ToQString(rovigo));
  ASSERT_GE(row, 0);
  street->setCurrentIndex(row);
  Click(1);

  EXPECT_EQ(dlg.result_code(), kSegmentEditConfirm);
  EXPECT_TRUE(hooks_.boxes().empty());
  const SegmentInfo after = Info(seg);
  EXPECT_EQ(ClassWay(after.segment.class_byte), WAY_BOTH);
  EXPECT_EQ(ClassLevel(after.segment.class_byte), 5);
  // Way, level and capacity share one byte, so a change to the first two must leave the capacity
  // bits as they were.
  EXPECT_EQ(ClassCapacity(after.segment.class_byte), ClassCapacity(before.segment.class_byte));
  EXPECT_EQ(after.segment.street_id, net_.streets.via_rovigo);
  EXPECT_EQ(after.segment.priority, before.segment.priority);
  EXPECT_EQ(after.segment.flags, before.segment.flags);
  EXPECT_EQ(after.sign2, before.sign2);
}

TEST_F(SegmentEditorTest, CancelChangesNothing) {
  const uint32_t seg = net_.segments[7];
  const SegmentInfo before = Info(seg);
  CSegmentDataDlg& dlg = Open(seg);
  dlg.fields().ItemAs<QRadioButton>(res::kCtlTowardsStart)->click();
  Combo(dlg.fields(), 3729)->setCurrentIndex(2);
  dlg.fields().SetItemText(res::kCtlSegmentEditDataEvenEdit, "2");
  Click(2);
  EXPECT_EQ(dlg.result_code(), kSegmentEditCancel);
  // Cancel must leave both copies alone: the one in the dialog and the one in the database.
  EXPECT_EQ(dlg.info.segment, before.segment);
  EXPECT_EQ(Info(seg).segment, before.segment);
}

TEST_F(SegmentEditorTest, InvalidValuesShowTheMessageAndKeepTheDialogOpen) {
  const uint32_t seg = net_.segments[7];
  const SegmentInfo before = Info(seg);
  struct Case {
    int id;
    const char* text;
    const char* message;
  };
  // The last three values are one past the top of their ranges. 65536 and 4294967296 would wrap to
  // 0 in 16 and 32 bits, so the range has to be checked before the number is narrowed.
  const Case cases[] = {
      {3035, "3", "Deve essere inserito un numero pari!"},
      {3037, "4", "Deve essere inserito un numero dispari!"},
      {3471, "91", "Digitare un numero intero compreso tra -90 e 90."},
      {3033, "65536", "Digitare un numero intero compreso tra 0 e 65535."},
      {3042, "4294967296", "Digitare un numero intero compreso tra 0 e 4294967295."},
  };
  for (const Case& c : cases) {
    // A recorder for each case, so a count of one means the message came from this case and not
    // from an earlier one.
    testing::RecordingHooks hooks;
    CSegmentDataDlg& dlg = Open(seg);
    dlg.fields().SetItemText(c.id, c.text);
    Click(1);
    ASSERT_EQ(hooks.boxes().size(), 1u) << c.id;
    EXPECT_EQ(hooks.boxes()[0].text, c.message);
    EXPECT_TRUE(dlg.isVisible()) << c.id;
    EXPECT_EQ(Info(seg).segment, before.segment) << c.id;
  }
  // An odd-number box holding 0 passes.
  CSegmentDataDlg& dlg = Open(seg);
  dlg.fields().SetItemText(res::kCtlSegmentEditDataOddEdit, "0");
  Click(1);
  EXPECT_EQ(dlg.result_code(), kSegmentEditConfirm);
}

TEST_F(SegmentEditorTest, RefusedWriteShowsItsCodeAndKeepsTheCopy) {
  const uint32_t seg = net_.segments[7];
  SegmentEditorServices services;
  // Fails without touching the database, so what follows shows only how the editor handles a
  // refusal.
  services.write = [](const SegmentInfo&) { return static_cast<int>(DBERR_BAD_UPZONE); };
  CSegmentDataDlg& dlg = Open(seg, services);
  const SegmentInfo copy = dlg.info;
  Combo(dlg.fields(), 3729)->setCurrentIndex(2);
  Click(1);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_NE(hooks_.boxes()[0].text.find(std::to_string(DBERR_BAD_UPZONE)), std::string::npos);
  EXPECT_TRUE(dlg.isVisible());
  // The level chosen above must not stay in `info` when the write fails.
  EXPECT_EQ(dlg.info.segment, copy.segment);
}

TEST_F(SegmentEditorTest, ToponymyTypeNoneStoresNoUpperZone) {
  const uint32_t seg = net_.segments[7];
  CSegmentDataDlg& dlg = Open(seg);
  // Index 0 of this box means no upper zone, 2 towns and 3 provinces. Towns come first so that the
  // list has rows to lose when the type goes back to none.
  Pick(Combo(dlg.toponymy(), 3046), 2);  // towns: the list fills
  EXPECT_GT(Combo(dlg.toponymy(), 3203)->count(), 0);
  Pick(Combo(dlg.toponymy(), 3046), 0);
  EXPECT_EQ(Combo(dlg.toponymy(), 3203)->count(), 0);
  Click(1);
  EXPECT_EQ(Info(seg).segment.up_zone, 0u);
}

TEST_F(SegmentEditorTest, ModifyToolOffersOnlyCommonDirectionAndClass) {
  std::vector<SegmentInfo> selection = {Info(net_.segments[7]), Info(net_.segments[3])};
  const bool same_way = ClassWay(selection[0].segment.class_byte) == ClassWay(selection[1].segment.class_byte);
  // Gives both segments the same capacity (bits 0-1) but different ways (bits 2-3), and keeps the
  // second one's level in the upper bits. If both ways are 1, the second becomes (1 + 1) % 3 = 2,
  // stored as 2 << 2 = 8; way 2 wraps round to 0. Ways that differ already are kept.
  selection[1].segment.class_byte = static_cast<uint8_t>(
      (selection[1].segment.class_byte & ~0x0F) | (selection[0].segment.class_byte & 0x03) |
      (same_way ? ((ClassWay(selection[0].segment.class_byte) + 1) % 3) << 2 : selection[1].segment.class_byte & 0x0C));
  // Copied after the class byte was adjusted, so the later comparisons are with what the editor
  // was given, not with the database.
  const std::vector<SegmentInfo> before = selection;

  CSegmentDataDlg& dlg = OpenForModifyTool(selection);
  EXPECT_FALSE(dlg.ItemAs<QPushButton>(res::kCtlConfirmAll)->isVisible());
  // The ways differ, so direction is closed; the capacities match, so the vehicle class stays
  // open. Level and street are closed in this mode even when one segment is picked.
  EXPECT_FALSE(dlg.fields().Item(res::kCtlBothWays)->isEnabled());
  EXPECT_TRUE(dlg.fields().Item(res::kCtlSegmentEditDataPassabilityBox)->isEnabled());
  EXPECT_FALSE(dlg.fields().Item(res::kCtlLevelBox)->isEnabled());
  EXPECT_FALSE(dlg.toponymy().Item(res::kCtlSegmentEditNamesRoadBox)->isEnabled());
  EXPECT_FALSE(dlg.turn_times().Item(res::kCtlSegmentEditTurnTimesStartNodeSegment1)->isEnabled());
  EXPECT_EQ(dlg.fields().ItemText(res::kCtlSegmentEditDataLengthMetresEdit), "0");  // disabled boxes show 0

  Pick(Combo(dlg.fields(), 3759), 1);  // starts a time recomputation too
  // Typed after the class pick, because the times recomputed for the new class would otherwise
  // take its place.
  dlg.times().SetItemText(res::kCtlSegmentEditTimesMondayBand1, "77");
  Click(1);
  ASSERT_EQ(dlg.result_code(), kSegmentEditConfirm);
  dlg.ApplyToSelection(selection);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(ClassCapacity(selection[i].segment.class_byte), 1) << i;
    // The two ways differ, so this also shows that the first segment's way was not copied onto the
    // second.
    EXPECT_EQ(ClassWay(selection[i].segment.class_byte), ClassWay(before[i].segment.class_byte)) << i;
    EXPECT_EQ(ClassLevel(selection[i].segment.class_byte), ClassLevel(before[i].segment.class_byte)) << i;
    EXPECT_EQ(selection[i].segment.street_id, before[i].segment.street_id) << i;
    EXPECT_EQ(selection[i].segment.length, before[i].segment.length) << i;
    EXPECT_EQ(selection[i].segment.flags, before[i].segment.flags) << i;
  }
  // The times page's table goes into the first segment only.
  EXPECT_EQ(selection[0].segment.times[0][0], 77u);
  EXPECT_EQ(selection[1].segment.times[0][0], before[1].segment.times[0][0]);
}

// The modify tool edits one segment as it edits several: direction and
// vehicle class only. Its other values show, and the times recomputed on a
// class change start from them.
TEST_F(SegmentEditorTest, OneSegmentPickedShowsNoValueInItsDisabledBoxesAndEditsOnlyDirectionAndClass) {
  const uint32_t seg = net_.segments[7];
  std::vector<SegmentInfo> selection = {Info(seg)};
  // With a real length of 0, the "0" expected in the disabled box below would prove nothing.
  ASSERT_GT(selection[0].segment.length, 0u);
  const SegmentInfo before = selection[0];
  CSegmentDataDlg& dlg = OpenForModifyTool(selection);
  for (int id : {res::kCtlSegmentEditNamesRoadBox, res::kCtlTypeBox, res::kCtlNameBox})
    EXPECT_FALSE(dlg.toponymy().Item(id)->isEnabled()) << id;
  for (int id : {res::kCtlLevelBox, res::kCtlPostcodeEdit, res::kCtlSegmentEditDataLengthMetresEdit})
    EXPECT_FALSE(dlg.fields().Item(id)->isEnabled()) << id;
  EXPECT_FALSE(dlg.turn_times().Item(res::kCtlSegmentEditTurnTimesStartNodeSegment1)->isEnabled());
  for (int id : {res::kCtlBothWays, res::kCtlSegmentEditDataPassabilityBox})
    EXPECT_TRUE(dlg.fields().Item(id)->isEnabled()) << id;
  EXPECT_EQ(dlg.toponymy().ItemText(res::kCtlSegmentEditNamesRoadBox), "");
  // -1 is Qt's index for a box with no choice.
  EXPECT_EQ(Combo(dlg.fields(), 3729)->currentIndex(), -1);
  EXPECT_EQ(dlg.fields().ItemText(res::kCtlSegmentEditDataLengthMetresEdit), "0");
  EXPECT_EQ(dlg.fields().ItemText(res::kCtlPostcodeEdit), "");

  // A change of class recomputes the times from the segment's own level and
  // length: the times of that class, not of an empty segment.
  const int other_class = (ClassCapacity(before.segment.class_byte) + 1) % 4;
  // The modulo keeps the new class within 0 to 3 and different from the old one: class 3 gives (3
  // + 1) % 4 = 0.
  Pick(Combo(dlg.fields(), 3759), other_class);
  Click(1);
  ASSERT_EQ(dlg.result_code(), kSegmentEditConfirm);
  dlg.ApplyToSelection(selection);
  const SegmentRecord& r = selection[0].segment;
  EXPECT_EQ(ClassCapacity(r.class_byte), other_class);
  EXPECT_EQ(ClassLevel(r.class_byte), ClassLevel(before.segment.class_byte));
  EXPECT_EQ(ClassWay(r.class_byte), ClassWay(before.segment.class_byte));
  EXPECT_EQ(r.length, before.segment.length);
  EXPECT_EQ(r.street_id, before.segment.street_id);
  // zip is a character array, so it is compared as a string; EXPECT_EQ would compare addresses.
  EXPECT_STREQ(r.zip, before.segment.zip);
  EXPECT_NE(r.times[0][0], 0u) << "times recomputed from a blank segment";
}

TEST_F(SegmentEditorTest, ZonePageChangesRefreshTheToponymyNames) {
  CSegmentDataDlg& dlg = Open(net_.segments[7]);
  QComboBox* streets = Combo(dlg.toponymy(), 3269);
  const int street_rows = streets->count();
  const QString shown = streets->currentText();
  CZoneRecordPage* street_page = dlg.zone_page(0);
  ASSERT_NE(street_page, nullptr);
  street_page->SetItemText(ZoneRecordNameEdit(0), "Via Nuova");
  ASSERT_TRUE(street_page->Add());
  EXPECT_EQ(streets->count(), street_rows + 1);
  // Compares the text and not the index, because the new street may be sorted in ahead of the
  // chosen one and shift its row.
  EXPECT_EQ(streets->currentText(), shown);

  // A report from a page of another level than "Tipo" shows, or one that
  // only showed an element, refreshes nothing.
  Pick(Combo(dlg.toponymy(), 3046), 3);  // provinces
  QComboBox* zones = Combo(dlg.toponymy(), 3203);
  const int zone_rows = zones->count();
  // Sends the dialog the message of a zone page: the level is added to the message number, the
  // code travels in WPARAM and the page in LPARAM. The cast to ZoneRecordPageLink comes first
  // because the receiver gets a bare integer and can only turn it back into the pointer type that
  // was sent.
  const auto report = [&](int level, int code) {
    SendMessage(&dlg, kRecordPageMessage + static_cast<uint32_t>(level), static_cast<WPARAM>(code),
                reinterpret_cast<LPARAM>(static_cast<ZoneRecordPageLink*>(dlg.zone_page(level))));
  };
  ShireRecord bergamo;
  ASSERT_EQ(db_.GetShire(net_.shire_bergamo, &bergamo), 0);
  // Added straight to the database, past the zone pages, so no report goes out and the list stays
  // out of date until one is sent by hand.
  testing::NetworkBuilder(&db_).Shire("Lodi", bergamo.up_zone);
  // Level 2 is not the level shown, and code 3 only reports an element being shown; neither may
  // pick up the new province. Code 0 from level 3 does.
  report(2, 0);
  report(3, 3);
  EXPECT_EQ(zones->count(), zone_rows);
  report(3, 0);
  EXPECT_EQ(zones->count(), zone_rows + 1);
}

// Rows 6 and 7 of the turn times are never used: greyed, they hold 0 in
// boxes as narrow as the other rows', before and after the segment loads.
TEST_F(SegmentEditorTest, UnusedTurnTimeRowsHoldZeroInNumberBoxes) {
  CSegmentDataDlg& dlg = Open(net_.segments[7]);
  CSegmentTurnTimesPage& page = dlg.turn_times();
  // Row 1 is in use, so its width is the measure for the unused rows.
  const int width = page.Item(res::kCtlSegmentEditTurnTimesStartNodeSegment1)->maximumWidth();
  for (int id : {res::kCtlSegmentEditTurnTimesStartNodeSegment6, res::kCtlSegmentEditTurnTimesStartNodeSegment7,
                 res::kCtlSegmentEditTurnTimesEndNodeSegment6, res::kCtlSegmentEditTurnTimesEndNodeSegment7}) {
    EXPECT_EQ(page.ItemText(id), "0") << id;
    EXPECT_FALSE(page.Item(id)->isEnabled()) << id;
    EXPECT_EQ(page.Item(id)->maximumWidth(), width) << id;
  }
}

TEST_F(SegmentEditorTest, SignChangeRescalesTurnTimesThroughTheDocument) {
  int calls = 0;
  SegmentEditorServices services;
  services.rescale_turn_times = [&](const NodeRecord&, const NodeRecord&, int new1, int new2, int old1, int old2,
                                    uint8_t(&times)[10]) {
    ++calls;
    EXPECT_EQ(new1, 3);
    EXPECT_EQ(old1, 0);
    EXPECT_EQ(new2, old2);
    // Ten values cover five rows for each end of the segment. All are set to 9, so checking the
    // first start row and the fifth end row covers both ends of the array.
    for (uint8_t& t : times) t = 9;
  };
  CSegmentDataDlg& dlg = Open(net_.segments[7], services);
  Pick(Combo(dlg.fields(), 3763), 3);
  // One pick means one rescale, although Pick both moves the index and emits activated.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dlg.turn_times().ItemText(res::kCtlSegmentEditTurnTimesStartNodeSegment1), "9");
  EXPECT_EQ(dlg.turn_times().ItemText(res::kCtlSegmentEditTurnTimesEndNodeSegment5), "9");
  // The new sign becomes the old one for the next change, which then rescales from 3 and not from
  // 0 again.
  EXPECT_EQ(dlg.previous_sign1, 3);
}

}  // namespace
}  // namespace tebin
