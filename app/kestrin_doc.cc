#include "app/kestrin_doc.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QImage>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/doc_commands.h"
#include "app/doc_route_topic.h"
#include "app/doc_gis_topic.h"
#include "app/doc_names_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/frame_shell_topic.h"
#include "app/kestrin_app.h"
#include "app/lateral_bar.h"
#include "app/main_frame.h"
#include "app/window_titles.h"
#include "view/ui/kestrin_view.h"
#include "route/report_model/int_list.h"
#include "tebin/core/path_text.h"
#include "tebin/core/env.h"
#include "tebin/core/folder_lock.h"
#include "tebin/core/hooks.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/paths.h"
#include "tebin/core/string_table.h"
#include "foundation/util/file_texts.h"
#include "foundation/util/path_utils.h"

namespace tebin {
namespace {

int g_live_documents = 0;

constexpr uint32_t kIdsNotKtrFile = 5;  // "Deve essere  un KTR file."

// FNV-1a, so that the folder of a set stays the same from run to run.
uint64_t StableHash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

bool MakePrivateDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The network in `net_folder` is held by another program: its folder is
// locked, and by none of this program's networks (a network this program
// holds is refused by the network's own open, the set opening without it).
// Otherwise the folder's lock, when it was free, is in *lock for the
// network's open: no program takes the network while the maps open.
bool NetworkHeldElsewhere(const std::string& net_folder, FolderLock* lock) {
  if (lock->Lock(net_folder) != FolderLock::Result::kHeld) return false;
  CKestrinApp* app = CKestrinApp::instance();
  return !(app && app->networks().FindByFolder(net_folder));
}

// Any open map set but `self`.
bool AnotherSetOpen(const CKestrinDoc* self) {
  Application* app = Application::instance();
  if (!app) return false;
  for (const auto& doc_template : app->doc_templates())
    for (const auto& document : doc_template->documents()) {
      auto* doc = dynamic_cast<const CKestrinDoc*>(document.get());
      if (doc && doc != self && doc->map_set_open()) return true;
    }
  return false;
}

}  // namespace

bool HasMapSetExtension(const std::string& path) {
  const std::string ext = FileExtension(path);
  return ext == "ktr" || ext == "KTR";
}

double ReferenceScaleFor(uint32_t first_scale) {
  return first_scale == 200000 || first_scale == 250000 ? 128000.0 : static_cast<double>(first_scale);
}

CKestrinDoc::CKestrinDoc() {
  ++g_live_documents;
  SetLastDocument(this);
  RegisterDocCommands(this);
}

CKestrinDoc::~CKestrinDoc() {
  delete overview_;
  if (map_set_open_ || network_open_) {
    map_.DeleteContents();
    data_.Close();
  }
  if (--g_live_documents == 0) SetLastDocument(nullptr);
  ForgetDocument(this);
}

std::string CKestrinDoc::NameInQuestion() const { return DistinctDocumentName(this); }

void CKestrinDoc::DeleteContents() {
  const bool was_open = map_set_open_ != 0;
  if (overview_) *overview_ = QImage();
  map_.DeleteContents();
  map_set_open_ = 0;
  // Before the network closes, which may tell of a write error: behind its
  // box the lateral bar shows no closed set.
  if (was_open && !AnotherSetOpen(this))
    if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) frame->lateral().ShowNoSet();
  data_.Close();
  network_open_ = 0;
}

void CKestrinDoc::CloseNetwork() {
  data_.Close();
  network_open_ = 0;
}

bool CKestrinDoc::OnOpenDocument(const std::string& path) {
  DeleteContents();
  if (!HasMapSetExtension(path)) {
    ShowMessageBox(LoadResString(kIdsNotKtrFile), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The set's folder as the open finds it, links followed once: a link on
  // the way that someone repoints while the set is open does not take its
  // saves elsewhere.
  map_set_folder_ = RealPath(FolderOf(path));
  if (map_set_folder_.size() > 1 && map_set_folder_.back() == '/') map_set_folder_.pop_back();
  map_set_path_ = JoinPath(map_set_folder_, FileNameOf(path));
  ReadFolders();
  // Two programs on one network would each save their own view of its
  // tables over the other's: nothing of the set opens, not even the maps
  // (their open writes into the set's folder).
  FolderLock net_lock;
  if (NetworkHeldElsewhere(net_folder_, &net_lock)) return RefuseHeldSet(path);
  if (map_.OpenProject(map_set_path_) != kMapOk) {
    map_set_open_ = 0;
    // The set that did not open, then why.
    if (!map_.error_text().empty()) ShowMessageBox(PathForText(path) + "\n\n" + map_.error_text(), MB_OK | MB_ICONHAND);
    return false;
  }
  map_set_open_ = 1;
  SetPathName(path);

  const int opened = data_.Open(this, std::move(net_lock));
  // Another program has the network all the same: the set is that
  // program's, the maps close again.
  if (opened == kDocOpenHeldElsewhere) {
    DeleteContents();
    return RefuseHeldSet(path);
  }
  if (opened == kDocOpenOk) {
    data_.route()->Bind(this);
    network_open_ = 1;
    const auto& scales = map_.scales();
    data_.SetReferenceScale(ReferenceScaleFor(scales.empty() ? 0 : scales.front()));
    const MapSetHeader& header = map_.GetSetHeader();
    data_.SetInverseRatios(header.ratio_x != 0 ? static_cast<float>(1.0 / header.ratio_x) : 0.0f,
                           header.ratio_y != 0 ? static_cast<float>(1.0 / header.ratio_y) : 0.0f);
  } else {
    network_open_ = 0;
  }
  ReadScaleLimits();
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame)))
    frame->RestoreMapSetBars(map_set_path_, views().empty() ? nullptr : dynamic_cast<CKestrinView*>(views().front()));
  config_ = ReadConfigSnapshot(ApplicationProfilePath(), map_set_path_);
  RestoreChildFrameState();
  return true;
}

