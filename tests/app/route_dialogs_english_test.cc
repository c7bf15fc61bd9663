// The route dialogs in the English interface, opened from the Percorsi menu
// of the Monaco sample: the texts the program writes beside the templates'
// (list headers, the labels of unnamed parameters, the zone levels of the
// fixed start) follow the language as the templates do.
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "route/dialogs/route_params_dlg.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/ui/qt_text.h"
#include "tests/app/route_app_fixture.h"
#include "tests/support/next_modal.h"

namespace tebin {
namespace {

class RouteDialogsEnglishTest : public testing::RouteAppFixture {
 protected:
  void SetUp() override { doc_ = Open("monaco"); }
  // What `read` collects of the dialog a Percorsi command opens, in the
  // language the command `language` switches to.
  std::vector<std::string> Shown(int language, int command,
                                 const std::function<std::vector<std::string>(Dialog*)>& read) {
    EXPECT_TRUE(app_->main_window()->SendCommand(language));
    std::vector<std::string> texts;
    testing::OnNextModal([&](Dialog* d) {
      QApplication::processEvents();
      texts = read(d);
      d->EndDialog(IDCANCEL);
    });
    Command(doc_, command);
    return texts;
  }
  // The stop editor's list headers, then its four parameter labels (the
  // sample names none of the parameters).
  static std::vector<std::string> StopEditorTexts(Dialog* d) {
    std::vector<std::string> texts;
    auto* list = d->ItemAs<QTreeWidget>(res::kCtlRouteStopsList);
    for (int c = 0; list && c < list->columnCount(); ++c) texts.push_back(FromQString(list->headerItem()->text(c)));
    for (int id : {res::kCtlRouteStopsParam1Label, res::kCtlRouteStopsParam2Label, res::kCtlRouteStopsParam3Label,
                   res::kCtlRouteStopsParam4Label})
      texts.push_back(d->ItemText(id));
    return texts;
  }
  // The zone levels of the fixed start's Tipo box.
  static std::vector<std::string> StartLevels(Dialog* d) {
    std::vector<std::string> texts;
    auto* params = dynamic_cast<CRouteParamsDlg*>(d);
    auto* tipo = params ? params->start().ItemAs<QComboBox>(res::kCtlTypeBox) : nullptr;
    for (int i = 0; tipo && i < tipo->count(); ++i) texts.push_back(FromQString(tipo->itemText(i)));
    return texts;
  }
  // The weekday letters heading the rows of the Coefficienti page.
  static std::vector<std::string> DayLetters(Dialog* d) {
    std::vector<std::string> texts;
    auto* params = dynamic_cast<CRouteParamsDlg*>(d);
    for (int r = 0; params && r < 7; ++r) texts.push_back(params->coefficients().ItemText(res::kCtlLLabel + r));
    return texts;
  }

  CKestrinDoc* doc_ = nullptr;
};

TEST_F(RouteDialogsEnglishTest, TheStopEditorsListAndUnnamedParametersFollowTheLanguage) {
  EXPECT_EQ(Shown(res::kCmdEnglish, res::kCmdNewRoute, StopEditorTexts),
            (std::vector<std::string>{"No.", "Map", "Street", "Place", "Stop", "Catalog", "Parameter 1", "Parameter 2",
                                      "Parameter 3", "Parameter 4"}));
  EXPECT_EQ(Shown(res::kCmdItalian, res::kCmdNewRoute, StopEditorTexts),
            (std::vector<std::string>{"N\xB0", "Cartina", "Via", "Luogo", "Sosta", "Catalogo", "Parametro 1",
                                      "Parametro 2", "Parametro 3", "Parametro 4"}));
}

// The fixed start's levels are named as in the stop editor's and every
// other zone-level box, in the interface's language.
TEST_F(RouteDialogsEnglishTest, TheFixedStartsLevelsFollowTheLanguage) {
  EXPECT_EQ(Shown(res::kCmdEnglish, res::kCmdRouteParams, StartLevels),
            (std::vector<std::string>{"Locality", "Town", "Province", "Region", "State", "Nation"}));
  EXPECT_EQ(Shown(res::kCmdItalian, res::kCmdRouteParams, StartLevels),
            (std::vector<std::string>{"Localit\xE0", "Citt\xE0", "Provincia", "Regione", "Stato", "Nazione"}));
}

TEST_F(RouteDialogsEnglishTest, TheCoefficientsWeekdaysFollowTheLanguage) {
  EXPECT_EQ(Shown(res::kCmdEnglish, res::kCmdRouteParams, DayLetters),
            (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
  EXPECT_EQ(Shown(res::kCmdItalian, res::kCmdRouteParams, DayLetters),
            (std::vector<std::string>{"L", "M", "M", "G", "V", "S", "D"}));
}

}  // namespace
}  // namespace tebin
