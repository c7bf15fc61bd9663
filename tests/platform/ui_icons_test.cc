// Pictures of buttons: icons drawn from SVG at the size asked for, tool-bar
// buttons and template buttons that show them with their texts as tips, and
// every picture the program's own tool bars and lateral bar name.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/svg_icon.h"
#include "tests/platform/ui_test_util.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::TestResources;

constexpr char kSquare[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<rect x=\"4\" y=\"4\" width=\"16\" height=\"16\" fill=\"#d2412f\"/></svg>";

// Pixels a picture paints.
int Painted(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

TEST(UiIcons, AnSvgIconIsDrawnAtEachSizeAndGreyWhenDisabled) {
  EnsureTestApplication();
  const QIcon icon = SvgIcon(kSquare);
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 24, 48}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The square covers two thirds of each side (edges smoothed), drawn at this size.
    EXPECT_NEAR(Painted(image), size * size * 4 / 9, 3 * size) << size;
    EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(0xd2, 0x41, 0x2f)) << size;
  }
  // A button image that is not square keeps the picture's proportions.
  EXPECT_EQ(icon.actualSize(QSize(21, 18)), QSize(18, 18));
  const QColor grey = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage().pixelColor(12, 12);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  EXPECT_LT(grey.alpha(), 255);
  EXPECT_TRUE(SvgIcon("not a picture").isNull());
}

TEST(UiIcons, ToolBarButtonsShowTheirPicturesOrElseTheirTexts) {
  EnsureTestApplication();
  TestResources res;
  res.Write("toolbars/124.txt", "toolbar 124\nimage 21 18\nbutton 5000 square\nseparator\nbutton 5010 missing\n"
                                "button 5020\n");
  res.Write("icons/square.svg", kSquare);
  ToolBarTemplate parsed;
  std::string error;
  ASSERT_TRUE(ParseToolBarTemplate("toolbar 7\nbutton 1 a\nseparator\nbutton 2\n", &parsed, &error)) << error;
  EXPECT_EQ(parsed.buttons, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(parsed.icons, (std::vector<std::string>{"a", "", ""}));

  StringTable strings;
  strings.Set(5000, "Apre una cartina\nApri");
  strings.Set(5010, "Salva la rete\nSalva");
  SetCurrentStringTable(&strings);
  FrameWindow frame;
  ToolBar bar(&frame, 59392);
  ASSERT_TRUE(bar.LoadToolBar(124));
  SetCurrentStringTable(nullptr);
  QAction* open = bar.ButtonAction(0);
  QAction* save = bar.ButtonAction(2);
  ASSERT_TRUE(open && save);
  EXPECT_FALSE(open->icon().isNull());
  EXPECT_EQ(open->toolTip(), QStringLiteral("Apri"));
  EXPECT_TRUE(save->icon().isNull());  // its text stands in
  EXPECT_EQ(save->text(), QStringLiteral("Salva"));
}

TEST(UiIcons, TemplateButtonsTakeTheirPictureAndTheirCommandsTip) {
  EnsureTestApplication();
  TestResources res;
  res.Write("icons/square.svg", kSquare);
  res.Write("dialogs/700.txt", "dialog 700 \"\" at 0 0 60 40 child\n"
                               "button 32831 \"\" at 2 2 17 15 icon=square\n"
                               "check 32995 \"\" at 20 2 17 15 pushlike icon=square\n");
  StringTable strings;
  strings.Set(32831, "Riduci scala\nRiduci scala");
  SetCurrentStringTable(&strings);
  Dialog dialog(700);
  ASSERT_TRUE(dialog.Create());
  SetCurrentStringTable(nullptr);
  auto* button = dialog.ItemAs<QPushButton>(32831);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->toolTip(), QStringLiteral("Riduci scala"));
  EXPECT_TRUE(dialog.ItemAs<QPushButton>(32995)->isCheckable());
  EXPECT_FALSE(dialog.ItemAs<QPushButton>(32995)->icon().isNull());
}

// Every picture the program's bars name exists and draws something at the
// sizes its buttons use.
TEST(UiIcons, EveryPictureOfTheProgramsBarsIsDrawn) {
  EnsureTestApplication();
  Resources r(TEBIN_SOURCE_DIR + "/res/");
  std::vector<std::string> names;
  for (int id : {124, 175, 862, 863, 865}) {
    const ToolBarTemplate* t = r.ToolBar(id);
    ASSERT_NE(t, nullptr) << id << ": " << r.last_error();
    ASSERT_EQ(t->icons.size(), t->buttons.size()) << id;
    for (size_t i = 0; i < t->buttons.size(); ++i) {
      if (t->buttons[i] == 0) continue;
      EXPECT_FALSE(t->icons[i].empty()) << "tool bar " << id << ": button " << t->buttons[i] << " has no picture";
      names.push_back(t->icons[i]);
    }
  }
  const DialogTemplate* lateral = r.Dialog(211);
  ASSERT_NE(lateral, nullptr);
  int lateral_pictures = 0;
  for (const ControlTemplate& c : lateral->controls) {
    if (c.Value("icon").empty()) continue;
    names.push_back(c.Value("icon"));
    ++lateral_pictures;
  }
  EXPECT_EQ(lateral_pictures, 10);  // eight command buttons and the itinerary's two
  for (const std::string& name : names) {
    const QIcon icon = r.Icon(name);
    ASSERT_FALSE(icon.isNull()) << name;
    for (int size : {16, 24}) EXPECT_GT(Painted(icon.pixmap(size, size).toImage()), size * size / 8) << name << " " << size;
  }
}

}  // namespace
}  // namespace tebin
