// The link with the coordinate-supplier program: a conversation on the topic
// "Posizioni" with one advise loop per vehicle ("Element<i>"), and the texts
// the supplier pushes as copy-data messages ("START", "STOP", positions).
// Positions go to the fleet's vehicle table, the views that follow the
// vehicle and a running recording.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/engine/fleet_link.h"
#include "fleet/engine/fleet_vehicle.h"
#include "tebin/ipc/client.h"
#include "tebin/ipc/program.h"
#include "tebin/ipc/server.h"

namespace tebin {

// ---- Records and texts of the supplier ----------------------------------

// Goes-to record: the current view follows the point.
struct FleetGoToRecord {
  int32_t lon = 0;
  int32_t lat = 0;
  friend bool operator==(const FleetGoToRecord&, const FleetGoToRecord&) = default;
};

inline constexpr int16_t kFleetPositionTag = 1;
inline constexpr int16_t kFleetGoToTag = 2;
inline constexpr int16_t kFleetIgnoredTag = 3;
inline constexpr size_t kFleetGoToRecordSize = 10;   // tag 2, lon 4, lat 4
inline constexpr size_t kFleetIgnoredRecordSize = 18;
inline constexpr size_t kMaxAdviseText = 200;
inline constexpr size_t kMaxCopyDataText = 299;

// "<index>=<lon>,<lat>", decimal integers, blanks allowed before each number
// and after the last. False (record untouched) for anything else, including
// an index outside signed 16 bits or a coordinate outside signed 32 bits.
bool ParsePositionText(std::string_view text, FleetPositionRecord* r);
std::string FormatPositionText(const FleetPositionRecord& r);

void EncodeFleetGoToRecord(const FleetGoToRecord& g, std::string* dst);

// One advise push, decoded.
struct SupplierData {
  enum Kind { kNone, kPosition, kGoTo, kIgnored } kind = kNone;
  FleetPositionRecord position;
  FleetGoToRecord go_to;
};
// Text format: cut at kMaxAdviseText bytes and at the first zero byte, then
// a position text. Any other format: a binary record chosen by its tag; a
// record shorter than its tag says is refused (kNone).
SupplierData DecodeSupplierData(uint32_t format, const std::string& data);

// ---- Settings of the link dialog ----------------------------------------

struct FleetLinkSettings {
  std::string service_name = "Dalvero";
  std::string program_path = "dalvero.exe";
  // [FLEET] ServerName and ServerPathName of the map-set file, where not
  // empty (each cut at 259 characters).
  void Read(const std::string& map_set_path);
  bool Write(const std::string& map_set_path, Env* env = nullptr) const;
};
inline constexpr size_t kMaxServiceNameChars = 259;

// A supplier the link starts finds in this environment variable how many
// seconds it serves on while nobody links to it: it ends once the link
// gives up, where one a person started serves until it is ended.
inline constexpr char kSupplierLingerVariable[] = "TEBIN_SUPPLIER_LINGER_S";
inline constexpr int kStartedSupplierLingerSeconds = 30;

// ---- The window side ----------------------------------------------------

class FleetSupplierHost : public FleetHost {
 public:
  // The link dialog: edits the settings; false for "Annulla".
  virtual bool EditLinkSettings(FleetLinkSettings* settings) { return true; }
  // A Yes/No question with the application title as caption.
  virtual bool AskYesNo(const std::string& text) { return false; }
  // Brings the started supplier's window forward (a no-op where that is not possible).
  virtual void ActivateProgram(const ipc::ChildProcess& child) {}
  virtual void MessageBeep() {}
  // Every map view of the program.
  virtual std::vector<FleetView*> MapViews() { return {}; }
  // The view's off-screen copy of the map, on while linked.
  virtual void EnableViewBitmap(FleetView* view, bool on) {}
};

// ---- The link -------------------------------------------------------------

class FleetSupplierLink {
 public:
  static constexpr int kRepaintTimerId = 3;
  static constexpr uint32_t kRepaintPeriodMs = 1000;
  static constexpr const char* kTopic = "Posizioni";
  static constexpr int kAdviseTimeoutMs = 10000;

  // `fleet` and `host` must outlive the link; `socket_folder` is where the
  // supplier's service listens.
  FleetSupplierLink(FleetLink* fleet, FleetSupplierHost* host, std::string socket_folder,
                    std::string map_set_path = {});
  ~FleetSupplierLink();
  FleetSupplierLink(const FleetSupplierLink&) = delete;
  FleetSupplierLink& operator=(const FleetSupplierLink&) = delete;

  bool linked() const { return linked_; }
  bool copy_data_mode() const { return copy_data_mode_; }
  bool repaint_timer_running() const { return repaint_period_ != 0; }
  FleetLinkSettings& settings() { return settings_; }
  const std::string& service_name() const { return service_name_; }
  const ipc::ChildProcess& started_program() const { return programs_.last(); }
  // How long Connect keeps trying while the supplier it started is still
  // starting up (the program may need a moment to register).
  void set_start_wait_ms(int ms) { start_wait_ms_ = ms; }
  // Passed to the client while a transaction waits (tests pump a server here).
  void set_idle_hook(std::function<void()> hook) { idle_ = std::move(hook); }

  // The "&Collega" button and the view's link command. `view` becomes the
  // current view. Returns 1 when a connection was made, else 0.
  int ToggleConnection(FleetView* view);
  // 1: connected, or running in copy-data mode; 0: failed.
  int Connect();
  void Disconnect();
  bool StartAdvise(int vehicle);
  bool StopAdvise(int vehicle);

  // One advise transaction; dropped while replaying or while another runs.
  void OnAdviseData(uint32_t format, const std::string& data);
  void OnDisconnected() { linked_ = false; }
  void GoToPosition(const FleetGoToRecord& g);
  // A copy-data text: "START", "STOP" or a position.
  void OnCopyData(std::string_view text);

  // Reads the conversation from the UI timer; advise data is handled here.
  // A started supplier that has ended is reaped here too.
  int Pump(int timeout_ms);
  void KillTimers();

 private:
  void Position(const FleetPositionRecord& r, bool record);
  void StartRepaintTimer();
  void StopRepaintTimer();
  void EndConversation();
  bool TryConnect();

  FleetLink* fleet_;
  FleetSupplierHost* host_;
  std::string folder_;
  std::string map_set_path_;
  FleetLinkSettings settings_;
  bool settings_loaded_ = false;
  std::string service_name_;
  std::string program_path_;
  std::unique_ptr<ipc::IpcClient> client_;
  ipc::StartedPrograms programs_;
  std::function<void()> idle_;
  bool linked_ = false;
  bool copy_data_mode_ = false;
  bool advise_busy_ = false;
  uint32_t repaint_period_ = 0;
  int start_wait_ms_ = 3000;
};

// The main frame's copy-data endpoint: forwards texts to the link, when one
// exists.
class FleetCopyDataHandler : public ipc::ServiceHandler {
 public:
  void set_link(FleetSupplierLink* link) { link_ = link; }
  void CopyData(uint64_t dw_data, const std::string& bytes) override;

 private:
  FleetSupplierLink* link_ = nullptr;
};

}  // namespace tebin
