// The catalogs of a map set as the user reaches them: the "Cataloghi" menu
// (catalogs, elements, selection, export, conversion, server options,
// loading elements into the route), the element tools' dialog and address,
// the elements drawn in the pass, and the element under a click.
#pragma once

#include <memory>
#include <string>

#include "catalog/draw/catalog_draw_host.h"
#include "catalog/draw/catalog_icons.h"
#include "catalog/draw/catalog_layer.h"
#include "catalog/draw/picture_cache.h"
#include "catalog/engine/catalog_lists.h"
#include "catalog/engine/zone_names.h"
#include "catalog/server/element_line.h"
#include "catalog/ui/catalog_tree_bar.h"
#include "catalog/ui/catalog_ui_host.h"
#include "catalog/ui/import_dlgs.h"
#include "catalog/ui/info_wnd.h"
#include "catalog/engine/element_address.h"
#include "view/dispatch/tool_dispatcher.h"
#include "app/doc_element_tools.h"
#include "app/doc_topic.h"

#include <QObject>
#include <QPointer>
#include <QRect>

namespace tebin {

struct CatalogBrowserRun;
class CDocData;
class PlaceLookup;

// Results of loading the selected elements into the route.
enum class LoadIntoRouteResult { kLoaded, kNotAStop, kNoMemory, kNotAppended, kTooFewStops, kTableError };

class DocCatalogTopic final : public CatalogDrawHost, public CatalogUiHost, public DocTopic {
 public:
  explicit DocCatalogTopic(CDocData* data);
  ~DocCatalogTopic() override;

  CatalogLayer& layer() { return layer_; }
  CatalogIcons& icons() { return icons_; }
  // The first element of the selection within `reach` of the position.
  bool FindElementAt(int32_t lon, int32_t lat, double reach, CatalogElement* element, uint16_t* catalog);
  // One element's icon and label in every map view of the document. An
  // element just added by the add tool writes its pending description first.
  void DrawElementInViews(uint16_t catalog, const CatalogElement& element);
  // Repaints, once the tool has done its own repaint, the box that an
  // element of the catalog at the position covers (icon and label) in every
  // map view, overlays included: what an element left there goes.
  void RepaintElementPlace(uint16_t catalog, GeoPoint position);
  // The network changed (opened or closed): the zone namer follows it.
  void OnNetworkChanged();
  // The catalog set of the map set opened with `result` (a catalog result
  // code): a list that could not be read is named once now and again by
  // each command that needs the set.
  void OnCatalogSetOpened(int result);

  // ---- what the element tools ask of the catalogs ---------------------------
  // The catalog the add tool proposes: the selection's first live catalog.
  uint16_t default_catalog();
  bool RunElementDialog(ElementDialogRequest* request);
  // Sends the element's line to the client program (starting the client
  // when no conversation is open).
  void SendElement(uint16_t catalog, const CatalogElement& element);
  DropAddress FindAddressAtPoint(int32_t lon, int32_t lat);

  // ---- the catalog lists any dialog shows (the stop editor's too) ----------
  // The live catalogs in id order; empty while the set is not open.
  std::vector<CatalogListItem> CatalogList();
  // The catalog's elements in id order; false after showing the table's
  // error when it cannot be opened.
  bool ElementList(uint16_t catalog, std::vector<CatalogListItem>* items);
  // "catalog, element"; "" when either is unknown.
  std::string ElementText(uint16_t catalog, uint32_t element);
  // The table's result code, 0 with the element read.
  int ReadCatalogElement(uint16_t catalog, uint32_t element_id, CatalogElement* element);

