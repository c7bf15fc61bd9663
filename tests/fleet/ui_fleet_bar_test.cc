#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <deque>
#include <memory>
#include <optional>

#include "tests/support/qt_test_app.h"
#include "tests/support/recording_hooks.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/string_table.h"
#include "tebin/ui/common_dialogs.h"
#include "tebin/ui/qt_text.h"
#include "tebin/ui/resources.h"
#include "fleet/ui/fleet_bar.h"
#include "fleet/ui/fleet_element_dlg.h"
#include "tebin/res/control_ids.h"
#include "tests/support/build_paths.h"

namespace tebin {
namespace {


// Answers file dialogs from a queue (empty: cancelled) and records them.
class FakeCommonDialogs : public CommonDialogHooks {
 public:
  int File(FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return IDCANCEL;
    request.path = answers.front();
    answers.pop_front();
    return IDOK;
  }
  std::deque<std::string> answers;
  std::vector<FileDialogRequest> requests;
};

class FakeView : public FleetView {
 public:
  IntPoint GeoToMap(GeoPoint p) const override { return {p.lon, p.lat}; }
  IntPoint MapToWindow(IntPoint p) const override { return p; }
  int32_t Zoom() const override { return 10000; }
  void FollowPosition(GeoPoint p) override { followed_positions.push_back(p); }
  int16_t FollowedVehicle() const override { return followed; }
  int16_t followed = -1;
  std::vector<GeoPoint> followed_positions;
};

class FakeBarHost : public FleetBarHost {
 public:
  FleetView* CurrentView() override { return view; }
  void SetFollowedVehicle(int16_t index) override {
    followed_calls.push_back(index);
    if (view) view->followed = index;
  }
  int ToggleConnection() override {
    linked = !linked;
    return linked ? 1 : 0;
  }
  bool Linked() const override { return linked; }
  void StartAdvise(int vehicle) override { advised.push_back(vehicle); }
  bool HasDocument() const override { return has_document; }
  std::string ImageFolder() const override { return image_folder; }
  void MoveBar(int position) override { moves.push_back(position); }
  void SetCorrectionMode(bool on) override { correction = on; }
  bool TutorialMode() const override { return tutorial; }
  void ShowTutorial(int message) override { tutorials.push_back(message); }
  bool EditVehicle(FleetVehicleValues* values, QWidget*) override {
    shown.push_back(*values);
    if (!edit_answer) return false;
    *values = *edit_answer;
    return true;
  }

  FakeView* view = nullptr;
  bool linked = false;
  bool has_document = true;
  bool correction = false;
  bool tutorial = false;
  std::vector<int> tutorials;
  std::string image_folder;
  std::optional<FleetVehicleValues> edit_answer;
  std::vector<FleetVehicleValues> shown;
  std::vector<int> advised;
  std::vector<int> moves;
  std::vector<int16_t> followed_calls;
};

class FleetUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureTestApplication();
    resources_ = std::make_unique<Resources>(std::string(TEBIN_SOURCE_DIR) + "/res/");
    previous_ = SetCurrentResources(resources_.get());
    resources_->LoadStrings(&strings_);
    previous_strings_ = CurrentStringTable();
    SetCurrentStringTable(&strings_);
    previous_dialogs_ = SetCommonDialogHooks(&dialogs_);
    link_ = std::make_unique<FleetLink>(&fleet_host_);
    host_.view = &view_;
    host_.image_folder = dir_.path();
  }
  void TearDown() override {
    bar_.reset();
    SetCommonDialogHooks(previous_dialogs_);
    SetCurrentStringTable(previous_strings_);
    SetCurrentResources(previous_);
  }

