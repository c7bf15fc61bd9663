#include "app/doc_commands.h"

#include <algorithm>
#include <array>

#include "app/doc_tool_topic.h"
#include "app/doc_topic.h"
#include "app/kestrin_doc.h"
#include "route/commands/route_commands.h"
#include "view/ui/kestrin_view.h"
#include "view/ui/zoom_dialog.h"
#include "tebin/ui/commands.h"
#include "tebin/res/command_ids.h"

namespace tebin {
namespace {

using R = UpdateRule;

// Rows in the order of the document's command table.
constexpr std::array kRows = {
    DocCommandRow{res::kCmdFindRoute, R::kStops, 0},          // Percorsi > Trova
    DocCommandRow{res::kCmdNetworkMultiple, R::kCheckMultiple, 0},  // Rete > Gestione multipla
    DocCommandRow{res::kCmdAnalyse, R::kRoute, 0},          // Percorsi > Analizza...
    DocCommandRow{res::kCmdRouteEnd, R::kNetworkCheckOperation, kToolRouteEnd},  // Percorsi > Punto di arrivo
    DocCommandRow{res::kCmdRouteVia, R::kNetworkCheckOperation, kToolRouteVia},  // Percorsi > Punto intermedio
    DocCommandRow{res::kCmdRouteStart, R::kTool, 11},          // Percorsi > Punto di partenza
    DocCommandRow{res::kCmdRouteParams, R::kNetwork, 0},        // Percorsi > Parametri...
    DocCommandRow{res::kCmdNetworkSave, R::kNetwork, 0},        // Rete > Salva
    DocCommandRow{res::kCmdNetworkAddSegment, R::kTool, 1},           // Rete > Aggiungi segmento
    DocCommandRow{res::kCmdNetworkDeleteSegment, R::kTool, 2},           // Rete > Cancella segmento
    DocCommandRow{res::kCmdNetworkModifySegment, R::kTool, 4},           // Rete > Modifica segmento
    DocCommandRow{res::kCmdNetworkMoveNode, R::kTool, 3},           // Rete > Sposta nodo
    DocCommandRow{res::kCmdNewRoute, R::kNetwork, 0},        // Percorsi > Nuovo...
    DocCommandRow{res::kCmdOpenJourney, R::kNetwork, 0},        // Percorsi > Apri...
    DocCommandRow{res::kCmdTypeCircuit, R::kRouteType, 1},      // Algoritmo > Circuito
    DocCommandRow{res::kCmdTypePointToPoint, R::kRouteType, 0},      // Algoritmo > Punto-Punto
    DocCommandRow{res::kCmdTypeOneToMany, R::kRouteType, 2},      // Algoritmo > Punto-Molti
    DocCommandRow{res::kCmdTypeManyToOne, R::kRouteType, 3},      // Algoritmo > Molti-Punto
    DocCommandRow{res::kCmdShowRoute, R::kOperation, 0},      // Percorsi > Visualizza
    DocCommandRow{res::kCmdModifyRoute, R::kNetworkAndStops, 0},  // Percorsi > Modifica...
    DocCommandRow{res::kCmdCatalogOpen, R::kNetwork, 0},        // Cataloghi > Apri...
    DocCommandRow{res::kCmdClearRoute, R::kNetwork, 0},        // Percorsi > Cancella
    DocCommandRow{res::kCmdNetOptions, R::kNetwork, 0},        // Rete > Opzioni...
    DocCommandRow{res::kCmdNetworkRestore, R::kNetwork, 0},        // Rete > Ripristina
    DocCommandRow{res::kCmdNetworkRecover, R::kNetwork, 0},        // Rete > Recupera
    DocCommandRow{res::kCmdDeleteJourneys, R::kNetwork, 0},        // Percorsi > Elimina...
    DocCommandRow{res::kCmdCatalogElementSelection, R::kCheckElements, 0},  // Cataloghi > Selezione elementi...
    DocCommandRow{res::kCmdNetworkColours, R::kNetwork, 0},        // Rete > Colori...
    DocCommandRow{res::kCmdInfoStreets, R::kNetwork, 0},        // Informazioni > Strade...
    DocCommandRow{res::kCmdInfoLocalities, R::kNetwork, 0},        // Informazioni > Localita'...
    DocCommandRow{res::kCmdInfoTowns, R::kNetwork, 0},        // Informazioni > Citta'...
    DocCommandRow{res::kCmdCatalogAddElement, R::kOperation, 0},      // Cataloghi > Aggiungi elemento
    DocCommandRow{res::kCmdCatalogDeleteElement, R::kOperation, 0},      // Cataloghi > Cancella elemento
    DocCommandRow{res::kCmdCatalogModifyElement, R::kOperation, 0},      // Cataloghi > Modifica elemento
    DocCommandRow{res::kCmdCatalogMoveElement, R::kOperation, 0},      // Cataloghi > Sposta elemento
    DocCommandRow{res::kCmdNetworkReadSegment, R::kTool, 5},           // Rete > Leggi segmento
    DocCommandRow{res::kCmdNetworkSplitSegment, R::kTool, 6},           // Rete > Spezza segmento
    DocCommandRow{res::kCmdCatalogDelete, R::kNetwork, 0},        // Cataloghi > Elimina...
    DocCommandRow{res::kCmdCatalogModify, R::kNetwork, 0},        // Cataloghi > Modifica...
    DocCommandRow{res::kCmdCatalogNew, R::kNetwork, 0},        // Cataloghi > Nuovo...
    DocCommandRow{res::kCmdReadElement, R::kOperation, 0},      // Cataloghi > Leggi elemento
    DocCommandRow{res::kCmdHelpDatabaseInformation, R::kNetwork, 0},        // Guida > Informazioni sul database
    DocCommandRow{res::kCmdSlopeMinus6, R::kAlways, 0},         // Shift+F1: slope -6
    DocCommandRow{res::kCmdSlopeMinus10, R::kAlways, 0},         // Shift+F2: slope -10
    DocCommandRow{res::kCmdSlopeMinus15, R::kAlways, 0},         // Shift+F3: slope -15
    DocCommandRow{res::kCmdSlopePlus6, R::kAlways, 0},         // Shift+F7: slope 6
    DocCommandRow{res::kCmdSlopePlus10, R::kAlways, 0},         // Shift+F8: slope 10
    DocCommandRow{res::kCmdSlopePlus15, R::kAlways, 0},         // Shift+F9: slope 15
    DocCommandRow{res::kCmdNetworkJoinNodes, R::kTool, 7},           // Rete > Unisci nodi
    DocCommandRow{res::kCmdNetworkCompact, R::kNetwork, 0},        // Rete > Compatta
    DocCommandRow{res::kCmdNetworkCheck, R::kNetwork, 0},        // Rete > Verifica...
    DocCommandRow{res::kCmdHelpLegend, R::kNetwork, 0},        // Guida > Legenda
    DocCommandRow{res::kCmdRouteImport, R::kNetwork, 0},        // Percorsi > Importa...
    DocCommandRow{res::kCmdCatalogImport, R::kNetwork, 0},        // Cataloghi > Importa...
    DocCommandRow{res::kCmdCatalogServerOptions, R::kNetwork, 0},        // Cataloghi > Opzioni del server...
    DocCommandRow{res::kCmdFastest, R::kNetworkCheckOperation, 0},  // Piu' veloce
    DocCommandRow{res::kCmdShortest, R::kNetworkCheckOperation, 0},  // Piu' corto
    DocCommandRow{res::kCmdCheapest, R::kNetworkCheckOperation, 0},  // Piu' economico
    DocCommandRow{res::kCmdNoToll, R::kNetworkCheckOperation, 0},  // Senza pedaggio
    DocCommandRow{res::kCmdCatalogBar, R::kCheckElements, 0},  // Cataloghi > Barra dei cataloghi...
    DocCommandRow{res::kCmdAreaDelete, R::kNetworkOperation, 0},  // Zona > Elimina...
    DocCommandRow{res::kCmdAreaModify, R::kNetworkAndZone, 0},    // Zona > Modifica...
    DocCommandRow{res::kCmdAreaNew, R::kNetwork, 0},        // Zona > Nuovo...
    DocCommandRow{res::kCmdAreaOpen, R::kNetworkOperation, 0},  // Zona > Apri...
    DocCommandRow{res::kCmdAreaSave, R::kNetworkAndZone, 0},    // Zona > Salva...
    DocCommandRow{res::kCmdSaveJourney, R::kNetworkAndStops, 0},   // Percorsi > Salva...
    DocCommandRow{res::kCmdCatalogExport, R::kNetwork, 0},        // Cataloghi > Esporta...
    DocCommandRow{res::kCmdCatalogLoadIntoRoute, R::kNetworkAndElements, 0},  // Cataloghi > Carica nel percorso
    DocCommandRow{res::kCmdCatalogRemoveSelection, R::kNetworkAndElements, 0},  // Cataloghi > Rimuovi selezione
    DocCommandRow{res::kCmdAreaView, R::kOperation, 0},    // Zona > Visualizza
    DocCommandRow{res::kCmdToolCatalogs, R::kOperation, 0},    // Strumenti > Cataloghi
    DocCommandRow{res::kCmdZoneButton, R::kCheckZone, 0},      // zone tool-bar button
    DocCommandRow{res::kCmdCatalogEnd, R::kAlways, 0},         // Cataloghi > Fine
    DocCommandRow{res::kCmdTypeReachability, R::kRouteType, 4},      // Algoritmo > Raggiungibilita'
    DocCommandRow{res::kCmdHyperLinkView, R::kCheckHyperlinks, 0},  // Hyper Link > Visualizza
    DocCommandRow{res::kCmdHyperLinkAdd, R::kTool, 8},           // Hyper Link > Aggiungi
    DocCommandRow{res::kCmdHyperLinkDelete, R::kTool, 9},           // Hyper Link > Elimina
    DocCommandRow{res::kCmdHyperLinkMove, R::kTool, 10},          // Hyper Link > Sposta
    DocCommandRow{res::kCmdNetworkUpdate, R::kAlways, 0},         // Rete > Aggiornamento...
    DocCommandRow{res::kCmdViewOptionButton, R::kCheckViewOption, 0},  // view option button
    DocCommandRow{res::kCmdInfoProvinces, R::kNetwork, 0},        // Informazioni > Province...
    DocCommandRow{res::kCmdInfoRegions, R::kNetwork, 0},        // Informazioni > Regioni...
    DocCommandRow{res::kCmdInfoStates, R::kNetwork, 0},        // Informazioni > Stati...
    DocCommandRow{res::kCmdInfoNations, R::kNetwork, 0},        // Informazioni > Nazioni...
    DocCommandRow{res::kCmdCatalogConvert, R::kNetwork, 0},        // Cataloghi > Converti...
    DocCommandRow{res::kCmdCatalogSave, R::kNetwork, 0},        // Cataloghi > Salva
    DocCommandRow{res::kCmdGeoOptions, R::kGis, 0},            // Geo > Opzioni...
    DocCommandRow{res::kCmdPolygonAddPolygon, R::kGisTool, 19},       // Geo > Aggiungi poligono
    DocCommandRow{res::kCmdPolygonSelectPolygon, R::kGisTool, 20},       // Geo > Seleziona poligono
    DocCommandRow{res::kCmdPolygonDelete, R::kPolygonsAtLeast1, 0},  // polygon pop-up > Elimina
    DocCommandRow{res::kCmdPolygonMultiSelection, R::kPolygonsAtLeast2, 0},  // polygon pop-up
    DocCommandRow{res::kCmdPolygonData, R::kPolygonsExactly1, 0},  // polygon pop-up > Dati
    DocCommandRow{res::kCmdTrafficView, R::kNetworkCheckOperation, 0},  // Traffico > Visualizza
    DocCommandRow{res::kCmdTrafficInformation, R::kNetworkOperation, 0},  // Traffico > Informazioni
    DocCommandRow{res::kCmdTrafficOptions, R::kNetwork, 0},        // Traffico > Opzioni
    DocCommandRow{res::kCmdTrafficSelect, R::kTool, 21},          // Traffico > Seleziona
    DocCommandRow{res::kCmdGeoAnalysis, R::kGis, 0},            // Geo > Analisi...
    DocCommandRow{res::kCmdGeoSave, R::kGisModified, 0},    // Geo > Salva
    DocCommandRow{res::kCmdGeoImport, R::kGis, 0},            // Geo > Importa...
    DocCommandRow{res::kCmdGeoView, R::kNetworkCheckOperation, 0},  // Geo > Visualizza
    // A project needs the network it is drawn with, as every Geo command does.
    DocCommandRow{res::kCmdGeoNew, R::kNetwork, 0},         // Geo > Nuovo
    DocCommandRow{res::kCmdGeoOpen, R::kNetwork, 0},         // Geo > Apri
    DocCommandRow{res::kCmdGeoClose, R::kGis, 0},            // Geo > Chiudi
    DocCommandRow{res::kCmdGeoProgressive, R::kGis, 0},            // Geo > Progressivo
    DocCommandRow{res::kCmdGeoDots, R::kGis, 0},            // Geo > Puntini
    DocCommandRow{res::kCmdGeoCircles, R::kGis, 0},            // Geo > Cerchi
};

}  // namespace

std::span<const DocCommandRow> DocCommandRows() { return kRows; }

const DocCommandRow* FindDocCommandRow(int id) {
  const auto it = std::find_if(kRows.begin(), kRows.end(), [id](const DocCommandRow& r) { return r.id == id; });
  return it == kRows.end() ? nullptr : &*it;
}

void ApplyUpdateRule(const DocCommandRow& row, const DocCommandState& s, CommandUi& ui,
                     const std::function<void(CommandUi&)>& operation) {
  const bool n = s.network_open;
  switch (row.rule) {
    case R::kAlways: ui.Enable(true); break;
    case R::kNetwork: ui.Enable(n); break;
    case R::kStops: ui.Enable(s.route_stops); break;
    case R::kRoute: ui.Enable(s.route_computed); break;
    case R::kTool:
      ui.Enable(n);
      ui.SetCheck(s.tool_mode == row.arg ? 1 : 0);
      break;
    case R::kRouteType:
      ui.Enable(n);
      ui.SetCheck(s.route_type == row.arg ? 1 : 0);
      break;
    case R::kNetworkAndStops: ui.Enable(n && s.route_stops); break;
    case R::kNetworkAndElements: ui.Enable(n && s.element_conditions > 0); break;
    case R::kNetworkAndZone: ui.Enable(n && s.zone_conditions > 0); break;
    case R::kCheckMultiple:
      ui.Enable(n);
      ui.SetCheck(s.multi_select ? 1 : 0);
      break;
    case R::kCheckElements:
    case R::kCheckZone:
    case R::kCheckHyperlinks:
    case R::kCheckViewOption: {
      const bool on = row.rule == R::kCheckElements ? s.element_conditions > 0
                      : row.rule == R::kCheckZone   ? s.zone_conditions > 0
                      : row.rule == R::kCheckHyperlinks ? s.hyperlinks_shown
                                                        : s.view_option;
      ui.Enable(n);
      // The check is set without the network too: the menus and bars are
      // shared, and an unset check keeps the one another set left.
      ui.SetCheck(on ? 1 : 0);
      break;
    }
    case R::kNetworkOperation:
      ui.Enable(n);
      if (n && operation) operation(ui);
      break;
    case R::kNetworkCheckOperation:
      ui.Enable(n);
      if (n && operation) operation(ui);
      // Without the operation the check still speaks for this set.
      else ui.SetCheck(row.arg != 0 && s.tool_mode == row.arg ? 1 : 0);
      break;
    case R::kOperation:
      if (operation) operation(ui);
      else ui.Enable(n);
      break;
    case R::kGis: ui.Enable(n && s.gis_open); break;
    case R::kGisTool:
      ui.Enable(n && s.gis_open);
      ui.SetCheck(s.tool_mode == row.arg ? 1 : 0);
      break;
    case R::kPolygonsAtLeast1: ui.Enable(n && s.selected_polygons > 0); break;
    case R::kPolygonsAtLeast2: ui.Enable(n && s.selected_polygons > 1); break;
    case R::kPolygonsExactly1: ui.Enable(n && s.selected_polygons == 1); break;
    case R::kGisModified: ui.Enable(n && s.gis_modified); break;
  }
}

}  // namespace tebin