  // ---- the "Cataloghi" commands ------------------------------------------------
  void NewCatalog();
  void OpenCatalog();
  void ModifyCatalog();
  void DeleteCatalog();
  void SaveCatalogs();
  void ExportCatalog();
  void ConvertCatalogs();
  void EditDdeOptions();
  void SelectElements();
  void DropSelection();
  void RunCatalogBar();
  // "Importa...": the files, formats and schedule of an import of catalogs
  // and elements; its "Risultato..." shows the last result file.
  void ImportCatalogs();
  CInfoWnd* info_window();
  // Loads the selected elements into the route as stops (messages shown).
  LoadIntoRouteResult LoadElementsIntoRoute();
  // Starts the client program named in "catclien.dat" after the user
  // confirms it; true when a conversation is open or the client started.
  bool StartCatalogClient();
  // Tells the client the user has finished ("Cataloghi > Fine").
  void FinishConversation();
  // The 26 field flags of the element line, from the map-set settings.
  ElementLineFlags dde_flags();

  // DocTopic
  std::function<void()> HandlerFor(int id) override;
  std::function<void(CommandUi&)> OperationFor(int id) override;
  void OnNetworkOpened() override;
  void OnNetworkClosing() override;
  // The tree bars speak the interface's new language.
  void OnLanguageChanged() override;

  // The catalogs tree bar of the document's first frame (null until made).
  CCatalogTreeBar* tree_bar();
  // Makes a tree bar, hidden, in each child frame of the document that has
  // none ("Barra 2" shows it).
  void CreateTreeBars();
  void DestroyTreeBars();

  // CatalogDrawHost
  CCatalogSet* catalogs() override;
  const CElementConditionList& element_conditions() override;
  ElementMatchContext match_context() override;
  std::string image_folder() override;
  std::string DbErrorText(int code) override;

  // CatalogUiHost
  void ShowDbError(int code) override;
  std::string ImageFolder() const override;
  bool DrawPicture(QPainter* painter, const QRect& rect, const std::string& path, bool transparent) override;

 private:
  // False (after the message) when the catalog set is not open.
  bool CheckOpened();
  // CheckOpened, and false (after the message) when no catalog exists.
  bool CheckCatalogsDefined();
  // A chosen selection becomes the document's (the tree bar shows it when
  // it came from elsewhere) and the read-element tool comes on.
  void ApplySelection(const CElementConditionList& conditions, bool show_in_tree = true);
  void AfterCatalogChange();
  void CentreOn(const CatalogElement& element);
  // The element browser on the chooser's catalog.
  void RunBrowser(CatalogBrowserRun& run);
  // The network lookup of the place pages; null without a network.
  std::unique_ptr<PlaceLookup> MakePlaceLookup();
  // The address at an element's clicked position, as the add dialog
  // proposes it; true when it lies in a named zone.
  bool FillClickedAddress(CatalogElement* element);
  std::string ClientFilePath() const;
  bool RunSelectionDialog(CElementConditionList* conditions, bool show_close, int* result);

  CDocData* data_;
  PictureCache cache_;
  CatalogIcons icons_;
  CatalogLayer layer_;
  std::unique_ptr<NetZoneNamer> zones_;
  // One per child frame, owned by its dock there: it goes with the frame.
  std::vector<QPointer<CCatalogTreeBar>> tree_bars_;
  // Calls posted for later die with the topic.
  QObject posted_;
  // The description of an element the add tool is adding, written once the
  // element has its id.
  struct PendingDescription {
    uint16_t catalog = 0;
    std::string text;
  } pending_;
  // What the import dialog was last confirmed with, offered again next time.
  struct ImportChoices {
    int import_elements = 0, import_catalogs = 0, reset_elements = 0, reset_catalogs = 0;
    std::string element_file, catalog_file, element_format_file, catalog_format_file;
    ExportFormat element_format, catalog_format;
  } import_;
  ImportSchedule import_schedule_;
  // Owned by the main frame; hidden, not destroyed, when the user closes it.
  QPointer<CInfoWnd> info_wnd_;
  // Why the set is not open, when its list was unreadable; empty otherwise.
  std::string unreadable_list_;
};

}  // namespace tebin
