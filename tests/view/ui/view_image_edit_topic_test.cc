// Painting on the map images through the map view, over a copy of the
// Monaco set that caches its images as bitmaps (FlagBmpHandles 0): the
// brush, the fill and the text change the cached image of the map under the
// point and mark it edited; the save command asks per image and writes a
// readable image, reporting a refused write and going on.
#include <cstdlib>
#include <memory>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/ui/small_dialogs.h"
#include "rastermap/image/dib.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/gdi/dib.h"
#include "tebin/ui/messages.h"
#include "tests/support/fault_env.h"
#include "tests/support/next_modal.h"
#include "tests/support/recording_hooks.h"
#include "tests/view/ui/monaco_view.h"
#include "view/places/small_dialogs.h"
#include "view/production/map_production.h"

namespace tebin {
namespace {

using testing::FakeDocument;
using testing::kMonacoLandmarks;

constexpr double kTileScale = 5000;  // the Monaco tiles of the first area
const QRgb kMagenta = qRgb(255, 0, 255);

class ImageEditTest : public testing::DialogTest {
 protected:
  void Open(Env* env = nullptr) {
    IniFile ini(set_.ktr());
    ASSERT_TRUE(ini.Load());
    ini.SetString("FLAGS", "FlagBmpHandles", "0");
    ASSERT_TRUE(ini.Save());
    map_ = std::make_unique<CTebinMap>(env);
    ASSERT_EQ(map_->OpenProject(set_.ktr()), kMapOk) << map_->error_text();
    ASSERT_FALSE(map_->dib_cache());
    doc_ = std::make_unique<FakeDocument>(map_.get(), set_.ktr());
    view_ = testing::OpenView(doc_.get());
    view_->ZoomAt(kTileScale, 200, 150, false);
    view_->ScrollToPoint(kMonacoLandmarks[0].geo.lon, kMonacoLandmarks[0].geo.lat, -1, -1, true, true);
    view_->UpdateWindow();
    // A brush of the map's own palette (an image of the palette can hold
    // only its colours): the entry farthest from the colour at the centre.
    const MapLocation centre = Under(QPoint(200, 150));
    ASSERT_NE(centre.map, kNoMap);
    const Palette& palette = map_->areas()[map_->map_record(centre.map).area].palette;
    ASSERT_FALSE(palette.empty());
    const QRgb here = WindowPixel(QPoint(200, 150));
    int best = 0, best_distance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
      const PaletteEntry& e = palette[i];
      const int d = std::abs(e.red - qRed(here)) + std::abs(e.green - qGreen(here)) + std::abs(e.blue - qBlue(here));
      if (d > best_distance) best = static_cast<int>(i), best_distance = d;
    }
    brush_ = ImageBrush::OfIndex(palette, best, 6);
    ink_ = qRgb(palette[static_cast<size_t>(best)].red, palette[static_cast<size_t>(best)].green,
                palette[static_cast<size_t>(best)].blue) & 0xFFFFFF;
  }
  void TearDown() override {
    view_.reset();
    doc_.reset();
    map_.reset();
  }

  // The map under a window point and the point's pixel in its image.
  MapLocation Under(QPoint p) const {
    return map_->LocateInMap(view_->viewport().WindowToMap(WindowPoint{p.x(), p.y()}), view_->zoom());
  }
  // The cached image of a map, as it is now.
  QImage Cached(int map) const {
    auto* image = dynamic_cast<GdiCanvasImage*>(map_->CachedBitmapAt(map, kTileScale));
    return image ? *image->bitmap().image() : QImage();
  }
  QRgb ImagePixel(const MapLocation& loc, int dx = 0, int dy = 0) const {
    return Cached(loc.map).pixel(loc.offset.x + dx, loc.offset.y + dy) & 0xFFFFFF;
  }
  QRgb WindowPixel(QPoint p) { return view_->BackingImage().pixel(p) & 0xFFFFFF; }
  bool Edited(int map) const { return (map_->map_flags(map) & 1) != 0; }
  int EditedCount() const {
    int n = 0;
    for (int i = 0; i < map_->total_maps(); ++i) n += Edited(i) ? 1 : 0;
    return n;
  }
  // A point of the next tile to the right of the map at `loc`.
  QPoint NextTileRight(const MapLocation& loc) const {
    const PixelBox& box = map_->pixel_box(loc.map);
    const WindowPoint w = view_->viewport().MapToWindow(box.right + 20, box.top + 20);
    return QPoint(w.x, w.y);
  }
  std::string ImagePath(int map) const {
    return JoinPath(map_->areas()[map_->map_record(map).area].tile_folder, FromWindowsPath(map_->map_name(map)));
  }

