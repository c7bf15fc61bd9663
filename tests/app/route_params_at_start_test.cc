// Route parameters as the Liechtenstein sample opens with a hand-edited
// pathparm.dat: a vehicle index past the list takes the last vehicle
// without a word, and reachability bounds out of order are kept as written
// and pass Percorsi > Parametri unchanged, whose pages do not show them.
#include <QAbstractButton>
#include <QApplication>
#include <functional>

#include "app/doc_route_topic.h"
#include "route/dialogs/route_params_dlg.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

// Each test changes one key in a sample copy's pathparm.dat before the document opens, then
// compares the loaded RouteSettings with the text written. The vehicle test ends there, while the
// bounds test carries its values on through the parameters dialog and reads the saved file back.
// Any message box that hooks_ records on the way counts as a failure.
class RouteParamsAtStartTest : public testing::RouteAppFixture {
 protected:
  // A copy of the sample whose network parameters `edit` has changed.
  CKestrinDoc* OpenEdited(const std::function<void(IniFile&)>& edit) {
    const std::string ktr = CopySample("liechtenstein");
    IniFile ini(JoinPath(FolderOf(ktr), "rete/pathparm.dat"));
    // EXPECT, as a fatal ASSERT cannot stand in a function that returns a value; the callers check
    // the document for null instead.
    EXPECT_TRUE(ini.Load());
    edit(ini);
    EXPECT_TRUE(ini.Save());
    return OpenCopy(ktr);
  }
};

TEST_F(RouteParamsAtStartTest, AVehiclePastTheListTakesTheLastOneWithoutAMessage) {
  CKestrinDoc* doc = OpenEdited([](IniFile& ini) { ini.SetString("START", "Vehicle", "9"); });
  ASSERT_NE(doc, nullptr);
  testing::Settle();
  for (const auto& box : hooks_.boxes()) ADD_FAILURE() << "a box at the open: " << box.text;
  const RouteSettings& settings = doc->data().route()->route_settings();
  // With an empty list the expected index below would be -1. The sample's four vehicles turn the 9
  // into 3.
  ASSERT_FALSE(settings.vehicles.empty());
  EXPECT_EQ(settings.params.Vehicle, static_cast<int32_t>(settings.vehicles.size()) - 1);
}

TEST_F(RouteParamsAtStartTest, BoundsOutOfOrderPassConfermaAndSalvaUnchanged) {
  const struct {
    const char* key;
    const char* value;
    // Also the second index into ZoneLimit. The keys count bands from 1, so Zone4 is checked at
    // [3][0] and CZone2 at [1][1], where 500 lies below the first band's 1000.
    int kind;  // 0 time bands, 1 value bands
  } cases[] = {
      {"Zone4", "2,3,16777215,38400,1,8", 0},
      {"CZone2", "2,3,16777215,30975,1,500", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The list of boxes grows over both cases, so each looks only at those added since its own
    // start.
    const size_t before_open = hooks_.boxes().size();
    CKestrinDoc* doc = OpenEdited([&c](IniFile& ini) { ini.SetString("TIME_PATH", c.key, c.value); });
    ASSERT_NE(doc, nullptr);
    testing::Settle();
    for (size_t i = before_open; i < hooks_.boxes().size(); ++i)
      ADD_FAILURE() << "a box at the open: " << hooks_.boxes()[i].text;
    const RouteSettings& settings = doc->data().route()->route_settings();
    // A copy, since settings refers to the live values the dialog may change.
    const auto limits = settings.ZoneLimit;
    const size_t band = c.kind == 0 ? 3 : 1;
    EXPECT_EQ(limits[band][static_cast<size_t>(c.kind)], c.kind == 0 ? 8u : 500u) << "the bound as written";
    EXPECT_EQ(limits[0][static_cast<size_t>(c.kind)], c.kind == 0 ? 3u : 1000u) << "the others kept";

    const std::string file = JoinPath(doc->data().folders().network, "pathparm.dat");
    const size_t boxes = hooks_.boxes().size();
    // Both start at the failing value, so a dialog that never appears fails the test.
    bool open_after_save = false, open_after_ok = true;
    testing::OnNextModal([&](Dialog* d) {
      d->ItemAs<QAbstractButton>(res::kCtlRouteParamsSave)->click();
      open_after_save = d->isVisible();
      d->ItemAs<QAbstractButton>(IDOK)->click();
      open_after_ok = d->isVisible();
      // A refused Conferma would otherwise leave the modal dialog up and Command waiting.
      if (open_after_ok) d->EndDialog(IDCANCEL);
    });
    Command(doc, res::kCmdRouteParams);
    EXPECT_TRUE(open_after_save) << "Salva keeps the dialog open";
    EXPECT_FALSE(open_after_ok) << "Conferma is taken";
    for (size_t i = boxes; i < hooks_.boxes().size(); ++i) ADD_FAILURE() << "a box: " << hooks_.boxes()[i].text;
    EXPECT_EQ(settings.ZoneLimit, limits) << "the bounds as they were";
    IniFile saved(file);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetString("TIME_PATH", c.key), c.value) << "Salva wrote the bound back as it was";
    // Comes last, because settings belongs to this document.
    doc->OnCloseDocument();
    testing::Settle();
  }
}

}  // namespace
}  // namespace tebin
