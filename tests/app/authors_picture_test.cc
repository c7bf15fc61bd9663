// "Informazioni sugli Autori" shows the metafile that ships beside the
// program: the dialog finds it there and draws it over its window.
#include <QApplication>

#include <set>

#include "app/notice_dlgs.h"
#include "rastermap/metafile/wmf.h"
#include "tebin/core/env.h"
#include "tests/app/app_fixture.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {

class AuthorsPictureTest : public testing::AppFixture {};

TEST_F(AuthorsPictureTest, TheShippedMetafileDrawsTitleFrameAndRoad) {
  const std::string program = TEBIN_PROGRAM;
  const std::string path = program.substr(0, program.rfind('/') + 1) + "Autori.wmf";
  ASSERT_TRUE(Env::Default()->FileExists(path)) << path;
  gdi::Palette palette;
  const gdi::Bitmap bitmap = CWmf().RenderToBitmap(path, &palette, 800, 800);
  ASSERT_FALSE(bitmap.IsNull());
  const QImage& picture = *bitmap.image();
  // The paper, the frame's blue, the road's grey and the text: a picture,
  // not one colour.
  std::set<QRgb> colours;
  int title = 0;
  for (int y = 0; y < picture.height(); y += 2) {
    for (int x = 0; x < picture.width(); x += 2) {
      const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      colours.insert(c);
      if (y < 220 && c == 0x3C5A8C) ++title;  // "TEBIN" and the frame's top
    }
  }
  EXPECT_GE(colours.size(), 5u);
  EXPECT_GT(title, 400);
  EXPECT_EQ(picture.pixel(100, 500) & 0xFFFFFF, 0xFAF6E8u) << "the paper's colour";
}

}  // namespace
}  // namespace tebin
