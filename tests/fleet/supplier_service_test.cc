// The coordinate supplier's service with two conversations: each keeps its
// own advise loops, a vehicle stays followed while some loop on it lasts,
// and a conversation that ends takes its loops with it.
#include "tools/coord_supplier/supplier_service.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tebin/ipc/client.h"
#include "tebin/ipc/server.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

class SupplierServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_.set_server(&server_);
    ASSERT_TRUE(server_.Register(dir_.path(), "Dalvero")) << server_.error();
    for (ipc::IpcClient* c : {&first_, &second_}) {
      c->set_idle_hook([this] { server_.Pump(0); });
      ASSERT_TRUE(c->Connect(dir_.path(), "Dalvero", SupplierService::kTopic)) << c->error();
    }
  }
  // Lets the server see what the clients did outside a transaction.
  void Settle() {
    for (int i = 0; i < 10; ++i) server_.Pump(10);
  }

  testing::TempDir dir_;
  SupplierService service_{std::vector<TrackPoint>{{1, 2, 0.0f, 0}, {3, 4, 0.0f, 1}}, 1};
  ipc::IpcServer server_{&service_};
  ipc::IpcClient first_, second_;
};

TEST_F(SupplierServiceTest, AVehicleStaysFollowedUntilItsLastLoopEnds) {
  ASSERT_TRUE(first_.StartAdvise("Element0", ipc::kFormatText));
  ASSERT_TRUE(first_.StartAdvise("Element2", ipc::kFormatText));
  ASSERT_TRUE(second_.StartAdvise("Element0", ipc::kFormatText));
  ASSERT_TRUE(second_.StartAdvise("Element1", ipc::kFormatText));
  EXPECT_EQ(service_.advised(), (std::set<int>{0, 1, 2}));

  ASSERT_TRUE(first_.StopAdvise("Element0"));
  EXPECT_EQ(service_.advised(), (std::set<int>{0, 1, 2})) << "the second still follows vehicle 0";
  ASSERT_TRUE(second_.StopAdvise("Element0"));
  EXPECT_EQ(service_.advised(), (std::set<int>{1, 2}));
}

TEST_F(SupplierServiceTest, AnEndedConversationTakesItsLoopsWithIt) {
  ASSERT_TRUE(first_.StartAdvise("Element0", ipc::kFormatText));
  ASSERT_TRUE(first_.StartAdvise("Element2", ipc::kFormatText));
  ASSERT_TRUE(second_.StartAdvise("Element0", ipc::kFormatText));
  first_.Disconnect();
  Settle();
  EXPECT_EQ(server_.connection_count(), 1u);
  EXPECT_EQ(service_.advised(), (std::set<int>{0}));
  EXPECT_EQ(service_.AdviseStep(&server_, 0), 1) << "the second's loop still gets its position";
}

}  // namespace
}  // namespace tebin