namespace tebin {
namespace {

bool ShowsCheck(UpdateRule rule) {
  switch (rule) {
    case R::kTool: case R::kRouteType: case R::kCheckMultiple: case R::kCheckElements: case R::kCheckZone:
    case R::kCheckHyperlinks: case R::kCheckViewOption: case R::kNetworkCheckOperation: case R::kGisTool:
      return true;
    default:
      return false;
  }
}

DocCommandState StateOf(CKestrinDoc* doc) {
  CDocData& data = doc->data();
  DocCommandState s;
  s.network_open = doc->network_open() && data.network_open();
  s.route_stops = data.route_has_stops();
  s.route_computed = data.HasComputedRoute();
  s.tool_mode = data.tool_mode();
  s.route_type = data.path().routeType();
  s.multi_select = data.multi_select();
  s.element_conditions = static_cast<int>(data.element_selection().count());
  s.zone_conditions = static_cast<int>(data.current_zone().count());
  s.hyperlinks_shown = data.hyperlinks_shown();
  s.view_option = doc->view_option_flag() != 0;
  for (DocTopic* topic : data.topics()) topic->FillState(&s);
  return s;
}

// The handlers that exist; the commands of the others stay disabled.
std::function<void()> HandlerFor(CKestrinDoc* doc, int id) {
  CDocData& data = doc->data();
  switch (id) {
    // Commands the program keeps in its menus without work behind them.
    case res::kCmdNetworkMultiple: case res::kCmdNetworkAddSegment: case res::kCmdNetworkDeleteSegment: case res::kCmdNetworkMoveNode: case res::kCmdNetworkRestore: case res::kCmdNetworkRecover: case res::kCmdNetworkSplitSegment: case res::kCmdNetworkJoinNodes:
    case res::kCmdNetworkCompact: case res::kCmdRouteImport: case res::kCmdPolygonMultiSelection:
      return [] {};
    case res::kCmdNetworkSave: return [&data] { data.SaveNetwork(true); };
    case res::kCmdNetworkCheck: return [&data] { data.network_commands().CheckNetwork(); };
    case res::kCmdNetworkUpdate: return [&data] { data.network_commands().ApplyUpdateFile(); };
    case res::kCmdNetworkColours: return [&data] { data.EditNetworkColours(); };
    case res::kCmdHelpLegend: return [&data] { data.ShowLegend(); };
    case res::kCmdHelpDatabaseInformation: return [&data] { data.ShowDatabaseInfo(); };
    case res::kCmdHyperLinkView: return [&data] { data.ToggleHyperlinksShown(); data.RefreshViews(); };
    case res::kCmdToolCatalogs: return [&data] { data.ToggleCatalogsShown(); data.RefreshViews(); };
    case res::kCmdViewOptionButton: return [doc] { doc->ToggleViewOptionFlag(); };
    // The map tools.
    case res::kCmdNetworkModifySegment: case res::kCmdHyperLinkAdd: case res::kCmdHyperLinkDelete: case res::kCmdHyperLinkMove: case res::kCmdTrafficSelect:
      return [&data, id] { data.tools().switcher().RunCommand(id); };
    // These also switch the zoom dialog's zone mode off, so that the next
    // click places a stop or picks an element instead of drawing a zone.
    case res::kCmdNetworkReadSegment: case res::kCmdRouteStart: case res::kCmdRouteEnd: case res::kCmdRouteVia: case res::kCmdCatalogAddElement: case res::kCmdCatalogDeleteElement: case res::kCmdCatalogMoveElement: case res::kCmdCatalogModifyElement: case res::kCmdReadElement:
      return [&data, id] {
        data.tools().switcher().RunCommand(id);
        if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) zoom->SetZoomAreaMode(false);
      };
    default:
      for (DocTopic* topic : data.topics())
        if (std::function<void()> handler = topic->HandlerFor(id)) return handler;
      return {};
  }
}

std::function<void(CommandUi&)> OperationFor(CKestrinDoc* doc, int id) {
  if (id == res::kCmdToolCatalogs) {
    return [doc](CommandUi& u) {
      CDocData& data = doc->data();
      const CommandState state = CatalogBarCommandState(data.element_selection().count(), data.catalogs_shown());
      u.Enable(state.enabled);
      u.SetCheck(state.check);
    };
  }
  for (DocTopic* topic : doc->data().topics())
    if (std::function<void(CommandUi&)> operation = topic->OperationFor(id)) return operation;
  return {};
}

}  // namespace

void RegisterDocCommands(CKestrinDoc* doc) {
  for (const DocCommandRow& row : DocCommandRows()) {
    std::function<void()> handler = HandlerFor(doc, row.id);
    if (!handler) {
      // The route's commands come with the network; until then their
      // entries stay disabled but show this set's check, not another's.
      if (ShowsCheck(row.rule))
        doc->OnUpdateCommand(row.id, [doc, row](CommandUi& ui) {
          ApplyUpdateRule(row, StateOf(doc), ui);
          ui.Enable(false);
        });
      continue;
    }
    doc->OnCommand(row.id, std::move(handler));
    if (row.rule == UpdateRule::kAlways) continue;
    doc->OnUpdateCommand(row.id, [doc, row, operation = OperationFor(doc, row.id)](CommandUi& ui) {
      ApplyUpdateRule(row, StateOf(doc), ui, operation);
    });
  }
  for (DocTopic* topic : doc->data().topics()) topic->BindExtraCommands(doc);
}

}  // namespace tebin
