// The information and notes pages of a catalog element driven offscreen.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/engine/catalog_set.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tests/catalog/catalog_ui_test_host.h"
#include "catalog/ui/catalog_ui_host.h"
#include "catalog/ui/element_pages.h"
#include "catalog/ui/picture_popup.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/support/qt_test_app.h"
#include "tebin/ui/resources.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

using NullHost = testing::CatalogTestHost;

// Fixture with a catalog set in a temporary folder, one catalog record and one element that the
// pages edit through pointers. Each test builds a page, calls Create, moves data in with
// LoadElement, then takes it out in two steps: SaveData checks the controls and StoreElement
// writes the element. Members are destroyed in reverse order, so set_ goes before the dir_ that
// holds its files.
class ElementPagesTest : public ::testing::Test {
 protected:
  // The application is obtained in the initializer list because no Qt widget can exist before it.
  // The checks here are EXPECT because a fatal ASSERT returns from the function, which a
  // constructor does not allow.
  ElementPagesTest() : app_(testing::EnsureTestApplication()) {
    // The three folders must exist before set_.Open is given them below.
    for (const char* sub : {"cat", "tmp", "bak"}) std::filesystem::create_directories(dir_.path() + sub);
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    EXPECT_EQ(set_.Open(dir_.path() + "cat/", dir_.path() + "tmp/", dir_.path() + "bak/"), kCatalogOk);
    record_.Name = "Hotel";
    // These four names are the captions the information page shows beside its free fields.
    record_.ParamName = {"Stelle", "Camere", "Voto", "Km"};
    EXPECT_EQ(set_.AddCatalog(&record_, ""), kCatalogOk);
  }
  // The earlier resources come back before resources_ is destroyed, so the global pointer does not
  // outlive its object.
  ~ElementPagesTest() override { SetCurrentResources(previous_); }

  QApplication* app_;
  testing::TempDir dir_;
  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  testing::RecordingHooks hooks_;
  CCatalogSet set_;
  CatalogRecord record_;
  CatalogElement element_;
  NullHost host_;
};

// A full round trip: element to controls, edits, then controls to element. Edited fields must
// change and an untouched one must survive.
TEST_F(ElementPagesTest, InfoPageShowsAndStoresTheFields) {
  element_.Param1 = "tre";
  element_.Param3 = 2.5;
  // Hour and minute alternate, opening before closing. Index 2 and 3 are the first closing time,
  // shown as 12 and 45 below, and index 7 is the second closing minute, which the edit changes
  // from 59 to 15.
  element_.Hours = {8, 30, 12, 45, 15, 0, 19, 59};
  element_.Price = 70000;
  element_.Category = 4;
  CElementInfoPage page(&record_, &element_);
  ASSERT_TRUE(page.Create());
  for (int id : {3076, 3081, 3084, 3087, 3090, 3092, 3095, 3097, 3286, 3288, 3290, 3292, 3294, 3296, 3298, 3300,
                 3302, 3278})
    EXPECT_NE(page.Item(id), nullptr) << id;
  // The captions are read before LoadElement, so they must come from the record when the page is
  // created.
  EXPECT_EQ(page.ItemText(res::kCtlElementInfoField1Label), "Stelle");
  EXPECT_EQ(page.ItemText(res::kCtlElementInfoField4Label), "Km");
  page.LoadElement();
  EXPECT_EQ(page.ItemText(res::kCtlElementInfoField1Edit), "tre");
  EXPECT_EQ(page.ItemText(res::kCtlElementInfoCloseHour1), "12");
  EXPECT_EQ(page.ItemText(res::kCtlElementInfoCloseMinute1), "45");
  EXPECT_EQ(page.ItemText(res::kCtlPrice), "70000");

  page.SetItemText(res::kCtlElementInfoField2Edit, "venti");
  page.SetItemText(res::kCtlElementInfoCloseMinute2, "15");
  page.SetItemText(res::kCtlCategory, "9");
  ASSERT_TRUE(page.SaveData());
  page.StoreElement();
  EXPECT_EQ(element_.Param2, "venti");
  EXPECT_EQ(element_.Hours[7], 15);
  EXPECT_EQ(element_.Category, 9);
  // The price was not edited, so it has gone out to text and back without a change.
  EXPECT_EQ(element_.Price, 70000u);
}

// Each opening and closing time reads as one line: its label, the hour and
// beside it the minute; the four times follow one another down the page.
TEST_F(ElementPagesTest, InfoPageShowsEachTimesMinuteBesideItsHour) {
  CElementInfoPage page(&record_, &element_);
  ASSERT_TRUE(page.Create());
  // Geometry is only meaningful once the layout has run, hence the fixed size, the show and the
  // event processing before any rectangle is read.
  page.resize(460, 320);
  page.show();
  QApplication::processEvents();
  // Starting at -1 lets a first line whose top is 0 pass the strict comparison.
  int last_line = -1;
  // kHourIds holds each hour id followed by its minute id, so the loop steps by two and reads i
  // and i + 1.
  for (size_t i = 0; i < CElementInfoPage::kHourIds.size(); i += 2) {
    const QRect hour = page.Item(CElementInfoPage::kHourIds[i])->geometry();
    const QRect minute = page.Item(CElementInfoPage::kHourIds[i + 1])->geometry();
    EXPECT_EQ(minute.center().y(), hour.center().y()) << i;
    // QRect::right() is the last column inside the rectangle, so a strictly greater left edge
    // means the two boxes do not overlap.
    EXPECT_GT(minute.left(), hour.right()) << i;
    EXPECT_GT(hour.top(), last_line) << i;
    last_line = hour.bottom();
  }
}

