// Damaged and incomplete map sets: an open that fails names the file and
// leaves the person in the window they were in, with everything they had
// open as it was; a set without its network opens without it, says so once,
// and the status bar comes back to ready.
#include <filesystem>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/kestrin_doc.h"
#include "tebin/core/string_table.h"
#include "tebin/res/command_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/messages.h"
#include "tebin/ui/frame.h"
#include "tebin/ui/menus.h"
#include "tebin/res/command_ids.h"
#include "tests/app/app_fixture.h"
#include "tests/app/settle.h"
#include "view/ui/kestrin_view.h"

namespace tebin {
namespace {

using testing::AppFixture;
using testing::Settle;
using testing::WriteFile;

class DamagedSetsTest : public AppFixture {
 protected:
  CKestrinDoc* Open(const std::string& ktr) { return OpenSettled(ktr); }
  CMainFrame& frame() { return *app_->main_window(); }
  static ChildFrame* FrameOf(CKestrinDoc* doc) {
    return dynamic_cast<ChildFrame*>(doc->views().front()->parent_frame());
  }
};

struct Damage {
  const char* name;
  std::string bytes;
};

TEST_F(DamagedSetsTest, AFailedOpenLeavesTheActiveWindowAndTheOpenSetsAsTheyWere) {
  CKestrinDoc* monaco = Open(CopySample("monaco"));
  CKestrinDoc* vaduz = Open(CopySample("liechtenstein"));
  ASSERT_NE(monaco, nullptr);
  ASSERT_NE(vaduz, nullptr);
  const Damage damages[] = {
      {"empty", ""},
      {"random bytes", std::string("\x9c\x01\xfe\x7f\x00\x13[\xff\x80 x", 12)},
      {"areas naming nothing", "[AREAS]\r\nArea1=nothing.are\r\n"},
  };
  // Each window in turn, filling the workspace and then cascaded.
  for (const bool cascaded : {false, true})
  for (ChildFrame* person_in : {FrameOf(vaduz), FrameOf(monaco)}) {
    if (cascaded) frame().SendCommand(ID_WINDOW_CASCADE);
    person_in->ActivateFrame();
    Settle();
    ASSERT_EQ(frame().ActiveChild(), person_in);
    const QRect were[2] = {FrameOf(monaco)->geometry(), FrameOf(vaduz)->geometry()};
    for (const Damage& d : damages) {
      const size_t before = hooks_.boxes().size();
      const std::string x = sets_.path() + "x.ktr";
      WriteFile(x, d.bytes);
      EXPECT_EQ(app_->OpenDocumentFile(x), nullptr) << d.name;
      Settle();
      // One message, naming the file.
      ASSERT_EQ(hooks_.boxes().size(), before + 1) << d.name;
      EXPECT_NE(hooks_.boxes().back().text.find(x), std::string::npos) << hooks_.boxes().back().text;
      // The window the person was in is still the active one, and the
      // current set is its set.
      EXPECT_EQ(frame().ActiveChild(), person_in) << d.name;
      UpdateCurrentObjects();
      EXPECT_EQ(Current().document, person_in->document()) << d.name;
      EXPECT_EQ(GetCurrentDocData(), &dynamic_cast<CKestrinDoc*>(person_in->document())->data()) << d.name;
      EXPECT_EQ(frame().Children().size(), 2u) << d.name;
      // Where and how big they were.
      for (CKestrinDoc* doc : {monaco, vaduz}) {
        EXPECT_FALSE(FrameOf(doc)->isMinimized()) << d.name << " cascaded " << cascaded;
        EXPECT_EQ(FrameOf(doc)->geometry(), were[doc == vaduz ? 1 : 0]) << d.name << " cascaded " << cascaded;
      }
    }
  }
  EXPECT_TRUE(monaco->network_open());
  EXPECT_TRUE(vaduz->network_open());
}

// The message names the file that is missing, not the set file that is there.
TEST_F(DamagedSetsTest, ASetWithoutItsAreaFileNamesTheMissingFile) {
  const std::string ktr = CopySample("liechtenstein");
  const std::string area = ktr.substr(0, ktr.rfind('/')) + "/liechtenstein.are";
  ASSERT_TRUE(std::filesystem::remove(area));
  EXPECT_EQ(Open(ktr), nullptr);
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, ktr + "\n\nFile non trovato!\n" + area);
}

TEST_F(DamagedSetsTest, ASetWithoutItsNetworkSaysSoOnceAndTheStatusBarComesBackToReady) {
  CKestrinDoc* monaco = Open(CopySample("monaco"));
  ASSERT_NE(monaco, nullptr);
  const std::string ktr = CopySample("liechtenstein");
  const std::string net = ktr.substr(0, ktr.rfind('/')) + "/rete";
  std::filesystem::remove_all(net);
  ASSERT_TRUE(hooks_.boxes().empty());
  CKestrinDoc* doc = Open(ktr);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->network_open());
  auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
  ASSERT_NE(view, nullptr);
  // Drawn and drawn again (a scroll, a repaint): told once, and what the
  // status bar last heard is that the program is ready.
  view->repaint();
  view->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  view->repaint();
  Settle();
  ASSERT_EQ(hooks_.boxes().size(), 1u);
  EXPECT_EQ(hooks_.boxes()[0].text, "File non trovato!\n" + net);
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_EQ(hooks_.status_texts().back(), LoadResString(res::kStrReady));
  // The other set kept its network.
  EXPECT_TRUE(monaco->network_open());
}

