/*
 * Fills the about box and paints its two logos. OnInitDialog gathers everything once: the version
 * text, the two unscrambled lines, the map set's descriptions and both images. OnPaint then draws
 * from the stored images without touching a file. The second logo's name must be settled before
 * its image is loaded, and a null image or an empty frame rectangle means that logo is not drawn.
 */
#include "app/about_dlg.h"

#include <cstdint>

#include <QPainter>

#include "rastermap/image/dib.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "tebin/gdi/dib.h"
#include "tebin/ui/resources.h"
#include "foundation/util/path_utils.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/control_ids.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {
namespace {

constexpr uint32_t kIdsVersion = 8;

// The two lines of the box, each byte XORed with kScrambleKey, in Italian
// and in English.
constexpr uint8_t kScrambleKey = 0x5A;
constexpr uint8_t kLine1[] = {0x0E, 0x3F, 0x38, 0x33, 0x34, 0x60, 0x7A, 0x3B, 0x2E, 0x36, 0x3B, 0x34, 0x2E,
                              0x3F, 0x7A, 0x29, 0x2E, 0x28, 0x3B, 0x3E, 0x3B, 0x36, 0x3F, 0x7A, 0x3F, 0x7A,
                              0x2A, 0x33, 0x3B, 0x34, 0x33, 0x3C, 0x33, 0x39, 0x3B, 0x2E, 0x35, 0x28, 0x3F,
                              0x7A, 0x3E, 0x33, 0x7A, 0x2A, 0x3F, 0x28, 0x39, 0x35, 0x28, 0x29, 0x33, 0x74};
constexpr uint8_t kLine2[] = {0x0E, 0x2F, 0x2E, 0x2E, 0x33, 0x7A, 0x33, 0x7A, 0x3E, 0x33, 0x28, 0x33,
                              0x2E, 0x2E, 0x33, 0x7A, 0x28, 0x33, 0x29, 0x3F, 0x28, 0x2C, 0x3B, 0x2E,
                              0x33, 0x74, 0x7A, 0x08, 0x33, 0x2A, 0x28, 0x35, 0x3E, 0x2F, 0x20, 0x33,
                              0x35, 0x34, 0x3F, 0x7A, 0x2C, 0x33, 0x3F, 0x2E, 0x3B, 0x2E, 0x3B, 0x74};
constexpr uint8_t kEnglishLine1[] = {0x0E, 0x3F, 0x38, 0x33, 0x34, 0x60, 0x7A, 0x28, 0x35, 0x3B, 0x3E, 0x7A,
                                     0x3B, 0x2E, 0x36, 0x3B, 0x29, 0x7A, 0x3B, 0x34, 0x3E, 0x7A, 0x28, 0x35,
                                     0x2F, 0x2E, 0x3F, 0x7A, 0x2A, 0x36, 0x3B, 0x34, 0x34, 0x3F, 0x28, 0x74};
constexpr uint8_t kEnglishLine2[] = {0x1B, 0x36, 0x36, 0x7A, 0x28, 0x33, 0x3D, 0x32, 0x2E, 0x29, 0x7A, 0x28,
                                     0x3F, 0x29, 0x3F, 0x28, 0x2C, 0x3F, 0x3E, 0x74, 0x7A, 0x08, 0x3F, 0x2A,
                                     0x28, 0x35, 0x3E, 0x2F, 0x39, 0x2E, 0x33, 0x35, 0x34, 0x7A, 0x2A, 0x28,
                                     0x35, 0x32, 0x33, 0x38, 0x33, 0x2E, 0x3F, 0x3E, 0x74};

template <size_t N>
std::string Unscramble(const uint8_t (&bytes)[N]) {
  // N is deduced from the array, so the text gets exactly one character per table byte; XOR with
  // the same key undoes itself.
  std::string text(N, '\0');
  for (size_t i = 0; i < N; ++i) text[i] = static_cast<char>(bytes[i] ^ kScrambleKey);
  return text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The frame's rectangle in the dialog's coordinates, or an empty one.
QRect FrameRect(const Dialog& dialog, int id) {
  // A hidden frame counts as missing, so hiding the second logo's frame in OnInitDialog also keeps
  // OnPaint from drawing there.
  QWidget* frame = dialog.Item(id);
  return frame && frame->isVisible() ? frame->geometry() : QRect();
}

}  // namespace

QRect FitLogo(QSize picture, QSize frame) {
  // Rejecting empty sizes here also keeps the divisions below from dividing by zero.
  if (picture.isEmpty() || frame.isEmpty()) return {};
  int width = picture.width(), height = picture.height();
  if (width >= frame.width() || height >= frame.height()) {
    if (width > height) {
      // The height is computed from the old width, so it must come before the width changes. A
      // 200x100 picture in a 100x80 frame becomes 100x50 and is placed at (0, 15).
      height = static_cast<int>(static_cast<double>(height) * frame.width() / width);
      width = frame.width();
    } else {
      // Square pictures come here too: 100x100 in a 50x80 frame becomes 80x80, wider than the
      // frame, which is why OnPaint clips.
      width = static_cast<int>(static_cast<double>(width) * frame.height() / height);
      height = frame.height();
    }
  }
  const int x = width < frame.width() ? (frame.width() - width) / 2 : 0;
  const int y = height < frame.height() ? (frame.height() - height) / 2 : 0;
  return QRect(x, y, width, height);
}

QImage LoadProgramImage(const std::string& name) {
  if (name.empty()) return {};
  std::string path = ResolvePath(JoinPath(GetProgramFolder(), name));
  // The folder and "bitmaps/" are joined as plain text, so folder() has to end with its separator.
  if (!Env::Default()->FileExists(path)) path = ResolvePath(CurrentResources().folder() + "bitmaps/" + name);
  if (!Env::Default()->FileExists(path)) return {};
  Palette palette;
  const PackedDib dib = CDib().LoadImageFile(path, &palette, false);
  return dib.empty() ? QImage() : gdi::DibToImage(dib);
}

CAboutDlg::CAboutDlg(std::string map_set_path, QWidget* parent)
    : Dialog(res::kDlgAbout, parent), version_(LoadResString(kIdsVersion)), map_set_path_(std::move(map_set_path)) {}

// An index other than 0 gives the second line, and a language other than English gives the Italian
// pair.
std::string CAboutDlg::UnscrambledLine(int index) {
  if (CurrentResources().language() == kLanguageEnglish)
    return index == 0 ? Unscramble(kEnglishLine1) : Unscramble(kEnglishLine2);
  return index == 0 ? Unscramble(kLine1) : Unscramble(kLine2);
}

bool CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetItemText(res::kCtlIdVersion, version_);
  SetItemText(res::kCtlIdLine1, UnscrambledLine(0));
  SetItemText(res::kCtlIdLine2, UnscrambledLine(1));

