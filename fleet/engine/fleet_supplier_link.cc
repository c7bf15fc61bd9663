#include "fleet/engine/fleet_supplier_link.h"

#include <poll.h>

#include <chrono>
#include <cstdio>

#include "tebin/core/coding.h"
#include "tebin/core/cp1252.h"
#include "tebin/core/ini_file.h"
#include "tebin/core/path_text.h"
#include "tebin/core/string_table.h"
#include "tebin/ipc/socket_dir.h"
#include "tebin/res/string_ids.h"
#include "tebin/res/string_ids_fleet.h"
#include "foundation/util/text_utils.h"

namespace tebin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A decimal integer with optional blanks and sign in front, within [lo, hi].
bool ParseNumber(std::string_view s, size_t* pos, int64_t lo, int64_t hi, int64_t* out) {
  size_t i = *pos;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  const size_t digits = i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    if (v > hi + 1 || v > -lo + 1) return false;  // far out of range already
    ++i;
  }
  if (i == digits) return false;
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  *pos = i;
  return true;
}

std::string CutText(std::string_view data, size_t max) {
  data = data.substr(0, max);
  return std::string(data.substr(0, data.find('\0')));
}

}  // namespace

bool ParsePositionText(std::string_view text, FleetPositionRecord* r) {
  size_t pos = 0;
  int64_t index = 0, lon = 0, lat = 0;
  if (!ParseNumber(text, &pos, INT16_MIN, INT16_MAX, &index)) return false;
  if (pos >= text.size() || text[pos++] != '=') return false;
  if (!ParseNumber(text, &pos, INT32_MIN, INT32_MAX, &lon)) return false;
  if (pos >= text.size() || text[pos++] != ',') return false;
  if (!ParseNumber(text, &pos, INT32_MIN, INT32_MAX, &lat)) return false;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos != text.size()) return false;
  r->tag = kFleetPositionTag;
  r->vehicle = static_cast<int16_t>(index);
  r->lon = static_cast<int32_t>(lon);
  r->lat = static_cast<int32_t>(lat);
  return true;
}

std::string FormatPositionText(const FleetPositionRecord& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d=%ld,%ld", int{r.vehicle}, long{r.lon}, long{r.lat});
  return buf;
}

void EncodeFleetGoToRecord(const FleetGoToRecord& g, std::string* dst) {
  PutInt16(dst, kFleetGoToTag);
  PutInt32(dst, g.lon);
  PutInt32(dst, g.lat);
}

SupplierData DecodeSupplierData(uint32_t format, const std::string& data) {
  SupplierData out;
  if (format == ipc::kFormatText) {
    if (ParsePositionText(CutText(data, kMaxAdviseText), &out.position)) out.kind = SupplierData::kPosition;
    return out;
  }
  ByteReader in(data);
  int16_t tag = 0;
  if (!in.ReadI16(&tag)) return out;
  if (tag == kFleetPositionTag) {
    ByteReader rec(data);
    if (DecodeFleetPositionRecord(&rec, &out.position)) out.kind = SupplierData::kPosition;
  } else if (tag == kFleetGoToTag) {
    if (in.ReadI32(&out.go_to.lon) && in.ReadI32(&out.go_to.lat)) out.kind = SupplierData::kGoTo;
  } else if (tag == kFleetIgnoredTag) {
    if (data.size() >= kFleetIgnoredRecordSize) out.kind = SupplierData::kIgnored;
  }
  return out;
}

void FleetLinkSettings::Read(const std::string& map_set_path) {
  if (map_set_path.empty()) return;
  std::string name = ReadProfileString(map_set_path, "FLEET", "ServerName");
  std::string path = ReadProfileString(map_set_path, "FLEET", "ServerPathName");
  if (!name.empty()) service_name = name.substr(0, kMaxServiceNameChars);
  if (!path.empty()) program_path = path.substr(0, kMaxServiceNameChars);
}