// Each bad text must make SaveData fail with a message and leave the element as it was.
// StoreElement is not called, since it follows only a successful SaveData.
TEST_F(ElementPagesTest, InfoPageRefusesOutOfRangeValuesAndKeepsTheElement) {
  CElementInfoPage page(&record_, &element_);
  ASSERT_TRUE(page.Create());
  page.LoadElement();
  const CatalogElement before = element_;
  // 24 and 60 are the first values past a clock's hours and minutes, and 4294967296 is 2^32, one
  // more than 32 unsigned bits can hold.
  for (auto [id, text] : std::vector<std::pair<int, std::string>>{
           {3286, "24"}, {3288, "60"}, {3278, "256"}, {3302, "-1"}, {3302, "4294967296"}, {3092, "x"}}) {
    // Reloading wipes the bad text of the previous round, so each refusal is due to the one field
    // just set.
    page.LoadElement();
    page.SetItemText(id, text);
    EXPECT_FALSE(page.SaveData()) << id << " " << text;
  }
  EXPECT_EQ(element_, before);
  // Six refusals need at least six message boxes.
  EXPECT_GE(hooks_.boxes().size(), 6u);
}

TEST_F(ElementPagesTest, NotesPageWritesTheDescriptionAndSetsTheFlag) {
  CatalogElement e;
  e.Name = "Albergo";
  // The element is added first and copied afterwards, so that element_ carries the Id under which
  // the description is read back below.
  ASSERT_EQ(set_.AddElement(record_.Id, &e), kCatalogOk);
  element_ = e;
  CElementNotesPage page(&set_, &host_, &record_, &element_);
  ASSERT_TRUE(page.Create());
  ASSERT_NE(page.Item(res::kCtlElementNotesEdit), nullptr);
  page.LoadElement();
  EXPECT_EQ(page.ItemText(res::kCtlElementNotesEdit), "");
  page.SetItemText(res::kCtlElementNotesEdit, "Vista mare");
  ASSERT_TRUE(page.SaveData());
  page.StoreElement();
  EXPECT_EQ(element_.HasDescription, 1u);
  // The element with its new flag is saved to the set, and the text is then read through the set
  // instead of the page, which shows that it was really written.
  ASSERT_EQ(set_.ModifyElement(record_.Id, element_), kCatalogOk);
  std::string text;
  ASSERT_EQ(set_.ReadDescription(record_.Id, element_.Id, &text), kCatalogOk);
  EXPECT_EQ(text, "Vista mare");

  // Reloaded from the file; an emptied text clears the flag only.
  page.SetItemText(res::kCtlElementNotesEdit, "other");
  // "other" was never saved, so loading again must drop it and bring back the stored text.
  page.LoadElement();
  EXPECT_EQ(page.ItemText(res::kCtlElementNotesEdit), "Vista mare");
  page.SetItemText(res::kCtlElementNotesEdit, "");
  ASSERT_TRUE(page.SaveData());
  page.StoreElement();
  EXPECT_EQ(element_.HasDescription, 0u);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(ElementPagesTest, PicturePageRegistersAValidPictureAndDropsAMissingOne) {
  std::filesystem::create_directories(dir_.path() + "img");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(dir_.path() + "img/FOTO.BMP"), "BMP"));
  struct Host : NullHost {
    std::string folder;
    std::string ImageFolder() const override { return folder; }
  } host;
  host.folder = dir_.path() + "img/";
  uint32_t foto = 0, gone = 0;
  // A name can be registered without its file: GONE.BMP gets an index but is never written to the
  // folder.
  ASSERT_EQ(set_.AddPictureName("GONE.BMP", &gone), kCatalogOk);
  ASSERT_EQ(set_.AddPictureName("FOTO.BMP", &foto), kCatalogOk);

  CElementPicturePage page(&set_, &host, &element_);
  ASSERT_TRUE(page.Create());
  for (int id : {res::kCtlElementPictureLabel, res::kCtlElementPictureBrowse,
                 res::kCtlEnlarge})
    EXPECT_NE(page.Item(id), nullptr) << id;
  element_.Picture = foto;
  page.LoadElement();
  EXPECT_TRUE(page.picture_valid());
  // The element is zeroed after loading, so finding foto in it again shows that the page stores
  // the index it holds itself.
  element_.Picture = 0;
  ASSERT_TRUE(page.SaveData());
  page.StoreElement();
  EXPECT_EQ(element_.Picture, foto);

  // A picture that cannot be drawn, or an index past the list, is stored as 0.
  for (uint32_t index : {gone, 999u}) {
    element_.Picture = index;
    page.LoadElement();
    EXPECT_FALSE(page.picture_valid());
    ASSERT_TRUE(page.SaveData());
    page.StoreElement();
    EXPECT_EQ(element_.Picture, 0u);
  }
}

