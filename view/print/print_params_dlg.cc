#include "view/print/print_params_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/util/file_texts.h"
#include "tebin/core/hooks.h"
#include "foundation/geo/angle_text.h"
#include "rastermap/map/tebin_map.h"
#include "view/print/page_composer.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/string_table.h"
#include "foundation/util/settings.h"
#include "foundation/util/text_utils.h"
#include "tebin/res/dialog_ids.h"
#include "tebin/res/string_ids.h"
#include "tebin/ui/controls.h"
#include "tebin/ui/qt_text.h"

namespace tebin {

namespace {


// "%lf" cut after one decimal, as the paper sizes are shown.
std::string OneDecimal(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", std::trunc(v * 10.0) / 10.0);
  return buffer;
}

std::string ZoomText(double zoom) {
  std::string text = std::to_string(static_cast<unsigned long>(zoom < 0 ? 0 : zoom));
  GroupThousands(&text);
  return text;
}

// A size in centimetres as typed: a number above 0, a point before its
// decimals, and nothing else.
bool ReadCentimetres(std::string text, double* value) {
  const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  text = text.substr(first, last - first + 1);
  if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v) || !(v > 0)) return false;
  *value = v;
  return true;
}

// A scale denominator as typed: digits, grouped by points or not, above 0.
bool ReadScale(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == '.' || c == ' ') continue;
    if (c < '0' || c > '9') return false;
    digits += c;
  }
  return !digits.empty() && digits.size() <= 10 && std::strtod(digits.c_str(), nullptr) > 0;
}

// The words of the label beside control `id` as the dialog shows them (in
// the interface's language), without their shortcut mark and colon.
std::string CaptionOf(const Dialog& dialog, int id) {
  const QWidget* control = dialog.Item(id);
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!control || label->buddy() != control) continue;
    QString text = WithoutMnemonics(label->text()).trimmed();
    if (text.endsWith(':')) text.chop(1);
    return FromQString(text.trimmed());
  }
  return {};
}

}  // namespace

CPrintParamsDlg::CPrintParamsDlg() : Dialog(res::kDlgPrintParams) {
  BindCommand(kDefineArea, [this] {
    outcome_ = Outcome::kDefineArea;
    EndDialog(IDCANCEL);
  });
  BindCommand(kFilter, [this] {
    GeoPoint nw, se;
    if (!filter_ || !filter_(&nw, &se)) return;
    grid_.north_west = nw;
    grid_.south_east = se;
    ShowCorners();
    Recompute();
  });
  BindCommand(kCrosses, [this] { Recompute(); });
}

void CPrintParamsDlg::Setup(CTebinMap* map, const std::string& map_set_file, const PaperMetrics& paper,
                            double view_zoom, GeoPoint north_west, GeoPoint south_east, bool preview, int unit_width,
                            int unit_height) {
  map_ = map;
  map_set_file_ = map_set_file;
  paper_ = paper;
  grid_.zoom = view_zoom;
  grid_.north_west = north_west;
  grid_.south_east = south_east;
  preview_ = preview;
  unit_width_ = unit_width;
  unit_height_ = unit_height;
  // Every print starts with tiles of the paper's size.
  grid_.width_cm = paper.width_cm;
  grid_.height_cm = paper.height_cm;
}

void CPrintParamsDlg::ReadSettings(const std::string& map_set_file) {
  if (map_set_file.empty()) return;
  std::string text;
  ReadIniString("Records", "PrintDialog", "0,0", &text, map_set_file);
  int network = 0, signs = 0;
  if (std::sscanf(text.c_str(), "%d,%d", &network, &signs) == 2) {
    network_ = network != 0;
    signs_ = signs != 0;
  }
}

void CPrintParamsDlg::WriteSettings(const std::string& map_set_file) const {
  if (map_set_file.empty()) return;
  IniFile ini(map_set_file);
  ini.Load();
  ini.SetString("Records", "PrintDialog", std::to_string(network_) + "," + std::to_string(signs_));
  if (!ini.Save()) ShowMessageBox(SettingsNotSavedText(map_set_file), MB_OK | MB_ICONEXCLAMATION);
}

CPrintParamsDlg::Outcome CPrintParamsDlg::Run(QWidget* parent) {
  outcome_ = Outcome::kCancel;
  if (DoModal() == IDOK) outcome_ = Outcome::kPrint;
  return outcome_;
}