// A damaged file the set reads as it opens (its thematic map, its catalog
// list) is named once; the set opens with the rest, draws and scrolls
// without another word, and closing it leaves the damaged file as it was.
TEST_F(DamagedSetsTest, ADamagedFileOfTheSetIsNamedOnceAndLeftAsItWas) {
  const struct {
    const char* set;
    const char* file;
    bool cut;  // cut to a third, else every byte scrambled
  } cases[] = {
      {"liechtenstein", "GIS/comuni.tgd", false},
      {"liechtenstein", "GIS/comuni.tgd", true},
      {"monaco", "catalog/catalogs.dat", false},
      {"monaco", "catalog/catalogs.dat", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.cut ? " cut" : " scrambled"));
    std::filesystem::remove_all(sets_.path() + c.set);
    const std::string ktr = CopySample(c.set);
    const std::string path = ktr.substr(0, ktr.rfind('/') + 1) + c.file;
    std::string bytes = testing::ReadFile(path);
    ASSERT_GT(bytes.size(), 30u);
    if (c.cut) {
      bytes.resize(bytes.size() / 3);
    } else {
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] * 31 + i * 7 + 13);
    }
    WriteFile(path, bytes);
    const size_t before = hooks_.boxes().size();
    CKestrinDoc* doc = Open(ktr);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->network_open());
    auto* view = dynamic_cast<CKestrinView*>(doc->views().front());
    view->repaint();
    view->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    view->repaint();
    Settle();
    ASSERT_EQ(hooks_.boxes().size(), before + 1);
    EXPECT_NE(hooks_.boxes().back().text.find(path), std::string::npos) << hooks_.boxes().back().text;
    // A command that needs the catalogs says why they are missing.
    if (std::string(c.file).find("catalog") == 0) {
      ASSERT_TRUE(frame().SendCommand(res::kCmdCatalogOpen));  // Cataloghi > Apri
      ASSERT_EQ(hooks_.boxes().size(), before + 2);
      EXPECT_NE(hooks_.boxes().back().text.find(path), std::string::npos) << hooks_.boxes().back().text;
    }
    frame().SendCommand(ID_FILE_CLOSE);
    Settle();
    EXPECT_EQ(testing::ReadFile(path), bytes);
  }
}

// No tool was chosen on a set without its network: none of the route tools
// shows ticked in its menu, whichever tool another set's window left ticked.
TEST_F(DamagedSetsTest, ASetWithoutItsNetworkTicksNoRouteTool) {
  CKestrinDoc* monaco = Open(CopySample("monaco"));
  ASSERT_NE(monaco, nullptr);
  const std::string ktr = CopySample("liechtenstein");
  std::filesystem::remove_all(ktr.substr(0, ktr.rfind('/')) + "/rete");
  CKestrinDoc* bare = Open(ktr);
  ASSERT_NE(bare, nullptr);
  ASSERT_FALSE(bare->network_open());
  const int tools[] = {res::kCmdRouteStart, res::kCmdRouteVia, res::kCmdRouteEnd};
  // The menu as it shows when Percorsi opens.
  auto ticked = [&](int id) {
    Menu* menu = frame().menu();
    QMenu* popup = menu->FindPopupWithCommand(id);
    Q_EMIT popup->aboutToShow();
    return menu->FindCommand(id)->isChecked();
  };
  for (const int chosen : tools) {
    FrameOf(monaco)->ActivateFrame();
    Settle();
    ASSERT_TRUE(frame().SendCommand(chosen)) << chosen;
    ASSERT_TRUE(ticked(chosen)) << chosen;
    FrameOf(bare)->ActivateFrame();
    Settle();
    for (const int tool : tools) EXPECT_FALSE(ticked(tool)) << tool << " after " << chosen << " in the other set";
  }
}

}  // namespace
}  // namespace tebin