  testing::MonacoSet set_;
  std::unique_ptr<CTebinMap> map_;
  std::unique_ptr<FakeDocument> doc_;
  std::unique_ptr<CKestrinView> view_;
  ImageBrush brush_;
  QRgb ink_ = 0;  // the brush's colour
};

TEST_F(ImageEditTest, TheBrushPaintsItsSquareIntoTheCachedImageOfTheMapUnderTheMouse) {
  Open();
  const QPoint p(200, 150);
  const MapLocation loc = Under(p);
  ASSERT_NE(loc.map, kNoMap);
  ASSERT_FALSE(Cached(loc.map).isNull());
  ASSERT_NE(ImagePixel(loc), ink_);
  const QImage before = Cached(loc.map);

  // Off, or without the left button, the mouse paints nothing.
  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, (p.y() << 16) | p.x());
  view_->SetImageEditTools(ViewImageEditTopic::kBrushTool, brush_);
  view_->SendMessage(WM_MOUSEMOVE, 0, (p.y() << 16) | p.x());
  EXPECT_EQ(EditedCount(), 0);

  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, (p.y() << 16) | p.x());
  EXPECT_TRUE(Edited(loc.map));
  EXPECT_EQ(EditedCount(), 1);
  // A 6-pixel square centred on the point: 3 to the left and up, 2 beyond.
  for (int d : {-3, 0, 2}) {
    EXPECT_EQ(ImagePixel(loc, d, d), ink_) << d;
    EXPECT_EQ(WindowPixel(p + QPoint(d, d)), ink_) << d;
  }
  // Nothing beyond the square changed.
  const QImage after = Cached(loc.map);
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) {
      const bool inside = x >= loc.offset.x - 3 && x < loc.offset.x + 3 && y >= loc.offset.y - 3 && y < loc.offset.y + 3;
      if (!inside) { ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y; }
    }
  // A repaint draws the maps again: the square is in the image now.
  view_->RedrawRect(QRect(0, 0, 400, 300));
  EXPECT_EQ(WindowPixel(p), ink_);
}

TEST_F(ImageEditTest, APointOutsideEveryMapLeavesTheImagesAlone) {
  Open();
  view_->SetImageEditTools(ViewImageEditTopic::kBrushTool | ViewImageEditTopic::kFillTool, brush_);
  // Far north-west of the set (the view keeps inside it): no map there.
  const WindowPoint corner = view_->viewport().MapToWindow(map_->GetSetHeader().origin_x, map_->GetSetHeader().origin_y);
  const QPoint p(corner.x - 50, corner.y - 50);
  ASSERT_EQ(Under(p).map, kNoMap);
  EXPECT_FALSE(view_->image_edit().PaintBrush(p));
  EXPECT_FALSE(view_->image_edit().FloodFill(p));
  EXPECT_EQ(EditedCount(), 0);
}

TEST_F(ImageEditTest, TheFillPaintsTheClickedColoursAreaInTheWindowAndInTheImage) {
  Open();
  const QPoint p(200, 150);
  const MapLocation loc = Under(p);
  ASSERT_NE(loc.map, kNoMap);
  const QImage before = Cached(loc.map);
  const QRgb surface = before.pixel(loc.offset.x, loc.offset.y);
  // Without the brush the fill does nothing.
  view_->SetImageEditTools(ViewImageEditTopic::kFillTool, std::nullopt);
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (p.y() << 16) | p.x());
  EXPECT_EQ(EditedCount(), 0);

  view_->SetImageEditTools(ViewImageEditTopic::kFillTool, brush_);
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (p.y() << 16) | p.x());
  EXPECT_TRUE(Edited(loc.map));
  const QImage after = Cached(loc.map);
  EXPECT_EQ(after.pixel(loc.offset.x, loc.offset.y) & 0xFFFFFF, ink_);
  EXPECT_EQ(WindowPixel(p), ink_);
  // Exactly the pixels of the clicked colour changed, and only to the fill.
  int changed = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) {
      if (after.pixel(x, y) == before.pixel(x, y)) continue;
      ++changed;
      ASSERT_EQ(before.pixel(x, y), surface) << x << "," << y;
      ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, ink_);
    }
  EXPECT_GT(changed, 1);
}