bool FleetLinkSettings::Write(const std::string& map_set_path, Env* env) const {
  if (map_set_path.empty()) return false;
  // One replace for both keys: the set never names one server and another's program.
  IniFile ini(map_set_path, env);
  if (!ini.Load()) return false;
  ini.SetString("FLEET", "ServerName", service_name);
  ini.SetString("FLEET", "ServerPathName", program_path);
  return ini.Save();
}

// ---- FleetSupplierLink ----------------------------------------------------

FleetSupplierLink::FleetSupplierLink(FleetLink* fleet, FleetSupplierHost* host, std::string socket_folder,
                                     std::string map_set_path)
    : fleet_(fleet), host_(host), folder_(std::move(socket_folder)), map_set_path_(std::move(map_set_path)) {}

FleetSupplierLink::~FleetSupplierLink() {
  EndConversation();
  if (settings_loaded_) settings_.Write(map_set_path_);
}

int FleetSupplierLink::ToggleConnection(FleetView* view) {
  fleet_->set_current_view(view);
  if (linked_) {
    if (view) host_->EnableViewBitmap(view, false);
    linked_ = false;
    Disconnect();
    StopRepaintTimer();
    return 0;
  }
  if (!settings_loaded_) {
    settings_.Read(map_set_path_);
    settings_loaded_ = true;
  }
  if (!host_->EditLinkSettings(&settings_)) return 0;
  linked_ = Connect() != 0;
  if (linked_ && view) host_->EnableViewBitmap(view, true);
  return linked_ ? 1 : 0;
}

bool FleetSupplierLink::TryConnect() {
  client_ = std::make_unique<ipc::IpcClient>();
  client_->set_idle_hook(idle_);
  client_->set_advise_handler(
      [this](const std::string&, uint32_t format, const std::string& data) { OnAdviseData(format, data); });
  client_->set_disconnect_handler([this] { OnDisconnected(); });
  if (client_->Connect(folder_, service_name_, kTopic)) return true;
  // Not in the display's folder: a supplier started where no display was
  // named, from a shell say, serves in the user's folder around it.
  std::string error;
  const std::string user = ipc::UserSocketFolder(&error);
  if (!user.empty() && folder_.rfind(user + "/", 0) == 0 && client_->Connect(user, service_name_, kTopic))
    return true;
  client_.reset();
  return false;
}

int FleetSupplierLink::Connect() {
  service_name_ = settings_.service_name.substr(0, kMaxServiceNameChars);
  program_path_ = settings_.program_path;
  EndConversation();
  bool up = TryConnect();
  bool start_failed = false;
  std::string supplier_words;
  // One question, naming the program the map set names: a Yes starts it.
  if (!up && !copy_data_mode_ &&
      host_->AskYesNo(LoadResString(res::kStrSupplierProgramDoesNot,
                                    "Il programma fornitore non risponde. Si deve provare ad avviarlo da TEBIN '98.") +
                      '\n' + program_path_)) {
    std::string error;
    const ipc::StartResult started =
        programs_.Start({PathFromCp1252(program_path_)}, nullptr, &error, ipc::ErrorOutput::kWatched,
                        {std::string(kSupplierLingerVariable) + "=" + std::to_string(kStartedSupplierLingerSeconds)});
    start_failed = started == ipc::StartResult::kFailed || started == ipc::StartResult::kInvalid;
    if (started == ipc::StartResult::kStarted) {
      ipc::ChildProcess& program = programs_.last();
      host_->ActivateProgram(program);
      // A freshly started supplier needs a moment to register its service:
      // retry for a bounded time while it is still running.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(start_wait_ms_);
      while (!(up = TryConnect()) && !program.Poll() && std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 50);
      }
      // A supplier that ended without answering said why on its error output.
      if (!up && program.Poll()) {
        program.PassOnErrors();
        supplier_words = Utf8ToCp1252(program.last_error_line());
      }
    }
  }
  if (!up && !copy_data_mode_) {
    std::string text =
        FillPlaceholders(LoadResString(res::kStrLinkSFailed, "Il collegamento con '%s' \xE8 fallito"), {service_name_});
    // The program that would not start is named: its path is what to put
    // right. One that started and gave up says what is wrong in its words.
    if (start_failed)
      text += '\n' + FillPlaceholders(LoadResString(res::kStrCannotStartProgram, "Impossibile avviare il programma %s."),
                                      {program_path_});
    else if (!supplier_words.empty())
      text += '\n' + supplier_words;
    host_->ShowMessage(text);
    EndConversation();
    return 0;
  }
  if (up) {
    for (int i = 0; i < fleet_->table().count(); ++i) StartAdvise(i);
  }
  StartRepaintTimer();
  return 1;
}