  CFleetBar& MakeBar(int position = 1) {
    bar_.reset(CFleetBar::Create(link_.get(), &host_, nullptr, position));
    EXPECT_NE(bar_, nullptr);
    bar_->InitControls();
    return *bar_;
  }
  QListWidget* List() { return bar_->ItemAs<QListWidget>(CFleetBar::kList); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < List()->count(); ++i) lines.push_back(FromQString(List()->item(i)->text()));
    return lines;
  }
  void Select(int row) {
    List()->setCurrentRow(row);
    bar_->OnSelChange();
  }
  static void Click(Dialog& d, int id) {
    auto* b = qobject_cast<QAbstractButton*>(d.Item(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  void AddVehicle(const std::string& name, int32_t distance = 0) {
    host_.edit_answer = FleetVehicleValues{name, "truck.vec", 0x0000FF, 3, distance};
    Click(*bar_, CFleetBar::kAdd);
  }
  bool Enabled(int id) { return bar_->Item(id)->isEnabled(); }

  std::unique_ptr<Resources> resources_;
  Resources* previous_ = nullptr;
  StringTable strings_;
  const StringTable* previous_strings_ = nullptr;
  CommonDialogHooks* previous_dialogs_ = nullptr;
  testing::RecordingHooks hooks_;
  testing::TempDir dir_;
  FakeCommonDialogs dialogs_;
  FleetHost fleet_host_;
  FakeView view_;
  FakeBarHost host_;
  std::unique_ptr<FleetLink> link_;
  std::unique_ptr<CFleetBar> bar_;
};

TEST_F(FleetUiTest, BarTemplatesCarryEveryControlAndHideTheUnreachableOnes) {
  for (int position : {1, 2}) {
    CFleetBar& bar = MakeBar(position);
    EXPECT_EQ(bar.template_id(), position == 1 ? 244 : 245);
    for (int id : {1013, 1000, 1016, 1002, 1003, 1001, 1692, 1011, 1009, 1700})
      EXPECT_FALSE(bar.Item(id) == nullptr || bar.Item(id)->isHidden()) << id;
    for (int id : {1018, 1019, 1701, 1012}) {
      ASSERT_NE(bar.Item(id), nullptr) << id;
      EXPECT_TRUE(bar.Item(id)->isHidden()) << id;
    }
  }
  EXPECT_EQ(CFleetBar::TemplateFor(3), 244);
  EXPECT_EQ(CFleetBar::TemplateFor(4), 245);
}

TEST_F(FleetUiTest, BarDocksOnTheSideOfItsPosition) {
  FrameWindow frame;
  const Qt::DockWidgetArea areas[] = {Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
                                      Qt::BottomDockWidgetArea, Qt::RightDockWidgetArea};
  for (int position = 1; position <= 4; ++position) {
    CFleetBar* bar = CFleetBar::Create(link_.get(), &host_, &frame, position);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->dock(), nullptr);
    EXPECT_EQ(frame.dockWidgetArea(bar->dock()), areas[position - 1]) << position;
    EXPECT_EQ(bar->template_id(), position % 2 ? 244 : 245);
    bar->DestroyBar();
    delete bar;
  }
}

TEST_F(FleetUiTest, InitialListShowsTheNewFleetAndSelectionButtonsAreOff) {
  MakeBar();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Automobile"});
  EXPECT_FALSE(Enabled(CFleetBar::kOptions));
  EXPECT_FALSE(Enabled(CFleetBar::kRemove));
  EXPECT_FALSE(Enabled(CFleetBar::kFollow));
  EXPECT_FALSE(Enabled(CFleetBar::kCorrect));
  EXPECT_TRUE(Enabled(CFleetBar::kConnect));
}

TEST_F(FleetUiTest, AddAppendsTheEditedVehicleAndStartsItsAdvise) {
  MakeBar();
  AddVehicle("Furgone", 150);
  ASSERT_EQ(link_->table().count(), 2);
  const FleetVehicle& v = link_->table().vehicle(1);
  EXPECT_EQ(v.name, "Furgone");
  EXPECT_EQ(v.picture, "truck.vec");
  EXPECT_EQ(v.trail_colour, 0x0000FFu);
  EXPECT_EQ(v.trail_width, 3);
  EXPECT_EQ(v.update_distance, 150);
  EXPECT_TRUE(v.trail.empty());
  EXPECT_EQ(host_.advised, std::vector<int>{1});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Automobile", "Furgone"}));
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kAdd));
  // The dialog opened empty.
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].name, "");
}

