// The segment viewer on a hand-checked segment of the sample network:
// segment 7 of the main line (street "Straße Süd", town Milano, level 7,
// way to the end, lorries, priority 7, toll, a stop sign at its end node).
#include "netedit/ui/segment_viewer.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "netdb/naming/element_names.h"
#include "tests/support/network/test_network.h"
#include "tests/netedit/sample_network_dialog_test.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"

namespace tebin {
namespace {

using testing::TypeNames;

class SegmentViewerTest : public testing::SampleNetworkDialogTest {
 protected:
  // The frame was given pointers to db_ and names_, which belong to the base fixture, so it has to
  // go before them.
  ~SegmentViewerTest() override { frame_.reset(); }
  void SetUp() override {
    // An ASSERT that fails in the base SetUp() returns from that function alone. This wrapper
    // stops here as well, before db_ and names_ are used.
    ASSERT_NO_FATAL_FAILURE(SampleNetworkDialogTest::SetUp());
    frame_ = std::make_unique<CShowSegFrame>(&db_, names_.get());
  }
  SegmentInfo Info(uint32_t segment) {
    SegmentInfo info;
    EXPECT_EQ(GetSegmentInfo(db_, segment, &info), 0);
    return info;
  }
  // The page is part of the address because control numbers repeat: 3567 is the segment's id on
  // page 0 and a node's id on page 5.
  std::string Text(int page, int id) { return frame_->sheet().show_page(page)->ItemText(id); }

  std::unique_ptr<CShowSegFrame> frame_;
};

TEST_F(SegmentViewerTest, ShowsTheFieldsOfAPickedSegment) {
  EXPECT_TRUE(frame_->isHidden());
  frame_->ShowSegment(Info(net_.segments[7]));
  EXPECT_FALSE(frame_->isHidden());

  EXPECT_EQ(Text(0, 3567), std::to_string(net_.segments[7]));
  // The literal is split because a hex escape takes in all hex digits that follow; without the
  // breaks, the "e" after DF and the "d" after FC would become part of the escapes.
  EXPECT_EQ(Text(0, 3269), "Stra\xDF" "e S\xFC" "d,A0");
  EXPECT_EQ(Text(0, 3031), "");
  EXPECT_EQ(Text(0, 3475), "Milano");
  EXPECT_EQ(Text(0, 3467), "Milano");
  EXPECT_EQ(Text(0, 3032), "Lombardia");
  EXPECT_EQ(Text(0, 3034), "Italia");
  EXPECT_EQ(Text(0, 3036), "Italia");
  EXPECT_FALSE(Text(0, 3003).empty());

  // Segment 7 has way 7 % 3 = 1, shown as "Verso Fine". As 7 % 4 is not 0 its capacity is 3, shown
  // as "TIR", and level 7 is shown as "70".
  EXPECT_EQ(Text(1, 3754), "Verso Fine");
  EXPECT_EQ(Text(1, 3763), "Nessuno");
  EXPECT_EQ(Text(1, 3765), "Stop");
  EXPECT_EQ(Text(1, 3759), "TIR");
  EXPECT_EQ(Text(1, 3729), "70");
  EXPECT_EQ(Text(1, 3732), "7");
  EXPECT_EQ(Text(1, 3471), "0");

  EXPECT_EQ(Text(2, 3402), "Tempi (secondi)");
  EXPECT_EQ(Text(2, 3010), "L");
  // Compared with the record read afresh from the network, so the check holds whatever times the
  // sample contains.
  EXPECT_EQ(Text(2, 3711), std::to_string(Info(net_.segments[7]).segment.times[0][0]));

  EXPECT_EQ(Text(3, 3686), "0");
  EXPECT_EQ(Text(4, 3040), "S\xEC");  // toll
  EXPECT_EQ(Text(4, 3039), "No");
}

TEST_F(SegmentViewerTest, NodesPageSwitchesEndsAndShowsEmptyZonesForNoZone) {
  frame_->ShowSegment(Info(net_.branch_segment));
  CShowSegPage* nodes = frame_->sheet().show_page(5);
  EXPECT_EQ(Text(5, 3567), std::to_string(net_.nodes[5]));
  // The start node, nodes[5], lies in no zone. All six zone fields must be empty rather than show
  // the zone of the segment or of the other end.
  for (int id : {3031, 3475, 3467, 3032, 3034, 3036}) EXPECT_EQ(Text(5, id), "") << id;
  // The same page is filled again for the end node, which does have a zone, so the fields empty a
  // moment ago now show it.
  nodes->ItemAs<QRadioButton>(res::kCtlEnd)->click();
  EXPECT_EQ(Text(5, 3567), std::to_string(net_.branch_node));
  EXPECT_EQ(Text(5, 3475), "Milano");
  EXPECT_EQ(Text(5, 3036), "Italia");
}

TEST_F(SegmentViewerTest, ClosingHidesAndKeepsTheCopy) {
  int cleared = 0;
  frame_->set_on_close([&] { ++cleared; });
  frame_->ShowSegment(Info(net_.segments[7]));
  frame_->close();
  EXPECT_TRUE(frame_->isHidden());
  EXPECT_EQ(cleared, 1);
  // Closing hides the frame and calls the handler once but leaves the segment's data and the
  // filled pages in place.
  EXPECT_EQ(frame_->sheet().info.segment.id, net_.segments[7]);
  EXPECT_EQ(Text(1, 3765), "Stop");
}

TEST_F(SegmentViewerTest, WideAreaNetworkShowsOneRowOfThreeTimes) {
  // The old frame points to db_, so it is destroyed before db_ is closed and opened again on
  // another network.
  frame_.reset();
  ASSERT_EQ(db_.Close(), 0);
  testing::TempDir wide_dir;
  testing::SampleNetwork wide = testing::BuildSampleNetwork(wide_dir.path(), 8, 1);
  ASSERT_EQ(testing::OpenNetwork(&db_, wide), 0);
  frame_ = std::make_unique<CShowSegFrame>(&db_, names_.get());
  frame_->ShowSegment(Info(wide.segments[3]));
  CShowSegPage* times = frame_->sheet().show_page(2);
  // The row is now labelled "1", where the first network has "L" for the same control, and the
  // labels of the other rows are empty.
  EXPECT_EQ(Text(2, 3010), "1");
  EXPECT_EQ(Text(2, 3013), "");
  EXPECT_EQ(Text(2, 3028), "");
  EXPECT_FALSE(Text(2, 3023).empty());
  // Band 3 shown, band 4 hidden and the next row hidden together prove one row of three times.
  // isHidden() is used because a page that is not in front is never visible.
  EXPECT_FALSE(times->Item(res::kCtlSegmentViewTimesMondayBand3)->isHidden());
  EXPECT_TRUE(times->Item(res::kCtlSegmentViewTimesMondayBand4)->isHidden());
  EXPECT_TRUE(times->Item(res::kCtlSegmentViewTimesTuesdayBand1)->isHidden());
}

}  // namespace
}  // namespace tebin
