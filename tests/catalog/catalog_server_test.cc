// The conversation server for client programs over the local socket: the
// topics it answers, the three route items with their texts, element lines
// pushed to the one client of the conversation, and the line's fields.
#include <gtest/gtest.h>

#include "catalog/engine/catalog_table.h"
#include "catalog/server/catalog_server.h"
#include "catalog/server/element_line.h"
#include "tests/support/temp_dir.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/frame.h"

namespace tebin::testing {
namespace {

class FakeHost : public CatalogServerHost {
 public:
  bool has_document() override { return document; }
  std::optional<RouteFigures> RouteValues() override { return route; }
  void ConversationStarted() override { ++started; }
  bool document = true;
  int started = 0;
  std::optional<RouteFigures> route;
};

class CatalogServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Register(dir.path())) << server.error(); }
  std::unique_ptr<ipc::IpcClient> Client(const std::string& topic) {
    auto c = std::make_unique<ipc::IpcClient>();
    c->set_idle_hook([this] { server.Pump(0); });
    connected = c->Connect(dir.path(), "Tebin", topic, 2000);
    return c;
  }
  std::string Ask(ipc::IpcClient& c, const std::string& item, bool* ok) {
    std::string data;
    *ok = c.Request(item, ipc::kFormatText, &data, 2000);
    return data;
  }
  // Pumps both ends until the client got `n` pushes.
  bool Pushed(ipc::IpcClient& c, size_t n) {
    for (int i = 0; i < 400 && pushes.size() < n; ++i) {
      server.Pump(1);
      c.Pump(1);
    }
    return pushes.size() >= n;
  }

  TempDir dir;
  FakeHost host;
  CatalogServer server{&host};
  bool connected = false;
  std::vector<std::pair<std::string, std::string>> pushes;
};

TEST_F(CatalogServerTest, TopicsAreAnsweredOnlyWithADocument) {
  struct Case {
    const char* topic;
    bool document;
    bool answered;
    const char* as;
  } cases[] = {
      {"", true, true, "Catalog"},       {"Catalog", true, true, "Catalog"}, {"Command", true, true, "Command"},
      {"System", true, false, ""},       {"Catalog", false, false, ""},
  };
  for (const Case& k : cases) {
    host.document = k.document;
    const int started = host.started;
    auto c = Client(k.topic);
    EXPECT_EQ(connected, k.answered) << k.topic;
    EXPECT_EQ(host.started - started, k.answered ? 1 : 0) << k.topic;
    if (k.answered) { EXPECT_EQ(server.topic(), k.as); }
  }
}

TEST_F(CatalogServerTest, RouteItemsGiveTheirNumbersOnceARouteIsComputed) {
  auto c = Client("Catalog");
  ASSERT_TRUE(connected);
  bool ok = true;
  Ask(*c, "PathTime", &ok);
  EXPECT_FALSE(ok) << "no route yet";
  host.route = RouteFigures{5321, 734, 12};
  EXPECT_EQ(Ask(*c, "PathLength", &ok), "5321");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Ask(*c, "PathTime", &ok), "734");
  EXPECT_EQ(Ask(*c, "PathCost", &ok), "12");
  for (const char* refused : {"pathlength", "PathLength ", "Path", ""}) {
    Ask(*c, refused, &ok);
    EXPECT_FALSE(ok) << refused;
  }
}

TEST_F(CatalogServerTest, OnlyTheLatestClientIsAnsweredAndPushedTo) {
  host.route = RouteFigures{1, 2, 3};
  auto first = Client("Catalog");
  ASSERT_TRUE(connected);
  auto second = Client("Catalog");
  ASSERT_TRUE(connected);
  bool ok = false;
  Ask(*first, "PathLength", &ok);
  EXPECT_FALSE(ok) << "the first client was replaced";
  EXPECT_EQ(Ask(*second, "PathLength", &ok), "1");
  // An unanswered third program changes nothing.
  auto third = Client("System");
  EXPECT_FALSE(connected);
  EXPECT_EQ(Ask(*second, "PathCost", &ok), "3");

  first->set_advise_handler([this](const std::string& item, uint32_t, const std::string& data) {
    pushes.emplace_back("first:" + item, data);
  });
  second->set_advise_handler([this](const std::string& item, uint32_t, const std::string& data) {
    pushes.emplace_back(item, data);
  });
  ASSERT_TRUE(server.SendElementLine("Hotel Roma", "Alberghi|Hotel Roma|"));
  ASSERT_TRUE(Pushed(*second, 1));
  first->Pump(20);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, "Hotel Roma");
  EXPECT_EQ(pushes[0].second, "Alberghi|Hotel Roma|");
  ASSERT_TRUE(server.Finish());
  ASSERT_TRUE(Pushed(*second, 2));
  EXPECT_EQ(pushes[1], std::make_pair(std::string(), std::string()));
}

TEST_F(CatalogServerTest, AClientThatLeavesEndsTheConversation) {
  auto c = Client("Catalog");
  ASSERT_TRUE(server.active());
  c->Disconnect();
  for (int i = 0; i < 50 && server.active(); ++i) server.Pump(2);
  EXPECT_FALSE(server.active());
  EXPECT_FALSE(server.SendElementLine("x", "y"));
}

TEST(ElementLine, ChosenFieldsInOrderEachEndedByABar) {
  CatalogElement e;
  e.Name = "Hotel Roma";
  e.Street = "Roma,V.le";
  e.HouseNumber = 12;
  e.Hours = {8, 30, 12, 0, 15, 0, 19, 45};
  e.Param3 = 2.5;
  e.PhonePrefix = 377;
  ElementLineFlags all;
  all.fill(1);
  EXPECT_EQ(ElementLine(e, "Alberghi", "Vista mare", all),
            "Alberghi|Hotel Roma|Roma,V.le|12|0||||||0|0|Vista mare|8|30|12|0|15|0|19|45|||2.5|0|377|");
  ElementLineFlags none{};
  EXPECT_EQ(ElementLine(e, "Alberghi", "", none), "");
  ElementLineFlags some{};
  some[1] = some[25] = 1;
  EXPECT_EQ(ElementLine(e, "Alberghi", "", some), "Hotel Roma|377|");
}

TEST(ElementLine, ALongDescriptionIsCutAtTheLinesRoom) {
  CatalogElement e;
  ElementLineFlags all;
  all.fill(1);
  const std::string line = ElementLine(e, "c", std::string(5000, 'd'), all);
  EXPECT_EQ(line.size(), kMaxElementLine);
}

}  // namespace
}  // namespace tebin::testing