TEST_F(ElementPagesTest, EnlargeShowsThePictureOverTheScreenUntilAKey) {
  std::filesystem::create_directories(dir_.path() + "img");
  // The 2:1 shape is chosen for the fit check below. In a 400 x 300 window the scale is the
  // smaller of 400/100 and 300/50, so 4, giving 400 x 200 with bands of 50 rows above and below.
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(dir_.path() + "img/FOTO.BMP"), "BMP"));
  testing::CatalogTestHost host(dir_.path() + "img/");
  uint32_t foto = 0;
  ASSERT_EQ(set_.AddPictureName("FOTO.BMP", &foto), kCatalogOk);
  CElementPicturePage page(&set_, &host, &element_);
  ASSERT_TRUE(page.Create());
  page.ItemAs<QPushButton>(res::kCtlEnlarge)->click();
  EXPECT_EQ(page.popup(), nullptr);  // no picture yet: nothing to enlarge
  element_.Picture = foto;
  page.LoadElement();
  page.ItemAs<QPushButton>(res::kCtlEnlarge)->click();
  // A QPointer turns null when its widget is destroyed, which lets the test see that closing also
  // deletes the popup.
  QPointer<CPicturePopup> popup = page.popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->isMaximized());
  EXPECT_EQ(popup->path(), dir_.path() + "img/FOTO.BMP");
  // A known size makes the sampled pixels independent of the screen the popup was maximized on.
  popup->resize(400, 300);
  const QImage shot = popup->grab().toImage();
  // The mask drops the alpha byte. Row 150 is the middle of the picture, and row 20 further down
  // lies in the upper band.
  EXPECT_EQ(shot.pixel(200, 150) & 0xFFFFFF, 0x0000FFu);  // the picture, fitted 400 x 200 and centred
  EXPECT_NE(shot.pixel(200, 20) & 0xFFFFFF, 0x0000FFu);   // the hatch above it
  QTest::keyClick(popup.data(), Qt::Key_Space);
  // Deferred deletions wait for an event loop, which the test does not run, so they are delivered
  // by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popup.isNull());

  // A right click leaves it open; a left click closes it.
  page.ItemAs<QPushButton>(res::kCtlEnlarge)->click();
  popup = page.popup();
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(popup.data(), Qt::RightButton, {}, QPoint(10, 10));
  // Deletions are flushed here too, otherwise a popup wrongly closed by the right click would
  // still look alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(popup.isNull());
  EXPECT_TRUE(popup->isVisible());
  QTest::mouseClick(popup.data(), Qt::LeftButton, {}, QPoint(10, 10));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popup.isNull());
}

TEST_F(ElementPagesTest, IconPageKeepsElevenIndependentIcons) {
  std::filesystem::create_directories(dir_.path() + "img");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  for (const char* name : {"A.BMP", "B.BMP"})
    ASSERT_TRUE(image.save(QString::fromStdString(dir_.path() + "img/" + name), "BMP"));
  struct Host : NullHost {
    std::string folder;
    std::string ImageFolder() const override { return folder; }
  } host;
  host.folder = dir_.path() + "img/";
  uint32_t a = 0, b = 0;
  ASSERT_EQ(set_.AddPictureName("A.BMP", &a), kCatalogOk);
  ASSERT_EQ(set_.AddPictureName("B.BMP", &b), kCatalogOk);
  element_.Icon = a;
  // Slot 0 of the page is Icon and slots 1 to 10 are SmallIcons 0 to 9, so slot 10 shows the last
  // b, "B.BMP".
  element_.SmallIcons = {b, a, 0, 0, 0, 0, 0, 0, 0, b};

  CElementIconPage page(&set_, &host, &element_);
  ASSERT_TRUE(page.Create());
  for (int id : {res::kCtlElementIconIconFrame, res::kCtlElementIconBrowse, res::kCtlOtherIconsLabel,
                 res::kCtlElementIconOther2, res::kCtlElementIconOther3, res::kCtlElementIconOther4,
                 res::kCtlElementIconOther5, res::kCtlElementIconOther6, res::kCtlElementIconOther7,
                 res::kCtlElementIconOther8, res::kCtlElementIconOther9, res::kCtlElementIconOther10})
    EXPECT_NE(page.Item(id), nullptr) << id;
  page.LoadElement();
  EXPECT_EQ(page.slot_name(0), "A.BMP");
  EXPECT_EQ(page.slot_name(10), "B.BMP");
  // Slot 2 is SmallIcons[1], which holds a. Only that entry may become 0: Icon uses the same
  // picture and must keep it.
  page.ClearSlot(2);
  page.ClearSlot(99);  // out of range: ignored
  ASSERT_TRUE(page.SaveData());
  page.StoreElement();
  EXPECT_EQ(element_.Icon, a);
  EXPECT_EQ(element_.SmallIcons, (std::array<uint32_t, 10>{b, 0, 0, 0, 0, 0, 0, 0, 0, b}));
}

}  // namespace
}  // namespace tebin