TEST_F(ImageEditTest, TheTextDialogPreviewsAndWritesIntoTheMapAndTheNextOne) {
  Open();
  // A click near the right edge of a tile: the text runs into its neighbour.
  const QPoint centre(200, 150);
  const MapLocation here = Under(centre);
  ASSERT_NE(here.map, kNoMap);
  const PixelBox& box = map_->pixel_box(here.map);
  const WindowPoint edge = view_->viewport().MapToWindow(box.right, box.top + 40);
  const QPoint p(edge.x - 10, edge.y);
  const MapLocation first = Under(p);
  ASSERT_EQ(first.map, here.map);
  const MapLocation next = Under(QPoint(edge.x + 20, edge.y + 5));
  ASSERT_NE(next.map, kNoMap);
  ASSERT_NE(next.map, first.map);
  const QImage first_before = Cached(first.map);
  const QImage next_before = Cached(next.map);
  ASSERT_FALSE(next_before.isNull());

  gdi::LogFont font;
  font.height = -20;
  font.weight = 700;
  view_->image_edit().SetTextFont(font);
  view_->image_edit().SetTextColour(gdi::RGB(255, 0, 255));
  view_->SetImageEditTools(ViewImageEditTopic::kTextTool, std::nullopt);
  bool was_open = false;
  QImage preview;
  testing::OnNextModal([&](Dialog* d) {
    was_open = view_->image_edit().text_dialog_open();
    d->ItemAs<QLineEdit>(CMapTextDlg::kText)->setText("WWWW");
    preview = view_->BackingImage().copy();
    d->ItemAs<QPushButton>(IDOK)->click();
  });
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, (p.y() << 16) | p.x());
  EXPECT_TRUE(was_open);
  EXPECT_FALSE(view_->image_edit().text_dialog_open());
  const auto magenta_in = [](const QImage& image, QRect r) {
    int n = 0;
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (kMagenta & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(magenta_in(preview, QRect(p, QSize(60, 25))), 0);
  EXPECT_TRUE(Edited(first.map));
  EXPECT_TRUE(Edited(next.map));
  EXPECT_EQ(EditedCount(), 2);
  EXPECT_GT(magenta_in(Cached(first.map), QRect(first.offset.x, first.offset.y, 12, 25)), 0);
  EXPECT_EQ(magenta_in(first_before, first_before.rect()), 0);
  // The neighbour holds the rest of the text, from its left edge.
  EXPECT_GT(magenta_in(Cached(next.map), QRect(0, first.offset.y, 50, 25)), 0);
  EXPECT_EQ(magenta_in(next_before, next_before.rect()), 0);
}

TEST_F(ImageEditTest, TheFontChoiceIsOnWithTheTextTool) {
  Open();
  CommandUi off(ViewImageEditTopic::kCmdChooseFont);
  ASSERT_TRUE(view_->UpdateOwnCommand(off));
  EXPECT_FALSE(off.enabled());
  view_->SetImageEditTools(ViewImageEditTopic::kTextTool, std::nullopt);
  CommandUi on(ViewImageEditTopic::kCmdChooseFont);
  ASSERT_TRUE(view_->UpdateOwnCommand(on));
  EXPECT_TRUE(on.enabled());
}

TEST_F(ImageEditTest, SavingAsksPerImageAndWritesAReadableImage) {
  Open();
  view_->SetImageEditTools(ViewImageEditTopic::kBrushTool, brush_);
  const QPoint a(200, 150);
  const MapLocation la = Under(a);
  ASSERT_TRUE(view_->image_edit().PaintBrush(a));
  const QPoint b = NextTileRight(la);
  const MapLocation lb = Under(b);
  ASSERT_NE(lb.map, la.map);
  ASSERT_TRUE(view_->image_edit().PaintBrush(b));
  std::string bytes_a;
  ASSERT_TRUE(Env::Default()->ReadFileToString(ImagePath(la.map), &bytes_a));

  // "No" to the first image asked (maps go in order), then the other.
  const int first = std::min<int>(la.map, lb.map);
  std::vector<std::string> questions;
  for (int answer : {CYesNoAllDlg::kNoId, CYesNoAllDlg::kYesId})
    testing::OnNextModal([&questions, answer](Dialog* d) {
      questions.push_back(d->ItemText(CYesNoAllDlg::kQuestionId));
      d->ItemAs<QPushButton>(answer)->click();
    });
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdSaveEditedImages));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Salvare l' immagine \"" + map_->map_name(first) + "\" ?");
  EXPECT_FALSE(view_->production().all_images_saved());
  const int refused = first, saved = first == la.map ? lb.map : la.map;
  EXPECT_TRUE(Edited(refused));
  EXPECT_FALSE(Edited(saved));
  // The saved image reads back with the brush's colour at the point.
  CDib reader;
  Palette palette;
  const PackedDib dib = reader.LoadImageFile(ImagePath(saved), &palette, false);
  ASSERT_FALSE(dib.empty());
  const QImage image = gdi::DibToImage(dib);
  const MapLocation ls = saved == la.map ? la : lb;
  EXPECT_EQ(image.pixel(ls.offset.x, ls.offset.y) & 0xFFFFFF, ink_);
  // A GIF map stays a GIF file.
  std::string head;
  ASSERT_TRUE(Env::Default()->ReadFileToString(ImagePath(saved), &head));
  EXPECT_EQ(head.substr(0, 3), "GIF");
  ASSERT_EQ(refused, la.map);
  std::string unsaved;
  ASSERT_TRUE(Env::Default()->ReadFileToString(ImagePath(refused), &unsaved));
  EXPECT_EQ(unsaved, bytes_a);

  // "Yes to all" saves the rest without asking again.
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CYesNoAllDlg::kYesToAllId)->click(); });
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdSaveEditedImages));
  EXPECT_EQ(EditedCount(), 0);
  EXPECT_TRUE(view_->production().all_images_saved());
  ASSERT_TRUE(view_->image_edit().PaintBrush(a));
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdSaveEditedImages));
  EXPECT_EQ(EditedCount(), 0);
}

