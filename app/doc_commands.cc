#include "doc_commands.h"

#include <algorithm>
#include <array>

#include "doc_tool_topic.h"
#include "doc_topic.h"
#include "kestrin_doc.h"
#include "ui/kestrin_view.h"
#include "ui/zoom_dialog.h"
#include "tebin/ui/commands.h"

namespace tebin {
namespace {

using R = UpdateRule;

// Rows in the order of the document's command table.
constexpr std::array kRows = {
    DocCommandRow{32795, R::kStops, 0},          // Percorsi > Trova
    DocCommandRow{32790, R::kCheckMultiple, 0},  // Rete > Gestione multipla
    DocCommandRow{32796, R::kRoute, 0},          // Percorsi > Analizza...
    DocCommandRow{32793, R::kNetworkOperation, 0},  // Percorsi > Punto di arrivo
    DocCommandRow{32794, R::kNetworkOperation, 0},  // Percorsi > Punto intermedio
    DocCommandRow{32792, R::kTool, 11},          // Percorsi > Punto di partenza
    DocCommandRow{32797, R::kNetwork, 0},        // Percorsi > Parametri...
    DocCommandRow{32802, R::kNetwork, 0},        // Rete > Salva
    DocCommandRow{32785, R::kTool, 1},           // Rete > Aggiungi segmento
    DocCommandRow{32786, R::kTool, 2},           // Rete > Cancella segmento
    DocCommandRow{32788, R::kTool, 4},           // Rete > Modifica segmento
    DocCommandRow{32787, R::kTool, 3},           // Rete > Sposta nodo
    DocCommandRow{32805, R::kNetwork, 0},        // Percorsi > Nuovo...
    DocCommandRow{32806, R::kNetwork, 0},        // Percorsi > Apri...
    DocCommandRow{32807, R::kRouteType, 1},      // Algoritmo > Circuito
    DocCommandRow{32809, R::kRouteType, 0},      // Algoritmo > Punto-Punto
    DocCommandRow{32814, R::kRouteType, 2},      // Algoritmo > Punto-Molti
    DocCommandRow{32815, R::kRouteType, 3},      // Algoritmo > Molti-Punto
    DocCommandRow{32808, R::kOperation, 0},      // Percorsi > Visualizza
    DocCommandRow{32810, R::kNetworkAndStops, 0},  // Percorsi > Modifica...
    DocCommandRow{32819, R::kNetwork, 0},        // Cataloghi > Apri...
    DocCommandRow{32824, R::kNetwork, 0},        // Percorsi > Cancella
    DocCommandRow{32827, R::kNetwork, 0},        // Rete > Opzioni...
    DocCommandRow{32828, R::kNetwork, 0},        // Rete > Ripristina
    DocCommandRow{32829, R::kNetwork, 0},        // Rete > Recupera
    DocCommandRow{32836, R::kNetwork, 0},        // Percorsi > Elimina...
    DocCommandRow{32820, R::kCheckElements, 0},  // Cataloghi > Selezione elementi...
    DocCommandRow{32849, R::kNetwork, 0},        // Rete > Colori...
    DocCommandRow{32876, R::kNetwork, 0},        // Informazioni > Strade...
    DocCommandRow{32877, R::kNetwork, 0},        // Informazioni > Localita'...
    DocCommandRow{32878, R::kNetwork, 0},        // Informazioni > Citta'...
    DocCommandRow{32862, R::kOperation, 0},      // Cataloghi > Aggiungi elemento
    DocCommandRow{32863, R::kOperation, 0},      // Cataloghi > Cancella elemento
    DocCommandRow{32866, R::kOperation, 0},      // Cataloghi > Modifica elemento
    DocCommandRow{32864, R::kOperation, 0},      // Cataloghi > Sposta elemento
    DocCommandRow{32871, R::kTool, 5},           // Rete > Leggi segmento
    DocCommandRow{32885, R::kTool, 6},           // Rete > Spezza segmento
    DocCommandRow{32889, R::kNetwork, 0},        // Cataloghi > Elimina...
    DocCommandRow{32888, R::kNetwork, 0},        // Cataloghi > Modifica...
    DocCommandRow{32887, R::kNetwork, 0},        // Cataloghi > Nuovo...
    DocCommandRow{32915, R::kOperation, 0},      // Cataloghi > Leggi elemento
    DocCommandRow{32921, R::kNetwork, 0},        // Guida > Informazioni sul database
    DocCommandRow{32924, R::kAlways, 0},         // Shift+F1: slope -6
    DocCommandRow{32925, R::kAlways, 0},         // Shift+F2: slope -10
    DocCommandRow{32926, R::kAlways, 0},         // Shift+F3: slope -15
    DocCommandRow{32927, R::kAlways, 0},         // Shift+F7: slope 6
    DocCommandRow{32928, R::kAlways, 0},         // Shift+F8: slope 10
    DocCommandRow{32929, R::kAlways, 0},         // Shift+F9: slope 15
    DocCommandRow{32930, R::kTool, 7},           // Rete > Unisci nodi
    DocCommandRow{32938, R::kNetwork, 0},        // Rete > Compatta
    DocCommandRow{32937, R::kNetwork, 0},        // Rete > Verifica...
    DocCommandRow{32891, R::kNetwork, 0},        // Guida > Legenda
    DocCommandRow{32958, R::kNetwork, 0},        // Percorsi > Importa...
    DocCommandRow{32959, R::kNetwork, 0},        // Cataloghi > Importa...
    DocCommandRow{32977, R::kNetwork, 0},        // Cataloghi > Opzioni del server...
    DocCommandRow{32983, R::kNetworkOperation, 0},  // Piu' veloce
    DocCommandRow{32984, R::kNetworkOperation, 0},  // Piu' corto
    DocCommandRow{32985, R::kNetworkOperation, 0},  // Piu' economico
    DocCommandRow{32992, R::kNetworkOperation, 0},  // Senza pedaggio
    DocCommandRow{32993, R::kCheckElements, 0},  // Cataloghi > Barra dei cataloghi...
    DocCommandRow{33002, R::kNetworkOperation, 0},  // Zona > Elimina...
    DocCommandRow{33001, R::kNetworkAndZone, 0},    // Zona > Modifica...
    DocCommandRow{33000, R::kNetwork, 0},        // Zona > Nuovo...
    DocCommandRow{33004, R::kNetworkOperation, 0},  // Zona > Apri...
    DocCommandRow{33003, R::kNetworkAndZone, 0},    // Zona > Salva...
    DocCommandRow{33005, R::kNetworkAndStops, 0},   // Percorsi > Salva...
    DocCommandRow{33006, R::kNetwork, 0},        // Cataloghi > Esporta...
    DocCommandRow{33011, R::kNetworkAndElements, 0},  // Cataloghi > Carica nel percorso
    DocCommandRow{33012, R::kNetworkAndElements, 0},  // Cataloghi > Rimuovi selezione
    DocCommandRow{33013, R::kNetworkOperation, 0},    // Zona > Visualizza
    DocCommandRow{33014, R::kNetworkOperation, 0},    // Strumenti > Cataloghi
    DocCommandRow{32811, R::kCheckZone, 0},      // zone tool-bar button
    DocCommandRow{32777, R::kAlways, 0},         // Cataloghi > Fine
    DocCommandRow{33142, R::kRouteType, 4},      // Algoritmo > Raggiungibilita'
    DocCommandRow{32782, R::kCheckHyperlinks, 0},  // Hyper Link > Visualizza
    DocCommandRow{32783, R::kTool, 8},           // Hyper Link > Aggiungi
    DocCommandRow{32789, R::kTool, 9},           // Hyper Link > Elimina
    DocCommandRow{32791, R::kTool, 10},          // Hyper Link > Sposta
    DocCommandRow{32799, R::kAlways, 0},         // Rete > Aggiornamento...
    DocCommandRow{33145, R::kCheckViewOption, 0},  // view option button
    DocCommandRow{32804, R::kNetwork, 0},        // Informazioni > Province...
    DocCommandRow{32821, R::kNetwork, 0},        // Informazioni > Regioni...
    DocCommandRow{32822, R::kNetwork, 0},        // Informazioni > Stati...
    DocCommandRow{32826, R::kNetwork, 0},        // Informazioni > Nazioni...
    DocCommandRow{32834, R::kNetwork, 0},        // Cataloghi > Converti...
    DocCommandRow{33163, R::kNetwork, 0},        // Cataloghi > Salva
    DocCommandRow{33165, R::kGis, 0},            // Geo > Opzioni...
    DocCommandRow{33167, R::kGisTool, 19},       // Geo > Aggiungi poligono
    DocCommandRow{33168, R::kGisTool, 20},       // Geo > Seleziona poligono
    DocCommandRow{42015, R::kPolygonsAtLeast1, 0},  // polygon pop-up > Elimina
    DocCommandRow{42016, R::kPolygonsAtLeast2, 0},  // polygon pop-up
    DocCommandRow{42014, R::kPolygonsExactly1, 0},  // polygon pop-up > Dati
    DocCommandRow{33169, R::kNetworkOperation, 0},  // Traffico > Visualizza
    DocCommandRow{33170, R::kNetwork, 0},        // Traffico > Informazioni
    DocCommandRow{33171, R::kNetwork, 0},        // Traffico > Opzioni
    DocCommandRow{33172, R::kTool, 21},          // Traffico > Seleziona
    DocCommandRow{33178, R::kGis, 0},            // Geo > Analisi...
    DocCommandRow{33180, R::kGisModified, 0},    // Geo > Salva
    DocCommandRow{33181, R::kGis, 0},            // Geo > Importa...
    DocCommandRow{33164, R::kNetworkOperation, 0},  // Geo > Visualizza
    DocCommandRow{33183, R::kAlways, 0},         // Geo > Nuovo
    DocCommandRow{33184, R::kAlways, 0},         // Geo > Apri
    DocCommandRow{33185, R::kGis, 0},            // Geo > Chiudi
    DocCommandRow{33186, R::kGis, 0},            // Geo > Progressivo
    DocCommandRow{33187, R::kGis, 0},            // Geo > Puntini
    DocCommandRow{33188, R::kGis, 0},            // Geo > Cerchi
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
      // "N: check X" sets only the check while the network is open.
      const bool on = row.rule == R::kCheckElements ? s.element_conditions > 0
                      : row.rule == R::kCheckZone   ? s.zone_conditions > 0
                      : row.rule == R::kCheckHyperlinks ? s.hyperlinks_shown
                                                        : s.view_option;
      ui.Enable(n);
      if (n) ui.SetCheck(on ? 1 : 0);
      break;
    }
    case R::kNetworkOperation:
      ui.Enable(n);
      if (n && operation) operation(ui);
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
    case 32790: case 32785: case 32786: case 32787: case 32828: case 32829: case 32885: case 32930:
    case 32938: case 32958: case 42016:
      return [] {};
    case 32802: return [&data] { data.SaveNetwork(true); };
    case 32937: return [&data] { data.network_commands().CheckNetwork(); };
    case 32799: return [&data] { data.network_commands().ApplyUpdateFile(); };
    case 32849: return [&data] { data.EditNetworkColours(); };
    case 32891: return [&data] { data.ShowLegend(); };
    case 32921: return [&data] { data.ShowDatabaseInfo(); };
    case 32782: return [&data] { data.ToggleHyperlinksShown(); data.RefreshViews(); };
    case 33014: return [&data] { data.ToggleCatalogsShown(); data.RefreshViews(); };
    case 33145: return [doc] { doc->ToggleViewOptionFlag(); };
    // The map tools.
    case 32788: case 32783: case 32789: case 32791: case 33172:
      return [&data, id] { data.tools().switcher().RunCommand(id); };
    // These also switch the zoom dialog's zone mode off, so that the next
    // click places a stop or picks an element instead of drawing a zone.
    case 32871: case 32792: case 32793: case 32794: case 32862: case 32863: case 32864: case 32866: case 32915:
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
  if (id == 33014) return [doc](CommandUi& u) { u.SetCheck(doc->data().catalogs_shown() ? 1 : 0); };
  for (DocTopic* topic : doc->data().topics())
    if (std::function<void(CommandUi&)> operation = topic->OperationFor(id)) return operation;
  return {};
}

}  // namespace

void RegisterDocCommands(CKestrinDoc* doc) {
  for (const DocCommandRow& row : DocCommandRows()) {
    std::function<void()> handler = HandlerFor(doc, row.id);
    if (!handler) continue;
    doc->OnCommand(row.id, std::move(handler));
    if (row.rule == UpdateRule::kAlways) continue;
    doc->OnUpdateCommand(row.id, [doc, row, operation = OperationFor(doc, row.id)](CommandUi& ui) {
      ApplyUpdateRule(row, StateOf(doc), ui, operation);
    });
  }
  for (DocTopic* topic : doc->data().topics()) topic->BindExtraCommands(doc);
}

}  // namespace tebin