bool CKestrinDoc::RefuseHeldSet(const std::string& path) {
  RefuseOpenForNow();
  ShowMessageBox(LoadResString(res::kStrMapRoadNetworkAlready) + "\n" + PathForText(path), MB_OK | MB_ICONHAND);
  return false;
}

bool CKestrinDoc::OnSaveDocument(const std::string& path) {
  return data_.SaveNetwork(false);
}

std::string CKestrinDoc::ReadFolderKey(const IniFile& ini, const char* section, const char* key,
                                       const std::string& fallback) const {
  const std::string value = ini.GetString(section, key, "", 260);
  if (value.empty()) return RealPath(fallback);
  bool had_drive = false;
  // The file's cp1252 text, spelt as the file system spells it.
  std::string linux_path = FromWindowsPath(PathFromCp1252(value), &had_drive);
  if (had_drive || linux_path.empty() || linux_path.front() != '/') {
    // A folder named on another machine: look it up below the set folder.
    while (!linux_path.empty() && linux_path.front() == '/') linux_path.erase(0, 1);
    linux_path = JoinPath(map_set_folder_, linux_path);
  }
  // Resolved once, as the set's own folder is.
  linux_path = RealPath(ResolvePath(linux_path));
  while (linux_path.size() > 1 && linux_path.back() == '/') linux_path.pop_back();
  return linux_path;
}

void CKestrinDoc::ReadFolders() {
  IniFile ini(map_set_path_);
  ini.Load();
  net_folder_ = ReadFolderKey(ini, "PATHS", "dirOfNet", ResolvePath(JoinPath(map_set_folder_, "rete")));
  catalog_folder_ = ReadFolderKey(ini, "PATHS", "dirOfCatalog", ResolvePath(JoinPath(map_set_folder_, "catalog")));
  image_folder_ = ReadFolderKey(ini, "PATHS", "dirOfImage", ResolvePath(JoinPath(map_set_folder_, "immagini")));
  disk_folder_ = ReadFolderKey(ini, "DISKS", "Disk1", ResolvePath(JoinPath(map_set_folder_, "cartine")));
}

void CKestrinDoc::ReadScaleLimits() {
  IniFile ini(map_set_path_);
  if (!ini.Load()) return;
  double value = 0;
  if (std::sscanf(ini.GetString("Records", "minScale", "2500", 350).c_str(), "%lf", &value) == 1) min_scale_ = value;
  if (std::sscanf(ini.GetString("Records", "maxScale", "20000000000", 350).c_str(), "%lf", &value) == 1)
    max_scale_ = value;
}

void CKestrinDoc::RestoreChildFrameState() {
  UpdateCurrentObjects();
  CChildFrame* frame = Current().child_frame;
  if (!frame) return;
  const std::string text = ReadProfileString(map_set_path_, "Records", "StateWindow", "").substr(0, 250);
  if (text.empty()) return;
  // Each field whole (a window's edges reach past 999), none beyond 32 bits.
  int32_t v[5] = {};
  const int fields = ParseIntList(text, v, 5);
  if (fields < 1) return;
  std::optional<QRect> rect;
  if (fields == 5 && StoredEdgesUsable(v + 1)) rect = QRect(QPoint(v[1], v[2]), QPoint(v[3] - 1, v[4] - 1));
  frame->ApplyStoredState(v[0], rect);
}

std::optional<std::string> CKestrinDoc::GetMapSetFolder() const {
  if (!map_set_open_) return std::nullopt;
  return map_set_folder_;
}

std::optional<std::string> CKestrinDoc::GetDiskFolder() const {
  if (!map_set_open_) return std::nullopt;
  return disk_folder_;
}