bool CPrintParamsDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  const uint32_t title = preview_ ? res::kStrPrintPreviewParameters : res::kStrPrintParameters;
  setWindowTitle(QString::fromStdString(LoadResString(title)));
  SetItemText(kTileWidth, OneDecimal(grid_.width_cm));
  SetItemText(kTileHeight, OneDecimal(grid_.height_cm));
  if (auto* combo = ItemAs<QComboBox>(kZoom)) {
    combo->blockSignals(true);
    combo->clear();
    for (const std::string& s : ReadScaleList(map_set_file_)) combo->addItem(QString::fromLatin1(s.c_str()));
    combo->blockSignals(false);
  }
  SetItemText(kZoom, ZoomText(grid_.zoom));
  CheckButton(kNetwork, network_);
  CheckButton(kSigns, signs_);
  CheckButton(kCrosses, grid_.crosses);
  ShowCorners();
  Recompute();
  SetItemInt(kFirstPage, first_page_ < 1 ? 1 : first_page_);
  // Edits and the zoom box recompute when they lose the focus.
  for (int id : {kTileWidth, kTileHeight, kWest, kNorth, kEast, kSouth}) {
    if (auto* edit = ItemAs<QLineEdit>(id)) QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { Recompute(); });
  }
  if (auto* combo = ItemAs<QComboBox>(kZoom)) {
    QObject::connect(combo, &QComboBox::textActivated, this, [this] { Recompute(); });
    if (combo->lineEdit())
      QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { Recompute(); });
  }
  return true;
}

bool CPrintParamsDlg::OnControlNotify(int id, int code) { return Dialog::OnControlNotify(id, code); }

void CPrintParamsDlg::ShowCorners() {
  if (!built()) return;
  SetItemText(kWest, FormatAngle(grid_.north_west.lon, true));
  SetItemText(kNorth, FormatAngle(grid_.north_west.lat, true));
  SetItemText(kEast, FormatAngle(grid_.south_east.lon, true));
  SetItemText(kSouth, FormatAngle(grid_.south_east.lat, true));
}

double CPrintParamsDlg::ReadNumber(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c;
  return std::atof(digits.c_str());
}

bool CPrintParamsDlg::ReadCorners(GeoPoint* north_west, GeoPoint* south_east) const {
  return ParseTypedAngle(ItemText(kWest), 180, &north_west->lon) && ParseTypedAngle(ItemText(kNorth), 90, &north_west->lat) &&
         ParseTypedAngle(ItemText(kEast), 180, &south_east->lon) && ParseTypedAngle(ItemText(kSouth), 90, &south_east->lat) &&
         north_west->lon < south_east->lon && south_east->lat < north_west->lat;
}

bool CPrintParamsDlg::ReadGrid(Grid* grid) {
  if (!ReadCentimetres(ItemText(kTileWidth), &grid->width_cm) || !ReadCentimetres(ItemText(kTileHeight), &grid->height_cm) ||
      !ReadScale(ItemText(kZoom)) || !ReadCorners(&grid->north_west, &grid->south_east))
    return false;
  grid->zoom = ReadNumber(ItemText(kZoom));
  grid->crosses = IsButtonChecked(kCrosses) != 0;
  if (!TileFitsPaper(grid->height_cm, paper_.height_cm)) {
    ShowMessageBox(LoadResString(res::kStrTilesCannotLargerThan), MB_OK | MB_ICONEXCLAMATION);
    grid->height_cm = paper_.height_cm;
    SetItemText(kTileHeight, OneDecimal(grid->height_cm));
  }
  if (!TileFitsPaper(grid->width_cm, paper_.width_cm)) {
    ShowMessageBox(LoadResString(res::kStrTilesCannotLargerThan), MB_OK | MB_ICONEXCLAMATION);
    grid->width_cm = paper_.width_cm;
    SetItemText(kTileWidth, OneDecimal(grid->width_cm));
  }
  MapPoint a, b;
  if (map_) {
    map_->GeoToMap(grid->north_west.lon, grid->north_west.lat, &a);
    map_->GeoToMap(grid->south_east.lon, grid->south_east.lat, &b);
  }
  grid->tile_map_height = TileMapSize(paper_.pixels_per_cm_y, grid->height_cm, paper_.margin_y_cm, grid->crosses, grid->zoom);
  grid->tile_map_width = TileMapSize(paper_.pixels_per_cm_x, grid->width_cm, paper_.margin_x_cm, grid->crosses, grid->zoom);
  grid->down = TileCount(std::abs(static_cast<double>(b.y) - a.y), grid->tile_map_height);
  grid->across = TileCount(std::abs(static_cast<double>(b.x) - a.x), grid->tile_map_width);
  return true;
}

void CPrintParamsDlg::Recompute() {
  if (!built()) return;
  // A value the dialog refuses on "&Stampa" changes nothing shown: the grid
  // and the area stay those of the last values it accepts.
  Grid grid;
  if (!ReadGrid(&grid) || grid.tile_map_width < 1 || grid.tile_map_height < 1) return;
  grid_ = grid;
  ShowGrid();
}

void CPrintParamsDlg::ShowGrid() {
  SetItemText(kDown, std::to_string(grid_.down));
  SetItemText(kAcross, std::to_string(grid_.across));
  SetItemInt(kLastPage, grid_.across * grid_.down);
  SetItemText(kFirstPage, ItemText(kFirstPage));
}