TEST_F(ImageEditTest, ARefusedWriteIsReportedAndTheOtherImagesAreSaved) {
  testing::FaultEnv env;
  Open(&env);
  view_->SetImageEditTools(ViewImageEditTopic::kBrushTool, brush_);
  const QPoint a(200, 150);
  const MapLocation la = Under(a);
  ASSERT_TRUE(view_->image_edit().PaintBrush(a));
  const MapLocation lb = Under(NextTileRight(la));
  ASSERT_NE(lb.map, la.map);
  ASSERT_TRUE(view_->image_edit().PaintBrush(NextTileRight(la)));
  const std::string path_a = ImagePath(la.map);
  std::string before_a;
  ASSERT_TRUE(Env::Default()->ReadFileToString(path_a, &before_a));

  // The disk refuses every file whose name holds map a's name.
  std::string name = map_->map_name(la.map);
  name = name.substr(name.find_last_of('\\') + 1);
  env.FailCreatesOf(name);
  testing::RecordingHooks hooks;
  testing::OnNextModal([](Dialog* d) { d->ItemAs<QPushButton>(CYesNoAllDlg::kYesToAllId)->click(); });
  ASSERT_TRUE(view_->ExecuteOwnCommand(MapProduction::kCmdSaveEditedImages));
  ASSERT_EQ(hooks.boxes().size(), 1u);
  EXPECT_EQ(hooks.boxes()[0].text, "Errore in scrittura");
  EXPECT_TRUE(Edited(la.map));
  EXPECT_FALSE(Edited(lb.map));
  EXPECT_FALSE(view_->production().all_images_saved());
  std::string after_a;
  ASSERT_TRUE(Env::Default()->ReadFileToString(path_a, &after_a));
  EXPECT_EQ(after_a, before_a);
}

}  // namespace
}  // namespace tebin
