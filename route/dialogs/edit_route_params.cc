#include "route/dialogs/edit_route_params.h"

#include "route/dialogs/route_params_dlg.h"

namespace tebin {

int EditRouteParams(RouteParamsHost& host, RouteParamsServices* services,
                    const std::function<int(CRouteParamsDlg&)>& run) {
  CRouteParamsDlg dlg(services);
  // The dialog edits copies, the band appearance included, so Annulla
  // leaves the document exactly as it was.
  dlg.settings = host.route_settings();
  dlg.settings.vehicles = host.vehicle_table();
  dlg.route_type = host.route_type();
  dlg.current_tab = host.params_tab();
  dlg.net_folder = host.net_folder();
  const int result = run ? run(dlg) : dlg.DoModal();
  if (result != IDOK) return result;

  RouteSettings& s = host.route_settings();
  std::vector<Vehicle> vehicles = dlg.settings.vehicles;
  s = dlg.settings;
  s.ShowBackground = dlg.settings.ShowBackground == 1 ? 1 : 0;
  s.ShowOutline = dlg.settings.ShowOutline == 1 ? 1 : 0;
  s.ShowNetwork = dlg.settings.ShowNetwork == 1 ? 1 : 0;
  host.vehicle_table() = std::move(vehicles);
  host.params_tab() = dlg.current_tab;
  for (int column = 0; column < 4; ++column) host.SetParamColumnTitle(column, s.ParamText[static_cast<size_t>(column)]);
  // Re-applied even when unchanged, so the ready flag and the stops follow.
  if (dlg.route_type >= 0 && dlg.route_type <= 4) host.ApplyRouteType(dlg.route_type);
  return result;
}

}  // namespace tebin