  IniFile ini(map_set_path_);
  ini.Load();
  map_description_ = ini.GetString("Records", "DigitalMap", LoadResString(res::kStrMapUndefined), 200);
  database_description_ = ini.GetString("Records", "DataBaseDesc", "", 200);
  second_logo_name_ = ini.GetString("Records", "Logo2", "", 260);
  SetItemText(res::kCtlIdMapDescription, map_description_);
  SetItemText(res::kCtlIdDatabaseDescription, database_description_);
  // The match is case-sensitive, and a Logo2 entry in the map set takes precedence over this
  // default picture.
  if ((Contains(database_description_, "Cartodata") || Contains(database_description_, "CARTO DATA")) &&
      second_logo_name_.empty())
    second_logo_name_ = "tmaplogo.bmp";
  // The frame is hidden only when there is no name; a named picture that fails to load leaves the
  // frame shown and second_logo_ null.
  if (second_logo_name_.empty())
    ShowItem(res::kCtlIdSecondLogo, false);
  else
    second_logo_ = LoadProgramImage(second_logo_name_);
  main_logo_ = LoadProgramImage("teblogo.bmp");
  return true;
}

void CAboutDlg::OnPaint(QPainter& painter) {
  // Drawing into the rectangle stretches the picture to the whole frame, without keeping its
  // proportions as FitLogo does.
  if (const QRect main = FrameRect(*this, res::kCtlIdMainLogo); !main_logo_.isNull() && !main.isEmpty())
    painter.drawImage(main, main_logo_);
  const QRect frame = FrameRect(*this, res::kCtlIdSecondLogo);
  // A map set without a database description gets no second logo, even when Logo2 names one.
  if (database_description_.empty() || second_logo_.isNull() || frame.isEmpty()) return;
  // A wide logo scaled to the frame's width may still be taller than the
  // frame: it never spills over the texts around it.
  painter.save();
  painter.setClipRect(frame);
  // FitLogo answers in frame coordinates, so the result is moved by the frame's corner: (0, 15) in
  // a frame at (20, 30) is drawn at (20, 45).
  painter.drawImage(FitLogo(second_logo_.size(), frame.size()).translated(frame.topLeft()), second_logo_);
  painter.restore();
}

}  // namespace tebin