bool CKestrinDoc::CanStoreFolder(const std::string& folder, std::string* stored) const {
  return StorablePath(folder, map_set_path_, stored);
}

bool CKestrinDoc::SetDiskFolder(const std::string& folder) {
  std::string stored;
  if (map_set_open_ && !CanStoreFolder(folder, &stored)) return false;
  disk_folder_ = folder;
  return !map_set_open_ || StoreFolderKey("DISKS", "Disk1", stored);
}

std::optional<std::string> CKestrinDoc::ReadNumberedFolder(const char* key_prefix, int index) const {
  const std::string key = key_prefix + std::to_string(index);
  const std::string value = ReadProfileString(map_set_path_, "PATHS", key, "").substr(0, 260);
  if (value.empty()) return std::nullopt;
  return PathFromCp1252(value);
}

std::optional<std::string> CKestrinDoc::GetImageFolder(int index) const {
  if (index == 0) return image_folder_;
  return ReadNumberedFolder("dirOfImage", index);
}

bool CKestrinDoc::SetImageFolder(const std::string& folder) {
  std::string stored;
  if (!map_set_open_ || !CanStoreFolder(folder, &stored)) return false;
  image_folder_ = folder;
  return StoreFolderKey("PATHS", "dirOfImage", stored);
}

bool CKestrinDoc::SetNetFolder(const std::string& folder) {
  std::string stored;
  if (map_set_open_ && !CanStoreFolder(folder, &stored)) return false;
  net_folder_ = folder;
  return !map_set_open_ || StoreFolderKey("PATHS", "dirOfNet", stored);
}

std::optional<std::string> CKestrinDoc::GetCatalogFolder(int index) const {
  if (index == 0) return catalog_folder_;
  return ReadNumberedFolder("dirOfCatalog", index);
}

bool CKestrinDoc::SetCatalogFolder(const std::string& folder) {
  std::string stored;
  if (map_set_open_ && !CanStoreFolder(folder, &stored)) return false;
  catalog_folder_ = folder;
  return !map_set_open_ || StoreFolderKey("PATHS", "dirOfCatalog", stored);
}

bool CKestrinDoc::StoreFolderKey(const char* section, const char* key, const std::string& stored) const {
  // The folder serves this session either way; the person learns that the
  // set will not find it again.
  if (WriteProfileString(map_set_path_, section, key, stored)) return true;
  ShowMessageBox(CannotWriteFileText(map_set_path_), MB_OK | MB_ICONSTOP);
  return false;
}

std::string CKestrinDoc::GetTempFolder() const { return MapSetTempFolder(map_set_path_); }

std::string MapSetTempFolder(const std::string& map_set_path) {
  const std::string cache = UserCacheFolder();
  if (cache.empty() || map_set_path.empty()) return {};
  std::string stem = FileNameOf(map_set_path);
  if (const size_t dot = stem.find('.'); dot != std::string::npos) stem.resize(dot);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(StableHash(map_set_path)));
  const std::string base = cache + "/tebin";
  const std::string tmp = base + "/ktr_tmp";
  const std::string folder = tmp + "/" + stem + suffix;
  if (!Env::Default()->CreateDir(cache) || !MakePrivateDir(base) || !MakePrivateDir(tmp) || !MakePrivateDir(folder))
    return {};
  return folder;
}

bool CKestrinDoc::SetToolCursor(CKestrinView* view) { return data().gis_topic().SetCursor(view); }

bool CKestrinDoc::RunGotoDialog(GeoPoint* corner1, GeoPoint* corner2) {
  return data().names_topic().RunGotoDialog(corner1, corner2);
}

void CKestrinDoc::GotoPlaceReached() { data().names_topic().ForgetGotoPosition(); }

// The lateral bar follows the active view's overview, position and scale.
namespace {
CLateralBar* LateralBar() { return static_cast<CLateralBar*>(GetGlobalObject(kSlotLateralBar)); }
}  // namespace

void CKestrinDoc::SetOverview(const OverviewInfo& info) {
  if (CLateralBar* bar = LateralBar())
    bar->SetOverview(info.picture != nullptr, info.width, info.height, info.picture, info.scale, info.origin_x,
                     info.origin_y);
}

void CKestrinDoc::SetViewMark(int32_t map_x, int32_t map_y) {
  if (CLateralBar* bar = LateralBar()) bar->SetViewMark(map_x, map_y);
}

void CKestrinDoc::ShowScale(double) {
  if (CLateralBar* bar = LateralBar()) bar->ShowScale();
}

void CKestrinDoc::ShowTutorial(int number) {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  if (frame && frame->shell().tutorial_mode()) frame->shell().ShowTutorial(number);
}

}  // namespace tebin
