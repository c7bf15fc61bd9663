#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tebin/core/string_table.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/resources.h"
#include "tebin/ui/dialog_texts.h"

#include <algorithm>
#include <cctype>
#include <set>
#include "tests/platform/ui_test_util.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using testing::TestResources;

TEST(UiResources, ParsesADialogTemplate) {
  DialogTemplate t;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(
      "# comment\n"
      "dialog 105 \"ZOOM\" at 200 0 133 40 toolwindow\n"
      "font 8 \"MS Sans Serif\"\n"
      "static -1 \"Scala 1:  \" at 2 4 30 8   # trailing comment\n"
      "combo 1016 dropdown at 34 2 50 100\n"
      "  item \"     125.000\"\n"
      "  item \"Citt\xC3\xA0 \\\"x\\\"\"\n"
      "button 1 \"&Chiudi\" default hidden limit=3\n",
      &t, &error))
      << error;
  EXPECT_EQ(t.id, 105);
  EXPECT_EQ(t.caption, "ZOOM");
  EXPECT_TRUE(t.has_rect);
  EXPECT_EQ(t.cx, 133);
  EXPECT_TRUE(t.Has("toolwindow"));
  EXPECT_EQ(t.font_face, "MS Sans Serif");
  ASSERT_EQ(t.controls.size(), 3u);
  EXPECT_EQ(t.controls[0].id, -1);
  EXPECT_EQ(t.controls[0].text, "Scala 1:  ");
  EXPECT_EQ(t.controls[1].kind, "combo");
  EXPECT_TRUE(t.controls[1].Has("dropdown"));
  ASSERT_EQ(t.controls[1].items.size(), 2u);
  EXPECT_EQ(t.controls[1].items[1], "Citt\xE0 \"x\"");  // cp1252
  EXPECT_TRUE(t.controls[2].Has("hidden"));
  EXPECT_EQ(t.controls[2].IntValue("limit", 0), 3);
  EXPECT_FALSE(t.FullyPlaced());  // the button has no position
}

