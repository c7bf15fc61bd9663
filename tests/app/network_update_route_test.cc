// Rete > Aggiornamento over a route shown with its itinerary: the update
// clears the route, empties and hides the itinerary, and the map shows no
// route, whether the file is applied or refused.
#include <ostream>
#include <string>

#include <QApplication>
#include <QImage>

#include "netdb/ui/network_commands.h"
#include "netdb/update/update_file.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::kRuggellNode;
using testing::kSchaanNode;

struct UpdateCase {
  const char* name;
  bool applied;  // else refused for its version
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class NetworkUpdateRouteTest : public testing::RouteAppFixture, public ::testing::WithParamInterface<UpdateCase> {
 protected:
  // An update file of the open network from `from` to the next minor version.
  std::string UpdateFile(CKestrinDoc* doc, int from_minor, const std::string& lines) {
    const DBData& h = doc->data().network().header();
    const std::string path = sets_.path() + "change.upd";
    testing::WriteFile(path, std::string(kUpdateFileTitle) + "\r\nID Database " + std::to_string(h.ID) +
                                 "\r\nFrom version " + std::to_string(h.MajorVersion) + "." +
                                 std::to_string(from_minor) + " to version " + std::to_string(h.MajorVersion) + "." +
                                 std::to_string(from_minor + 1) + "\r\n" + lines);
    return path;
  }
  // What the map window shows now.
  static QImage Shown(CKestrinView* view) {
    QApplication::processEvents();
    view->UpdateWindow();
    return view->grab().toImage();
  }
};

TEST_P(NetworkUpdateRouteTest, ClearsTheRouteItsItineraryAndItsPicture) {
  const bool applied = GetParam().applied;
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  SetRoute(doc, ROUTE_POINT_TO_POINT, {NodeStop(doc, kRuggellNode), NodeStop(doc, kSchaanNode)});
  Find(doc);
  ShowItinerary(doc);
  CKestrinView* view = ViewOf(doc);
  const QImage with_route = Shown(view);

  const int minor = doc->data().network().header().MinorVersion;
  const std::string path = UpdateFile(doc, applied ? minor : minor + 5, "STREET,ADD,1,Via Nuova,2,5\r\n");
  doc->data().network_commands().set_update_file_chooser([path](std::string* chosen) {
    *chosen = path;
    return true;
  });
  Command(doc, res::kCmdNetworkUpdate);  // Rete > Aggiornamento
  EXPECT_EQ(doc->data().network().header().MinorVersion, applied ? minor + 1 : minor);

  EXPECT_FALSE(doc->data().path().routeDone());
  EXPECT_FALSE(app_->main_window()->QueryCommandState(res::kCmdAnalyse).enabled());
  CReport* report = Report(doc);
  EXPECT_FALSE(report->isVisible());
  EXPECT_FALSE(report->filled());
  EXPECT_EQ(report->table().row_count(), 0u);
  // The window shows what Ridisegna draws: no route.
  const QImage shown = Shown(view);
  ASSERT_TRUE(app_->main_window()->SendCommand(res::kCmdRedraw));
  const QImage redrawn = Shown(view);
  EXPECT_TRUE(shown == redrawn) << "the route stays on the map";
  EXPECT_FALSE(with_route == redrawn);
}

INSTANTIATE_TEST_SUITE_P(Files, NetworkUpdateRouteTest,
                         ::testing::Values(UpdateCase{"Applied", true}, UpdateCase{"RefusedForItsVersion", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tebin
