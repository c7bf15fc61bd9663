// The fleet bar: a dialog bar on the main frame listing the fleet's vehicles,
// with buttons to add, edit, remove and follow vehicles, to save and load
// fleet files, to connect to the coordinate supplier and to move the bar to
// another side of the window. It works on the fleet link's vehicle table;
// the map view, the document, the supplier link and the main frame are
// reached through FleetBarHost.
#pragma once

#include <cstdint>
#include <string>

#include "fleet/engine/fleet_link.h"
#include "tebin/ui/frame.h"
#include "fleet/ui/fleet_element_dlg.h"

class QListWidget;

namespace tebin {

class FleetBarHost {
 public:
  virtual ~FleetBarHost() = default;
  // The current map view (null: none) and its followed vehicle index.
  virtual FleetView* CurrentView() { return nullptr; }
  virtual void SetFollowedVehicle(int16_t index) {}
  // Vehicle `index` left the table and the ones after it moved up: views
  // following it follow none, views following a later one follow it still.
  virtual void VehicleRemoved(int index) {}
  // The supplier link: "&Collega" toggles it; advise loops per vehicle.
  virtual int ToggleConnection() { return 0; }
  virtual bool Linked() const { return false; }
  virtual bool CopyDataMode() const { return false; }
  virtual void StartAdvise(int vehicle) {}
  // A map-set document is current; its main image folder ends with '/'.
  virtual bool HasDocument() const { return false; }
  virtual std::string ImageFolder() const { return {}; }
  // ">>": the main frame re-creates the bar at `position` (CFleetBar::Create,
  // discarding the old bar later, never inside this call), keeps the
  // position for [Fleet] FleetBar and recalculates its layout.
  virtual void MoveBar(int position) {}
  // "&Correggi": the link's correction mode.
  virtual void SetCorrectionMode(bool on) {}
  // Tutorial mode of the program and its messages.
  virtual bool TutorialMode() const { return false; }
  virtual void ShowTutorial(int message) {}
  // Mouse moves over the bar in this program run, and whether the message
  // for a linked fleet was shown (the host lives as long as the program).
  int tutorial_moves = 0;
  bool tutorial_linked_shown = false;

  // Loads a picture of the image folder for the vehicle dialog's sample
  // (null: no sample).
  virtual VehiclePictureLoader PictureLoader() { return {}; }
  // The vehicle dialog; the default runs CFleetElementDlg modally. True
  // with the edited values on OK.
  virtual bool EditVehicle(FleetVehicleValues* values, QWidget* parent);
};

class CFleetBar : public DialogBar {
 public:
  enum : int {
    kGroup = 1013,
    kList = 1000,
    kConnect = 1016,
    kAdd = 1002,
    kRemove = 1003,
    kOptions = 1001,
    kFollow = 1692,
    kLoad = 1011,
    kSave = 1009,
    kMove = 1700,
    kRecord = 1018,
    kReplay = 1019,
    kCorrect = 1701,
    kFileName = 1012,
  };
  static constexpr int kTopTemplate = 244;
  static constexpr int kSideTemplate = 245;

  // `link` and `host` must outlive the bar.
  CFleetBar(FleetLink* link, FleetBarHost* host, int position = 1);

  // Template of a docking position: 1 top, 2 left, 3 bottom, 4 right
  // (anything else counts as top).
  static int TemplateFor(int position);
  // Builds the bar's controls on `frame` at `position` (null frame: a
  // free-standing window, as tests use). Returns the new bar, null on
  // failure. On a frame the bar lives in the frame's dock until DestroyBar
  // hands it back; the caller owns it after that, or at once without a frame.
  // Re-creating at another side is DestroyBar on the old bar, then Create.
  static CFleetBar* Create(FleetLink* link, FleetBarHost* host, FrameWindow* frame, int position);

  int position() const { return position_; }
  bool created() const { return created_; }
  bool record_flag() const { return record_flag_; }
  bool correct_flag() const { return correct_flag_; }

  // Controls from the link's state; the first paint after creation calls it.
  void InitControls();
  void RefreshList();
  void DisableSelectionButtons();
  // "&Collega" checked and "Ca&rica" and "&Elimina" disabled while the link
  // is up (linked or in copy-data mode), the other way round otherwise.
  void SyncLinkButtons();
  // The same, only when the link's state is not the one the buttons show
  // (called often: the supplier may end or start on its own).
  void FollowLink();
  // "&Segui" is unchecked when `view` (null: none) follows no vehicle.
  void SyncFollowButton(const FleetView* view);
  void UncheckReplay();

  // Button and list handlers.
  void OnSelChange();
  void OnDblClk();
  void OnAdd();
  void OnRemove();
  void OnOptions();
  void OnFollow();
  void OnSave();
  void OnLoad();
  void OnConnect();
  // Asks the host for the bar at the next position (after 4 back to 1).
  void OnMove();
  void OnRecord();
  void OnReplay();
  void OnCorrect();
  // A mouse move over the bar: the tutorial's fifth-move and linked-fleet
  // messages.
  void OnMouseMove();

 protected:
  void OnPaint(QPainter& painter) override;
  void OnMouseMove(uint32_t flags, QPoint point) override;

 private:
  QListWidget* List() const;
  int ListSelection() const;
  std::string LineOf(int index) const;
  void Uncheck(int id) { CheckButton(id, 0); }
  bool AskFile(bool open, const std::string& ext, const std::string& filter, std::string* path);
  // "Errore di lettura su disco!" with the file and what was wrong with it.
  void ShowReadError(const std::string& path);
  // The moves over the bar's frames and labels count as the bar's own.
  void TakeMovesOverFrames();

  FleetLink* link_;
  FleetBarHost* host_;
  int position_ = 1;
  bool created_ = false;
  bool first_paint_ = false;
  bool record_flag_ = false;
  bool correct_flag_ = false;
  int link_up_shown_ = -1;  // the state SyncLinkButtons last showed, -1 none
};

}  // namespace tebin