TEST_F(FleetUiTest, CancelledAddChangesNothing) {
  MakeBar();
  host_.edit_answer.reset();
  Click(*bar_, CFleetBar::kAdd);
  EXPECT_EQ(link_->table().count(), 1);
  EXPECT_TRUE(host_.advised.empty());
  EXPECT_EQ(List()->count(), 1);
}

TEST_F(FleetUiTest, TenthVehicleGrowsTheTableToRoomForTwenty) {
  MakeBar();
  for (int i = 2; i <= 9; ++i) AddVehicle('V' + std::to_string(i));
  EXPECT_EQ(link_->table().capacity(), 10);
  AddVehicle("V10");
  EXPECT_EQ(link_->table().count(), 10);
  EXPECT_EQ(link_->table().capacity(), 20);
}

TEST_F(FleetUiTest, FirstVehicleCannotBeRemoved) {
  MakeBar();
  AddVehicle("Furgone");
  Select(0);
  EXPECT_FALSE(Enabled(CFleetBar::kRemove));
  EXPECT_TRUE(Enabled(CFleetBar::kOptions));
  bar_->OnRemove();
  EXPECT_EQ(link_->table().count(), 2);
  Select(1);
  EXPECT_TRUE(Enabled(CFleetBar::kRemove));
  // While linked the button stays off for every vehicle.
  host_.linked = true;
  bar_->EnableItem(CFleetBar::kRemove, false);
  Select(0);
  Select(1);
  EXPECT_FALSE(Enabled(CFleetBar::kRemove));
}

TEST_F(FleetUiTest, RemoveKeepsTheFollowedVehicleSelected) {
  MakeBar();
  AddVehicle("A");
  AddVehicle("B");
  AddVehicle("C");
  Select(3);
  Click(*bar_, CFleetBar::kFollow);
  ASSERT_EQ(link_->table().selected(), 3);
  Select(1);
  Click(*bar_, CFleetBar::kRemove);
  EXPECT_EQ(link_->table().count(), 3);
  EXPECT_EQ(link_->table().vehicle(2).name, "C");
  EXPECT_EQ(link_->table().selected(), 2);  // still "C"
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Automobile", "B", "C    *"}));
  EXPECT_FALSE(Enabled(CFleetBar::kRemove));
  // Removing the selected vehicle itself ends the selection.
  Select(2);
  Click(*bar_, CFleetBar::kRemove);
  EXPECT_EQ(link_->table().selected(), -1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Automobile", "B"}));
}

TEST_F(FleetUiTest, OptionsEditsTheSelectedVehicleOnOkOnly) {
  MakeBar();
  AddVehicle("Furgone", 10);
  Select(1);
  host_.edit_answer.reset();
  Click(*bar_, CFleetBar::kOptions);
  ASSERT_EQ(host_.shown.size(), 2u);
  EXPECT_EQ(host_.shown[1].name, "Furgone");
  EXPECT_EQ(host_.shown[1].update_distance, 10);
  EXPECT_EQ(link_->table().vehicle(1).name, "Furgone");

  host_.edit_answer = FleetVehicleValues{"Camion", "camion.bmp", 0x00FF00, 5, 500};
  Click(*bar_, CFleetBar::kOptions);
  const FleetVehicle& v = link_->table().vehicle(1);
  EXPECT_EQ(v.name, "Camion");
  EXPECT_EQ(v.picture, "camion.bmp");
  EXPECT_EQ(v.trail_colour, 0x00FF00u);
  EXPECT_EQ(v.trail_width, 5);
  EXPECT_EQ(v.update_distance, 500);
  EXPECT_EQ(Lines()[1], "Camion");
  EXPECT_EQ(List()->currentRow(), 1);
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kOptions));
}