bool CPrintParamsDlg::BuildJob() {
  // The grid of the values as they stand (all of them readable here); the
  // page range the user typed stays.
  Grid grid;
  if (!ReadGrid(&grid)) return false;
  if (grid.tile_map_width < 1 || grid.tile_map_height < 1) {
    ShowMessageBox(LoadResString(res::kStrPrintTilesTooSmall), MB_OK | MB_ICONEXCLAMATION);
    FocusItem(grid.tile_map_width < 1 ? kTileWidth : kTileHeight);
    return false;
  }
  const std::string first_text = ItemText(kFirstPage);
  const std::string last_text = ItemText(kLastPage);
  grid_ = grid;
  ShowGrid();
  SetItemText(kFirstPage, first_text);
  SetItemText(kLastPage, last_text);
  network_ = IsButtonChecked(kNetwork) != 0;
  signs_ = IsButtonChecked(kSigns) != 0;
  const int pages = grid_.across * grid_.down;
  bool ok = false;
  // Any page of the grid may be asked for, however many there are.
  const int64_t first = ItemInt(kFirstPage, &ok);
  if (!ok || first < 1 || first > pages) {
    ShowMessageBox(FormatMessageArgs(LoadResString(res::kStrParseIntRange), {"1", std::to_string(pages)}), MB_OK | MB_ICONEXCLAMATION);
    FocusItem(kFirstPage);
    return false;
  }
  const int64_t last = ItemInt(kLastPage, &ok);
  if (!ok || last < first || last > pages) {
    ShowMessageBox(FormatMessageArgs(LoadResString(res::kStrParseIntRange), {std::to_string(first), std::to_string(pages)}),
                   MB_OK | MB_ICONEXCLAMATION);
    FocusItem(kLastPage);
    return false;
  }
  first_page_ = static_cast<int>(first);
  last_page_ = static_cast<int>(last);
  MapPoint a, b;
  if (map_) {
    map_->GeoToMap(grid_.north_west.lon, grid_.north_west.lat, &a);
    map_->GeoToMap(grid_.south_east.lon, grid_.south_east.lat, &b);
  }
  job_ = PrintJob{};
  job_.SetArea(a.x, a.y, b.x, b.y);
  job_.zoom = grid_.zoom;
  job_.network = network_;
  job_.signs = signs_;
  job_.crosses = grid_.crosses;
  job_.LayOutTiles(paper_, grid_.width_cm, grid_.height_cm);
  job_.first_page = first_page_;
  job_.last_page = last_page_;
  job_.unit_width = unit_width_;
  job_.unit_height = unit_height_;
  job_.title_step = PageComposer::TitleLineStep();
  return true;
}

bool CPrintParamsDlg::CheckTypedValues() {
  auto refuse = [this](int id, const std::string& message) {
    RefuseItem(id, message);
    return false;
  };
  double cm = 0;
  if (!ReadCentimetres(ItemText(kTileWidth), &cm)) return refuse(kTileWidth, LoadResString(res::kStrBadTileWidth));
  if (!ReadCentimetres(ItemText(kTileHeight), &cm)) return refuse(kTileHeight, LoadResString(res::kStrBadTileHeight));
  if (!ReadScale(ItemText(kZoom))) return refuse(kZoom, LoadResString(res::kStrBadPrintScale));
  const struct {
    int id;
    int max_degrees;
  } corners[] = {{kWest, 180}, {kNorth, 90}, {kEast, 180}, {kSouth, 90}};
  for (const auto& c : corners) {
    int32_t angle = 0;
    if (ParseTypedAngle(ItemText(c.id), c.max_degrees, &angle)) continue;
    return refuse(c.id, FillPlaceholders(LoadResString(res::kStrBadCornerAngle),
                                         {CaptionOf(*this, c.id), std::to_string(c.max_degrees)}));
  }
  // Readable corners that enclose no area: the west and south edges are
  // blamed, as the one that names the other.
  GeoPoint nw, se;
  if (!ReadCorners(&nw, &se)) {
    if (nw.lon >= se.lon)
      return refuse(kWest, FillPlaceholders(LoadResString(res::kStrWestNotWestOfEast),
                                            {CaptionOf(*this, kWest), CaptionOf(*this, kEast), ItemText(kEast)}));
    return refuse(kSouth, FillPlaceholders(LoadResString(res::kStrSouthNotSouthOfNorth),
                                           {CaptionOf(*this, kSouth), CaptionOf(*this, kNorth), ItemText(kNorth)}));
  }
  return true;
}

void CPrintParamsDlg::OnOK() {
  if (!CheckTypedValues()) return;
  if (!BuildJob()) return;
  EndDialog(IDOK);
}

}  // namespace tebin