void FleetSupplierLink::Disconnect() { EndConversation(); }

void FleetSupplierLink::EndConversation() {
  if (client_ && client_->connected()) {
    for (int i = 0; i < fleet_->table().count(); ++i) StopAdvise(i);
  }
  client_.reset();
}

bool FleetSupplierLink::StartAdvise(int vehicle) {
  if (client_) client_->StartAdvise("Element" + std::to_string(vehicle), ipc::kFormatText, kAdviseTimeoutMs);
  return true;
}

bool FleetSupplierLink::StopAdvise(int vehicle) {
  if (client_) client_->StopAdvise("Element" + std::to_string(vehicle), kAdviseTimeoutMs);
  return true;
}

void FleetSupplierLink::OnAdviseData(uint32_t format, const std::string& data) {
  if (fleet_->replaying() || advise_busy_) return;
  advise_busy_ = true;
  SupplierData d = DecodeSupplierData(format, data);
  if (d.kind == SupplierData::kPosition) {
    Position(d.position, true);
  } else if (d.kind == SupplierData::kGoTo) {
    GoToPosition(d.go_to);
  }
  advise_busy_ = false;
}

void FleetSupplierLink::GoToPosition(const FleetGoToRecord& g) {
  if (FleetView* v = fleet_->current_view()) v->FollowPosition(GeoPoint{g.lon, g.lat});
}

void FleetSupplierLink::Position(const FleetPositionRecord& r, bool record) {
  fleet_->AddPosition(r);
  for (FleetView* v : host_->MapViews()) {
    if (v && v->FollowedVehicle() == r.vehicle) v->FollowPosition(GeoPoint{r.lon, r.lat});
  }
  if (record && fleet_->recording()) fleet_->AppendRecord(r);
}

void FleetSupplierLink::OnCopyData(std::string_view data) {
  const std::string text = CutText(data, kMaxCopyDataText);
  if (text.empty()) return;
  if (text[0] == 'S') {
    if (text.compare(0, 5, "START") == 0) {
      copy_data_mode_ = true;
      StartRepaintTimer();
      host_->MessageBeep();
    }
    if (text.compare(0, 4, "STOP") == 0) {
      copy_data_mode_ = false;
      StopRepaintTimer();
    }
    return;
  }
  FleetPositionRecord r;
  if (ParsePositionText(text, &r)) Position(r, false);
}

int FleetSupplierLink::Pump(int timeout_ms) {
  // A supplier started here that has ended is reaped now, not at the next
  // link: it would stay a defunct process until then.
  programs_.Reap();
  return client_ ? client_->Pump(timeout_ms) : 0;
}

void FleetSupplierLink::StartRepaintTimer() {
  if (repaint_period_ != 0) return;
  repaint_period_ = kRepaintPeriodMs;
  host_->SetTimer(kRepaintTimerId, kRepaintPeriodMs);
}

void FleetSupplierLink::StopRepaintTimer() {
  if (repaint_period_ == 0) return;
  host_->KillTimer(kRepaintTimerId);
  repaint_period_ = 0;
}

void FleetSupplierLink::KillTimers() {
  StopRepaintTimer();
  if (fleet_->replaying()) fleet_->StopPlayback();
}

void FleetCopyDataHandler::CopyData(uint64_t, const std::string& bytes) {
  if (link_) link_->OnCopyData(bytes);
}

}  // namespace tebin
