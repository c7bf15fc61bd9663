// The thematic map of the set: the "Geo" commands, the project and its
// polygons, the analyses drawn in the pass's thematic phases and polygon
// editing with the mouse.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "view/dispatch/tool_dispatcher.h"
#include "app/doc_topic.h"
#include "thematic/draw/thematic_painter.h"
#include "thematic/engine/gis_project.h"
#include "thematic/engine/polygon_edit.h"
#include "thematic/engine/town_source.h"

class QMenu;
class QPoint;

namespace tebin {

class CDocData;
class CKestrinView;

class DocGisTopic final : public DocTopic, private LayerMouseTarget {
 public:
  explicit DocGisTopic(CDocData* data);
  ~DocGisTopic() override;

  CGisProject& project() { return project_; }
  const PolygonEditor& editor() const { return editor_; }

  // The polygon layer of tool modes 19 and 20, or null while no project is
  // open.
  LayerMouseTarget* polygon_layer() { return project_.IsOpen ? this : nullptr; }
  // The edit state a tool command sets (1 adding, 2 selecting).
  void SetPolygonEditState(int state);
  // Leaves the polygon tools: any edit ends and the selection empties.
  void EndMouseEdit();
  // The cursor of the polygon tools over `view`.
  bool SetCursor(CKestrinView* view);

  // Shows the polygon menu and returns the command chosen, 0 for none
  // (tests answer it; the default is the menu's own loop).
  std::function<int(QMenu* menu, const QPoint& screen_point)> track_popup;

  // DocTopic
  std::function<void()> HandlerFor(int id) override;
  std::function<void(CommandUi&)> OperationFor(int id) override;
  void FillState(DocCommandState* state) override;
  void OnNetworkOpened() override;
  void OnNetworkClosing() override;
  void DrawThematic(const OverlayTarget& target, int phase) override;

 private:
  // LayerMouseTarget: the events of the view the user works in.
  void OnLButtonDown(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
  void OnLButtonUp(int32_t x, int32_t y, int32_t lon, int32_t lat, uint32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, uint32_t flags) override;

  // Runs `event` on the editor against the current map view, drawing on
  // its window; the polygon menu asked for comes after the drawing.
  void EditInView(const std::function<void()>& event);
  void ShowPolygonMenu(CKestrinView* view, int x, int y);
  void OpenChosenFile();
  void SaveToChosenFile();
  void DeleteSelectedPolygons();
  void RunOptions();
  void OpenProjectOfSettings();
  void ShowTutorial(int message);

  CDocData* data_;
  CGisProject project_;
  std::unique_ptr<TownSource> towns_;
  ThematicPainter painter_{&project_};
  std::unique_ptr<PolygonEditView> idle_view_;
  PolygonEditor editor_;
  std::optional<IntPoint> pending_menu_;
};

}  // namespace tebin