TEST(UiResources, RejectsMalformedTemplatesWithTheLine) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"static -1 \"x\"\n", "line 1"},                          // no header
      {"dialog 1\nbutton one \"x\"\n", "line 2"},                // id not a number
      {"dialog 1\nbutton 1 \"open\n", "line 2"},                 // unterminated text
      {"dialog 1\nedit 3 at 1 2 3\n", "line 2"},                 // short position
      {"dialog 1\nitem \"x\"\n", "line 2"},                      // item without control
      {"", "empty"},
  };
  for (const auto& c : cases) {
    DialogTemplate t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(c.text, &t, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(UiResources, ParsesMenusWithNestedPopups) {
  MenuTemplate m;
  std::string error;
  ASSERT_TRUE(ParseMenuTemplate("menu 129\n"
                                "popup \"&Percorsi\"\n"
                                "  item 32805 \"&Nuovo...\\tCtrl+N\"\n"
                                "  separator\n"
                                "  popup \"Algoritmo\"\n"
                                "    item 32807 \"Circuito\" checked\n"
                                "  end\n"
                                "end\n",
                                &m, &error))
      << error;
  ASSERT_EQ(m.items.size(), 1u);
  const MenuItem& route = m.items[0];
  EXPECT_EQ(route.kind, MenuItem::kPopup);
  ASSERT_EQ(route.items.size(), 3u);
  EXPECT_EQ(route.items[0].text, "&Nuovo...\tCtrl+N");
  EXPECT_EQ(route.items[1].kind, MenuItem::kSeparator);
  ASSERT_EQ(route.items[2].items.size(), 1u);
  EXPECT_EQ(route.items[2].items[0].id, 32807);

  EXPECT_FALSE(ParseMenuTemplate("menu 1\npopup \"a\"\n", &m, &error));  // popup without end
  EXPECT_FALSE(ParseMenuTemplate("menu 1\nend\n", &m, &error));          // end without popup
}

TEST(UiResources, AcceleratorKeysReadBackTheirNames) {
  for (const char* name : {"Ctrl+O", "F2", "Shift+F1", "Ctrl+F4", "Ctrl+Shift+Del", "Alt+X", "Add", "Esc"}) {
    Accelerator a;
    ASSERT_TRUE(ParseAcceleratorKey(name, &a)) << name;
    EXPECT_EQ(AcceleratorKeyText(a), name);
  }
  Accelerator a;
  EXPECT_FALSE(ParseAcceleratorKey("Hyper+Q", &a));
  EXPECT_FALSE(ParseAcceleratorKey("F25", &a));

  AcceleratorTable table;
  std::string error;
  ASSERT_TRUE(ParseAcceleratorTable("accelerators 128\nCtrl+O 57601\nShift+F1 32924\n", &table, &error)) << error;
  EXPECT_EQ(table.Find('O', true, false, false), 57601);
  EXPECT_EQ(table.Find(VK_F1, false, true, false), 32924);
  EXPECT_EQ(table.Find(VK_F1, false, false, false), 0);
}

TEST(UiResources, LoaderServesByNumberAndPrefersTheEnglishModule) {
  TestResources res;
  res.Write("dialogs/300.txt", "dialog 300 \"Italiano\"\nbutton 1 \"OK\"\n");
  res.Write("english/dialogs/300.txt", "dialog 300 \"English\"\nbutton 1 \"OK\"\n");
  res.Write("dialogs/301.txt", "dialog 999 \"wrong number\"\n");
  res.Write("dialogs/302.txt", "dialog 302\nbutton x\n");
  res.Write("strings/italian.txt", "5\tDeve essere  un KTR file.\n");
  res.Write("strings/english.txt", "5\tMust be a KTR file.\n");
  Resources& r = res.resources();

  ASSERT_NE(r.Dialog(300), nullptr);
  EXPECT_EQ(r.Dialog(300)->caption, "Italiano");
  EXPECT_EQ(r.Dialog(301), nullptr);
  EXPECT_NE(r.last_error().find("holds resource 999"), std::string::npos);
  EXPECT_EQ(r.Dialog(302), nullptr);
  EXPECT_NE(r.last_error().find("line 2"), std::string::npos);
  EXPECT_EQ(r.Dialog(404), nullptr);
  EXPECT_EQ(r.Menu(404), nullptr);
  res.Write("menus/LIST_MENU.txt", "menu 0\npopup \"&File\"\n  item 42002 \"&Stampa...\"\nend\n");
  ASSERT_NE(r.Menu("LIST_MENU"), nullptr);
  EXPECT_EQ(r.Menu("LIST_MENU")->items[0].items[0].id, 42002);

  StringTable strings;
  ASSERT_TRUE(r.LoadStrings(&strings));
  EXPECT_EQ(strings.Get(5), "Deve essere  un KTR file.");

  ASSERT_TRUE(r.HasEnglishModule());
  r.SetLanguage(kLanguageEnglish);
  ASSERT_NE(r.Dialog(300), nullptr);
  EXPECT_EQ(r.Dialog(300)->caption, "English");
  StringTable english;
  ASSERT_TRUE(r.LoadStrings(&english));
  EXPECT_EQ(english.Get(5), "Must be a KTR file.");
}

TEST(UiResources, TheEnglishModuleTranslatesTheTextsOfTemplatesItDoesNotCarry) {
  TestResources res;
  res.Write("dialogs/310.txt", "dialog 310 \"Scala\"\ncombo 5 dropdown\nitem \"Nessuna\"\nbutton 1 \"&Conferma\"\n"
                               "button 2 \"Chiudi ora\"\n");
  res.Write("strings/italian.txt", "5\tScala\n");
  Resources& r = res.resources();
  EXPECT_FALSE(r.HasEnglishModule());  // no English folder
  res.Write("english/dialog_texts.txt", "# table\n\"Scala\" \"Scale\"\n\"&Conferma\" \"&Confirm\"\n"
                                        "\"Nessuna\" \"None\"\n");
  EXPECT_FALSE(r.HasEnglishModule());  // no English string table
  res.Write("strings/english.txt", "5\tScale\n");
  EXPECT_TRUE(r.HasEnglishModule());

  r.SetLanguage(kLanguageEnglish);
  const DialogTemplate* t = r.Dialog(310);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, "Scale");
  EXPECT_EQ(t->controls[0].items[0], "None");
  EXPECT_EQ(t->controls[1].text, "&Confirm");
  EXPECT_EQ(t->controls[2].text, "Chiudi ora");  // not in the table: as the template has it
  r.SetLanguage(kLanguageItalian);
  EXPECT_EQ(r.Dialog(310)->caption, "Scala");
}

// The windows of the fleet, the thematic analyses, the palette, the network
// check, the stop and element editors and the segment dialogs read wholly
// in English when the English module is chosen; DialogText gives a
// window's own texts the same way.
TEST(UiResources, NamedWindowsHaveNoItalianInEnglish) {
  Resources italian(TEBIN_SOURCE_DIR + "/res/");
  Resources english(TEBIN_SOURCE_DIR + "/res/");
  ASSERT_TRUE(english.HasEnglishModule());
  english.SetLanguage(kLanguageEnglish);
  // The same in both languages by nature: names, units, signs.
  const std::set<std::string> neutral = {"OK", "Cancel", "Button2", "STOP", "FAX:", "Tunnel", "M", ">>", "MS Sans Serif"};
  for (int id : {244, 245, 257, 195, 2119, 2148, 2155, 2156, 2157, 2158, 2159, 2162, 146, 147, 2013, 2093, 2047,
                 2018, 2046, 2026, 2043, 2038, 2029, 2092, 2041}) {
    const DialogTemplate* it = italian.Dialog(id);
    const DialogTemplate* en = english.Dialog(id);
    ASSERT_NE(it, nullptr) << id;
    ASSERT_NE(en, nullptr) << id;
    if (!it->caption.empty() && !neutral.count(it->caption)) { EXPECT_NE(en->caption, it->caption) << id; }
    ASSERT_EQ(en->controls.size(), it->controls.size()) << id;
    for (size_t i = 0; i < it->controls.size(); ++i) {
      const std::string& text = it->controls[i].text;
      const bool words = std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
      if (words && !neutral.count(text)) { EXPECT_NE(en->controls[i].text, text) << "template " << id; }
    }
  }
  Resources* previous = SetCurrentResources(&english);
  EXPECT_EQ(DialogText("Strada a pagamento"), "Toll road");
  EXPECT_EQ(DialogText("Errori nelle localit\xE0"), "Errors in localities");
  EXPECT_EQ(DialogText("nessun testo noto"), "nessun testo noto");
  SetCurrentResources(&italian);
  EXPECT_EQ(DialogText("Strada a pagamento"), "Strada a pagamento");
  SetCurrentResources(previous);
}

TEST(UiResources, InstalledTemplatesParse) {
  Resources r(TEBIN_SOURCE_DIR + "/res/");
  for (int id : {127, 144, 190, 211, 2048}) EXPECT_NE(r.Dialog(id), nullptr) << id << ": " << r.last_error();
  StringTable strings;
  ASSERT_TRUE(r.LoadStrings(&strings));
  EXPECT_EQ(strings.Get(kIdsParseIntRange), "Digitare un numero intero compreso tra %1 e %2.");
}

// Qt's own texts (the standard buttons of message boxes, the file and print
// dialogs) follow the interface's language.
TEST(UiResources, QtsOwnTextsSpeakTheInterfacesLanguage) {
  testing::EnsureTestApplication();
  auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  Resources r(TEBIN_SOURCE_DIR + "/res/");
  r.SetLanguage(kLanguageItalian);
  EXPECT_EQ(cancel(), QStringLiteral("Annulla"));
  r.SetLanguage(kLanguageEnglish);
  EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
  r.SetLanguage(kLanguageItalian);
  EXPECT_EQ(cancel(), QStringLiteral("Annulla"));
}

}  // namespace
}  // namespace tebin