TEST_F(FleetUiTest, FollowStartsAndStopsFollowingInTheCurrentView) {
  MakeBar();
  AddVehicle("Furgone");
  Select(1);
  Click(*bar_, CFleetBar::kFollow);
  EXPECT_EQ(link_->table().selected(), 1);
  EXPECT_EQ(view_.followed, 1);
  EXPECT_TRUE(bar_->IsButtonChecked(CFleetBar::kFollow));
  EXPECT_TRUE(Enabled(CFleetBar::kCorrect));
  EXPECT_EQ(Lines()[1], "Furgone    *");

  Click(*bar_, CFleetBar::kFollow);
  EXPECT_EQ(link_->table().selected(), -1);
  EXPECT_EQ(view_.followed, -1);
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kFollow));
  EXPECT_FALSE(Enabled(CFleetBar::kCorrect));
  EXPECT_EQ(Lines()[1], "Furgone");
}

TEST_F(FleetUiTest, DoubleClickEndsSelectionAndCentresTheViewOnTheVehicle) {
  MakeBar();
  AddVehicle("Furgone");
  link_->table().vehicle(1).last = GeoPoint{1000, 2000};
  Select(1);
  Click(*bar_, CFleetBar::kFollow);
  bar_->OnDblClk();
  EXPECT_EQ(link_->table().selected(), -1);
  EXPECT_EQ(Lines()[1], "Furgone");
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kFollow));
  ASSERT_EQ(view_.followed_positions.size(), 1u);
  EXPECT_EQ(view_.followed_positions[0].lon, 1000);
  // No last position: the view does not move.
  Select(0);
  bar_->OnDblClk();
  EXPECT_EQ(view_.followed_positions.size(), 1u);
}

TEST_F(FleetUiTest, SaveAndLoadGoThroughTheFleetFile) {
  MakeBar();
  AddVehicle("Furgone", 77);
  const std::string path = dir_.File("fleet.fle");
  dialogs_.answers.push_back(path);
  Click(*bar_, CFleetBar::kSave);
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].default_ext, "fle");
  EXPECT_EQ(dialogs_.requests[0].filter, "Flotte (fle)|*.fle||");
  EXPECT_EQ(bar_->ItemText(CFleetBar::kFileName), path);
  EXPECT_TRUE(hooks_.boxes().empty());

  FleetLink other(&fleet_host_);
  CFleetBar* second = CFleetBar::Create(&other, &host_, nullptr, 1);
  ASSERT_NE(second, nullptr);
  std::unique_ptr<CFleetBar> owner(second);
  second->InitControls();
  dialogs_.answers.push_back(path);
  second->OnLoad();
  EXPECT_EQ(dialogs_.requests.back().path, host_.image_folder + "*.fle");
  ASSERT_EQ(other.table().count(), 2);
  EXPECT_EQ(other.table().vehicle(1).update_distance, 77);
  EXPECT_EQ(second->ItemAs<QListWidget>(CFleetBar::kList)->count(), 2);
  EXPECT_EQ(second->ItemText(CFleetBar::kFileName), path);
}

TEST_F(FleetUiTest, CancelledOrDocumentlessLoadChangesNothing) {
  MakeBar();
  AddVehicle("Furgone");
  bar_->OnLoad();  // file dialog cancelled
  EXPECT_EQ(link_->table().count(), 2);
  host_.has_document = false;
  dialogs_.answers.push_back(dir_.File("x.fle"));
  bar_->OnLoad();
  EXPECT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(link_->table().count(), 2);
}

