/*
 * Builds dialogs from text templates and checks their layout, the exchange of values between
 * controls and members, the keys, the modal loop and property sheets. A template with positions
 * places its controls in dialog units; one without is arranged by a layout. Create loads the
 * members into the controls through DoDataExchange, and OK runs the same function the other way,
 * where the first refused value shows a message and leaves the dialog open. RecordingHooks takes
 * the place of real message boxes, so it must exist before the click that may raise one.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/dialog.h"
#include "tebin/ui/property_sheet.h"
#include "tests/platform/ui_test_util.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::EnsureTestApplication;
using testing::RecordingHooks;
using testing::TestResources;

TEST(UiDialog, ControlsSitAtTheirTemplatePositionsWithTheirIds) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/400.txt",
            "dialog 400 \"Posti\" at 0 0 120 80\n"
            "static 10 \"Nome:\" at 4 6 30 8\n"
            "edit 11 at 36 4 60 12\n"
            "check 12 \"Attivo\" at 4 22 50 10\n"
            "scrollbar 13 at 4 36 100 10 horizontal\n"
            "button 1 \"OK\" at 20 60 40 14 default\n"
            "button 2 \"Annulla\" at 64 60 40 14\n");
  Dialog dlg(400);
  ASSERT_TRUE(dlg.Create());
  const QSize base = DialogBaseUnits(dlg.font());
  ASSERT_GT(base.width(), 0);
  ASSERT_GT(base.height(), 0);
  const struct {
    int id, x, y, cx, cy;
  } expected[] = {{10, 4, 6, 30, 8}, {11, 36, 4, 60, 12}, {12, 4, 22, 50, 10}, {13, 4, 36, 100, 10},
                  {1, 20, 60, 40, 14}, {2, 64, 60, 40, 14}};
  for (const auto& e : expected) {
    QWidget* w = dlg.Item(e.id);
    ASSERT_NE(w, nullptr) << e.id;
    EXPECT_EQ(ControlId(w), e.id);
    EXPECT_EQ(w->geometry(), DialogUnitsToPixels(QRect(e.x, e.y, e.cx, e.cy), dlg.font())) << e.id;
  }
  // x = du * base width / 4, y = du * base height / 8.
  EXPECT_EQ(dlg.Item(11)->x(), (36 * base.width() + 2) / 4);
  // Half the divisor is added first, so the result is rounded, not cut: a base height of 13 gives
  // (52 + 4) / 8 = 7, where 52 / 8 would give 6.
  EXPECT_EQ(dlg.Item(11)->y(), (4 * base.height() + 4) / 8);
  EXPECT_EQ(dlg.size(), DialogUnitsToPixels(QRect(0, 0, 120, 80), dlg.font()).size());
  EXPECT_NE(dlg.ItemAs<QLabel>(10), nullptr);
  EXPECT_NE(dlg.ItemAs<QLineEdit>(11), nullptr);
  EXPECT_NE(dlg.ItemAs<QCheckBox>(12), nullptr);
  EXPECT_NE(dlg.ItemAs<QScrollBar>(13), nullptr);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Posti"));
}

TEST(UiDialog, TheLateralBarTemplateKeepsItsLayout) {
  EnsureTestApplication();
  // Reads the templates of the source tree. The inner block destroys the dialog before the
  // previous resources are put back and this local object goes.
  Resources installed(TEBIN_SOURCE_DIR + "/res/");
  Resources* previous = SetCurrentResources(&installed);
  {
    Dialog bar(211);
    ASSERT_TRUE(bar.Create());
    ASSERT_NE(bar.Item(1510), nullptr);
    EXPECT_EQ(bar.Item(1510)->geometry(), DialogUnitsToPixels(QRect(1, 9, 54, 59), bar.font()));
    EXPECT_EQ(bar.Item(32995)->geometry(), DialogUnitsToPixels(QRect(38, 261, 17, 15), bar.font()));
    auto* scales = bar.ItemAs<QComboBox>(1596);
    ASSERT_NE(scales, nullptr);
    EXPECT_EQ(scales->count(), 9);
    EXPECT_EQ(scales->itemText(4), QStringLiteral("2.000.000 "));
    EXPECT_TRUE(bar.ItemAs<QPushButton>(33145)->isCheckable());
    EXPECT_EQ(bar.ItemText(1660), "Percorso");
  }
  SetCurrentResources(previous);
}

TEST(UiDialog, ArrangedTemplatesPutLabelsBesideTheirControlsAndButtonsLast) {
  EnsureTestApplication();
  Resources installed(TEBIN_SOURCE_DIR + "/res/");
  Resources* previous = SetCurrentResources(&installed);
  {
    Dialog dlg(144);
    ASSERT_TRUE(dlg.Create());
    dlg.layout()->activate();
    // Takes the middle of a control's height in dialog coordinates, so controls inside the group
    // box can be compared with those outside, and ones of unequal height still count as one row
    // within 3 pixels.
    auto row_of = [&](int id) { return dlg.Item(id)->mapTo(&dlg, QPoint(0, dlg.Item(id)->height() / 2)).y(); };
    // The folder fields and their browse buttons share rows inside the group box.
    EXPECT_NEAR(row_of(1080), row_of(1081), 3);
    EXPECT_NEAR(row_of(1087), row_of(1088), 3);
    EXPECT_LT(row_of(1080), row_of(1082));
    // The closing buttons come last, side by side; the hidden default stays hidden.
    EXPECT_GT(row_of(1007), row_of(1088));
    EXPECT_NEAR(row_of(1007), row_of(2), 3);
    EXPECT_TRUE(dlg.Item(1)->isHidden());
    EXPECT_EQ(dlg.ItemText(1407), "&Carica l'ultima cartina automaticamente");
  }
  SetCurrentResources(previous);
}

// A control made in code that holds a value of its own, as a colour button does.
class ColourHolder : public QWidget {
 public:
  using QWidget::QWidget;
  void SetColour(uint32_t colour) { colour_ = colour; }
  uint32_t colour() const { return colour_; }

 private:
  uint32_t colour_ = 0;
};

// Has a member for each kind of exchange. The colour is exchanged after the others, so it shows
// whether anything was taken after a refused value.
class ExchangeDialog : public Dialog {
 public:
  static constexpr int kColourId = 26;
  ExchangeDialog() : Dialog(410) {}
  ColourHolder* colour_holder() const { return dynamic_cast<ColourHolder*>(Item(kColourId)); }
  uint32_t colour = 0x00336699;
  int memory = 2000;
  uint8_t hour = 8;
  uint16_t count = 5;
  std::string name = "abc";
  int flag = 1;
  int route_type = 1;
  int criterion = 0;
  double coefficient = 1.0;

 protected:
  void DoDataExchange(DataExchange& dx) override {
    dx.Int(20, memory, 1000, 1000000000);
    dx.Int(21, hour, 0, 23);
    // With no range given, the member's type supplies one: 0 to 65535 for this uint16_t.
    dx.Int(22, count);
    dx.Text(23, name, 5);
    dx.Check(24, flag);
    // Takes the id of the first radio and holds an index from 0, so 1 means 31 and 2 means 32.
    dx.Radio(30, route_type);
    dx.Radio(40, criterion);
    dx.Real(25, coefficient, 0.1, 10);
    dx.Held<ColourHolder>(kColourId, colour, &ColourHolder::SetColour, &ColourHolder::colour);
    // A control of another class under the id is left alone.
    dx.Held<QLineEdit>(kColourId, colour, &QLineEdit::setMaxLength, &QLineEdit::maxLength);
  }
  bool OnInitDialog() override {
    // Made before the base call so that the first load finds a control to give the colour to. The
    // dialog, as its parent, deletes it.
    SetControlId(new ColourHolder(this), kColourId);
    return Dialog::OnInitDialog();
  }
};

void WriteExchangeTemplate(TestResources& res) {
  // No positions are given, so the rows are arranged. The word group starts a second set of radios
  // at 40; without it, checking 40 would clear 31.
  res.Write("dialogs/410.txt",
            "dialog 410 \"Scambio\"\n"
            "label -1 \"Memoria:\"\nedit 20\n"
            "label -1 \"Ora:\"\nedit 21\n"
            "label -1 \"Conto:\"\nedit 22\n"
            "label -1 \"Nome:\"\nedit 23\n"
            "check 24 \"Flag\"\n"
            "label -1 \"Coeff:\"\nedit 25\n"
            "radio 30 \"Punto-Punto\"\nradio 31 \"Circuito\"\nradio 32 \"Punto-Molti\"\n"
            "radio 40 \"Veloce\" group\nradio 41 \"Corto\"\n"
            "button 1 \"&Conferma\" default\nbutton 2 \"&Annulla\"\n");
}

TEST(UiDialog, DataExchangeLoadsAndSavesMembers) {
  EnsureTestApplication();
  TestResources res;
  WriteExchangeTemplate(res);
  ExchangeDialog dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ItemText(20), "2000");
  EXPECT_EQ(dlg.ItemText(21), "8");
  EXPECT_EQ(dlg.IsButtonChecked(24), 1);
  EXPECT_EQ(dlg.IsButtonChecked(31), 1);
  EXPECT_EQ(dlg.IsButtonChecked(30), 0);
  EXPECT_EQ(dlg.IsButtonChecked(40), 1);  // its own group
  EXPECT_EQ(dlg.ItemAs<QLineEdit>(23)->maxLength(), 5);
  EXPECT_EQ(dlg.colour_holder()->colour(), 0x00336699u);

  // Spaces around a number are accepted, and 23 in the next line is the upper limit itself.
  dlg.SetItemText(20, " 1500 ");
  dlg.SetItemText(21, "23");
  dlg.CheckButton(24, 0);
  dlg.ItemAs<QRadioButton>(32)->click();
  dlg.SetItemText(25, "2.5");
  dlg.colour_holder()->SetColour(0x00FF0000);
  RecordingHooks hooks;
  dlg.ItemAs<QPushButton>(1)->click();
  EXPECT_TRUE(hooks.boxes().empty());
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.memory, 1500);
  EXPECT_EQ(dlg.hour, 23);
  EXPECT_EQ(dlg.flag, 0);
  EXPECT_EQ(dlg.route_type, 2);
  EXPECT_EQ(dlg.IsButtonChecked(31), 0);  // radios of a group exclude each other
  EXPECT_EQ(dlg.criterion, 0);
  EXPECT_DOUBLE_EQ(dlg.coefficient, 2.5);
  EXPECT_EQ(dlg.colour, 0x00FF0000u);
}

// Numbers show as a person writes them: the digits the value's type holds,
// rounded to the field's decimals when it has some.
TEST(UiDialog, NumbersShowAsAPersonWritesThem) {
  // single tells that the value was a float and so holds fewer digits: 0.8f seen as a double is
  // 0.800000011920929. A decimals value of -1 means no rounding.
  struct Case {
    double value;
    bool single;
    int decimals;
    const char* text;
  };
  // With 2 decimals, 0.1 + 0.2 loses its stray digits and also the trailing zero, giving 0.3, and
  // -0.0001 becomes 0 without a minus sign.
  const Case cases[] = {
      {0.8f, true, -1, "0.8"},          {0.8f, false, -1, "0.800000011920929"},
      {0.1 + 0.2, false, 2, "0.3"},     {2.5, false, 3, "2.5"},
      {-0.0001, false, 2, "0"},         {1234567.0, false, -1, "1234567"},
      {1e20, false, -1, "1e+20"},       {12.3456f, true, 1, "12.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value, c.single, c.decimals), c.text) << c.value;

  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/411.txt",
            "dialog 411 \"Coefficienti\"\n"
            "label -1 \"Citta:\"\nedit 20 real=2\n"
            "label -1 \"Libero:\"\nedit 21\n"
            "button 1 \"&Conferma\" default\n");
  struct Coefficients : Dialog {
    Coefficients() : Dialog(411) {}
    float city = 0.125f;
    float free = 0.8f;
    void DoDataExchange(DataExchange& dx) override {
      dx.Real(20, city, 0, 10);
      dx.Real(21, free, 0, 10);
    }
  } dlg;
  ASSERT_TRUE(dlg.Create());
  // 0.125 lies exactly halfway between 0.12 and 0.13 in binary as well, so this fixes the rule: a
  // half is rounded away from zero.
  EXPECT_EQ(dlg.ItemText(20), "0.13");
  EXPECT_EQ(dlg.ItemText(21), "0.8");
}

TEST(UiDialog, BadValuesShowTheStandardMessageAndKeepTheDialogOpen) {
  EnsureTestApplication();
  TestResources res;
  WriteExchangeTemplate(res);
  // Letters or an empty field get the message that asks for a whole number. Twenty digits, too
  // many for a 64-bit integer, count as out of range instead. The byte F9 is an accented u in
  // Latin-1.
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {20, "500", "Digitare un numero intero compreso tra 1000 e 1000000000."},
      {20, "abc", "Digitare un numero intero."},
      {20, "", "Digitare un numero intero."},
      {20, "99999999999999999999", "Digitare un numero intero compreso tra 1000 e 1000000000."},
      // The member's own width bounds the range, checked before narrowing.
      {21, "300", "Digitare un numero intero compreso tra 0 e 23."},
      {22, "65536", "Digitare un numero intero compreso tra 0 e 65535."},
      {22, "-1", "Digitare un numero intero compreso tra 0 e 65535."},
      {23, "abcdef", "Non digitare pi\xF9 di 5 caratteri."},
      {25, "10.5", "Digitare un numero compreso tra 0.1 e 10."},
      {25, "x", "Digitare un numero."},
  };
  // A new dialog for each case, so the members start from their defaults and the checks below can
  // expect the same values each time.
  for (const auto& c : cases) {
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.Create());
    // The exchange set the limit to 5 on load, and setText would cut the six letters to fit, so
    // the text would be accepted.
    if (c.id == 23) dlg.ItemAs<QLineEdit>(23)->setMaxLength(100);  // as if typed past the limit
    dlg.SetItemText(c.id, c.text);
    dlg.colour_holder()->SetColour(0x00FF0000);
    RecordingHooks hooks;
    dlg.ItemAs<QPushButton>(1)->click();
    ASSERT_EQ(hooks.boxes().size(), 1u) << c.text;
    EXPECT_EQ(hooks.boxes()[0].text, c.message) << c.text;
    EXPECT_EQ(hooks.boxes()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(dlg.isVisible()) << c.text;
    EXPECT_EQ(dlg.memory, 2000);
    EXPECT_EQ(dlg.hour, 8);
    EXPECT_EQ(dlg.count, 5);
    EXPECT_EQ(dlg.name, "abc");
    EXPECT_EQ(dlg.colour, 0x00336699u) << c.text;  // nothing after the bad value is taken
  }
}

TEST(UiDialog, StandardMessagesComeFromTheStringTable) {
  EnsureTestApplication();
  TestResources res;
  WriteExchangeTemplate(res);
  StringTable strings;
  // %1 and %2 stand for the limits, so the hour's range of 0 to 23 fills them in.
  strings.Set(kIdsParseIntRange, "Between %1 and %2!");
  SetCurrentStringTable(&strings);
  ExchangeDialog dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.SetItemText(21, "24");
  RecordingHooks hooks;
  dlg.ItemAs<QPushButton>(1)->click();
  // Unset before the checks: an ASSERT that fails returns at once, and the table is a local
  // object.
  SetCurrentStringTable(nullptr);
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "Between 0 and 23!");
}

TEST(UiDialog, ParseIntegerChecksTheTargetRangeBeforeNarrowing) {
  uint8_t byte = 7;
  int16_t shorty = 0;
  uint32_t word = 0;
  EXPECT_TRUE(ParseInteger(" +255 ", &byte));
  EXPECT_EQ(byte, 255);
  EXPECT_FALSE(ParseInteger("256", &byte));
  // A refused text leaves the target as it was. Cut to 8 bits, 256 would have become 0.
  EXPECT_EQ(byte, 255);
  EXPECT_FALSE(ParseInteger("-32769", &shorty));
  EXPECT_TRUE(ParseInteger("-32768", &shorty));
  // 4294967296 is 2 to the power 32, one more than fits; cut to 32 bits it would pass as 0.
  EXPECT_FALSE(ParseInteger("4294967296", &word));
  EXPECT_TRUE(ParseInteger("4294967295", &word));
  // The whole text must be a number: a trailing letter, a lone sign or a fraction is refused, not
  // read in part.
  EXPECT_FALSE(ParseInteger("7x", &word));
  EXPECT_FALSE(ParseInteger("-", &word));
  EXPECT_FALSE(ParseInteger("12.7", &word));
}

class EnterDialog : public Dialog {
 public:
  EnterDialog() : Dialog(420) { BindCommand(7, [this] { ++browse_clicks; }); }
  int browse_clicks = 0;
  int changes = 0;
};

TEST(UiDialog, EnterPressesTheHiddenDefaultButton) {
  EnsureTestApplication();
  TestResources res;
  // Button 7 comes first and 1007 carries the visible caption, yet Return must press the hidden
  // default with id 1, which ends the dialog with IDOK.
  res.Write("dialogs/420.txt",
            "dialog 420 \"Invio\"\n"
            "edit 5\n"
            "button 7 \"Sfoglia\"\n"
            "button 1007 \"&Conferma\"\n"
            "button 1 \"&Conferma\" default hidden\n"
            "button 2 \"Annulla\"\n");
  EnterDialog dlg;
  dlg.BindNotify(5, EN_CHANGE, [&dlg] { ++dlg.changes; });
  ASSERT_TRUE(dlg.Create());
  dlg.SetItemText(5, "x");
  EXPECT_EQ(dlg.changes, 1);
  dlg.ItemAs<QPushButton>(7)->click();
  EXPECT_EQ(dlg.browse_clicks, 1);
  QTest::keyClick(dlg.Item(5), Qt::Key_Return);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_FALSE(dlg.isVisible());

  EnterDialog again;
  ASSERT_TRUE(again.Create());
  QTest::keyClick(again.Item(5), Qt::Key_Escape);
  EXPECT_EQ(again.result_code(), IDCANCEL);
}

// A page inside a dialog (a tab's page) is no dialog of its own to the keys:
// Escape and Return reach the dialog around it, the page stays.
TEST(UiDialog, EscapeAndReturnInAPageGoToTheDialogAroundIt) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/422.txt", "dialog 422 \"Parametri\"\nbutton 1 \"&Conferma\" default\nbutton 2 \"Annulla\"\n");
  res.Write("dialogs/423.txt", "dialog 423 \"Standard\" child\nlabel -1 \"Nome\"\nedit 60\n");
  // New dialogs for each key, since the first key closes the outer one.
  for (const auto& [key, code] : {std::pair{Qt::Key_Escape, IDCANCEL}, std::pair{Qt::Key_Return, IDOK}}) {
    Dialog outer(422);
    ASSERT_TRUE(outer.Create(nullptr));
    Dialog page(423);
    ASSERT_TRUE(page.CreateChild(&outer));
    QTest::keyClick(page.Item(60), key);
    // The outer dialog is hidden by now, so isVisible() would be false for the page in any case;
    // isVisibleTo asks whether the page itself was hidden.
    EXPECT_TRUE(page.isVisibleTo(&outer)) << key;
    EXPECT_FALSE(outer.isVisible()) << key;
    EXPECT_EQ(outer.result_code(), code) << key;
  }
}

// A dialog whose owner was never shown (a chooser that only lends its
// sub-dialog) opens over the window the owner belongs to, not at the
// hidden owner's corner of the screen.
TEST(UiDialog, AModalDialogOfAHiddenOwnerOpensOverTheShownWindow) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/424.txt", "dialog 424 \"Scelta\"\nbutton 2 \"Chiudi\"\n");
  res.Write("dialogs/425.txt", "dialog 425 \"Nuovo\"\nlabel -1 \"Nome\"\nedit 60\nbutton 1 \"OK\" default\n");
  QWidget main_window;
  // Away from the top left corner of the screen, so that opening over this window can be told from
  // opening at the corner.
  main_window.setGeometry(300, 200, 800, 600);
  main_window.show();
  Dialog chooser(424, &main_window);
  Dialog sub(425, &chooser);
  QRect shown;
  // Runs once DoModal has entered its event loop. It notes the position while the dialog is up,
  // and without its EndDialog the loop would not end.
  QTimer::singleShot(0, &sub, [&] {
    shown = sub.frameGeometry();
    sub.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(sub.DoModal(), IDCANCEL);
  EXPECT_FALSE(chooser.isVisible());
  EXPECT_TRUE(main_window.frameGeometry().contains(shown.center())) << shown.x() << "," << shown.y();
}

TEST(UiDialog, ModalDialogReturnsItsEndCode) {
  EnsureTestApplication();
  TestResources res;
  res.Write("dialogs/421.txt", "dialog 421 \"Tre\"\nbutton 1481 \"&Si\" default\nbutton 1483 \"Si &tutti\"\n");
  Dialog dlg(421);
  dlg.BindCommand(1483, [&dlg] { dlg.EndDialog(13); });
  QTimer::singleShot(0, &dlg, [&dlg] { dlg.ItemAs<QPushButton>(1483)->click(); });
  EXPECT_EQ(dlg.DoModal(), 13);
  // No template has this number, so the dialog cannot be made and DoModal returns -1 at once.
  Dialog missing(4242);
  EXPECT_EQ(missing.DoModal(), -1);
}

class HourPage : public PropertyPage {
 public:
  HourPage() : PropertyPage(430) {}
  int hour = 8;
  bool ok_called = false;
  void OnOK() override { ok_called = true; }

 protected:
  void DoDataExchange(DataExchange& dx) override { dx.Int(50, hour, 0, 23); }
};

class NamePage : public PropertyPage {
 public:
  NamePage() : PropertyPage(431) {}
  std::string name;
  bool ok_called = false;
  void OnOK() override { ok_called = true; }

 protected:
  void DoDataExchange(DataExchange& dx) override { dx.Text(60, name); }
};

// The templates of HourPage and NamePage.
void WritePageTemplates(TestResources& res) {
  res.Write("dialogs/430.txt", "dialog 430 \"Partenza\" child\nlabel -1 \"Ora\"\nedit 50\n");
  res.Write("dialogs/431.txt", "dialog 431 \"Standard\" child\nlabel -1 \"Nome\"\nedit 60\n");
}

TEST(UiDialog, PropertySheetKeepsAPageWithABadValue) {
  EnsureTestApplication();
  TestResources res;
  WritePageTemplates(res);
  // The pages are declared before the sheet and so outlive it; the sheet is only given pointers.
  HourPage hours;
  NamePage names;
  PropertySheet sheet("Parametri del percorso");
  sheet.AddPage(&hours);
  sheet.AddPage(&names);
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(sheet.tab_widget()->tabText(0), QStringLiteral("Partenza"));
  EXPECT_EQ(hours.ItemText(50), "8");

  RecordingHooks hooks;
  hours.SetItemText(50, "25");
  // Leaving a page saves it first. 25 is over the limit of 23, so the sheet goes back to tab 0,
  // and going back raises no second message.
  sheet.tab_widget()->setCurrentIndex(1);
  EXPECT_EQ(sheet.active_index(), 0);
  EXPECT_EQ(sheet.tab_widget()->currentIndex(), 0);
  ASSERT_EQ(hooks.boxes().size(), 1u);
  sheet.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(hooks.boxes().size(), 2u);

  hours.SetItemText(50, "21");
  EXPECT_TRUE(sheet.SetActivePage(1));
  names.SetItemText(60, "Mario");
  sheet.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(sheet.result_code(), IDOK);
  EXPECT_EQ(hours.hour, 21);
  EXPECT_EQ(names.name, "Mario");
  EXPECT_TRUE(hours.ok_called);
  EXPECT_TRUE(names.ok_called);
}

// A sheet whose pages hold together: OK checks every page, the one in
// front or not.
class EveryPageSheet : public PropertySheet {
 public:
  using PropertySheet::PropertySheet;

 protected:
  // Saves the pages in order and stops at the first refusal, which has shown its message by then.
  // The base call, which closes the sheet, is reached only when every page accepts.
  void OnOK() override {
    for (int i = 0; i < page_count(); ++i)
      if (!page(i)->UpdateData(true)) return;
    PropertySheet::OnOK();
  }
};

TEST(UiDialog, APageRefusingAValueWhileHiddenComesToTheFrontBeforeItsMessage) {
  EnsureTestApplication();
  TestResources res;
  WritePageTemplates(res);
  HourPage hours;
  NamePage names;
  {
    EveryPageSheet sheet("Parametri del percorso");
    sheet.AddPage(&hours);
    sheet.AddPage(&names);
    ASSERT_TRUE(sheet.Create());
    ASSERT_TRUE(sheet.SetActivePage(1));
    hours.SetItemText(50, "25");  // behind the page in front

    RecordingHooks hooks;
    int front_at_box = -1;
    bool shown_at_box = false;
    // Looks at the sheet while the message is up. A look after the click could not tell whether
    // the page came forward before the message or after it.
    hooks.WhileBoxIsUp([&] {
      front_at_box = sheet.tab_widget()->currentIndex();
      shown_at_box = hours.isVisible();
    });
    sheet.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(hooks.boxes().size(), 1u);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(front_at_box, 0);
    EXPECT_TRUE(shown_at_box);
    EXPECT_EQ(sheet.active_index(), 0);
    EXPECT_EQ(hours.ItemText(50), "25") << "the refused value was replaced";
    // focusWidget() tells which child of the sheet last took the focus, even when the window is
    // not active, as can happen in a test run.
    EXPECT_EQ(sheet.focusWidget(), hours.Item(50));
  }
  // The pages outlive the sheet: a refusal then reaches no sheet.
  RecordingHooks hooks;
  // The field still holds 25, so the page refuses it, now without a sheet to bring it forward.
  EXPECT_FALSE(hours.UpdateData(true));
}

}  // namespace
}  // namespace tebin
