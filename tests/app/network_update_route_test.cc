// Rete > Aggiornamento over a route shown with its itinerary: the update
// clears the route, empties and hides the itinerary, and the map shows no
// route, whether the file is applied or refused. The notice of lines the
// network refused counts them in either language.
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

class UpdateFileFixture : public testing::RouteAppFixture {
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

class NetworkUpdateRouteTest : public UpdateFileFixture, public ::testing::WithParamInterface<UpdateCase> {};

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

using RefusedLinesNoticeTest = UpdateFileFixture;

TEST_F(RefusedLinesNoticeTest, CountsTheRefusedLinesInTheInterfacesLanguage) {
  const struct {
    const char* name;
    bool english;
    int refused;
    const char* notice;
  } cases[] = {
      {"OneItalian", false, 1, "Aggiornamento applicato: 1 riga \xE8 stata rifiutata dalla rete stradale."},
      {"TwoItalian", false, 2, "Aggiornamento applicato: 2 righe sono state rifiutate dalla rete stradale."},
      {"OneEnglish", true, 1, "Update applied: 1 line was refused by the road network."},
      {"TwoEnglish", true, 2, "Update applied: 2 lines were refused by the road network."},
  };
  CKestrinDoc* doc = Open("liechtenstein");
  ASSERT_NE(doc, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(app_->main_window()->SendCommand(c.english ? res::kCmdEnglish : res::kCmdItalian));
    // A street the network takes, then segments between nodes it lacks.
    std::string lines = "STREET,ADD,1,Via " + std::string(c.name) + ",2,5\r\n";
    for (int i = 0; i < c.refused; ++i) lines += "SEGMENT,ADD,1," + std::to_string(999999 - 2 * i) + ",2,999990\r\n";
    const std::string path = UpdateFile(doc, doc->data().network().header().MinorVersion, lines);
    doc->data().network_commands().set_update_file_chooser([path](std::string* chosen) {
      *chosen = path;
      return true;
    });
    const size_t boxes = hooks_.boxes().size();
    Command(doc, res::kCmdNetworkUpdate);  // Rete > Aggiornamento
    ASSERT_EQ(hooks_.boxes().size(), boxes + 1);
    EXPECT_EQ(hooks_.boxes().back().text, c.notice);
  }
  app_->main_window()->SendCommand(res::kCmdItalian);
}

}  // namespace
}  // namespace tebin