TEST_F(FleetUiTest, LoadingADamagedFileReportsIt) {
  MakeBar();
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  // A fleet of three whose header says the table is full: never written so.
  FleetTable three = FleetTable::NewLink();
  three.AddVehicle(FleetVehicle{});
  three.AddVehicle(FleetVehicle{});
  std::string full = EncodeFleetFile(three);
  full[2] = 3;
  full[3] = 0;
  // A recording of 600 entries in room for 500.
  FleetRecording rec;
  rec.entries.resize(600);
  std::string crowded = EncodeRecording(rec);
  crowded[4] = static_cast<char>(0xF4);  // capacity 500
  crowded[5] = 1;

  for (const std::string& path : {write("bad.fle", "xx"), write("full.fle", full)}) {
    dialogs_.answers.push_back(path);
    bar_->OnLoad();
    ASSERT_FALSE(hooks_.boxes().empty()) << path;
    EXPECT_NE(hooks_.boxes().back().text.find(path), std::string::npos);
    EXPECT_EQ(link_->table().count(), 1) << path;
  }
  const size_t boxes = hooks_.boxes().size();
  dialogs_.answers.push_back(write("crowded.rec", crowded));
  bar_->OnReplay();
  EXPECT_EQ(hooks_.boxes().size(), boxes + 1);
  EXPECT_FALSE(link_->replaying());
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kReplay));
}

TEST_F(FleetUiTest, ConnectTogglesTheLinkAndTheButtonsThatNeedItOff) {
  MakeBar();
  Click(*bar_, CFleetBar::kConnect);
  EXPECT_TRUE(host_.linked);
  EXPECT_TRUE(bar_->IsButtonChecked(CFleetBar::kConnect));
  EXPECT_FALSE(Enabled(CFleetBar::kLoad));
  EXPECT_FALSE(Enabled(CFleetBar::kRemove));
  Click(*bar_, CFleetBar::kConnect);
  EXPECT_FALSE(host_.linked);
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kConnect));
  EXPECT_TRUE(Enabled(CFleetBar::kLoad));
}

TEST_F(FleetUiTest, MoveCyclesThroughTheFourSides) {
  MakeBar();
  for (int i = 0; i < 4; ++i) Click(*bar_, CFleetBar::kMove);
  EXPECT_EQ(host_.moves, (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(bar_->position(), 1);
}

TEST_F(FleetUiTest, HiddenRecordAndCorrectButtonsDriveTheLink) {
  MakeBar();
  const std::string path = dir_.File("run.rec");
  dialogs_.answers.push_back(path);
  bar_->OnRecord();
  EXPECT_TRUE(bar_->record_flag());
  EXPECT_TRUE(link_->recording());
  EXPECT_EQ(dialogs_.requests[0].filter, "Registra (rec)|*.rec||");
  bar_->OnRecord();
  EXPECT_FALSE(bar_->record_flag());
  EXPECT_FALSE(link_->recording());

  bar_->OnCorrect();
  EXPECT_TRUE(host_.correction);
  bar_->OnCorrect();
  EXPECT_FALSE(host_.correction);
  EXPECT_FALSE(bar_->IsButtonChecked(CFleetBar::kCorrect));
}

TEST_F(FleetUiTest, TutorialMessagesShowOncePerRun) {
  MakeBar();
  bar_->OnMouseMove();
  EXPECT_EQ(host_.tutorial_moves, 0);  // tutorial mode off
  host_.tutorial = true;
  for (int i = 0; i < 4; ++i) bar_->OnMouseMove();
  EXPECT_TRUE(host_.tutorials.empty());
  host_.linked = true;
  bar_->OnMouseMove();
  for (int i = 0; i < 10; ++i) bar_->OnMouseMove();
  EXPECT_EQ(host_.tutorials, (std::vector<int>{5, 6}));
}

// ---- Vehicle dialog -------------------------------------------------------

TEST_F(FleetUiTest, VehicleDialogShowsValuesAndGivesThemBackOnOk) {
  CFleetElementDlg dlg(FleetVehicleValues{"Furgone", "van.vec", 0xFF, 2, 300});
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Caratteristiche dell'elemento"));
  for (int id : {res::kCtlFleetElementNameEdit, res::kCtlPicture, res::kCtlFleetElementSelect,
                 res::kCtlFleetElementLabel, res::kCtlFleetElementOK, res::kCtlFleetElementColour,
                 res::kCtlFleetElementTrailSample, res::kCtlFleetElementUpdateEveryMetresEdit})
    EXPECT_NE(dlg.Item(id),
                 nullptr) << id;
  EXPECT_TRUE(dlg.Item(1)->isHidden());
  EXPECT_EQ(dlg.ItemText(res::kCtlFleetElementNameEdit), "Furgone");
  EXPECT_EQ(dlg.ItemText(res::kCtlPicture), "van.vec");
  EXPECT_EQ(dlg.ItemText(res::kCtlFleetElementUpdateEveryMetresEdit), "300");
  dlg.SetItemText(res::kCtlFleetElementNameEdit, "Camion");
  dlg.SetItemText(res::kCtlFleetElementUpdateEveryMetresEdit, "-25");
  Click(dlg, CFleetElementDlg::kOk);
  EXPECT_EQ(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.values.name, "Camion");
  EXPECT_EQ(dlg.values.update_distance, -25);
  EXPECT_EQ(dlg.values.trail_colour, 0xFFu);
}

TEST_F(FleetUiTest, VehicleDialogRefusesADistanceOutside32Bits) {
  CFleetElementDlg dlg(FleetVehicleValues{"Furgone", "", 0, 1, 300});
  ASSERT_TRUE(dlg.Create());
  dlg.SetItemText(res::kCtlFleetElementUpdateEveryMetresEdit, "4294967296");
  Click(dlg, CFleetElementDlg::kOk);
  EXPECT_NE(dlg.result_code(), IDOK);
  EXPECT_EQ(dlg.values.update_distance, 300);
  EXPECT_EQ(hooks_.boxes().size(), 1u);
}

TEST_F(FleetUiTest, VehicleDialogCancelKeepsTheOpenersValues) {
  FleetVehicleValues values{"Furgone", "van.vec", 0, 1, 300};
  CFleetElementDlg dlg(values);
  ASSERT_TRUE(dlg.Create());
  dlg.SetItemText(res::kCtlFleetElementNameEdit, "Camion");
  Click(dlg, IDCANCEL);
  EXPECT_EQ(dlg.result_code(), IDCANCEL);
  EXPECT_EQ(values.name, "Furgone");
}

TEST_F(FleetUiTest, PictureChoiceKeepsTheFileNameOnly) {
  CFleetElementDlg dlg(FleetVehicleValues{"Furgone", "van.vec", 0, 1, 0}, "/maps/img/");
  ASSERT_TRUE(dlg.Create());
  dialogs_.answers.push_back("/elsewhere/truck.bmp");
  Click(dlg, CFleetElementDlg::kSelect);
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].path, "/maps/img/*.vec;*.bmp");
  EXPECT_EQ(dialogs_.requests[0].filter, "Immagini (bmp vec)|*.bmp; *.vec||");
  EXPECT_EQ(dlg.ItemText(res::kCtlPicture), "truck.bmp");
  dlg.TakePicturePath("/x/averyveryverylongname.bmp");
  EXPECT_EQ(dlg.ItemText(res::kCtlPicture), "");
}

TEST_F(FleetUiTest, PictureSampleFollowsThePictureName) {
  std::vector<std::string> loads;
  CFleetElementDlg dlg(FleetVehicleValues{"Furgone", "red.bmp", 0, 1, 0});
  dlg.set_picture_loader([&](const std::string& name) -> std::unique_ptr<VehiclePicture> {
    loads.push_back(name);
    if (name != "red.bmp") return nullptr;  // not found: no sample
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    return std::make_unique<BitmapVehiclePicture>(gdi::Bitmap::FromImage(red));
  });
  ASSERT_TRUE(dlg.Create());
  dlg.Item(CFleetElementDlg::kPictureSample)->resize(40, 30);
  QImage sample = dlg.RenderPictureSample();
  ASSERT_FALSE(sample.isNull());
  EXPECT_EQ(sample.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(sample.pixelColor(20, 20).alpha(), 0);
  dlg.RenderPictureSample();
  EXPECT_EQ(loads.size(), 1u);  // kept while the name stays
  dlg.TakePicturePath("/img/other.vec");
  EXPECT_TRUE(dlg.RenderPictureSample().isNull());
  EXPECT_EQ(loads.back(), "other.vec");
}

}  // namespace
}  // namespace tebin
